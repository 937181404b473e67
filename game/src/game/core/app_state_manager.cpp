// Switching app states by name.
#include "game/core/app_state_manager.h"

#include <cstring>

#include "base/function.h"
#include "script/lex_binder.h"

namespace HOG {

namespace {

using SetStateBinder = QX::LexBinder1<std::string, AppStateManager>;
constexpr char kSetState[] = "setState";

}  // namespace

AppStateManager::AppStateManager() {
    QX::LexBindedFunctionManager::instance().registerFunction(kSetState,
                                                              new SetStateBinder(this, &AppStateManager::setState));
}

AppStateManager::~AppStateManager() {
    clearStates();
    // The action points at this manager: a later manager must not find it pointing at a dead one.
    if (QX::LexBindedFunctionManager* actions = QX::LexBindedFunctionManager::instancePtr()) {
        // Both casts give null for a missing or foreign entry, so the action is removed only when
        // it is bound to this very manager.
        auto* binder = dynamic_cast<SetStateBinder*>(actions->findFunction(kSetState));
        auto* f = binder ? dynamic_cast<QX::Function1<std::string, AppStateManager>*>(binder->function) : nullptr;
        if (f && f->object == this) actions->unregisterFunction(kSetState);
    }
}

IAppState* AppStateManager::addState(std::unique_ptr<IAppState> state) {
    if (!state) return nullptr;
    IAppState* added = state.get();
    // During this activation findState cannot see the new state yet, though current() returns it.
    // The mCurrent test covers a state that adds another while loading: the list is still empty,
    // but the nested one is only appended.
    if (mStates.empty() && !mCurrent) {
        mCurrent = added;
        added->activate();
    }
    mStates.push_back(std::move(state));
    return added;
}

void AppStateManager::setState(std::string name) {
    IAppState* found = findState(name.c_str());
    if (!found) return;
    if (mCurrent && mCurrent != found) {
        // Set before onDeactivate, because a leaving state may ask where the switch goes, as
        // AuthorsMovie does through next().
        mPrevious = mCurrent;
        mNext = found;
        if (mCurrent->loaded) {
            mCurrent->onDeactivate();
            mCurrent->unload();
            // Makes activate() load the state again on its next entry.
            mCurrent->loaded = false;
        }
    }
    // Changed before activate(), so the state's load and onActivate already see it as current.
    mCurrent = found;
    found->activate();
}

IAppState* AppStateManager::findState(const char* name) const {
    if (!name) return nullptr;
    for (const auto& state : mStates) {
        const char* own = state->getName();
        if (own && std::strcmp(own, name) == 0) return state.get();
    }
    return nullptr;
}

void AppStateManager::clearStates() {
    if (mCurrent) mCurrent->onDeactivate();
    mCurrent = nullptr;
    // Taken off first, so that a dying state asking the manager finds no half-deleted list.
    std::vector<std::unique_ptr<IAppState>> states;
    states.swap(mStates);
    // Reset one by one to fix the order, front to back; the vector's own destructor promises none.
    for (auto& state : states) state.reset();
}

}  // namespace HOG
