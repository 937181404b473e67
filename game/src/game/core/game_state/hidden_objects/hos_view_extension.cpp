// The hidden-object scene's list of items to find, kept from the owner view's triggers.
#include "game/core/game_state/hidden_objects/hos_view_extension.h"

#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/views/view.h"

namespace HOG {

void HOSViewExtension::refresh() {
    if (!owner) return;
    GameServices* game = IBaseAreaTrigger::services();
    bool changed = false;
    bool anyItem = false;
    bool anyLeft = false;
    for (IBaseAreaTrigger* trigger : owner->triggers) {
        if (!trigger || trigger->getType() != static_cast<int32_t>(TriggerType::HOSItem)) continue;
        auto* item = static_cast<HOSItemTrigger*>(trigger);
        anyItem = true;
        const bool waiting = item->isEnabled() && !item->isDead();
        anyLeft = anyLeft || !item->isDead();
        if (waiting && !item->active) {
            item->active = true;
            changed = true;
            if (game) game->scriptState().callFunction(item->scriptName(ScriptNames::kOnActivatedInHiddenObjectScene));
        } else if (!waiting && item->active) {
            item->active = false;
            changed = true;
            // A found item leaves the picture; the journal keeps it hidden after a load.
            if (item->isDead() && game && !IBaseAreaTrigger::isEmpty(item->itemSceneNode))
                game->setNodeEnabled(static_cast<uint32_t>(item->viewId),
                                     std::string(IBaseAreaTrigger::textOf(item->itemSceneNode)), false);
        }
    }
    if (changed) {
        ViewExtensionHost* host = ViewExtensionHost::installed();
        if (GameMessageDispatcher* bus = host ? host->messageBus() : nullptr) {
            GameMessage message(GameMessageType::HiddenObjectListChanged);
            bus->sendMessage(message);
        }
    }
    if (anyItem && !anyLeft && !finished) {
        finished = true;
        finish();
    }
}

}  // namespace HOG
