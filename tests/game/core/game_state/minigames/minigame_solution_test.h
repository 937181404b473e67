// The harness with a player of a minigame's own solution: its steps ("press x y", "release x y",
// "move x y", "wait s") played as frames of 1/60 s, as the scripted player would play them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {

class MinigameSolutionTest : public MinigameTest {
protected:
    void playSolution(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            int x = 0, y = 0;
            float seconds = 0;
            if (std::sscanf(step.c_str(), "press %d %d", &x, &y) == 2) {
                press(x, y);
            } else if (std::sscanf(step.c_str(), "release %d %d", &x, &y) == 2) {
                release(x, y);
            } else if (std::sscanf(step.c_str(), "move %d %d", &x, &y) == 2) {
                move(x, y);
            } else if (std::sscanf(step.c_str(), "wait %f", &seconds) == 1) {
                for (float t = 0; t < seconds; t += 1.0f / 60.0f) idle();
            } else {
                ADD_FAILURE() << "not a step of a solution: " << step;
            }
        }
    }
};

}  // namespace HOG::Testing
