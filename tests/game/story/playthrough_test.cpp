// The demo played through in process: clicks in virtual coordinates from the game's first view,
// the game state read after each step.
#include <gtest/gtest.h>

#include "game/core/game_state/base_area_trigger.h"
#include "script/lua_script_2.h"
#include "story_world.h"

namespace {

using HOG::Testing::StoryWorld;

int32_t lastAction(StoryWorld& w) {
    int32_t result = -1;
    EXPECT_TRUE(w.game().scriptState().script()->callIntFunction("demoLastAction", result));
    return result;
}

// The flags of a trigger of the view on top, as "enabled/dead".
std::string triggerState(StoryWorld& w, int32_t triggerId) {
    HOG::View* top = w.game().getActiveView();
    HOG::IBaseAreaTrigger* trigger = top ? top->findTrigger(triggerId) : nullptr;
    if (!trigger) return "none";
    return std::to_string(int(trigger->enabled)) + "/" + std::to_string(int(trigger->dead));
}

bool keyHeld(StoryWorld& w) {
    QX::LuaScript& script = *w.game().scriptState().script();
    int32_t held = -1;
    EXPECT_TRUE(script.runText("function storyKeyHeld() if gInventory.isItemPresent('demo_key') then return 1 end "
                               "return 0 end",
                               "=test"));
    EXPECT_TRUE(script.callIntFunction("storyKeyHeld", held));
    return held == 1;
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

TEST(PlaythroughTest, TheKeyFoundInTheHallOpensTheChestAndEndsTheGame) {
    StoryWorld w;
    w.enterGame();
    EXPECT_FALSE(keyHeld(w));

    // Without the key the chest stays shut.
    w.click(915, 785);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("closeup01"); })) << w.topName();
    w.click(840, 525);
    EXPECT_EQ(lastAction(w), 301);
    EXPECT_EQ(w.stateName(), "Game");
    w.click(100, 100);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location01"); })) << w.topName();

    // Through the door, with its fade, into the hall. The cupboard does not open with empty hands.
    w.click(1525, 510);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location02"); })) << w.topName();
    w.click(1120, 450);
    w.frames(5);
    EXPECT_NE(lastAction(w), 230);
    EXPECT_FALSE(keyHeld(w));
    // The box on the shelf is taken, and used on the cupboard: inside lies the key.
    EXPECT_EQ(triggerState(w, 2), "1/0");
    EXPECT_EQ(triggerState(w, 3), "1/0");
    w.click(632, 232);
    EXPECT_TRUE(w.runUntil([&] { return lastAction(w) == 202; }, 30)) << lastAction(w);
    w.click(1120, 450);
    EXPECT_TRUE(w.runUntil([&] { return lastAction(w) == 230; }, 60)) << lastAction(w);
    ASSERT_TRUE(w.runUntil([&] { return keyHeld(w); }, 60));
    // Both are spent: the box is gone from the shelf and the cupboard stays open.
    EXPECT_EQ(triggerState(w, 2), "0/1");
    EXPECT_EQ(triggerState(w, 3), "0/1");

    // Back, into the close-up, and the key opens the chest: the key is used up and the credits run.
    w.click(105, 510);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location01"); })) << w.topName();
    w.click(915, 785);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("closeup01"); })) << w.topName();
    w.click(840, 525);
    ASSERT_TRUE(w.runUntil([&] { return w.stateName() == "AuthorsMovie"; })) << w.stateName();
    EXPECT_FALSE(keyHeld(w));
}

}  // namespace
