// The swap-places minigame.
#include "game/core/game_state/minigames/super_swap_minigame_view_extension.h"

#include <cmath>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "sprite/animation.h"

namespace HOG {
namespace {

// A press picks a piece, and the second pick sends the two pieces towards each other's places.
// From there step does the work: each piece's animation writes straight into the piece's position,
// the scene node is set from that position, and a piece close to its destination is settled.
// Placement is judged on position alone, and isSolved only reads the resulting flags. The elements
// have to be read before binding and must stay where they lie in memory afterwards. solution plays
// the same swaps on copies of the places and returns them as text steps.
MinigameFrame::Traits swapTraits() {
    MinigameFrame::Traits traits;
    traits.className = "SuperSwapMinigameViewExtension";
    traits.defaultFinishTime = 5.0f;
    traits.style = MinigameFrame::FinishStyle::Hold;
    traits.nodeLog = MinigameFrame::NodeLog::FindNode;
    traits.readsEnableHint = false;
    traits.readsClickSound = false;
    return traits;
}

// Negative frames are held at 0, since a plain cast would turn -1 into 4294967295.
uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

float gap(QX::Vector2f a, QX::Vector2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The distance of a point from the segment a-b.
float distanceFromPath(QX::Vector2f p, QX::Vector2f a, QX::Vector2f b) {
    // The point is projected onto the segment. For p (4, 3), a (0, 0) and b (10, 0), length2 is
    // 100 and t is 0.4, so the nearest point is (4, 0) and the distance 3.
    const QX::Vector2f ab = b - a;
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    // A segment of no length would divide by zero; t stays 0 and the distance is the one to a.
    float t = length2 > 0.0f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2 : 0.0f;
    // Past either end the nearest point is the end itself: for p (13, 4) on the same segment, t
    // falls from 1.3 to 1 and the distance is 5.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return gap(p, {a.x + ab.x * t, a.y + ab.y * t});
}

// Shared by arrival, placement and the planning in solution, so that the plan counts a piece as
// placed by the same measure as step does.
constexpr float kNear = 5.0f;

// A stop winds the track back without showing its first frame: the highlight is put out by hand.
void putOut(AE::ISceneNode* node) {
    if (!node) return;
    node->stop();
    node->setFrameWithChildren(0);
}

}  // namespace

// These are defined here because the header only declares QX::Animation, and the unique_ptr needs
// the full type to destroy it.
SuperSwapMinigameViewExtension::Element::Element() = default;
SuperSwapMinigameViewExtension::Element::~Element() = default;
SuperSwapMinigameViewExtension::Element::Element(Element&&) noexcept = default;
SuperSwapMinigameViewExtension::Element& SuperSwapMinigameViewExtension::Element::operator=(Element&&) noexcept =
    default;

SuperSwapMinigameViewExtension::SuperSwapMinigameViewExtension() : MinigameFrame(swapTraits()) {}
SuperSwapMinigameViewExtension::~SuperSwapMinigameViewExtension() = default;

void SuperSwapMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    int32_t value = 0;
    if (reader.readInt("breakframe", &value)) breakFrame = value;
    if (reader.readInt("movingTime", &value)) movingTime = value;
    // Read once: the elements' animations are bound to the elements where they lie.
    if (!elements.empty()) return;
    forEachItem(reader, "elements", [&] {
        Element element;
        reader.readString("node", &element.nodeName);
        reader.readString("rightPlaceAnim", &element.rightPlaceAnimName);
        reader.readString("selectNode", &element.selectNodeName);
        reader.readString("idleAnimNode", &element.idleAnimNodeName);
        int32_t frame = 0;
        if (reader.readInt("selectFrame", &frame)) element.selectFrame = frame;
        reader.readString("AABBNode", &element.AABBNodeName);
        // The vector may still move its elements while it grows; that does no harm here, as the
        // animations that point into them are made later, in bindNodes.
        elements.push_back(std::move(element));
    });
}

void SuperSwapMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    const char* rootName = root->getName().c_str();
    auto under = [&](AE::ISceneNode* from, const std::string& name) {
        AE::ISceneNode* found = AE::findSceneNode(from, name);
        if (!found) QX::log("Can't find %s in %s", name.c_str(), rootName);
        return found;
    };
    for (Element& element : elements) {
        AE::ISceneNode* node = under(root, element.nodeName);
        if (!node) continue;
        // The order matters: frame 0 shows the piece where it belongs, so rightPlace is taken
        // there, before breakFrame moves the node to its scattered place.
        node->stop();
        node->setFrame(0);
        element.rightPlace = screenPos(node);
        node->setFrame(frameIndex(breakFrame));
        element.node = node;
        // The start place is taken once: on a later entry the pieces stand where the player left them.
        if (!element.bound) element.position = screenPos(node);
        element.bound = true;
        // Kept so that arrive can give the children their depths back after a glide has changed
        // them.
        element.depth = truncToInt(node->getPosZ());
        element.selectNode = under(node, element.selectNodeName);
        element.idleAnimNode = under(node, element.idleAnimNodeName);
        if (element.idleAnimNode) {
            element.idleAnimNode->setLoop(true);
            element.idleAnimNode->getTrack().loop = true;
            element.idleAnimNode->play();
        }
        // Looked up from the root, while the select, idle and box nodes are looked up under the
        // piece itself.
        element.rightPlaceAnimNode = under(root, element.rightPlaceAnimName);
        if (element.rightPlaceAnimNode) {
            element.rightPlaceAnimNode->stop();
            const auto& children = element.rightPlaceAnimNode->getChildren();
            // On a later entry a piece already placed plays only the second child, not the whole
            // animation that step plays at the moment of placement.
            if (element.placed && children.size() > 1) children[1]->play();
        }
        const AE::ISceneNode* box = under(node, element.AABBNodeName);
        // A missing box gives a hit area without width or height.
        element.hitSize = box ? box->getSize() : QX::Vector2f{0, 0};
        // Made once and kept across bindings, since it points at the element's position and not at
        // a scene node. The first key lasts movingTime, the second has no length.
        if (!element.moveAnimation) {
            element.moveAnimation = std::make_unique<QX::Animation>();
            element.moveAnimation->bindParameter<QX::Vector2f>("pos", &element.position);
            element.moveAnimation->addFrame(static_cast<float>(movingTime));
            element.moveAnimation->addFrame(0.0f);
            element.moveAnimation->playing = false;
        }
        // Overrides the place breakFrame gave the node, which differs from position on a later
        // entry. The hit area is set at once, so that a press before the first step finds the
        // piece.
        node->setGlobalPosition(element.position);
        element.hitRect = QX::Rect(element.position.x, element.position.y, element.position.x + element.hitSize.x,
                                   element.position.y + element.hitSize.y);
    }
}

