// Entering an app state: its load runs once, on the main thread, before its onActivate.
#include "game/core/app_state.h"

#include "base/log_system.h"

namespace HOG {

void IAppState::activate() {
    if (loaded) {
        onActivate();
        return;
    }
    QX::log("void IAppState::activate()");
    if (loadInThread) QX::log("WARNING: IAppState::activate(): loading in a thread is not supported, loading at once");
    loadingThreadFunc();
}

void IAppState::loadingThreadFunc() {
    load();
    loaded = true;
    onActivate();
    QX::log("IAppState::loadingThreadFunc, IAppState: %p, loading done", static_cast<void*>(this));
}

}  // namespace HOG
