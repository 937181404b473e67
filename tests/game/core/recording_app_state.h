// An app state for the tests that writes every call it gets into a journal shared by all states, and
// what the state manager showed it at that moment (previous and next on a switch).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/app_state.h"
#include "game/core/app_state_manager.h"

namespace apptest {

using Journal = std::vector<std::string>;

inline std::string nameOf(HOG::IAppState* state) { return state ? state->getName() : "-"; }

class RecordingState : public HOG::IAppState {
public:
    RecordingState(std::string name, Journal& journal) : mName(std::move(name)), mJournal(journal) {}
    ~RecordingState() override { note("delete"); }

    const char* getName() override { return mName.c_str(); }
    void update(float dt) override {
        note("update " + std::to_string(dt));
        if (onUpdate) onUpdate();
    }
    void render() override { note("render"); }
    void load() override {
        note("load");
        if (onLoad) onLoad();
    }
    void unload() override {
        note("unload");
        if (onUnload) onUnload();
    }
    // previous as the manager gives it, for the state entered from it
    void onActivate() override {
        const HOG::AppStateManager* m = HOG::AppStateManager::instancePtr();
        note("onActivate previous=" + (m ? nameOf(m->previous()) : std::string("?")));
    }
    // next as the manager gives it, for the state being entered
    void onDeactivate() override {
        const HOG::AppStateManager* m = HOG::AppStateManager::instancePtr();
        note("onDeactivate next=" + (m ? nameOf(m->next()) : std::string("?")));
    }

    void note(const std::string& what) { mJournal.push_back(mName + " " + what); }

    std::function<void()> onLoad;
    std::function<void()> onUnload;
    std::function<void()> onUpdate;

private:
    std::string mName;
    Journal& mJournal;
};

}  // namespace apptest
