// The gears minigame.
#include "game/core/game_state/minigames/swap_type_minigame_view_extension.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG {
namespace {

// Gears hang under group nodes in the scene, and motors hold the angle and speed of the gear they
// carry. Two picked gears of one family exchange motors at once, while their pictures glide to the
// new places over later updates. The start button sets everything turning, and the puzzle is
// solved only while it runs with the right kind of gear on every motor; a wrong arrangement stops
// after about a second. Gears and motors refer to each other by index, so types and motors must be
// read before the first binding makes the gears, and the order of both lists must then stay fixed.
MinigameFrame::Traits gearsTraits() {
    MinigameFrame::Traits traits;
    traits.className = "SwapTypeMinigameViewExtension";
    traits.defaultFinishTime = 3.0f;
    // The finish is run here (see update); loading and binding are those of a hold.
    traits.style = MinigameFrame::FinishStyle::Hold;
    // Its missing nodes are logged here, in its own words.
    traits.nodeLog = MinigameFrame::NodeLog::Silent;
    traits.readsEnableHint = false;
    traits.readsClickSound = true;
    return traits;
}

uint32_t frameIndex(int32_t frame) { return frame > 0 ? static_cast<uint32_t>(frame) : 0u; }

}  // namespace

SwapTypeMinigameViewExtension::SwapTypeMinigameViewExtension() : MinigameFrame(gearsTraits()) {}

void SwapTypeMinigameViewExtension::readKeys(QX::XmlDataReader& reader) {
    clickSoundName = boundedName(clickSoundName, 16, "clickSound");
    float seconds = 0.0f;
    if (reader.readFloat("moveTime", &seconds)) moveTime = seconds;
    int32_t value = 0;
    if (reader.readInt("breakFrame", &value)) breakFrame = value;
    std::string name;
    if (reader.readString("startButton", &name)) startButtonName = boundedName(name, 32, "startButton");
    if (reader.readInt("startButtonPressedFrame", &value)) startButtonPressedFrame = value;
    if (reader.readInt("selectedFrame", &value)) selectedFrame = value;
    // The outer index becomes a gear's family and the inner one its kind. Each name is a group
    // node whose children are the gears.
    forEachItem(reader, "types", [&] {
        std::vector<std::string> family;
        for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
             ++it) {
            std::string group;
            reader.readCurrentString(&group);
            family.push_back(group);
        }
        types.push_back(std::move(family));
    });
    forEachItem(reader, "motors", [&] {
        Motor motor;
        bool flag = false;
        if (reader.readBool("forward", &flag)) motor.forward = flag;
        std::string id;
        // The id is read as text, and an empty one leaves the motor's default. It counts gears in
        // the order in which bindFirst makes them.
        if (reader.readString("gearid", &id) && !id.empty()) motor.gearId = QX::parseInt32(id.c_str());
        float number = 0.0f;
        if (reader.readFloat("angle", &number)) motor.angle = number;
        if (reader.readFloat("w", &number)) motor.speed = number;
        motors.push_back(motor);
    });
    if (reader.readString("gearsSound", &name)) gearsSoundName = boundedName(name, 32, "gearsSound");
}

AE::ISceneNode* SwapTypeMinigameViewExtension::visualOf(const Gear& gear) {
    if (!gear.node) return nullptr;
    // Frames and rotation go to the first child, or to the node itself if it has none, while
    // places are set on the gear node.
    const auto& children = gear.node->getChildren();
    return children.empty() ? gear.node : children.front();
}

QX::Rect SwapTypeMinigameViewExtension::rectOf(const Gear& gear) const {
    // The gear must have a node: the callers check that first.
    const QX::Vector2f at = screenPos(gear.node);
    const QX::Vector2f size = visualOf(gear)->getSize();
    return QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
}

