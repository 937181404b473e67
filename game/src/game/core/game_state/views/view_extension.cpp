// The view extension's base operations: announcing, suspending and finishing through the game's bus
// and script state.
#include "game/core/game_state/views/view_extension.h"

#include "base/log_system.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace HOG {

// Tells the rest of the game what a view's extension is doing. Messages go out through one helper
// that looks up the installed host's bus for each message and drops it when there is no host or
// bus. Suspension needs both the extension's own answer and the last request, and announcements
// are made around the change of that request. Finishing runs the owner's script, then suspends by
// the same path.
int32_t IViewExtension::onMouse(const InputSnapshot&) { return kInputNotTaken; }

void IViewExtension::broadcast(GameMessageType type, IViewExtension* payload) {
    ViewExtensionHost* host = ViewExtensionHost::installed();
    GameMessageDispatcher* bus = host ? host->messageBus() : nullptr;
    if (!bus) return;
    GameMessage message(type);
    message.extension = payload;
    bus->sendMessage(message);
}

void IViewExtension::announceActive() { broadcast(GameMessageType::ViewExtensionChanged, this); }

void IViewExtension::announceInactive() { broadcast(GameMessageType::ViewExtensionChanged, nullptr); }

void IViewExtension::setSuspended(bool suspend) {
    const bool wasSuspended = suspended();
    if (wasSuspended && !suspend) announceActive();
    if (!wasSuspended && suspend) announceInactive();
    suspendRequest = suspend;
    broadcast(suspend ? GameMessageType::ViewExtensionSuspended : GameMessageType::ViewExtensionResumed, nullptr);
    // While isSuspended() is false a suspend request has no effect, so the inactive announcement
    // made above is followed by an active one here.
    if (!suspended() && hintSkipEnabled) announceActive();
}

std::string IViewExtension::finishedFunctionName(uint32_t viewId) {
    return ScriptNames::forExtension(ScriptNames::kExtensionFinished, viewId);
}

void IViewExtension::finish() {
    ViewExtensionHost* host = ViewExtensionHost::installed();
    if (!owner) {
        // Without an owner there is no view id to name the script by.
        QX::log("ERROR: View extension finished without an owner view; its finishing script is skipped");
    } else if (host) {
        host->callScriptFunction(finishedFunctionName(static_cast<uint32_t>(host->viewIdOf(*owner))));
    }
    suspendable = true;
    setSuspended(true);
    // Turning suspendable on can by itself make suspended() true, as suspendRequest starts true.
    // setSuspended then sees no change and does not announce, so it is done here.
    announceInactive();
}

}  // namespace HOG
