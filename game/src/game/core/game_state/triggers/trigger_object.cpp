// The object trigger: taking, dropping and showing its node.
#include "game/core/game_state/triggers/trigger_object.h"

#include "animationeditor/scene_node.h"
#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/views/view_desc.h"

namespace HOG {
namespace {
// Ties a carried object to its scene node and to the scripts that follow it. The patterns here
// have two number slots and cover init and pointer events; taking, dropping and showing use the
// shared script names. Activation enables or disables the node from the dead flag, and a click
// hands the object to the game services.
constexpr const char* kOnInit = "__Generated_L%iTO%i_onInit";
constexpr const char* kOnMouseOver = "__Generated_L%iTO%i_onMouseOver";
constexpr const char* kOnMouseLeave = "__Generated_L%iTO%i_onMouseLeave";
}  // namespace

void TriggerObject::onInit() { callScript(kOnInit); }

void TriggerObject::onMouseOver() { callScript(kOnMouseOver); }

void TriggerObject::onMouseLeave() { callScript(kOnMouseLeave); }

void TriggerObject::invokeOnActivate() {
    // Runs ahead of the early returns, so the script is called even for an object without a node,
    // and the enabled state set below has the last word.
    callScript(ScriptNames::kObjectOnLocationShowed);
    GameServices* game = services();
    if (!game || isEmpty(sceneNode)) return;
    // Begins after the script, whose own changes are therefore outside it.
    JournalSuppression suppression;
    const std::string nodeName(textOf(sceneNode));
    AE::ISceneNode* node = findViewSceneNode(viewId, nodeName);
    if (!node) return;
    // A live object gives an enabled node and a record of 1, a dead one a disabled node and a
    // record of 0.
    const bool shown = !isDead();
    node->setEnabled(shown);
    game->journal().add(AnimationStateRecord(static_cast<uint32_t>(viewId), AnimationStateRecord::kEnable,
                                             nodeName.c_str(), shown ? 1 : 0));
}

void TriggerObject::onClick() {
    // The object is taken before the script runs, so the script finds it already handed over.
    if (GameServices* game = services()) game->takeTriggerObject(static_cast<uint32_t>(triggerId));
    callScript(ScriptNames::kObjectOnTaken);
}

void TriggerObject::initFromDesc(const AreaTriggerDesc& desc) { setText(sceneNode, desc.sceneObjectTriggerSceneNode); }

// Static, because the script name comes from the trigger passed in and no TriggerObject state is
// needed.
void TriggerObject::onObjectDropped(IBaseAreaTrigger& trigger) {
    if (GameServices* game = services())
        game->scriptState().callFunction(trigger.scriptName(ScriptNames::kObjectOnDropped));
}

}  // namespace HOG