float SwapTypeMinigameViewExtension::angleOf(const Gear& gear) const {
    // A gear on no motor stands unturned.
    return gear.motor >= 0 ? motors[static_cast<size_t>(gear.motor)].angle : 0.0f;
}

void SwapTypeMinigameViewExtension::showFrame(Gear& gear, int32_t frame) {
    AE::ISceneNode* visual = visualOf(gear);
    if (!visual) return;
    visual->setFrameWithChildren(frameIndex(frame));
    // Set after the frame, because showing a frame evaluates the tracks and may undo the rotation.
    visual->setRotation(angleOf(gear));
}

void SwapTypeMinigameViewExtension::bindNodes(AE::ISceneNode* root) {
    const char* file = root->getFileName().c_str();
    auto bind = [&](const std::string& name) {
        AE::ISceneNode* node = AE::findSceneNode(root, name);
        if (!node) QX::log("MINIGAME %s. Can't open file %s", file, name.c_str());
        return node;
    };
    if (!finishNode) QX::log("MINIGAME %s. Can't open file %s", file, finishName.c_str());
    clickSoundNode = bind(clickSoundName);
    if (clickSoundNode) clickSoundNode->stop();
    gearsSoundNode = bind(gearsSoundName);
    if (gearsSoundNode) gearsSoundNode->stop();
    startButtonNode = bind(startButtonName);
    // Without its node the start button takes no presses.
    startButtonBound = startButtonNode != nullptr;
    if (startButtonNode) {
        const QX::Vector2f at = screenPos(startButtonNode);
        const QX::Vector2f size = startButtonNode->getSize();
        startButtonRect = QX::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
        startButtonNode->stop();
        // The button's node is enabled just while the gears run; pressStart keeps it so.
        startButtonNode->setEnabled(running);
    }
    // The gears are made at the first binding only. Later ones keep their places, motors and picks
    // and just find the nodes again.
    if (!boundOnce) {
        bindFirst(root);
        return;
    }
    for (Gear& gear : gears) {
        // Found by family, kind and child index, since the old node pointers belong to the earlier
        // scene.
        const std::string& groupName = types[static_cast<size_t>(gear.family)][static_cast<size_t>(gear.kind)];
        AE::ISceneNode* group = AE::findSceneNode(root, groupName);
        const auto* children = group ? &group->getChildren() : nullptr;
        // A scene loaded anew with fewer gears leaves the missing ones without a node.
        gear.node = children && static_cast<size_t>(gear.childIndex) < children->size()
                        ? (*children)[static_cast<size_t>(gear.childIndex)]
                        : nullptr;
        if (!gear.node) continue;
        gear.node->stop();
        // A gear still picked gets its highlight back.
        gear.node->setFrameWithChildren(gear.selected ? frameIndex(selectedFrame) : 0u);
        // A glide cut off by the new binding begins again from its start: place is left alone
        // until arrival, and destination and moving are kept.
        gear.at = gear.place;
        gear.node->setGlobalPosition(gear.place);
        visualOf(gear)->setRotation(angleOf(gear));
        gear.hitRect = rectOf(gear);
    }
}

