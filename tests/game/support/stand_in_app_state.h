// A do-nothing app state under a real state's name, for tests that need the state names registered
// without the states themselves.
#pragma once

#include <string>

#include "game/core/app_state.h"

namespace HOG {

class StandInAppState : public IAppState {
public:
    explicit StandInAppState(std::string name) : mName(std::move(name)) {}

    const char* getName() override { return mName.c_str(); }
    void update(float) override {}
    void render() override {}
    void load() override {}
    void unload() override {}
    void onActivate() override {}
    void onDeactivate() override {}

private:
    std::string mName;
};

}  // namespace HOG
