// The rotation-paths minigame.
#include "game/core/game_state/minigames/rotation_mini_game_view_extension.h"

#include <cmath>
#include <map>
#include <queue>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Shifts pieces round loops of places: pressing a control moves the occupant of every slot in its
// path one slot on. Slots are fixed places and elements are the pieces; rotate() changes who
// occupies which slot at once, while glide() brings the drawn positions after it. update() sets
// the order of a frame: glide, test the paths, and once they pass, latch the solved state and run
// the finish. The test looks at positions, so a piece counts where it stands and not where it is
// heading. solution() searches arrangements alone, with the pieces taken as arrived.
MinigameFrame::Traits rotationTraits() {
    MinigameFrame::Traits traits;
    traits.className = "RotationMiniGameViewExtension";
    traits.defaultFinishTime = 0.0f;
    // The finish is run here (see update); loading and binding are those of a locking hold.
    traits.style = MinigameFrame::FinishStyle::LockingHold;
    // Its missing nodes are logged here, in its own words.
    traits.nodeLog = MinigameFrame::NodeLog::Silent;
    traits.readsEnableHint = true;
    traits.readsClickSound = true;
    return traits;
}

uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

// The longest search of the solution: far beyond the demo's few places.
constexpr size_t kMaxArrangements = 200000;

}  // namespace

RotationMiniGameViewExtension::RotationMiniGameViewExtension() : MinigameFrame(rotationTraits()) {}

void RotationMiniGameViewExtension::readKeys(QX::XmlDataReader& reader) {
    // No key is read at this point: the name is in its member already, and only its length is
    // bounded.
    clickSoundName = boundedName(clickSoundName, 18, "clickSound");
    std::string name;
    if (reader.readString("controls", &name)) controlsName = boundedName(name, 32, "controls");
    int32_t value = 0;
    if (reader.readInt("pressedFrame", &value)) pressedFrame = value;
    if (reader.readString("elements", &name)) elementsName = boundedName(name, 32, "elements");
    float seconds = 0.0f;
    if (reader.readFloat("moveCoef", &seconds)) moveCoef = seconds;
    if (reader.readInt("breakFrame", &value)) breakFrame = value;
    if (reader.readInt("lastFinalAnimFrame", &value)) lastFinalAnimFrame = value;
    // Each item carries a value of its own, the check flag, and a nested list of piece names.
    // pathChecks, keyFlags and paths grow together, so one index means the same path in all three,
    // and later the control of that index too.
    forEachItem(reader, "pathes", [&] {
        std::string check;
        reader.readCurrentString(&check);
        pathChecks.push_back(check.empty() ? 0 : QX::parseInt32(check.c_str()));
        std::vector<std::string> names;
        for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
             ++it) {
            std::string piece;
            reader.readCurrentString(&piece);
            names.push_back(piece);
        }
        keyFlags.emplace_back(names.size(), 0);
        paths.push_back(std::move(names));
    });
    // The presence of the block, even an empty one, switches controlPasses() to the key test. It
    // is read after the paths because it marks their entries; a key named in several paths is
    // marked in each.
    if (reader.cursor.child("keys")) {
        hasKeys = true;
        forEachItem(reader, "keys", [&] {
            std::string key;
            reader.readCurrentString(&key);
            for (size_t p = 0; p < paths.size(); ++p)
                for (size_t i = 0; i < paths[p].size(); ++i)
                    if (paths[p][i] == key) keyFlags[p][i] = 1;
        });
    }
    forEachItem(reader, "buttonAnimation", [&] {
        std::string anim;
        reader.readCurrentString(&anim);
        buttonAnimations.push_back(anim);
    });
}

void RotationMiniGameViewExtension::bindNodes(AE::ISceneNode* root) {
    const char* file = root->getFileName().c_str();
    if (!finishNode) QX::log("MINIGAME %s. Can't open file %s", file, finishName.c_str());
    if (clickSoundNode) {
        clickSoundNode->stop();
    } else {
        QX::log("MINIGAME %s. Can't open file %s", file, clickSoundName.c_str());
    }
    // The frame sets boundOnce after this: it still tells the first binding here.
    if (!boundOnce)
        bindFirst(root);
    else
        bindAgain(root);
}

