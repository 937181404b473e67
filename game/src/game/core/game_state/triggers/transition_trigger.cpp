// The transition trigger's click: script, the open task, the flags, the node task, sound, message.
#include "game/core/game_state/triggers/transition_trigger.h"

#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/services/game_task_manager.h"
#include "game/core/game_state/services/script_task_bodies.h"
#include "game/core/game_state/views/view_desc.h"

namespace HOG {

// Sends the player to another view on a click and keeps the triggers around it in step. The click
// runs a script, queues the opening of the target view, updates the dead and enabled flags, hides
// the item node and then announces itself by sound and broadcast. On a later activation the dead
// flag makes the item node hidden again.
void TransitionTrigger::invokeOnActivate() {
    JournalSuppression suppression;
    if (isDead() && !isEmpty(itemSceneNode))
        runNow({NodeCommand::Kind::SetNodeEnable, viewId, std::string(textOf(itemSceneNode)), false});
}

void TransitionTrigger::onClick() {
    // Without a target the click does nothing: no script, no sound and no broadcast.
    if (isEmpty(targetLocation)) return;
    callScript(ScriptNames::kBeforeActionDone);
    // Missing services skip the opening and the sound, while the flags and the broadcast still go
    // through.
    GameServices* game = services();
    // The task keeps its own copy of the name.
    if (game)
        game->tasks().queueCallWithName(game, &GameServices::openViewWithFade, std::string(textOf(targetLocation)));
    if (singleUse) {
        // The dead flag set here is what invokeOnActivate() later reads to hide the item node.
        if (IBaseAreaTrigger* self = findTrigger(viewId, triggerId)) self->dead = 1;
        if (IBaseAreaTrigger* relative = findTrigger(viewId, relativeTrigger)) {
            relative->enabled = 0;
            sendStateChanged(relative);
        }
    }
    // -1 stands for no relative trigger, so 0 is a usable id.
    if (relativeTrigger > -1) {
        if (IBaseAreaTrigger* relative = findTrigger(viewId, relativeTrigger)) {
            relative->enabled = 1;
            sendStateChanged(relative);
        }
        // Looked up again, so no pointer is kept across sendStateChanged().
        if (IBaseAreaTrigger* relative = findTrigger(viewId, relativeTrigger)) relative->dead = 0;
    }
    if (!isEmpty(itemSceneNode))
        queueTask({NodeCommand::Kind::SetNodeEnable, viewId, std::string(textOf(itemSceneNode)), false});
    if (game) game->queueEventSound(EventSoundPlayer::kTransitionClicked);
    broadcast(static_cast<uint32_t>(GameMessageType::TransitionTriggerClicked));
}

void TransitionTrigger::initFromDesc(const AreaTriggerDesc& desc) {
    setText(targetLocation, desc.targetLocation);
    singleUse = desc.singleUse;
    setText(itemSceneNode, desc.transitionTriggerItemSceneNode);
    relativeTrigger = desc.transitionTriggerRelativeTrigger;
}

}  // namespace HOG
