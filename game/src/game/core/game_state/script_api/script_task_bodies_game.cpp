// The script task bodies over the installed script services.
#include "game/core/game_state/script_api/script_task_bodies_game.h"

#include <mutex>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/script_api/script_api.h"
#include "game/core/game_state/script_api/script_api_task.h"
#include "game/core/game_state/views/view.h"

namespace HOG::LuaIntegration {
namespace {

using NodeAction = void (*)(AE::ISceneNode& node, bool flag);

// Stores the flag as 1 or 0 beside the view id, action and node name. changeNode calls it on three
// paths: the view's lock is taken by another thread, the scene is not there, or the node has just
// been changed.
void record(ScriptGameServices& services, uint32_t viewId, uint32_t action, const std::string& name, bool flag) {
    services.game().journal().add(AnimationStateRecord(viewId, action, name.c_str(), flag ? 1 : 0));
}

// Finds the node and applies the action under the view's lock. The lock is only tried: the
// streamer may be loading or unloading the scene, and then the record alone stands, to be replayed
// at the next activation (the mutex is recursive, so an activation in progress gets through).
void changeNode(uint32_t viewId, const std::string& name, uint32_t action, bool flag, NodeAction apply) {
    // The services are looked up when the body runs, not when the request was queued. With none
    // installed, or with an empty name, the request ends without a log line or a journal entry.
    ScriptGameServices* services = ScriptApi::installed();
    if (!services || name.empty()) return;
    View* view = services->findView(static_cast<int32_t>(viewId));
    if (!view) {
        // This and the other messages of changeNode are logged under the name getSceneNode, which
        // is the text to search for when tracing a failed node request.
        QX::log("LuaIntegration::getSceneNode(..), Failed to locate view: %i", static_cast<int32_t>(viewId));
        return;
    }
    // The lock object lives until the function returns, so finding the node, changing it and
    // recording the change all happen under one hold of the view's mutex.
    std::unique_lock<std::recursive_mutex> lock(view->mutex(), std::try_to_lock);
    if (!lock.owns_lock()) {
        record(*services, viewId, action, name, flag);
        return;
    }
    // isLoaded is asked first, so the scene root is read only from a loaded view. An unloaded view
    // and a null root then share the path below, which keeps the record alone.
    AE::ISceneNode* root = view->isLoaded() ? view->sceneRoot() : nullptr;
    if (!root) {
        QX::log("LuaIntegration::getSceneNode(..), Failed to get scene");
        record(*services, viewId, action, name, flag);
        return;
    }
    AE::ISceneNode* node = AE::findSceneNode(root, name);
    if (!node) {
        QX::log("LuaIntegration::getSceneNode(..), Failed to find node [%s] in view [%i] scene", name.c_str(),
                static_cast<int32_t>(viewId));
        return;
    }
    // The record is written only after the action has been applied, with the same flag, so the
    // journal repeats exactly what the node was told.
    apply(*node, flag);
    record(*services, viewId, action, name, flag);
}

}  // namespace

void setNodePlay(uint32_t viewId, const std::string& nodeName, bool play) {
    // The lambda captures nothing, which lets it convert to the plain function pointer NodeAction.
    // The wanted state therefore has to come in as the parameter on, handed over by changeNode.
    changeNode(viewId, nodeName, AnimationStateRecord::kPlay, play, [](AE::ISceneNode& node, bool on) {
        if (on)
            node.play();
        else
            node.stop();
    });
}

void setNodePlayReversed(uint32_t viewId, const std::string& nodeName, bool play) {
    // Switching off calls the same stop() as setNodePlay, but the journal keeps it under
    // kPlayReversed, so the two requests stay separate actions there.
    changeNode(viewId, nodeName, AnimationStateRecord::kPlayReversed, play, [](AE::ISceneNode& node, bool on) {
        if (on)
            node.play(true);
        else
            node.stop();
    });
}

void setNodeEnable(uint32_t viewId, const std::string& nodeName, bool enabled) {
    changeNode(viewId, nodeName, AnimationStateRecord::kEnable, enabled,
               [](AE::ISceneNode& node, bool on) { node.setEnabled(on); });
}

void rewindNodeAnimationToBegin(uint32_t viewId, const std::string& nodeName) {
    // A rewind has no on or off state: the false only fills the flag, the lambda ignores it and
    // the journal stores 0.
    changeNode(viewId, nodeName, AnimationStateRecord::kRewindToBegin, false, [](AE::ISceneNode& node, bool) {
        node.rewindToBegin();
        node.update(0.0f);  // the transforms follow frame 0 at once
    });
}

void rewindNodeAnimationToEnd(uint32_t viewId, const std::string& nodeName) {
    changeNode(viewId, nodeName, AnimationStateRecord::kRewindToEnd, false,
               [](AE::ISceneNode& node, bool) { node.rewindToEnd(); });
}

void updateInventoryItemsUI() {
    if (ScriptGameServices* services = ScriptApi::installed()) services->updateInventoryItemsUI();
}

// Differs from addItemForcibly only in the second argument given to the services' addItem: true
// here, false there. An empty name is dropped in both.
void addItem(const std::string& name) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !name.empty()) services->addItem(name, true);
}