void SwapTypeMinigameViewExtension::bindFirst(AE::ISceneNode* root) {
    // This order gives the gears their indices. With kinds A and B in one family, two children
    // under A and one under B, gear 2 is B's child. A group that isn't found adds no gears, so the
    // indices after it move down.
    for (size_t f = 0; f < types.size(); ++f) {
        for (size_t k = 0; k < types[f].size(); ++k) {
            AE::ISceneNode* group = AE::findSceneNode(root, types[f][k]);
            if (!group) {
                QX::log("MINIGAME %s. Can't open node %s", root->getFileName().c_str(), types[f][k].c_str());
                continue;
            }
            const auto& children = group->getChildren();
            for (size_t c = 0; c < children.size(); ++c) {
                Gear gear;
                gear.node = children[c];
                gear.family = static_cast<int32_t>(f);
                gear.kind = static_cast<int32_t>(k);
                gear.childIndex = static_cast<int32_t>(c);
                gear.node->stop();
                gear.node->setFrame(frameIndex(breakFrame));
                // An update of no time applies the frame just set, so that screenPos reads the
                // place belonging to breakFrame.
                gear.node->update(0.0f);
                // The gear node's own place: it is where the glides put it back.
                gear.place = gear.at = screenPos(gear.node);
                gear.hitRect = rectOf(gear);
                gears.push_back(gear);
            }
        }
    }
    // Keeps one gear from being put on two motors; the motor earlier in the list gets it.
    std::set<int32_t> carried;
    for (size_t u = 0; u < motors.size(); ++u) {
        Motor& motor = motors[u];
        // The solution comes from the scene order: motor 2 wants the kind of gear 2, while its
        // gearId only says which gear starts there.
        if (u < gears.size()) {
            motor.requiredFamily = gears[u].family;
            motor.requiredKind = gears[u].kind;
        }
        // The sign is tested before the cast, as a negative id would become a huge index.
        const bool valid =
            motor.gearId >= 0 && static_cast<size_t>(motor.gearId) < gears.size() && !carried.count(motor.gearId);
        if (!valid) {
            QX::log("WARNING: MINIGAME %s. Motor %zu names gear %i, which is not there or is on another motor",
                    root->getFileName().c_str(), u, static_cast<int>(motor.gearId));
            // Such a motor stays empty, because swaps only pass motors between gears.
            // arrangementRight is then false for good.
            motor.gear = -1;
            continue;
        }
        carried.insert(motor.gearId);
        motor.gear = motor.gearId;
        Gear& gear = gears[static_cast<size_t>(motor.gear)];
        gear.motor = static_cast<int32_t>(u);
        // Shows the motor's starting angle right away, before the first update.
        visualOf(gear)->setRotation(motor.angle);
    }
}

bool SwapTypeMinigameViewExtension::swapUnderWay() const {
    // glide clears each pick on arrival, so this turns false as soon as one of the two gears is
    // home.
    if (firstPick < 0 || secondPick < 0) return false;
    return gears[static_cast<size_t>(firstPick)].moving || gears[static_cast<size_t>(secondPick)].moving;
}

int32_t SwapTypeMinigameViewExtension::onMouse(const InputSnapshot& input) {
    if (!input.leftPressed) return kInputNotTaken;
    const float x = static_cast<float>(input.x);
    const float y = static_cast<float>(input.y);
    int32_t nearest = -1;
    // Takes the gear whose middle is closest and under 2048 units away; the hit area is tested
    // afterwards. Where two gears overlap, the closer middle decides and not the list order.
    float best = 2048.0f;
    for (size_t i = 0; i < gears.size(); ++i) {
        const Gear& gear = gears[i];
        if (!gear.node) continue;
        const QX::Vector2f at = gear.node->getGlobalPosition();
        const QX::Vector2f size = visualOf(gear)->getSize();
        const float d = std::hypot(at.x + size.x / 2 - x, at.y + size.y / 2 - y);
        if (d < best) {
            best = d;
            nearest = static_cast<int32_t>(i);
        }
    }
    const Gear* hit = nearest >= 0 ? &gears[static_cast<size_t>(nearest)] : nullptr;
    // A gear already selected fails this test, so pressing it again falls through to dropPicks.
    // Running gears fail it too, which keeps the arrangement unchanged during a run.
    if (hit && MinigameFrame::insideClosed(hit->hitRect, x, y) && !hit->locked && !hit->selected && !hit->running)
        pick(static_cast<size_t>(nearest));
    else if (!swapUnderWay())
        dropPicks();
    // Tested after the gears, so a press on the button away from any free gear drops a standing
    // pick first.
    if (startButtonBound && MinigameFrame::insideClosed(startButtonRect, x, y)) pressStart();
    return kInputNotTaken;
}

