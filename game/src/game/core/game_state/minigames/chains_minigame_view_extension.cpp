// The chains minigame.
#include "game/core/game_state/minigames/chains_minigame_view_extension.h"

#include <algorithm>
#include <cmath>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Runs a puzzle in which elements standing on targets are swapped in pairs until each target shows
// the correct frame. select() takes two picks and exchanges their targets in the data at once;
// step() then flies both elements over, and arrive() plays the target's add node to the frame for
// its new element. isSolved() looks at those target frames, not at the elements. The links between
// elements and targets run both ways and must be one to one, which validate() sets up after
// loading and select() keeps. Click areas come from the latest step().
MinigameFrame::Traits chainsTraits() {
    MinigameFrame::Traits traits;
    traits.className = "ChainsMinigameViewExtension";
    traits.defaultFinishTime = 3.0f;
    traits.style = MinigameFrame::FinishStyle::LockingHold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = false;
    traits.readsClickSound = true;
    traits.finishNameWidth = 64;
    return traits;
}

uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

float span(QX::Vector2f a, QX::Vector2f b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool contains(const QX::Rect& rect, float x, float y) {
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

// The seconds an add node takes to play from one frame to another.
float playSeconds(const AE::ISceneNode* node, int32_t from, int32_t to) {
    // Going from frame 10 to frame 25 at 30 frames per second takes 0.5 seconds. A missing node,
    // an unchanged frame or a rate of 0 takes no time.
    if (!node || from == to) return 0.0f;
    const float fps = node->getTrack().framesPerSecond;
    return fps > 0 ? static_cast<float>(std::abs(to - from)) / fps : 0.0f;
}

}  // namespace

ChainsMinigameViewExtension::ChainsMinigameViewExtension() : MinigameFrame(chainsTraits()) {}

void ChainsMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    clickSoundName = boundedName(clickSoundName, 16, "clickSound");
    int32_t value = 0;
    if (reader.readInt("selectFrame", &value)) selectFrame = value;
    float seconds = 0.0f;
    if (reader.readFloat("moveTime", &seconds)) moveTime = seconds;
    if (reader.readInt("correctframe", &value)) correctFrame = value;
    std::string name;
    if (reader.readString("endMoveSound", &name)) endMoveSoundName = boundedName(name, 16, "endMoveSound");
    forEachItem(reader, "targetNodes", [&] {
        ChainTarget target;
        reader.readString("node", &target.nodeName);
        reader.readString("addnode", &target.addNodeName);
        forEachItem(reader, "elementsFrame", [&] {
            std::string text;
            reader.readCurrentString(&text);
            // The position in this list matters: entry n is the frame this target shows when the
            // element with frameSlot n stands on it.
            target.elementsFrame.push_back(QX::parseInt32(text.c_str()));
        });
        targets.push_back(std::move(target));
    });
    forEachItem(reader, "elements", [&] {
        ChainElement element;
        reader.readString("node", &element.nodeName);
        reader.readInt("target", &element.targetIndex);
        // The slot is fixed before validate() drops anything. If the first element is left out,
        // the second moves to index 0 but keeps slot 1, and so still finds its own entry in each
        // elementsFrame.
        element.frameSlot = static_cast<int32_t>(elements.size());
        elements.push_back(std::move(element));
    });
    // Both lists must be read in full first, since a target is judged by the number of elements
    // and an element by its target.
    validate();
}

