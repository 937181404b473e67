// The animation trigger's click and the poses it re-establishes on activation.
#include "game/core/game_state/triggers/animation_trigger.h"

#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/script_task_bodies.h"
#include "game/core/game_state/views/view_desc.h"

namespace HOG {

// Plays a scene animation when its trigger is clicked, and puts the nodes in the matching pose
// when the view is activated. A click calls the opening script, queues the node commands, adds the
// lock time, updates this trigger and its relative one, and ends with the closing script and a
// message. Activation runs its commands at once instead of queueing them and goes by the dead flag
// that a single-use click has set. Both read the fields filled by initFromDesc.
void AnimationTrigger::onClick() {
    callScript(ScriptNames::kBeforeAnimationPlayed);
    if (!isEmpty(animation)) {
        const std::string node(textOf(animation));
        if (enableAnimationNodes) queueTask({NodeCommand::Kind::SetNodeEnable, viewId, node, true});
        // The rewind is queued ahead of the play command, so a repeated click starts from the
        // proper end again: the beginning when playing forward, the end when playing in reverse.
        if (!playReverse) {
            queueTask({NodeCommand::Kind::RewindToBegin, viewId, node, false});
            queueTask({NodeCommand::Kind::SetNodePlay, viewId, node, true});
        } else {
            queueTask({NodeCommand::Kind::RewindToEnd, viewId, node, false});
            queueTask({NodeCommand::Kind::SetNodePlayReversed, viewId, node, true});
        }
    }
    if (!isEmpty(itemSceneNode))
        queueTask({NodeCommand::Kind::SetNodeEnable, viewId, std::string(textOf(itemSceneNode)), false});
    addLockTime(delay);
    if (!multipleUse) {
        if (IBaseAreaTrigger* self = findTrigger(viewId, triggerId)) self->dead = 1;
        if (IBaseAreaTrigger* relative = findTrigger(viewId, relativeTrigger)) {
            relative->enabled = 0;
            sendStateChanged(relative);
        }
    }
    // The default of -1 means there is no relative trigger.
    if (relativeTrigger > -1) {
        if (IBaseAreaTrigger* relative = findTrigger(viewId, relativeTrigger)) {
            relative->enabled = 1;
            sendStateChanged(relative);
        }
        // Clears the dead flag as well, so a relative trigger that was already used up becomes
        // live again.
        if (IBaseAreaTrigger* relative = findTrigger(viewId, relativeTrigger)) relative->dead = 0;
    }
    // Settled before the closing script and message go out, so both meet this trigger with its new
    // flags.
    enabled = multipleUse ? 1 : 0;
    callScript(ScriptNames::kOnAnimationPlayed);
    broadcast(static_cast<uint32_t>(GameMessageType::AnimationTriggerPlayed));
}

void AnimationTrigger::invokeOnActivate() {
    // Lives to the end of the function and so covers every command below.
    JournalSuppression suppression;
    if (!isEmpty(animation)) {
        const std::string node(textOf(animation));
        runNow({NodeCommand::Kind::SetNodePlay, viewId, node, false});
        if (!isDead()) {
            // With playReverse a live trigger waits at the animation's end, and a dead one rests
            // at its beginning; playing forward it is the other way round.
            runNow(
                {playReverse ? NodeCommand::Kind::RewindToEnd : NodeCommand::Kind::RewindToBegin, viewId, node, false});
        } else {
            if (enableAnimationNodes) runNow({NodeCommand::Kind::SetNodeEnable, viewId, node, true});
            runNow(
                {playReverse ? NodeCommand::Kind::RewindToBegin : NodeCommand::Kind::RewindToEnd, viewId, node, false});
        }
    }
    // Repeats what the click queued for the item's node, so an item already taken does not come
    // back with the view.
    if (isDead() && !isEmpty(itemSceneNode))
        runNow({NodeCommand::Kind::SetNodeEnable, viewId, std::string(textOf(itemSceneNode)), false});
}

void AnimationTrigger::initFromDesc(const AreaTriggerDesc& desc) {
    setText(animation, desc.animTriggerAnimation);
    enableAnimationNodes = desc.animTriggerEnableAnimationNodes;
    playReverse = desc.animTriggerPlayReverse;
    relativeTrigger = desc.animTriggerRelativeTrigger;
    delay = desc.animTriggerDelay;
    multipleUse = desc.animTriggerMultipleUse;
    setText(itemSceneNode, desc.animTriggerItemSceneNode);
}

}  // namespace HOG