void SwapTypeMinigameViewExtension::takeFirst(size_t index) {
    firstPick = static_cast<int32_t>(index);
    gears[index].selected = true;
    showFrame(gears[index], selectedFrame);
}

void SwapTypeMinigameViewExtension::pick(size_t index) {
    // Picks wait until the swap is over, since glide still needs both indices.
    if (swapUnderWay()) return;
    restartNode(clickSoundNode);
    Gear& gear = gears[index];
    if (firstPick == -1) {
        takeFirst(index);
        return;
    }
    if (secondPick != -1) return;
    Gear& first = gears[static_cast<size_t>(firstPick)];
    // Gears of different families cannot be exchanged: the old pick is let go and the new gear
    // becomes the first pick.
    if (gear.family != first.family) {
        dropPicks();
        takeFirst(index);
        return;
    }
    secondPick = static_cast<int32_t>(index);
    gear.selected = true;
    showFrame(gear, selectedFrame);
    // Both drawn above the other gears, the first above the second.
    auto lowestDepth = [&] {
        float lowest = 2048.0f;
        for (const Gear& g : gears)
            if (g.node) lowest = std::min(lowest, g.node->getPosZ());
        return lowest;
    };
    // The lowest depth is measured again for each gear. With 5 as the lowest, the second pick gets
    // 4, and the first then finds 4 and gets 3.
    if (gear.node) gear.node->setPosZ(lowestDepth() - 1.0f);
    if (first.node) first.node->setPosZ(lowestDepth() - 1.0f);
    first.destination = gear.place;
    gear.destination = first.place;
    first.moving = gear.moving = true;
    // The motors change hands now and not on arrival; arrangementRight refuses gears that still
    // move, so the swap can't count early.
    std::swap(first.motor, gear.motor);
    // The motors' own links must follow. If gear 1 on motor 0 meets gear 4 on no motor, motor 0
    // now carries 4 and gear 1 has -1, for which there is no link to set.
    if (first.motor >= 0) motors[static_cast<size_t>(first.motor)].gear = firstPick;
    if (gear.motor >= 0) motors[static_cast<size_t>(gear.motor)].gear = secondPick;
}

void SwapTypeMinigameViewExtension::dropPicks() {
    if (firstPick == -1) return;
    // The loop goes over pointers to the two members, so that each can be reset to -1 in place.
    for (int32_t* held : {&firstPick, &secondPick}) {
        if (*held < 0) continue;
        Gear& gear = gears[static_cast<size_t>(*held)];
        gear.selected = false;
        showFrame(gear, 0);
        *held = -1;
    }
}

void SwapTypeMinigameViewExtension::pressStart() {
    // Once solved, the button no longer stops the gears, and they turn on through the finish.
    if (solved) return;
    runTimer = 0.0f;
    // Starts or stops, for a press as well as for the timer in update. The gears' flags are
    // flipped and not set, so they match running only as long as they began equal to it.
    running = !running;
    if (startButtonNode) startButtonNode->setEnabled(running);
    for (Gear& gear : gears) gear.running = !gear.running;
    restartNode(gearsSoundNode);
}