// Leaves as many elements as targets, each element on a target of its own, with indices that agree
// in both directions. The other methods index both lists without checks and depend on this.
void ChainsMinigameViewExtension::validate() {
    // Counted before any element is dropped, because a later frameSlot may still be as high as
    // this number less one.
    const size_t items = elements.size();
    // Targets first: the index each target item ends up with, -1 for a dropped one.
    std::vector<int32_t> kept(targets.size(), -1);
    std::vector<ChainTarget> usable;
    for (size_t t = 0; t < targets.size(); ++t) {
        if (targets[t].elementsFrame.size() < items) {
            QX::log("ERROR: MINIGAME chains: target %zu (%s) gives %zu frames for %zu elements and is left out", t,
                    targets[t].nodeName.c_str(), targets[t].elementsFrame.size(), items);
            continue;
        }
        // Maps the numbering of the data to that of the usable targets: if the middle one of three
        // is dropped, kept holds 0, -1, 1.
        kept[t] = static_cast<int32_t>(usable.size());
        usable.push_back(std::move(targets[t]));
    }
    std::vector<ChainElement> placed;
    for (size_t e = 0; e < elements.size(); ++e) {
        ChainElement& element = elements[e];
        const int32_t item = element.targetIndex;
        // The sign is tested before the cast, as a negative index would otherwise become a very
        // large one. The last test catches targets dropped above.
        if (item < 0 || static_cast<size_t>(item) >= kept.size() || kept[static_cast<size_t>(item)] < 0) {
            QX::log("ERROR: MINIGAME chains: element %zu (%s) stands on no usable target (%i) and is left out", e,
                    element.nodeName.c_str(), static_cast<int>(item));
            continue;
        }
        ChainTarget& target = usable[static_cast<size_t>(kept[static_cast<size_t>(item)])];
        // When two elements name the same target the first in the data gets it, and the later one
        // is dropped.
        if (target.element >= 0) {
            QX::log(
                "ERROR: MINIGAME chains: element %zu (%s) stands on target %i, which another element holds, "
                "and is left out",
                e, element.nodeName.c_str(), static_cast<int>(item));
            continue;
        }
        // The index is the one in placed, not in elements, because placed becomes the final list.
        // Targets removed below hold no element, so these indices stay right.
        target.element = static_cast<int32_t>(placed.size());
        element.targetIndex = kept[static_cast<size_t>(item)];
        placed.push_back(std::move(element));
    }
    // A target no element stands on would leave a swap nowhere to go.
    std::vector<int32_t> renumbered(usable.size(), -1);
    // Targets are numbered a second time as the empty ones go. With elements on the first and
    // third of three usable targets, renumbered holds 0, -1, 1.
    targets.clear();
    for (size_t t = 0; t < usable.size(); ++t) {
        if (usable[t].element < 0) {
            QX::log("ERROR: MINIGAME chains: no element stands on target %s; it is left out",
                    usable[t].nodeName.c_str());
            continue;
        }
        renumbered[t] = static_cast<int32_t>(targets.size());
        usable[t].index = renumbered[t];
        targets.push_back(std::move(usable[t]));
    }
    // No -1 can be picked up here: an element's target has that element on it and so was kept.
    for (ChainElement& element : placed) element.targetIndex = renumbered[static_cast<size_t>(element.targetIndex)];
    elements = std::move(placed);
}

int32_t ChainsMinigameViewExtension::frameFor(const ChainTarget& target, const ChainElement& element) const {
    // The slot fits because validate() kept only targets with a frame for each element in the
    // data, dropped ones included.
    return target.elementsFrame[static_cast<size_t>(element.frameSlot)];
}

void ChainsMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    if (clickSoundNode) clickSoundNode->stop();
    endMoveSoundNode = endMoveSoundName.empty() ? nullptr : bindNode(root, endMoveSoundName);
    if (endMoveSoundNode) endMoveSoundNode->stop();
    for (ChainTarget& target : targets) {
        target.node = bindNode(root, target.nodeName);
        if (target.node) target.node->stop();
        target.addNode = bindNode(root, target.addNodeName);
        if (target.addNode) target.addNode->stop();
    }
    // The arrangement survives a deactivation: the add nodes show it again.
    for (size_t i = 0; i < elements.size(); ++i) {
        ChainElement& element = elements[i];
        ChainTarget& target = targets[static_cast<size_t>(element.targetIndex)];
        target.element = static_cast<int32_t>(i);
        // The frame is set to that of the present element without playing towards it. If a swap
        // was still in flight, arrive() later finds the frame unchanged and plays nothing.
        target.currentFrame = frameFor(target, element);
        if (target.addNode) target.addNode->setFrameWithChildren(frameIndex(target.currentFrame));
        element.node = bindNode(root, element.nodeName);
        if (element.node) element.node->stop();
    }
}

