// A stand-in app state: registered under a real state's name ("LogoGameState", "MainMenu", "Game",
// "AuthorsMovie") until that state's own class replaces it. It shows nothing and does nothing.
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