void SwapTypeMinigameViewExtension::glide(int32_t& pickIndex, float dt) {
    if (pickIndex < 0) return;
    Gear& gear = gears[static_cast<size_t>(pickIndex)];
    // A first pick waiting for its partner has no destination yet and must stay where it is.
    if (gear.destination.x == kNowhere.x && gear.destination.y == kNowhere.y) return;
    // Measured from the start place and not from the current one, which keeps the speed even: 200
    // units in a moveTime of 0.5 with a dt of 0.02 give steps of 8.
    const float distance = std::hypot(gear.destination.x - gear.place.x, gear.destination.y - gear.place.y);
    // A glide given no time, or of no length, is over at once.
    const float step = moveTime > 0.0f ? distance / moveTime * dt : distance;
    // Ends the glide once the rest fits into one step on both axes, so it can't overshoot: with 6
    // units left and a step of 8 the gear lands exactly on its destination.
    if (std::fabs(gear.at.x - gear.destination.x) <= step && std::fabs(gear.at.y - gear.destination.y) <= step) {
        // place changes only here, which is why it serves as the start of the path for the whole
        // glide.
        gear.at = gear.place = gear.destination;
        gear.destination = kNowhere;
        gear.moving = false;
        if (gear.selected) {
            gear.selected = false;
            if (AE::ISceneNode* visual = visualOf(gear)) visual->setFrameWithChildren(0);
        }
        if (AE::ISceneNode* visual = visualOf(gear)) visual->setRotation(angleOf(gear));
        if (gear.node) gear.node->setGlobalPosition(gear.at);
        // pickIndex refers to firstPick or secondPick itself, so this frees the pick for the next
        // swap.
        pickIndex = -1;
        return;
    }
    if (distance > 0.0f) {
        gear.at.x += (gear.destination.x - gear.place.x) / distance * step;
        gear.at.y += (gear.destination.y - gear.place.y) / distance * step;
    }
    if (gear.node) gear.node->setGlobalPosition(gear.at);
}

void SwapTypeMinigameViewExtension::turn(Gear& gear, float dt) {
    if (!gear.running) {
        // A resting gear holds the timer back, so the time of a run counts from its start.
        runTimer = 0.0f;
        return;
    }
    if (gear.motor < 0) return;
    Motor& motor = motors[static_cast<size_t>(gear.motor)];
    const float delta = motor.speed * dt;
    // Forward lowers the angle: a speed of 90 and a dt of 0.1 take 9 off it. The sum is kept in
    // the motor and not wrapped.
    motor.angle += motor.forward ? -delta : delta;
    if (AE::ISceneNode* visual = visualOf(gear)) visual->setRotation(motor.angle);
}

bool SwapTypeMinigameViewExtension::arrangementRight() const {
    for (const Motor& motor : motors) {
        if (motor.gear < 0) return false;
        const Gear& gear = gears[static_cast<size_t>(motor.gear)];
        // Only the kind is compared, so gears of the same kind can stand in for each other.
        if (gear.kind != motor.requiredKind || gear.moving) return false;
    }
    return true;
}

// The right arrangement alone is not enough: the start button must have set the gears running.
bool SwapTypeMinigameViewExtension::isSolved() const { return running && arrangementRight(); }

void SwapTypeMinigameViewExtension::update(float dt) {
    // The gears stand where the minigame put them, turned as their motors are, whatever their tracks
    // say (a scene updated with no time evaluates them again).
    for (Gear& gear : gears) {
        if (!gear.node) continue;
        gear.node->setGlobalPosition(gear.at);
        visualOf(gear)->setRotation(angleOf(gear));
        // Gears move, so their hit areas are taken anew on each update.
        gear.hitRect = rectOf(gear);
    }
    glide(firstPick, dt);
    glide(secondPick, dt);
    if (!solved) {
        // A run that hasn't solved the puzzle within a second is ended as if the button had been
        // pressed again, which frees the gears for picking.
        if (runTimer > 1.0f) {
            runTimer = 0.0f;
            pressStart();
            // Must follow pressStart, which has just restarted this sound.
            if (gearsSoundNode) gearsSoundNode->stop();
        } else {
            for (Gear& gear : gears) turn(gear, dt);
            runTimer += dt;
        }
    } else {
        for (Gear& gear : gears) turn(gear, dt);
    }
    // Tested on every update, as finishTimer grows only while it holds. A solved arrangement keeps
    // holding: the button no longer stops it and the gears are locked.
    if (!isSolved() && !(skipRequested && hintSkipEnabled)) return;
    finishTimer += dt;
    if (finishNode && !finishNode->isPlaying()) {
        // solved is still false on the first pass, so the finish animation starts then. On later
        // passes an animation that has run out is held at its end, which is why solved is set only
        // below.
        if (!solved)
            finishNode->play();
        else
            finishNode->rewindToEnd();
    }
    solved = true;
    finishStarted = true;
    for (Gear& gear : gears) gear.locked = true;
    // finished lets finish be called once, after finishTime has gone by.
    if (finished || finishTimer < finishTime) return;
    finishTimer = 0.0f;
    finished = true;
    finish();
}