int32_t SuperSwapMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftPressed) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    // Where hit areas overlap, the piece earlier in the list is taken.
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& element = elements[i];
        // A gliding piece is no place to swap with: its place would be lost in mid-flight.
        if (!element.bound || element.placed || element.moving || !MinigameFrame::insideClosed(element.hitRect, x, y))
            continue;
        pick(i);
        return kInputNotTaken;
    }
    // A press on no free piece lets the pick go. Only the first highlight is put out here: a
    // second pick starts its glide at once, and arrive puts that one out.
    if (firstPick >= 0) {
        Element& first = elements[static_cast<size_t>(firstPick)];
        putOut(first.selectNode);
        firstPick = -1;
    }
    secondPick = -1;
    return kInputNotTaken;
}

void SuperSwapMinigameViewExtension::showSelect(Element& element) {
    if (!element.selectNode) return;
    // A selectFrame of -1 plays the node's animation; another value shows that frame and holds it.
    if (element.selectFrame == -1)
        element.selectNode->play();
    else
        element.selectNode->setFrameWithChildren(frameIndex(element.selectFrame));
}

void SuperSwapMinigameViewExtension::pick(size_t index) {
    if (firstPick == -1) {
        firstPick = static_cast<int32_t>(index);
        showSelect(elements[index]);
        return;
    }
    // Picking the same piece twice makes first and second one element whose destination is its own
    // position. The next step finds a gap of 0 and arrive drops the pick.
    if (secondPick != -1) return;
    secondPick = static_cast<int32_t>(index);
    Element& second = elements[index];
    Element& first = elements[static_cast<size_t>(firstPick)];
    showSelect(second);
    const QX::Vector2f firstAt = first.position;
    // Both destinations are set before either glide starts, because startGlide may change a
    // position at once when movingTime is 0.
    first.destination = second.position;
    second.destination = firstAt;
    first.moving = second.moving = true;
    startGlide(first);
    startGlide(second);
}

void SuperSwapMinigameViewExtension::setChildDepths(Element& element, int32_t first) {
    if (!element.node) return;
    // Depths count down from first: 10 gives three children 10, 9 and 8, which keeps their order
    // among themselves. The depth of the node itself is not touched.
    int32_t depth = first;
    for (AE::ISceneNode* child : element.node->getChildren()) child->setPosZ(static_cast<float>(depth--));
}