// Control, path, check flag and button animation belong together by index, so the order of the
// children under the controls group decides which button turns which path.
void RotationMiniGameViewExtension::bindFirst(AE::ISceneNode* root) {
    AE::ISceneNode* group = bindNode(root, controlsName, NodeLog::OpenNode);
    if (group) {
        for (AE::ISceneNode* child : group->getChildren()) {
            Control control;
            control.node = child;
            const QX::Vector2f at = screenPos(child);
            const QX::Vector2f size = child->getSize();
            control.hitRect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
            controls.push_back(control);
        }
    }
    bindButtonAnimations(root);

    AE::ISceneNode* pieces = bindNode(root, elementsName, NodeLog::OpenNode);
    if (pieces) {
        pieces->stop();
        for (AE::ISceneNode* child : pieces->getChildren()) {
            // The frame is set before the position is read: the starting place is the one the
            // piece has at breakFrame, while its target comes from the first position key of its
            // track.
            child->setFrame(frameIndex(breakFrame));
            Element element;
            element.node = child;
            AE::SceneNodeAnimation& track = child->getTrack();
            element.target = {track.getKey<float>("posX", 0), track.getKey<float>("posY", 0)};
            element.at = child->getPosition();
            Slot slot;
            slot.position = element.at;
            slot.element = elements.size();
            slot.occupantName = child->getName();
            elements.push_back(element);
            slots.push_back(slot);
        }
    }

    if (!pathsBound) {
        if (paths.size() > controls.size())
            QX::log("WARNING: MINIGAME %s. %zu paths for %zu controls: the paths without a control are left out",
                    root->getFileName().c_str(), paths.size(), controls.size());
        for (size_t p = 0; p < paths.size() && p < controls.size(); ++p) {
            for (size_t i = 0; i < paths[p].size(); ++i) {
                const AE::ISceneNode* named = AE::findSceneNode(root, paths[p][i]);
                // A name missing from the scene is passed over, which leaves the loop one place
                // shorter rather than with a gap.
                if (!named) continue;
                for (size_t s = 0; s < slots.size(); ++s) {
                    Element& occupant = elements[slots[s].element];
                    if (!occupant.node || occupant.node->getName() != named->getName()) continue;
                    controls[p].pathSlots.push_back(s);
                    occupant.isKey = keyFlags[p][i] == 1;
                    break;
                }
            }
        }
        // Only a check value of exactly 1 puts a path in the solved test; 0, an empty value or
        // another number leaves it out.
        for (size_t u = 0; u < pathChecks.size() && u < controls.size(); ++u)
            controls[u].inSolvedTest = pathChecks[u] == 1;
        pathsBound = true;
    }
}

void RotationMiniGameViewExtension::bindAgain(AE::ISceneNode* root) {
    // The scene may have been loaded anew, with fewer buttons: a control past its children has no node.
    AE::ISceneNode* group = bindNode(root, controlsName, NodeLog::OpenNode);
    for (size_t i = 0; i < controls.size(); ++i) {
        const auto* children = group ? &group->getChildren() : nullptr;
        controls[i].node = children && i < children->size() ? (*children)[i] : nullptr;
    }
    bindButtonAnimations(root);
    AE::ISceneNode* pieces = bindNode(root, elementsName, NodeLog::Silent);
    if (pieces) pieces->stop();
    for (Slot& slot : slots) {
        Element& occupant = elements[slot.element];
        // The slot remembers its occupant by name, so the arrangement reached before the reload
        // comes back on the new nodes, each piece put at its slot's place.
        occupant.node = AE::findSceneNode(root, slot.occupantName);
        // A glide under way ends on its place.
        occupant.at = slot.position;
        occupant.destination = kNowhere;
        if (occupant.node) occupant.node->setPosition(slot.position);
        // Cleared together with the destination, as glide() would otherwise carry the piece
        // towards kNowhere.
        slot.moving = false;
    }
}