void addItemForcibly(const std::string& name) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !name.empty()) services->addItem(name, false);
}

// Adds the item as addItemForcibly does, then announces its flight from the point x, y. Each step
// can end the call, so the message goes out only for a known item that was really added.
void addItemNonModal(const std::string& name, float x, float y) {
    ScriptGameServices* services = ScriptApi::installed();
    if (!services || name.empty()) return;
    // The definition is looked up before anything is added because the message needs it. A name
    // without a definition therefore leaves the inventory untouched.
    InventoryItem* item = services->findItemDefinition(name);
    if (!item) return;
    // Only a result of 0 goes on to the flight; with any other value no message is sent.
    if (services->addItem(name, false) != 0) return;
    // No sender is given, so no listener is left out of the delivery.
    GameMessage message(GameMessageType::ItemFlight);
    message.x = x;
    message.y = y;
    message.item = item;
    // Without a bus the item stays added and just the announcement is skipped.
    if (GameMessageDispatcher* bus = services->game().messageBus()) bus->sendMessage(message);
}

// Finds the view by its id, then the trigger inside that view, and processes it at once on the
// calling thread. A miss at either step is logged under the name getTriggerState and ends the
// call.
void forceTriggerProcessing(uint32_t viewId, uint32_t triggerId) {
    ScriptGameServices* services = ScriptApi::installed();
    if (!services) return;
    View* view = services->findView(static_cast<int32_t>(viewId));
    if (!view) {
        QX::log("LuaIntegration::getTriggerState(..), Failed to locate view: %i", static_cast<int32_t>(viewId));
        return;
    }
    IBaseAreaTrigger* trigger = view->findTrigger(static_cast<int32_t>(triggerId));
    if (!trigger) {
        QX::log("LuaIntegration::getTriggerState(..), Failed to locate trigger: %i", static_cast<int32_t>(triggerId));
        return;
    }
    trigger->process();
}

// Both texts are required: if either the section or the record is empty, the request is dropped
// silently. The two notebook functions that follow keep the same rule.
void pushNotebookRecord(const std::string& section, const std::string& record) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !section.empty() && !record.empty()) services->pushNotebookRecord(section, record);
}

void pushNotebookRecordImmediately(const std::string& section, const std::string& record) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !section.empty() && !record.empty()) services->pushNotebookRecordImmediately(section, record);
}

void showNotebookRecord(const std::string& section, const std::string& record) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !section.empty() && !record.empty()) services->showNotebookRecord(section, record);
}

// Only an empty key is filtered out; the duration is handed on as given.
void showMessage(const std::string& textKey, float seconds) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !textKey.empty()) services->showMessage(textKey, seconds);
}

void showNonLocalizedMessage(const std::string& text, float seconds) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !text.empty()) services->showNonLocalizedMessage(text, seconds);
}

void playEventSound(uint32_t type) {
    if (ScriptGameServices* services = ScriptApi::installed()) services->playEventSound(type);
}

// Groups 0, 1 and 2 get through. Group 3 does not, and neither does -1, which reads as 4294967295
// after the cast.
void startVolumeFilterSingleGroup(int32_t group, float fadeOut, float silent, float fadeIn) {
    ScriptGameServices* services = ScriptApi::installed();
    // Only groups 0 to 2 exist; compared as unsigned, so a negative group is dropped too.
    if (services && static_cast<uint32_t>(group) <= 2) services->startVolumeFilter(group, fadeOut, silent, fadeIn);
}

void startVolumeFilterAllGroups(float fadeOut, float silent, float fadeIn) {
    ScriptGameServices* services = ScriptApi::installed();
    if (!services) return;
    // The upper bound repeats the range check of startVolumeFilterSingleGroup, so the two must be
    // changed together if the number of groups changes.
    for (int32_t group = 0; group <= 2; ++group) services->startVolumeFilter(group, fadeOut, silent, fadeIn);
}

void playSound(const std::string& fileName) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !fileName.empty()) services->playSound(fileName);
}

void stopAllSounds() {
    if (ScriptGameServices* services = ScriptApi::installed()) services->stopAllSounds();
}