bool ChainsMinigameViewExtension::anyMoving() const {
    return std::any_of(elements.begin(), elements.end(), [](const ChainElement& e) { return e.moving; });
}

bool ChainsMinigameViewExtension::addNodesPlaying() const {
    return std::any_of(targets.begin(), targets.end(),
                       [](const ChainTarget& t) { return t.addNode && t.addNode->isPlaying(); });
}

void ChainsMinigameViewExtension::step(float dt) {
    for (const ChainTarget& target : targets) {
        ChainElement& element = elements[static_cast<size_t>(target.element)];
        // Elements in flight are left to move(). Their target already names them, so without this
        // test they would jump to it at once.
        if (element.moving || !element.node || !target.node) continue;
        element.node->setGlobalPosition(target.node->getGlobalPosition());
    }
    // Measured once the elements stand where they are drawn, so that the next click finds them there.
    for (ChainElement& element : elements) {
        // The click area is that of the element's first child. An element without children has
        // none, and onMouse() ignores it.
        element.hasRect = element.node && !element.node->getChildren().empty();
        if (!element.hasRect) continue;
        const AE::ISceneNode* picture = element.node->getChildren().front();
        const QX::Vector2f at = picture->getGlobalPosition();
        const QX::Vector2f size = picture->getSize();
        element.rect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
    }
    // Every flying element flies on until it arrives, whichever selection still holds it: the two of a
    // swap may arrive an update apart.
    for (size_t k = 0; k < elements.size(); ++k)
        if (elements[k].moving) move(k, dt);
}

void ChainsMinigameViewExtension::move(size_t k, float dt) {
    ChainElement& element = elements[k];
    const ChainTarget& target = targets[static_cast<size_t>(element.targetIndex)];
    if (!element.node || !target.node) {
        // Nothing can fly without both nodes, but the swap must still end. If moving stayed set,
        // anyMoving() would hold off every later pick.
        arrive(k, {});
        return;
    }
    const QX::Vector2f to = target.node->getGlobalPosition();
    const QX::Vector2f at = element.node->getGlobalPosition();
    const float left = span(at, to);
    // No time, or nothing left to travel: there at once (a speed without bound would carry NaN).
    if (moveTime <= 0.0f || left <= 0.0f) {
        arrive(k, to);
        return;
    }
    // The speed comes from the whole distance, so each flight lasts about moveTime whatever its
    // length. For 300 units in 0.5 seconds it is 600 a second, and a step of 0.1 covers 60; with
    // 240 left, that is a quarter of the way still to go.
    const float speed = span(element.startPosition, to) / moveTime;
    const float travel = speed * dt;
    // On an exact match the element is set on the target below, and the next update finds nothing
    // left and lets it arrive.
    if (travel > left) {
        arrive(k, to);
        return;
    }
    const float f = travel / left;
    element.node->setGlobalPosition({at.x + (to.x - at.x) * f, at.y + (to.y - at.y) * f});
}

