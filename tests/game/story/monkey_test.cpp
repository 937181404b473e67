// Random clicks, drags and keys over every demo view with the view streamer running: nothing may
// crash or fail an assertion, and what lives after the first pass is what lives at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>

#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_factory.h"
#include "story_world.h"
#include "support/test_support.h"

namespace {

using HOG::Testing::StoryWorld;

// The frames of one pass: the player wanders, then is put back at the start of the next view.
constexpr int kPasses = 4;
constexpr int kFramesPerView = 800;
const char* const kViews[] = {"location01", "location02", "closeup01"};

// One frame of random input: a move, a press or release of either button (a drag is a press held
// over moves), now and then a key.
void randomInput(StoryWorld& w, std::mt19937& random) {
    std::uniform_int_distribution<int> x(-20, StoryWorld::kWidth + 20);
    std::uniform_int_distribution<int> y(-20, StoryWorld::kHeight + 20);
    std::uniform_int_distribution<int> roll(0, 99);
    const int r = roll(random);
    if (r < 40) {
        w.mouse.x = x(random);
        w.mouse.y = y(random);
    } else if (r < 70) {
        w.mouse.left = !w.mouse.left;
    } else if (r < 75) {
        w.mouse.right = !w.mouse.right;
    } else if (r < 80) {
        static const uint8_t kKeys[] = {0x1B, 0x0D, 0x20, 0x09, 0x25, 0x26, 0x27, 0x28, 'A', 'I', 'M'};
        std::uniform_int_distribution<size_t> key(0, std::size(kKeys) - 1);
        w.keys.press(kKeys[key(random)], 0);
    } else if (r < 90) {
        w.mouse.x = std::clamp(w.mouse.x + roll(random) - 50, 0, StoryWorld::kWidth - 1);
        w.mouse.y = std::clamp(w.mouse.y + roll(random) - 50, 0, StoryWorld::kHeight - 1);
    }
}

// Back to the game with the view on top; a monkey may have left it for the menu or the credits.
bool putOnView(StoryWorld& w, const std::string& view) {
    w.mouse.left = w.mouse.right = false;
    // Let go of the buttons a frame first, so no drag carries over.
    w.frame();
    if (w.stateName() != "Game") {
        HOG::AppStateManager::instance().setState("Game");
        // A game started anew has its tutorial again: off, as in enterGame.
        for (const std::unique_ptr<HOG::Tutorial>& tutorial : w.game().tutorials()) tutorial->turnOff();
        w.runUntil([&] { return w.stateName() == "Game" && w.topName() != "(none)"; });
    }
    // The in-game menu, opened by a key, holds the view where it is.
    HOG::InGameMenu& menu = w.game().inGameUI().menu();
    if (menu.isShown()) menu.hideWindow();
    w.game().openView(view);
    return w.runUntil([&] { return w.topIs(view); }, 120);
}

// Back on location01 with the streamer settled: exactly it and its neighbours loaded. A monkey that
// wandered off (into the hall of puzzles, say) leaves views the streamer unloads one a pass.
bool settleOnFirstLocation(StoryWorld& w) {
    if (!putOnView(w, "location01")) return false;
    const std::set<std::string> kept = {"location01", "location02", "closeup01", "garden", "study"};
    return w.runUntil(
        [&] {
            for (HOG::View* v : w.game().viewFactory()->views())
                if (v->isLoaded() != (kept.count(v->nameString()) > 0)) return false;
            return true;
        },
        600);
}

TEST(MonkeyTest, TenThousandRandomFramesOverEveryViewLeaveNothingBehind) {
    StoryWorld w;
    w.enterGame();
    // The monkey keeps to the story's views: the garden's signpost to the hall of puzzles and the
    // hall's door to the study are taken away (both have their own playthroughs and tests).
    if (HOG::View* garden = w.game().viewFactory()->findViewByName("garden"))
        if (HOG::IBaseAreaTrigger* sign = garden->findTrigger(3)) sign->enabled = 0;
    if (HOG::View* hall = w.game().viewFactory()->findViewByName("location02"))
        if (HOG::IBaseAreaTrigger* door = hall->findTrigger(5)) door->enabled = 0;
    // The in-game menu's "Main menu" lets the monkey reach the main menu; its first visit loads what
    // the menu keeps from then on, so the counts are compared from after one trip there and back.
    w.game().inGameUI().menuClicked();
    w.frames(30);
    w.game().inGameUI().menu().exitGame();
    w.frames(60);
    EXPECT_EQ(w.stateName(), "MainMenu");
    std::mt19937 random(20261227u);
    int frames = 0;
    StoryWorld::LiveCounts afterFirstPass;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (const char* view : kViews) {
            EXPECT_TRUE(putOnView(w, view)) << view << " in pass " << pass << ", on top: " << w.topName();
            for (int i = 0; i < kFramesPerView; ++i, ++frames) {
                randomInput(w, random);
                w.frame();
            }
        }
        EXPECT_TRUE(settleOnFirstLocation(w));
        w.frames(60);
        if (pass == 0) {
            afterFirstPass = w.liveCounts();
            // The counts see what the views hold.
            EXPECT_GT(afterFirstPass.sprites, 0u);
            EXPECT_GT(afterFirstPass.widgets, 0u);
        }
    }
    EXPECT_GE(frames, 9600);
    for (; frames < 10000; ++frames) {
        randomInput(w, random);
        w.frame();
    }
    EXPECT_TRUE(settleOnFirstLocation(w));
    w.frames(60);
    const StoryWorld::LiveCounts atEnd = w.liveCounts();
    EXPECT_EQ(atEnd.sprites, afterFirstPass.sprites);
    EXPECT_EQ(atEnd.textures, afterFirstPass.textures);
    EXPECT_EQ(atEnd.widgets, afterFirstPass.widgets);
}

}  // namespace