void RotationMiniGameViewExtension::bindButtonAnimations(AE::ISceneNode* root) {
    if (buttonAnimations.size() > controls.size())
        QX::log("WARNING: MINIGAME %s. %zu button animations for %zu controls: the rest are left out",
                root->getFileName().c_str(), buttonAnimations.size(), controls.size());
    for (size_t i = 0; i < buttonAnimations.size() && i < controls.size(); ++i) {
        Control& control = controls[i];
        control.buttonAnimationNode = bindNode(root, buttonAnimations[i], NodeLog::OpenNode);
        if (control.buttonAnimationNode) control.buttonAnimationNode->stop();
        if (control.node) control.node->stop();
    }
}

int32_t RotationMiniGameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftPressed || solvedLatch) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!MinigameFrame::insideClosed(controls[i].hitRect, x, y)) continue;
        press(i);
        break;
    }
    return kInputNotTaken;
}

void RotationMiniGameViewExtension::press(size_t index) {
    Control& control = controls[index];
    if (control.node) control.node->setFrame(frameIndex(pressedFrame));
    if (control.buttonAnimationNode) control.buttonAnimationNode->play();
    activeControl = static_cast<int32_t>(index);
    if (clickSoundNode) {
        // Stopped and wound back first, so that quick presses start the sound afresh each time.
        clickSoundNode->stop();
        clickSoundNode->setTime(0.0f);
        clickSoundNode->play();
    }
    rotate(control);
}

// Hands each slot the piece from the slot before it, the last one wrapping to the first. With A,
// B, C in the path, carried starts as C; the slots take C, A and B in turn, and aside saves each
// old occupant before it is overwritten.
void RotationMiniGameViewExtension::rotate(const Control& control) {
    if (control.pathSlots.empty()) return;
    size_t carried = slots[control.pathSlots.back()].element;
    for (const size_t s : control.pathSlots) {
        Slot& slot = slots[s];
        const size_t aside = slot.element;
        slot.element = carried;
        Element& element = elements[carried];
        element.destination = slot.position;
        element.start = element.at;
        slot.moving = true;
        if (element.node) slot.occupantName = element.node->getName();
        carried = aside;
    }
}

void RotationMiniGameViewExtension::arrive(Slot& slot) {
    Element& element = elements[slot.element];
    slot.moving = false;
    // Set to the exact place, since the test without keys compares positions for equality and a
    // last small gap would fail it.
    element.at = element.destination;
    element.destination = kNowhere;
    if (element.node) element.node->setPosition(element.at);
    if (activeControl >= 0 && static_cast<size_t>(activeControl) < controls.size()) {
        Control& control = controls[static_cast<size_t>(activeControl)];
        if (control.node) control.node->setFrame(0);
        // A stop winds the track back without showing its first frame: shown by hand.
        if (control.buttonAnimationNode) {
            control.buttonAnimationNode->stop();
            control.buttonAnimationNode->setFrameWithChildren(0);
        }
    }
}

void RotationMiniGameViewExtension::glide(float dt) {
    for (Slot& slot : slots) {
        if (!slot.moving) continue;
        Element& element = elements[slot.element];
        const QX::Vector2f path = element.destination - element.start;
        // Measured from start and not from the present place, so the speed stays constant through
        // a glide, and far and near pieces need about the same moveCoef seconds: 300 units in 0.5
        // seconds give 600 a second, or a step of 12 for a dt of 0.02.
        const float distance = std::sqrt(path.x * path.x + path.y * path.y);
        // A move of no length, or one given no time, is over at once.
        if (distance <= 0.0f || !(moveCoef > 0.0f)) {
            arrive(slot);
            continue;
        }
        const float speed = distance / moveCoef;
        const float step = speed * dt;
        const QX::Vector2f p = element.at;
        // Less than one step away on both axes counts as arrived. Outside that box the way left is
        // at least one step long, so the move below cannot pass the destination.
        if (std::fabs(p.x - element.destination.x) < step && std::fabs(p.y - element.destination.y) < step) {
            arrive(slot);
            continue;
        }
        QX::Vector2f direction = element.destination - p;
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        if (length > 0.0f) direction = {direction.x / length, direction.y / length};
        element.at = {p.x + direction.x * step, p.y + direction.y * step};
        if (element.node) element.node->setPosition(element.at);
    }
}