void SuperSwapMinigameViewExtension::startGlide(Element& element) {
    if (!element.moveAnimation) return;
    // Drawn above everything else while it glides.
    setChildDepths(element, -100000);
    QX::Animation& animation = *element.moveAnimation;
    // The keys are rewritten for each glide, as the piece starts from wherever its last swap left
    // it.
    animation.getParameterKey<QX::Vector2f>("pos", 0) = element.position;
    animation.getParameterKey<QX::Vector2f>("pos", 1) = element.destination;
    animation.playing = false;
    animation.time = 0.0f;
    animation.playing = true;
    // A glide given no time is over at once.
    if (movingTime <= 0) element.position = element.destination;
}

void SuperSwapMinigameViewExtension::arrive(Element& element) {
    putOut(element.selectNode);
    // Stopped so that the animation no longer writes to position, which is then set to the exact
    // destination: a glide to x 300 ends within 5 units of it and snaps the rest.
    if (element.moveAnimation) element.moveAnimation->playing = false;
    // Both picks are cleared by whichever piece arrives first; the other stays out of reach
    // through its own moving flag.
    firstPick = secondPick = -1;
    element.position = element.destination;
    setChildDepths(element, element.depth);
    element.moving = false;
}

void SuperSwapMinigameViewExtension::step(float dt) {
    for (Element& element : elements) {
        if (element.node) {
            // The node takes the position reached in the previous step, and the hit area is read
            // before that, so both follow position with a delay.
            const QX::Vector2f at = screenPos(element.node);
            element.hitRect = QX::Rect(at.x, at.y, at.x + element.hitSize.x, at.y + element.hitSize.y);
            element.node->setGlobalPosition(element.position);
        }
        if (element.moveAnimation && element.moveAnimation->isPlaying()) element.moveAnimation->update(dt);
        if (element.moving && gap(element.position, element.destination) < kNear) arrive(element);
        // Tested during a glide as well, so a piece can be placed while passing. It still goes on
        // to its destination, but onMouse no longer picks it.
        if (!element.placed && gap(element.position, element.rightPlace) < kNear) {
            if (element.rightPlaceAnimNode) element.rightPlaceAnimNode->play();
            element.placed = true;
        }
    }
}

bool SuperSwapMinigameViewExtension::isSolved() const {
    // With no elements nothing is found unplaced, and the puzzle counts as solved.
    for (const Element& element : elements)
        if (!element.placed) return false;
    return true;
}

std::vector<std::string> SuperSwapMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (isSolved()) return steps;
    // The wait outlasts the glide by 0.3 seconds: a movingTime of 1 gives 1.3.
    const std::string glide = "wait " + std::to_string(static_cast<float>(movingTime > 0 ? movingTime : 0) + 0.3f);
    if (firstPick >= 0 || secondPick >= 0) {
        // A pick standing is let go by a press on no piece, then a swap under way is let end.
        steps.push_back("press 0 0");
        steps.push_back("release 0 0");
        steps.push_back(glide);
    }
    std::vector<QX::Vector2f> at;
    std::vector<bool> placed;
    for (const Element& element : elements) {
        at.push_back(element.moving ? element.destination : element.position);
        // A piece without a node cannot be pressed, so the plan passes over it.
        placed.push_back(element.placed || !element.bound);
    }
    auto tap = [&](size_t i) {
        const QX::Vector2f size = elements[i].hitSize;
        // The press goes to the middle of the hit area: a piece at (100, 50) sized 40 by 20 is
        // pressed at (120, 60).
        steps.push_back(stepAt("press", at[i].x + size.x / 2, at[i].y + size.y / 2));
        steps.push_back(stepAt("release", at[i].x + size.x / 2, at[i].y + size.y / 2));
    };
    // Each round that swaps places at least piece i, so as many rounds as there are pieces are
    // enough.
    for (size_t round = 0; round < elements.size(); ++round) {
        bool swapped = false;
        for (size_t i = 0; i < elements.size() && !swapped; ++i) {
            if (placed[i]) continue;
            for (size_t j = 0; j < elements.size(); ++j) {
                // Piece j is the unplaced one standing where i belongs.
                if (j == i || placed[j] || gap(at[j], elements[i].rightPlace) >= kNear) continue;
                tap(i);
                tap(j);
                steps.push_back(glide);
                const QX::Vector2f from = at[i];
                // A piece passing its right place on the way is placed there.
                placed[i] = true;
                // Has to come before the two places are exchanged, as at[j] must still be the
                // start of j's path.
                if (distanceFromPath(elements[j].rightPlace, at[j], from) < kNear) placed[j] = true;
                at[i] = at[j];
                at[j] = from;
                swapped = true;
                break;
            }
        }
        if (!swapped) break;
    }
    // An empty list means that no plan was found, but a solved puzzle returns one too.
    for (const bool done : placed)
        if (!done) return {};
    steps.push_back("wait " + std::to_string(finishTime + 0.5f));
    return steps;
}

}  // namespace HOG
