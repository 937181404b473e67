// The view's input: which trigger the pointer is on, what a click does to it, and the object the
// player carries from the view's scene with its flight back home.
#include <algorithm>
#include <cmath>
#include <string>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_extension.h"
#include "sprite/animation.h"

namespace HOG {
namespace {

// Turns the pointer's state into actions on a view. processInput offers the input to the extension
// first, then finds the triggers under the pointer and gives a click to the nearest, as a carried
// object, a selected inventory item or a plain click. The carried object is a scene node whose
// home position and depth are stored when it is taken. It follows the pointer until a drop starts
// its flight home, which updateObjectReturn advances with time. Input is ignored during the
// flight, and landing restores the node and clears the carrying state.
constexpr const char* kBadObjectMessage = "BAD_OBJECT_APPLIED_0";
constexpr float kBadObjectSeconds = 3.0f;
constexpr float kPi = 3.14159265358979323846f;
// The carried object hangs to the lower right of the pointer.
constexpr float kCarryOffsetX = 24.0f;
constexpr float kCarryOffsetY = 32.0f;

GameServices* services() { return IBaseAreaTrigger::services(); }

bool isTransition(const IBaseAreaTrigger* trigger) {
    return trigger->getType() == static_cast<int32_t>(TriggerType::Transition);
}

float pointDistance(QX::Vector2f a, QX::Vector2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// Turns the pointer back by the trigger's angle, in degrees, about its centre and tests it against
// the upright box. With centre (100, 100), size 80 by 20 and angle 90, the point (100, 130) turns
// to (130, 100), which is inside because 30 is less than 40. The edges are outside, so a trigger
// of zero size is never hit.
bool View::isPointInTrigger(const IBaseAreaTrigger* trigger, QX::Vector2f p) const {
    if (!trigger) return false;
    const QX::Vector2f c{trigger->center.x + position.x, trigger->center.y + position.y};
    const QX::Vector2f h{trigger->size.x * 0.5f, trigger->size.y * 0.5f};
    const float radians = -trigger->angle * kPi / 180.0f;
    const float cs = std::cos(radians);
    const float sn = std::sin(radians);
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    const QX::Vector2f q{c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
    return c.x - h.x < q.x && q.x < c.x + h.x && c.y - h.y < q.y && q.y < c.y + h.y;
}

bool View::isObjectReturning() const { return returnAnimation && returnAnimation->isPlaying(); }

// Returns 0 for nothing used, 1 for a click given to a trigger, 2 for a press on no trigger, or
// the extension's own nonzero result. A view that is not ready returns 0 and leaves
// lastInputResult as it was.
int32_t View::processInput(const InputSnapshot& input) {
    // A view just loaded is set up for its visit (its extension bound to the new content) by the
    // frame that activates it; until then its extension may still point into content unloaded since.
    if (!isLoaded() || activationPending) return 0;
    if (isObjectReturning()) {
        lastInputResult = 0;
        return 0;
    }
    GameServices* game = services();
    const bool locked = game && game->isLocked();
    if (extension && !extension->suspended() && !locked) {
        const int32_t r = extension->onMouse(input);
        // A nonzero answer ends the call here, so the cursor is not updated and a carried object
        // does not follow the pointer on this call.
        if (r != 0) {
            lastInputResult = r;
            return r;
        }
    }

    const QX::Vector2f pointer{static_cast<float>(input.x), static_cast<float>(input.y)};
    const bool debugShown = game && game->debugTriggersEnabled();
    Candidates candidates;
    IBaseAreaTrigger* best = nullptr;
    float bestDistance = 0.0f;
    for (IBaseAreaTrigger* trigger : triggers) {
        if (!trigger) continue;
        if (game && !game->acceptsTrigger(trigger)) continue;
        if (trigger->debug != 0 && !debugShown) continue;
        if (!isPointInTrigger(trigger, pointer) || trigger->isDead() || !trigger->isEnabled()) continue;
        // One place stays free for the nearest; it is tracked over every hit, kept or not.
        if (candidates.count < kMaxCandidates - 1) candidates.entries[candidates.count++] = trigger;
        const float d = pointDistance(pointer, {trigger->center.x + position.x, trigger->center.y + position.y});
        // The strict comparison leaves a tie with the trigger that comes first in the view's list.
        if (!best || d < bestDistance) {
            best = trigger;
            bestDistance = d;
        }
    }

    if (game) game->setCursor(best ? best->cursorType : 0);

    // A click needs the press and the release inside the same trigger. Pressing on it and letting
    // go elsewhere, or the other way round, does nothing to it.
    if (best && input.leftReleased &&
        isPointInTrigger(best, {static_cast<float>(input.downX), static_cast<float>(input.downY)})) {
        if (game && game->takenObjectId() >= 0) {
            // A carried object is not applied to a transition and does not open it either, yet the
            // click still counts as used.
            if (!isTransition(best)) applyTakenObject(best, candidates);
        } else if (InventoryItem* item = game ? game->selectedItem() : nullptr) {
            applyInventoryItem(best, candidates, item);
        } else {
            best->onClick();
        }
        lastInputResult = 1;
        return 1;
    }

    // This acts on the press, whereas triggers act on the release, so a press beside all triggers
    // puts things down at once.
    if (!best && input.leftPressed && game) {
        if (game->takenObjectId() >= 0) game->dropTakedObject(false);
        if (game->selectedItem()) game->setSelectedInventoryItem(nullptr);
    }
    // Comes after the drop: if that started a flight, this call returns at once and does not pull
    // the node back to the pointer.
    moveTakenObject(input);
    const int32_t result = !best && input.leftPressed ? 2 : 0;
    lastInputResult = result;
    return result;
}

void View::applyTakenObject(IBaseAreaTrigger* best, Candidates& candidates) {
    GameServices* game = services();
    if (!game || !best) return;
    if (candidates.count < kMaxCandidates) candidates.entries[candidates.count++] = best;
    const int32_t objectId = game->takenObjectId();
    bool refused = true;
    // The nearest trigger was appended last and the walk runs backwards, so it is tried first. The
    // first one to accept ends the search.
    for (size_t i = candidates.count; i-- > 0;) {
        const int32_t r = candidates.entries[i]->onObjectApplied(objectId);
        if (r == IBaseAreaTrigger::kAccepted) return;
        if (r == IBaseAreaTrigger::kRefusedWithOwnMessage) refused = false;
    }
    // The general message is shown only if none of the tried triggers has already given its own.
    if (refused) game->showMessage(kBadObjectMessage, kBadObjectSeconds);
}

void View::applyInventoryItem(IBaseAreaTrigger* best, Candidates& candidates, InventoryItem* item) {
    GameServices* game = services();
    if (!game || !best) return;
    // Only the nearest trigger counts here: if it is a transition, the view opens and the item is
    // offered to nothing, even where other triggers overlap.
    if (isTransition(best)) {
        const auto* transition = static_cast<const TransitionTrigger*>(best);
        game->openView(std::string(IBaseAreaTrigger::textOf(transition->targetLocation)));
        return;
    }
    if (candidates.count < kMaxCandidates) candidates.entries[candidates.count++] = best;
    bool refused = true;
    for (size_t i = candidates.count; i-- > 0;) {
        const int32_t r = applyItemToTrigger(item, candidates.entries[i]);
        if (r == IBaseAreaTrigger::kAccepted) return;
        if (r == IBaseAreaTrigger::kRefusedWithOwnMessage) refused = false;
    }
    if (refused) game->showMessage(kBadObjectMessage, kBadObjectSeconds);
}

// Decides which name the trigger gets to see: a part is offered under its group's name, any other
// item under its own.
int32_t View::applyItemToTrigger(InventoryItem* item, IBaseAreaTrigger* trigger) {
    if (!item || !trigger) return IBaseAreaTrigger::kNotAccepted;
    if (item->isGroup && (item->partsHeld == 0 || item->maxItemsInGroupNum == 0)) return IBaseAreaTrigger::kNotAccepted;
    if (!InventoryItem::textOf(item->partOfGroup).empty()) {
        // A part counts only as its complete group.
        const std::string group(item->groupText());
        GameServices* game = services();
        const InventoryItem* definition = game ? game->findItemDefinition(group) : nullptr;
        // The zero test matters because 0 parts held of 0 would otherwise pass as complete. With a
        // group of 3, holding 2 is refused and holding 3 offers the group's name.
        if (!definition || definition->maxItemsInGroupNum == 0 ||
            definition->partsHeld != definition->maxItemsInGroupNum)
            return IBaseAreaTrigger::kNotAccepted;
        return trigger->onInventoryItemApplied(group.c_str());
    }
    const std::string name(item->nameText());
    return trigger->onInventoryItemApplied(name.c_str());
}

// Leaves nothing carried unless the trigger is an object trigger whose named node is found in the
// scene. The home position and depth must be read before the node is changed, as landing puts back
// exactly these values.
void View::takeObject(IBaseAreaTrigger* trigger) {
    carriedNode = nullptr;
    if (scene && trigger && trigger->getType() == static_cast<int32_t>(TriggerType::Object)) {
        const auto* object = static_cast<const TriggerObject*>(trigger);
        const std::string nodeName(IBaseAreaTrigger::textOf(object->sceneNode));
        if (!nodeName.empty()) carriedNode = AE::findSceneNode(scene, nodeName);
    }
    if (!carriedNode) return;
    carriedHome = carriedNode->getPosition();
    carriedDepth = carriedNode->getPosZ();
    carriedNode->setPosZ(0.0f);
}

// Clears carriedNode and returningTrigger, so a caller that still needs either must copy it first,
// as dropObject and updateObjectReturn do.
void View::landCarriedObject() {
    if (returnAnimation) returnAnimation->playing = false;
    if (carriedNode) {
        carriedNode->setPosition(carriedHome);
        carriedNode->setPosZ(carriedDepth);
    }
    carriedNode = nullptr;
    returningTrigger = nullptr;
}

namespace {

void disableNodeOf(const View& view, AE::ISceneNode* node) {
    if (!node) return;
    node->setEnabled(false);
    // The game is told as well as the node, keyed by view id and node name.
    if (GameServices* game = services()) game->setNodeEnabled(static_cast<uint32_t>(view.id), node->getName(), false);
}

}  // namespace

void View::dropObject(IBaseAreaTrigger* trigger, bool immediate) {
    if (!immediate) {
        if (!scene || !carriedNode) return;
        // A flight under way is not started again by a drop with nothing taken.
        if (isObjectReturning()) return;
        if (trigger && trigger->isDead()) {
            // Used up: it is hidden where it belongs and never flies, and no dropped script runs.
            disableNodeOf(*this, carriedNode);
            landCarriedObject();
            return;
        }
        // A drop without a trigger keeps the one noted earlier.
        if (trigger) returningTrigger = trigger;
        startObjectReturn();
        return;
    }
    // Copied now because landCarriedObject clears the member. An immediate drop during a flight
    // also completes that flight's trigger, but only if it differs from the one passed in, so its
    // dropped handler runs once.
    IBaseAreaTrigger* returning = returningTrigger;
    if (scene && carriedNode) {
        AE::ISceneNode* node = carriedNode;
        landCarriedObject();
        if (trigger) {
            if (trigger->isDead()) disableNodeOf(*this, node);
            TriggerObject::onObjectDropped(*trigger);
        }
        if (returning && returning != trigger) {
            if (returning->isDead()) disableNodeOf(*this, node);
            TriggerObject::onObjectDropped(*returning);
        }
    }
    carriedNode = nullptr;
    returningTrigger = nullptr;
}

// The pointer is in global coordinates but setPosition takes the node's own, so the difference
// between the two is subtracted. With pointer (400, 300), height 40 and a difference of (100, 50),
// the node goes to (324, 262).
void View::moveTakenObject(const InputSnapshot& input) {
    if (!carriedNode || isObjectReturning()) return;
    const QX::Vector2f global = carriedNode->getGlobalPosition();
    const QX::Vector2f own = carriedNode->getPosition();
    const QX::Vector2f shift{global.x - own.x, global.y - own.y};
    const float height = carriedNode->getSize().y;
    carriedNode->setPosition({static_cast<float>(input.x) + kCarryOffsetX - shift.x,
                              static_cast<float>(input.y) + kCarryOffsetY - 0.5f * height - shift.y});
}

// Sets up five keys, whose positions startObjectReturn fills in for each flight. The animation
// writes into animatedPosition through the bound address, and without this object no flight can
// start.
void View::createReturnAnimation() {
    returnAnimation = std::make_unique<QX::Animation>();
    QX::Animation& animation = *returnAnimation;
    animation.bindParameter<QX::Vector2f>("p", &animatedPosition);
    for (const float duration : {0.6f, 0.4f, 0.2f, 0.15f, 0.0f}) animation.addFrame(duration);
    // Idle until a drop starts it.
    animation.playing = false;
    animation.time = animation.total;
}

void View::startObjectReturn() {
    if (!carriedNode || !returnAnimation) return;
    QX::Animation& animation = *returnAnimation;
    const QX::Vector2f c = carriedNode->getPosition();
    const QX::Vector2f h = carriedHome;
    const float d = pointDistance(c, h);
    const float s = c.x >= h.x ? 1.0f : -1.0f;
    const float scaled = 0.001f * d;
    // Longer flights get a lower speed factor: a distance of 500 gives 2 - 0.25 = 1.75, while 1000
    // gives 1, which is raised to 1.2.
    animation.speedCoef = std::clamp(2.0f - scaled * scaled, 1.2f, 2.2f);
    animation.getParameterKey<QX::Vector2f>("p", 0) = c;
    // The path swings out before it settles. From (500, 300) to a home at (200, 300) the distance
    // is 300, and the keys between are (530, 345), (230, 300) and (215, 315).
    animation.getParameterKey<QX::Vector2f>("p", 1) = {c.x + s * 0.1f * d, c.y + 0.15f * d};
    animation.getParameterKey<QX::Vector2f>("p", 2) = {h.x + s * 0.1f * d, h.y};
    animation.getParameterKey<QX::Vector2f>("p", 3) = {h.x + s * 0.05f * d, h.y + 0.05f * d};
    animation.getParameterKey<QX::Vector2f>("p", 4) = h;
    animation.time = 0.0f;
    animation.playing = true;
    // A step of zero time fills animatedPosition with the start of this flight; otherwise the next
    // line would place the node where the last flight left off.
    animation.update(0.0f);
    carriedNode->setPosition(animatedPosition);
}

void View::updateObjectReturn(float dt) {
    if (!returnAnimation || !returnAnimation->playing) return;
    QX::Animation& animation = *returnAnimation;
    animation.update(dt);
    if (carriedNode) carriedNode->setPosition(animatedPosition);
    if (!animation.isFinished()) return;
    animation.playing = false;
    IBaseAreaTrigger* returning = returningTrigger;
    // Node and trigger are copied before landing clears them. Without a scene the node counts as
    // gone, and no handler runs.
    AE::ISceneNode* node = scene ? carriedNode : nullptr;
    landCarriedObject();
    if (!node || !returning) return;
    if (returning->isDead()) {
        // A trigger that died during the flight has its node made fully transparent, and its
        // dropped handler is not called.
        node->setColor(1.0f, 1.0f, 1.0f, 0.0f);
        return;
    }
    TriggerObject::onObjectDropped(*returning);
}

}  // namespace HOG