// The group is passed on without the 0 to 2 check that the volume filters make.
void stopSoundsInGroup(int32_t group) {
    if (ScriptGameServices* services = ScriptApi::installed()) services->stopSoundsInGroup(group);
}

void playMovie(const std::string& description) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !description.empty()) services->playMovie(description);
}

// Only the description is checked here; the view id goes to the services as it came.
void playCutScene(uint32_t viewId, const std::string& description) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !description.empty()) services->playCutScene(viewId, description);
}

void enableAmuletsBtn(bool enabled) {
    if (ScriptGameServices* services = ScriptApi::installed()) services->enableAmuletsButton(enabled);
}

void openAmulets() {
    if (ScriptGameServices* services = ScriptApi::installed()) services->openAmulets();
}

void setAmuletScenePlay(const std::string& name, bool play) {
    ScriptGameServices* services = ScriptApi::installed();
    if (services && !name.empty()) services->setAmuletScenePlay(name, play);
}

// The lock is raised and lowered rather than set, so calls have to be paired: after two calls with
// true, a single call with false still leaves it raised.
void lockViewChanging(bool locked) {
    ScriptGameServices* services = ScriptApi::installed();
    if (!services) return;
    if (locked)
        services->game().raiseViewChangeLock();
    else
        services->game().lowerViewChangeLock();  // stops at 0
}

void endGame() {
    if (ScriptGameServices* services = ScriptApi::installed()) services->setGameCompleted();
}

}  // namespace HOG::LuaIntegration

namespace HOG {

// Carries out the command before returning, in the caller's own call. The switch has no default,
// so a kind outside the list does nothing.
void LuaTaskBodies::run(const NodeCommand& command) {
    // The bodies take unsigned ids while the command holds a signed one. The round trip keeps the
    // value: -1 becomes 4294967295 here, and changeNode casts it back to -1 for the lookup.
    const auto viewId = static_cast<uint32_t>(command.viewId);
    switch (command.kind) {
        case NodeCommand::Kind::SetNodeEnable:
            return LuaIntegration::setNodeEnable(viewId, command.name, command.flag);
        case NodeCommand::Kind::SetNodePlay:
            return LuaIntegration::setNodePlay(viewId, command.name, command.flag);
        case NodeCommand::Kind::SetNodePlayReversed:
            return LuaIntegration::setNodePlayReversed(viewId, command.name, command.flag);
        case NodeCommand::Kind::RewindToBegin:
            return LuaIntegration::rewindNodeAnimationToBegin(viewId, command.name);
        case NodeCommand::Kind::RewindToEnd:
            return LuaIntegration::rewindNodeAnimationToEnd(viewId, command.name);
        // Only the name counts for an item; the command's view id and flag are not used.
        case NodeCommand::Kind::AddItem:
            return LuaIntegration::addItem(command.name);
    }
}

// Picks the same body for each kind as run does, but leaves the call to a task. A new kind needs a
// case in both switches, or it will work in one way and be ignored in the other.
void LuaTaskBodies::queue(const NodeCommand& command) {
    ScriptGameServices* services = ScriptApi::installed();
    // The services are needed here to reach the game's task queue. The body looks them up again
    // when its task runs, because they may have changed by then.
    if (!services) return;
    GameServices& game = services->game();
    const auto viewId = static_cast<uint32_t>(command.viewId);
    switch (command.kind) {
        case NodeCommand::Kind::SetNodeEnable:
            // The parameter types are deduced from the body's signature, and the task keeps
            // decayed copies. The name is thus stored as its own string, and the command may be
            // gone before the task runs.
            queueScriptTask(game, &LuaIntegration::setNodeEnable, viewId, command.name, command.flag);
            return;
        case NodeCommand::Kind::SetNodePlay:
            queueScriptTask(game, &LuaIntegration::setNodePlay, viewId, command.name, command.flag);
            return;
        case NodeCommand::Kind::SetNodePlayReversed:
            queueScriptTask(game, &LuaIntegration::setNodePlayReversed, viewId, command.name, command.flag);
            return;
        case NodeCommand::Kind::RewindToBegin:
            queueScriptTask(game, &LuaIntegration::rewindNodeAnimationToBegin, viewId, command.name);
            return;
        case NodeCommand::Kind::RewindToEnd:
            queueScriptTask(game, &LuaIntegration::rewindNodeAnimationToEnd, viewId, command.name);
            return;
        case NodeCommand::Kind::AddItem:
            queueScriptTask(game, &LuaIntegration::addItem, command.name);
            return;
    }
}

}  // namespace HOG
