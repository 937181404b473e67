// The demo played through in process: clicks in virtual coordinates from the game's first view,
// the game state read after each step.
#include <gtest/gtest.h>

#include "script/lua_script_2.h"
#include "story_world.h"

namespace {

using HOG::Testing::StoryWorld;

int32_t lastAction(StoryWorld& w) {
    int32_t result = -1;
    EXPECT_TRUE(w.game().scriptState().script()->callIntFunction("demoLastAction", result));
    return result;
}

TEST(PlaythroughTest, TheDemoViewsAnswerClicksAndTransitionsLeadThroughTheViews) {
    StoryWorld w;
    w.enterGame();
    ASSERT_TRUE(w.topIs("location01"));
    EXPECT_EQ(w.stateName(), "Game");

    // A plain area trigger runs its click handler; the one in front wins where two overlap.
    w.click(760, 700);
    EXPECT_EQ(lastAction(w), 104);
    // A disabled and a dead trigger do nothing.
    w.click(100, 950);
    EXPECT_EQ(lastAction(w), 104);
    w.click(250, 950);
    EXPECT_EQ(lastAction(w), 104);

    // The close-up opens over the location and shuts again on a click outside it.
    w.click(915, 785);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("closeup01"); })) << w.topName();
    w.click(840, 525);
    EXPECT_EQ(lastAction(w), 301);
    w.click(100, 100);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location01"); })) << w.topName();

    // The door leads to the second location, through the fade, and back.
    w.click(1525, 510);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location02"); })) << w.topName();
    w.click(105, 510);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location01"); })) << w.topName();
    EXPECT_EQ(w.stateName(), "Game");
}

}  // namespace