// occupants is indexed by slot and names the element there; at is indexed by element. Both are
// passed in, so the same test serves the live positions and the arrangements tried by solution().
// An empty path passes.
bool RotationMiniGameViewExtension::controlPasses(size_t index, const std::vector<size_t>& occupants,
                                                  const std::vector<QX::Vector2f>& at,
                                                  std::vector<bool>* matched) const {
    const std::vector<size_t>& path = controls[index].pathSlots;
    std::vector<bool> flags(path.size(), false);
    // Without keys the pieces of a path are interchangeable: a target counts as met when some
    // piece of the same path stands exactly on it. Two pieces standing on each other's targets
    // still pass, while a piece from another path, bringing a target that nobody here covers,
    // fails.
    if (!hasKeys) {
        for (const size_t s : path) {
            const QX::Vector2f p = at[occupants[s]];
            for (size_t k = 0; k < path.size(); ++k) {
                const QX::Vector2f target = elements[occupants[path[k]]].target;
                if (target.x == p.x && target.y == p.y) {
                    flags[k] = true;
                    break;
                }
            }
        }
    } else {
        for (size_t k = 0; k < path.size(); ++k) {
            const size_t e = occupants[path[k]];
            if (!elements[e].isKey) continue;
            const QX::Vector2f p = at[e];
            const QX::Vector2f t = elements[e].target;
            // A key must be near its own target, up to 5 units off on each axis: a target at 100
            // accepts 95 to 105.
            flags[k] = t.x - 5.0f <= p.x && p.x <= t.x + 5.0f && t.y - 5.0f <= p.y && p.y <= t.y + 5.0f;
        }
    }
    bool passes = true;
    for (size_t k = 0; k < path.size(); ++k)
        if (!flags[k] && (!hasKeys || elements[occupants[path[k]]].isKey)) passes = false;
    // Flags are handed out for a passing path only; a half-finished one reports none of its
    // pieces.
    if (matched) *matched = passes ? flags : std::vector<bool>(path.size(), false);
    return passes;
}

// With no control in the solved test, this is true from the start.
bool RotationMiniGameViewExtension::arrangementSolved(const std::vector<size_t>& occupants,
                                                      const std::vector<QX::Vector2f>& at) const {
    for (size_t c = 0; c < controls.size(); ++c)
        if (controls[c].inSolvedTest && !controlPasses(c, occupants, at, nullptr)) return false;
    return true;
}

bool RotationMiniGameViewExtension::isSolved() const {
    std::vector<size_t> occupants;
    for (const Slot& slot : slots) occupants.push_back(slot.element);
    std::vector<QX::Vector2f> at;
    for (const Element& element : elements) at.push_back(element.at);
    return arrangementSolved(occupants, at);
}

// Makes the same decision as isSolved() and also records it in slot.matched. It stops at the first
// failing control, so the paths after that one add no marks in that frame.
bool RotationMiniGameViewExtension::testAndFlag() {
    std::vector<size_t> occupants;
    for (const Slot& slot : slots) occupants.push_back(slot.element);
    std::vector<QX::Vector2f> at;
    for (const Element& element : elements) at.push_back(element.at);
    // Every control's flags come from this frame's places: a path that passed once and whose pieces
    // have since left it through a shared place fails again.
    for (Slot& slot : slots) slot.matched = false;
    for (size_t c = 0; c < controls.size(); ++c) {
        if (!controls[c].inSolvedTest) continue;
        std::vector<bool> flags;
        const bool passes = controlPasses(c, occupants, at, &flags);
        for (size_t k = 0; k < flags.size(); ++k)
            if (flags[k]) slots[controls[c].pathSlots[k]].matched = true;
        if (!passes) return false;
    }
    return true;
}