void ChainsMinigameViewExtension::arrive(size_t k, QX::Vector2f at) {
    ChainElement& element = elements[k];
    restartNode(endMoveSoundNode);
    element.moving = false;
    if (element.node) {
        // The rewind comes before the position is set, since the track may hold places of its own
        // and would move the element off its target.
        element.node->rewindToBegin();
        element.node->setGlobalPosition(at);
    }
    element.startPosition = {-100.0f, -100.0f};
    // Each element of a swap clears only its own pick, as the two can land in different updates.
    if (firstSelected == static_cast<int32_t>(k)) firstSelected = -1;
    if (secondSelected == static_cast<int32_t>(k)) secondSelected = -1;
    // The target index was exchanged in select(), so this is the target flown to, and its
    // currentFrame still belongs to the element that left.
    ChainTarget& target = targets[static_cast<size_t>(element.targetIndex)];
    const int32_t to = frameFor(target, element);
    if (target.addNode) {
        // The old frame is put up first so that the range starts from it. The last argument turns
        // the play backwards when the new frame is lower, as from 20 to 5.
        target.addNode->setFrameWithChildren(frameIndex(target.currentFrame));
        // A range of one frame at 0 would play the whole track: the frame is only shown then.
        if (to != target.currentFrame)
            target.addNode->playRange(static_cast<int32_t>(frameIndex(target.currentFrame)),
                                      static_cast<int32_t>(frameIndex(to)), target.currentFrame > to);
    }
    // Set at once, before the add node has played to the end, so isSolved() can hold while the
    // animation is still running.
    target.currentFrame = to;
}

void ChainsMinigameViewExtension::showFrame(ChainElement& element, int32_t frame) {
    // The look only: the element stays where it stands, whatever places its track keeps, so that a
    // swap starts from there and a click finds it there.
    if (!element.node) return;
    const QX::Vector2f at = element.node->getGlobalPosition();
    if (frame == 0)
        element.node->rewindToBegin();
    else
        element.node->setFrameWithChildren(frameIndex(frame));
    element.node->setGlobalPosition(at);
}

void ChainsMinigameViewExtension::select(size_t k) {
    ChainElement& element = elements[k];
    // A click during a swap gives its sound but no pick: a third element must not change targets
    // while two are still flying.
    if (anyMoving()) {
        // A swap is under way.
        restartNode(clickSoundNode);
        return;
    }
    if (firstSelected < 0) {
        firstSelected = static_cast<int32_t>(k);
        showFrame(element, selectFrame);
        restartNode(clickSoundNode);
        return;
    }
    // A second click on the picked element changes nothing; the pick is dropped by a click that
    // hits no element.
    if (firstSelected == static_cast<int32_t>(k)) return;
    secondSelected = static_cast<int32_t>(k);
    showFrame(element, selectFrame);
    ChainElement& first = elements[static_cast<size_t>(firstSelected)];
    for (ChainElement* e : {&first, &element}) {
        e->moving = true;
        // The start is kept for the whole flight, because move() works out its speed from it in
        // each update.
        e->startPosition = e->node ? e->node->getGlobalPosition() : QX::Vector2f{};
    }
    // Both directions of the link change together. If element 0 on target 2 is paired with element
    // 3 on target 1, then element 0 points to target 1 and element 3 to target 2, and each target
    // names its new element.
    std::swap(first.targetIndex, element.targetIndex);
    targets[static_cast<size_t>(first.targetIndex)].element = firstSelected;
    targets[static_cast<size_t>(element.targetIndex)].element = secondSelected;
    restartNode(clickSoundNode);
}

int32_t ChainsMinigameViewExtension::onMouse(const InputSnapshot& input) {
    // Clicks also wait for the add nodes, so that a range is not cut short by the next swap.
    if (!input.leftPressed || finishStarted || addNodesPlaying()) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    bool hit = false;
    for (size_t k = 0; k < elements.size(); ++k) {
        if (!elements[k].node || !elements[k].hasRect || !contains(elements[k].rect, x, y)) continue;
        hit = true;
        // The loop does not stop at the first hit. Where two pictures overlap, one click can make
        // both picks and start the swap.
        select(k);
    }
    if (hit) return kInputNotTaken;
    for (int32_t* selection : {&firstSelected, &secondSelected}) {
        if (*selection < 0) continue;
        ChainElement& element = elements[static_cast<size_t>(*selection)];
        // The two of a swap keep their picks until they arrive, so a click beside them must not
        // clear those.
        if (element.moving) continue;
        showFrame(element, 0);
        *selection = -1;
    }
    return kInputNotTaken;
}

