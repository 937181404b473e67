// Plays a minigame's moves (the lines its solution gives the scripted player: press, release, move,
// drag, wait) through the harness's frames, the way the player would send them to the game.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {

class MinigameMovesTest : public MinigameTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kDragSteps = 8;

    // False (with a failure) on a line it does not know.
    bool play(const std::vector<std::string>& moves) {
        for (const std::string& line : moves) {
            std::istringstream in(line);
            std::string verb;
            in >> verb;
            if (verb == "wait") {
                float seconds = 0.0f;
                in >> seconds;
                for (float t = 0.0f; t < seconds; t += kFrame) idle(kFrame);
                continue;
            }
            int x = 0, y = 0;
            in >> x >> y;
            if (verb == "press") {
                press(x, y);
            } else if (verb == "release") {
                release(x, y);
            } else if (verb == "move") {
                move(x, y, false);
            } else if (verb == "drag") {
                int x2 = 0, y2 = 0;
                in >> x2 >> y2;
                drag(x, y, x2, y2);
            } else {
                ADD_FAILURE() << "unknown move: " << line;
                return false;
            }
        }
        return true;
    }
    // Pressed at the first point, carried in steps with the button held, released at the second.
    void drag(int x1, int y1, int x2, int y2) {
        press(x1, y1);
        for (int k = 1; k <= kDragSteps; ++k) move(x1 + (x2 - x1) * k / kDragSteps, y1 + (y2 - y1) * k / kDragSteps);
        release(x2, y2);
    }
    void seconds(float s) {
        for (float t = 0.0f; t < s; t += kFrame) idle(kFrame);
    }
};

}  // namespace HOG::Testing