void RotationMiniGameViewExtension::update(float dt) {
    // The pieces stand where the minigame put them, whatever their tracks say, until the final
    // animation takes them over.
    if (!solvedLatch)
        for (const Element& element : elements)
            if (element.node) element.node->setPosition(element.at);
    glide(dt);
    const bool solved = testAndFlag();
    // Goes on when the paths pass now, when they were latched earlier, or when a skip is asked for
    // while hintSkipEnabled is set. After a skip the test may still fail, so the latch is what
    // keeps the finish going.
    if (!solvedLatch && !solved && !(skipRequested && hintSkipEnabled)) return;
    if (finishNode && !finishNode->isPlaying()) {
        // The latch is still unset on the first pass, which starts the node and adds the lock
        // time. Later passes find it set and hold a node that has stopped at its end, so the latch
        // must not be set before this block.
        if (!solvedLatch) {
            finishNode->play();
            addLockTime(finishTime);
        } else {
            finishNode->rewindToEnd();
        }
    }
    // Zero means the pieces have no final animation. A piece still playing is left alone, so the
    // next frames do not wind it back.
    if (lastFinalAnimFrame != 0) {
        for (Element& element : elements) {
            if (!element.node || element.node->isPlaying()) continue;
            element.node->setTime(0.0f);
            element.node->playRange(0, lastFinalAnimFrame, false);
        }
    }
    solvedLatch = true;
    finishStarted = true;
    if (finished) return;
    finishTimer += dt;
    // The dt of the solving frame counts already, and a finishTime of 0 finishes in that same
    // update.
    if (finishTimer >= finishTime) {
        finished = true;
        finishTimer = 0.0f;
        finish();
    }
}

std::vector<std::string> RotationMiniGameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (solvedLatch || isSolved()) return steps;
    // Presses from the places the pieces are going to; their arrangement is all the search needs.
    std::vector<size_t> startArrangement;
    for (const Slot& slot : slots) startArrangement.push_back(slot.element);
    auto solvedAt = [&](const std::vector<size_t>& occupants) {
        std::vector<QX::Vector2f> at(elements.size());
        for (size_t s = 0; s < occupants.size(); ++s) at[occupants[s]] = slots[s].position;
        return arrangementSolved(occupants, at);
    };
    std::map<std::vector<size_t>, std::pair<std::vector<size_t>, size_t>> seen;  // from, by control
    std::queue<std::vector<size_t>> open;
    seen[startArrangement] = {{}, 0};
    open.push(startArrangement);
    std::vector<size_t> found;
    // This can hold while pieces are still gliding towards a solved arrangement: then no presses
    // are needed and only waits are written.
    bool solved = solvedAt(startArrangement);
    if (solved) found = startArrangement;
    // Breadth first, so the first solved arrangement met needs the fewest presses. The size is
    // checked between arrangements, so one round may carry seen slightly past the limit.
    while (!solved && !open.empty() && seen.size() < kMaxArrangements) {
        const std::vector<size_t> here = open.front();
        open.pop();
        for (size_t c = 0; c < controls.size() && !solved; ++c) {
            const std::vector<size_t>& path = controls[c].pathSlots;
            if (path.empty()) continue;
            std::vector<size_t> next = here;
            // The same shift as in rotate(), done on a copy: A, B, C becomes C, A, B. The two must
            // stay alike, or the presses found here would not solve the real board.
            for (size_t k = 0; k < path.size(); ++k) next[path[(k + 1) % path.size()]] = here[path[k]];
            if (seen.count(next)) continue;
            seen[next] = {here, c};
            if (solvedAt(next)) {
                solved = true;
                found = next;
            }
            open.push(next);
        }
    }
    if (!solved) return {};
    std::vector<size_t> presses;
    // Walks back from the solved arrangement through the stored predecessors, which gives the
    // presses last first; the loop below therefore writes them out from the end.
    for (std::vector<size_t> at = found; at != startArrangement; at = seen[at].first)
        presses.push_back(seen[at].second);
    // One glide and a margin: a moveCoef of 0.5 gives 0.7. A negative one counts as 0, as glide()
    // then ends a move at once.
    const std::string wait = "wait " + std::to_string((moveCoef > 0.0f ? moveCoef : 0.0f) + 0.2f);
    for (const Slot& slot : slots)
        if (slot.moving) {
            steps.push_back(wait);
            break;
        }
    for (auto it = presses.rbegin(); it != presses.rend(); ++it) {
        tapAt(steps, controls[*it].hitRect);
        steps.push_back(wait);
    }
    steps.push_back("wait " + std::to_string(finishTime + 0.5f));
    return steps;
}

}  // namespace HOG
