// A view extension for tests: it draws the two diagonals of the virtual screen and does nothing else.
#pragma once

#include "game/core/game_state/views/view_extension.h"

namespace HOG {

class TestViewExtension : public IViewExtension {
public:
    // (0, 0) to (width, height) and (0, height) to (width, 0) with the render system's debug line, at
    // the configured resolution; nothing without a render system or a configuration.
    void render() override;
    void update(float) override {}
    void reset() override {}
    void onDeactivate() override {}
    void onLoad() override {}
    void onUnload() override {}
    int32_t getType() const override { return kTypeMinigame; }
    void loadConfig(const char*) override {}
};

}  // namespace HOG
