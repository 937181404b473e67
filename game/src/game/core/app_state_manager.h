// The app states in registration order and the switch between them by name, also reached from UI
// tables through the named action "setState".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/singleton.h"
#include "game/core/app_state.h"

namespace HOG {

class AppStateManager : public QX::Singleton<AppStateManager> {
public:
    // Registers "setState" (one text argument); the named-action registry must exist.
    AppStateManager();
    // The current state's onDeactivate (no unload), then every state deleted in registration order.
    ~AppStateManager() override;

    // The first state registered becomes current and is loaded and activated before it is appended.
    IAppState* addState(std::unique_ptr<IAppState> state);
    // Switches at once: the old state is deactivated and unloaded, the new one loaded if need be and
    // activated. The current state's own name only runs its onActivate again; an unknown name is ignored.
    void setState(std::string name);
    // The first state whose name matches exactly, or null.
    IAppState* findState(const char* name) const;
    // As the destructor, but the manager stays; previous and next are kept.
    void clearStates();

    IAppState* current() const { return mCurrent; }
    // The state current before the last switch that changed the state, and the one it went to.
    IAppState* previous() const { return mPrevious; }
    IAppState* next() const { return mNext; }
    size_t stateCount() const { return mStates.size(); }

private:
    std::vector<std::unique_ptr<IAppState>> mStates;
    IAppState* mCurrent = nullptr;
    IAppState* mPrevious = nullptr;
    IAppState* mNext = nullptr;
};

}  // namespace HOG