bool ChainsMinigameViewExtension::isSolved() const {
    // The frame of a target changes only on arrival, so the last swap counts once both elements
    // have landed. With no targets at all this is true at once.
    return std::all_of(targets.begin(), targets.end(),
                       [this](const ChainTarget& t) { return t.currentFrame == correctFrame; });
}

std::vector<std::string> ChainsMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // Which element belongs on each target: the one its add node shows on the correct frame.
    std::vector<int32_t> wanted(targets.size(), -1);
    for (size_t t = 0; t < targets.size(); ++t) {
        for (size_t e = 0; e < elements.size(); ++e)
            if (frameFor(targets[t], elements[e]) == correctFrame) wanted[t] = static_cast<int32_t>(e);
        // A target that no element can bring to the correct frame, or one without a node to aim
        // at, leaves no full solution, so no steps are given.
        if (wanted[t] < 0 || !targets[t].node) return {};
    }
    for (const ChainElement& element : elements)
        if (!element.node || element.node->getChildren().empty()) return {};
    // Where the element's picture is clicked when it stands on a target.
    auto tap = [&](size_t e, size_t onTarget) {
        const ChainElement& element = elements[e];
        const AE::ISceneNode* picture = element.node->getChildren().front();
        // The picture may be set off from its element's node. Adding that offset to a target's
        // position tells where the picture will be after a swap that has not been made yet.
        const QX::Vector2f offset = picture->getGlobalPosition() - element.node->getGlobalPosition();
        const QX::Vector2f at = targets[onTarget].node->getGlobalPosition() + offset;
        const QX::Vector2f size = picture->getSize();
        tapAt(steps, QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y));
    };
    std::vector<int32_t> on(targets.size());
    // The plan works on this copy of the arrangement, so that later taps reckon with earlier swaps
    // while the minigame itself stays as it is.
    for (size_t t = 0; t < targets.size(); ++t) on[t] = targets[t].element;
    auto targetOf = [&](int32_t e) { return static_cast<size_t>(std::find(on.begin(), on.end(), e) - on.begin()); };
    float longestPlay = 0.0f;
    for (const ChainTarget& target : targets)
        for (const ChainElement& element : elements)
            longestPlay =
                std::max(longestPlay, playSeconds(target.addNode, target.currentFrame, frameFor(target, element)));
    // The wait covers the flight, the add node's play and a margin: 0.5 of flight and 0.4 of play
    // give 1.2 seconds.
    const std::string settle = "wait " + std::to_string(std::max(moveTime, 0.0f) + longestPlay + 0.3f);
    // Clicks made while something still moves or plays would start no swap, so the plan lets that
    // end first.
    if (anyMoving() || addNodesPlaying()) steps.push_back(settle);
    auto swap = [&](int32_t a, int32_t b) {
        // Only the second element is tapped here; the first must be picked already. Both targets
        // are looked up before the exchange, while each element is still found in its old place.
        const size_t ta = targetOf(a), tb = targetOf(b);
        tap(static_cast<size_t>(b), tb);
        std::swap(on[ta], on[tb]);
        steps.push_back(settle);
    };
    // A pick already made is paired first, with the element its target wants (or any other).
    if (firstSelected >= 0 && !anyMoving()) {
        const size_t t = targetOf(firstSelected);
        // If the picked element already stands right, it is paired with element 0, or with 1 when
        // it is 0 itself. The loop below puts right what this swap disturbs.
        int32_t partner = wanted[t] != firstSelected ? wanted[t] : (firstSelected == 0 ? 1 : 0);
        if (partner >= static_cast<int32_t>(elements.size())) return {};
        swap(firstSelected, partner);
    }
    for (size_t t = 0; t < targets.size(); ++t) {
        // Targets before this one are settled, so each swap settles one more. With 2, 0, 1
        // standing and 0, 1, 2 wanted, the first swap gives 0, 2, 1 and the second gives 0, 1, 2.
        if (on[t] == wanted[t]) continue;
        tap(static_cast<size_t>(on[t]), t);
        swap(on[t], wanted[t]);
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.3f));
    return steps;
}

}  // namespace HOG