std::vector<std::string> SwapTypeMinigameViewExtension::solution() const {
    std::vector<std::string> steps;
    if (solved) return steps;
    // Longer than the one second a wrong run lasts, so the gears stand still before the first
    // press.
    if (running) steps.push_back("wait 1.5");
    // Gears on the motors as they will stand once the glides under way are over.
    std::vector<int32_t> on;
    for (const Motor& motor : motors) on.push_back(motor.gear);
    std::vector<QX::Vector2f> place;
    // A moving gear is counted at its destination, in keeping with the motors, which have already
    // changed hands.
    for (const Gear& gear : gears) place.push_back(gear.moving ? gear.destination : gear.place);
    if (swapUnderWay()) steps.push_back("wait " + std::to_string(moveTime + 0.3f));
    auto tap = [&](int32_t g) {
        const Gear& gear = gears[static_cast<size_t>(g)];
        const QX::Vector2f size = visualOf(gear)->getSize();
        const QX::Vector2f at = place[static_cast<size_t>(g)];
        steps.push_back(stepAt("press", at.x + size.x / 2, at.y + size.y / 2));
        steps.push_back(stepAt("release", at.x + size.x / 2, at.y + size.y / 2));
    };
    // A pick standing is dropped by picking it again.
    if (firstPick >= 0 && !swapUnderWay()) tap(firstPick);
    // Motors are settled from first to last. Only later ones are searched for an exchange, so a
    // motor once right is not disturbed.
    for (size_t u = 0; u < motors.size(); ++u) {
        const int32_t g = on[u];
        if (g < 0 || !gears[static_cast<size_t>(g)].node) return {};
        if (gears[static_cast<size_t>(g)].kind == motors[u].requiredKind) continue;
        // The gear of the right kind on a later motor, best one where this gear belongs in turn.
        size_t v = motors.size();
        for (size_t w = u + 1; w < motors.size(); ++w) {
            const int32_t other = on[w];
            if (other < 0 || !gears[static_cast<size_t>(other)].node) continue;
            const Gear& candidate = gears[static_cast<size_t>(other)];
            if (candidate.family != gears[static_cast<size_t>(g)].family || candidate.kind != motors[u].requiredKind)
                continue;
            // The first fit is kept unless a later one sets both motors right. If motor 0 holds
            // kind 1 and wants 0, and motors 1 and 2 both hold 0 but want 2 and 1, motor 2 is
            // chosen.
            if (v == motors.size()) v = w;
            if (gears[static_cast<size_t>(g)].kind == motors[w].requiredKind) {
                v = w;
                break;
            }
        }
        // Only gears on motors are considered; if none of them fits, there is no plan and the list
        // is empty.
        if (v == motors.size()) return {};
        tap(g);
        tap(on[v]);
        steps.push_back("wait " + std::to_string((moveTime > 0.0f ? moveTime : 0.0f) + 0.3f));
        // Places go by gear and must be exchanged first, since on[v] names another gear after the
        // next line.
        std::swap(place[static_cast<size_t>(g)], place[static_cast<size_t>(on[v])]);
        std::swap(on[u], on[v]);
    }
    if (!startButtonBound) return {};
    // The right arrangement counts only during a run, so the plan ends by starting one and waiting
    // half a second longer than finishTime.
    tapAt(steps, startButtonRect);
    steps.push_back("wait " + std::to_string(finishTime + 0.5f));
    return steps;
}

}  // namespace HOG
