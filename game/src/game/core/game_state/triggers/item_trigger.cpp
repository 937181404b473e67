// The item trigger: the waiting rule, the applied items and objects, and the done action.
#include "game/core/game_state/triggers/item_trigger.h"

#include "base/log_system.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/services/script_task_bodies.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"

namespace HOG {
namespace {

// Decides when an item trigger counts as solved and what follows. A click, an applied object and
// an applied inventory item each lead to processOnDoneAction() when they meet the waiting rule;
// otherwise the player gets a message or the caller a refusal code. That action queues the node
// changes, consumes what was used, wakes the follow-up trigger and marks this one dead. On
// activation the dead flag alone decides how the nodes are set up again. Item names become
// definitions through the services, so without services a lookup gives null.
const InventoryItem* itemDefinition(std::string_view name) {
    GameServices* game = IBaseAreaTrigger::services();
    return game && !name.empty() ? game->findItemDefinition(std::string(name)) : nullptr;
}

}  // namespace

void ItemTrigger::onClick() {
    // A click finishes the trigger when it waits for nothing; otherwise it just shows the hint
    // message, if there is one.
    if (!isWaiting()) {
        processOnDoneAction();
        return;
    }
    GameServices* game = services();
    if (game && !isEmpty(message)) game->showMessage(std::string(textOf(message)), kMessageSeconds);
}

int32_t ItemTrigger::onObjectApplied(int32_t objectId) {
    // The test for above 0 keeps the default id 0 from matching an object whose id is 0.
    if (applicableObjectId > 0 && applicableObjectId == objectId) {
        processOnDoneAction();
        return kAccepted;
    }
    return kNotAccepted;
}

int32_t ItemTrigger::onInventoryItemApplied(const char* appliedName) {
    if (!appliedName) return kNotAccepted;
    const std::string_view applied(appliedName);
    // The expected item is compared by name before the wrong items are looked at, so an item
    // listed as both is accepted.
    if (!isEmpty(applicableItemName) && textOf(applicableItemName) == applied) {
        processOnDoneAction();
        return kAccepted;
    }
    const InventoryItem* definition = itemDefinition(applied);
    // The two slots are tried in order and the first match ends the search. A wrong item without a
    // message is passed over and ends as kNotAccepted.
    for (int i = 0; i < 2; ++i) {
        // An empty or unknown wrong-item name leaves id 0, which must not match anything.
        if (isEmpty(wrongItemMessage[i]) || wrongItemId[i] == 0 || !definition) continue;
        if (definition->id != wrongItemId[i]) continue;
        if (GameServices* game = services())
            game->showMessage(std::string(textOf(wrongItemMessage[i])), kMessageSeconds);
        return kRefusedWithOwnMessage;
    }
    return kNotAccepted;
}

bool ItemTrigger::canInteract() {
    // Waiting for an object does not count here: with no item name the answer is true.
    if (isEmpty(applicableItemName)) return true;
    const InventoryItem* definition = itemDefinition(textOf(applicableItemName));
    if (!definition || !definition->held) return false;
    // A group item counts once it is complete: with maxItemsInGroupNum 3, two parts held give
    // false and three give true.
    return !definition->isGroup || definition->partsHeld == definition->maxItemsInGroupNum;
}

void ItemTrigger::processOnDoneAction() {
    GameServices* game = services();
    View* view = game ? game->findView(viewId) : nullptr;
    callScript(ScriptNames::kBeforeActionDone);
    // The animation is queued as enable, rewind, play, so that it starts from its first frame;
    // with enableAnimationNodes off, the node's enabled state is left alone.
    if (!isEmpty(animation)) {
        const std::string node(textOf(animation));
        QX::log("ItemTrigger::processOnDoneAction() %s", node.c_str());
        if (enableAnimationNodes) queueTask({NodeCommand::Kind::SetNodeEnable, viewId, node, true});
        queueTask({NodeCommand::Kind::RewindToBegin, viewId, node, false});
        queueTask({NodeCommand::Kind::SetNodePlay, viewId, node, true});
    }
    if (!isEmpty(itemSceneNode))
        queueTask({NodeCommand::Kind::SetNodeEnable, viewId, std::string(textOf(itemSceneNode)), false});
    addLockTime(delay);
    if (game && !isEmpty(applicableItemName)) game->removeInventoryItem(std::string(textOf(applicableItemName)));
    if (applicableObjectId > 0) {
        // The object is itself a trigger of this view. Marked dead, it has its scene node disabled
        // the next time TriggerObject::invokeOnActivate() runs for it.
        if (IBaseAreaTrigger* object = view ? view->findTrigger(applicableObjectId) : nullptr) object->dead = 1;
        if (game) {
            game->dropTakedObject(false);
            game->disableActiveViewTrigger(static_cast<uint32_t>(applicableObjectId));
        }
    }
    queueTask({NodeCommand::Kind::AddItem, 0, std::string(textOf(itemName)), false});
    if (game) game->queueEventSound(EventSoundPlayer::kItemTriggerDone);
    // -1 stands for no follow-up, so 0 is a usable id. The follow-up's dead flag is cleared after
    // its state change is sent.
    if (relativeTrigger > -1) {
        if (IBaseAreaTrigger* relative = findTrigger(viewId, relativeTrigger)) {
            relative->enabled = 1;
            sendStateChanged(relative);
            relative->dead = 0;
        }
    }
    // Set after the follow-up, so a trigger that names itself there still ends disabled and dead.
    // The closing script and the broadcast come later and find it in that state.
    enabled = 0;
    dead = 1;
    callScript(ScriptNames::kOnActionDone);
    broadcast(static_cast<uint32_t>(GameMessageType::ItemTriggerActionDone));
}

void ItemTrigger::invokeOnActivate() {
    // Stays in force until the function returns, so it covers each runNow() below.
    JournalSuppression suppression;
    if (isDead() && !isEmpty(itemSceneNode))
        runNow({NodeCommand::Kind::SetNodeEnable, viewId, std::string(textOf(itemSceneNode)), false});
    if (isEmpty(animation)) return;
    const std::string node(textOf(animation));
    runNow({NodeCommand::Kind::SetNodePlay, viewId, node, false});
    // A dead trigger shows its animation stopped at the end, a live one stopped at the beginning;
    // the enabled state is touched just for the dead one.
    if (isDead()) {
        if (enableAnimationNodes) runNow({NodeCommand::Kind::SetNodeEnable, viewId, node, true});
        runNow({NodeCommand::Kind::RewindToEnd, viewId, node, false});
    } else {
        runNow({NodeCommand::Kind::RewindToBegin, viewId, node, false});
    }
}

void ItemTrigger::initFromDesc(const AreaTriggerDesc& desc) {
    setText(itemName, desc.itemTriggerItemName);
    setText(applicableItemName, desc.itemTriggerApplicableItemName);
    applicableObjectId = desc.itemTriggerApplicableObjectId;
    setText(animation, desc.itemTriggerAnimation);
    setText(itemSceneNode, desc.itemTriggerItemSceneNode);
    setText(message, desc.itemTriggerMessage);
    delay = desc.itemTriggerDelay;
    for (int i = 0; i < 2; ++i) {
        // Resolved once to an id. An unknown name, or no services at this moment, gives 0, which
        // onInventoryItemApplied() skips.
        const InventoryItem* wrong = itemDefinition(desc.itemTriggerWrongItemApplied[i]);
        wrongItemId[i] = wrong ? wrong->id : 0;
        setText(wrongItemMessage[i], desc.itemTriggerWrongItemAppliedMessage[i]);
    }
    relativeTrigger = desc.itemTriggerRelativeTrigger;
    enableAnimationNodes = desc.itemTriggerEnableAnimationNodes;
}

}  // namespace HOG
