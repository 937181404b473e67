// The demo played through in process: clicks in virtual coordinates from the game's first view,
// the game state read after each step.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/views/view_factory.h"
#include "script/lua_script_2.h"
#include "story_world.h"
#include "support/scoped_env.h"
#include "support/test_support.h"
#include "ui/ui_widget.h"

namespace {

using HOG::Testing::StoryWorld;

int32_t lastAction(StoryWorld& w) {
    int32_t result = -1;
    EXPECT_TRUE(w.game().scriptState().script()->callIntFunction("demoLastAction", result));
    return result;
}

bool keyHeld(StoryWorld& w) {
    QX::LuaScript& script = *w.game().scriptState().script();
    int32_t held = -1;
    EXPECT_TRUE(
        script.runText("function storyKeyHeld() if gInventory.isItemPresent('demo_key') then return 1 end "
                       "return 0 end",
                       "=test"));
    EXPECT_TRUE(script.callIntFunction("storyKeyHeld", held));
    return held == 1;
}

bool held(StoryWorld& w, const std::string& item) { return w.game().inventory().isItemPresent(item); }

// A number the story script gives: one of its functions, or a Lua expression wrapped into one.
int32_t scriptNumber(StoryWorld& w, const std::string& expression) {
    QX::LuaScript& script = *w.game().scriptState().script();
    int32_t result = -1;
    EXPECT_TRUE(script.runText("function storyProbe() return " + expression + " end", "=test"));
    EXPECT_TRUE(script.callIntFunction("storyProbe", result)) << expression;
    return result;
}

int32_t storyStep(StoryWorld& w) { return scriptNumber(w, "demoStoryStep()"); }

// The flags of a trigger of any view, as "enabled/dead".
std::string triggerOf(StoryWorld& w, const std::string& viewName, int32_t triggerId) {
    HOG::View* view = w.game().viewFactory()->findViewByName(viewName);
    HOG::IBaseAreaTrigger* trigger = view ? view->findTrigger(triggerId) : nullptr;
    if (!trigger) return "none";
    return std::to_string(int(trigger->enabled)) + "/" + std::to_string(int(trigger->dead));
}

bool hiddenObjectActive(StoryWorld& w) {
    HOG::View* hall = w.game().viewFactory()->findViewByName("location02");
    auto* item = hall ? dynamic_cast<HOG::HOSItemTrigger*>(hall->findTrigger(4)) : nullptr;
    return item && item->active;
}

// Whether a node of the top view's scene is shown; "none" without it.
std::string nodeOfTop(StoryWorld& w, const std::string& name) {
    HOG::View* top = w.game().getActiveView();
    AE::ISceneNode* node = top && top->sceneRoot() ? AE::findSceneNode(top->sceneRoot(), name) : nullptr;
    if (!node) return "none";
    return node->isEnabled() ? "shown" : "hidden";
}

// Everything the story changes, as one text to compare: the view on top, every trigger of every view
// (its flags, state values and, for a hidden object, whether it is on the list), every view's state
// values, the held items and the story's step.
std::string storySnapshot(StoryWorld& w) {
    std::ostringstream out;
    out << "top " << w.topName() << "\n";
    for (HOG::View* view : w.game().viewFactory()->views()) {
        out << view->nameString() << " state";
        for (int i = 0; i < 3; ++i)
            out << " "
                << scriptNumber(w, "gGame.getViewState(" + std::to_string(view->id) + ", " + std::to_string(i) + ")");
        out << "\n";
        for (HOG::IBaseAreaTrigger* t : view->triggerList()) {
            out << "  trigger " << t->triggerId << " enabled " << t->enabled << " dead " << t->dead << " state "
                << t->state[0] << " " << t->state[1] << " " << t->state[2];
            if (auto* item = dynamic_cast<HOG::HOSItemTrigger*>(t)) out << " active " << item->active;
            out << "\n";
        }
    }
    out << "items";
    for (const HOG::InventoryItem* item : w.game().inventory().items()) out << " " << item->nameText();
    out << "\nstep " << storyStep(w) << "\n";
    return out.str();
}

// The story's steps; each fails the test where the game does not answer as the story says.
void openCupboardInHall(StoryWorld& w) {
    // The box on the shelf is taken and used on the cupboard.
    w.click(632, 232);
    ASSERT_TRUE(w.runUntil([&] { return lastAction(w) == 202; }, 30)) << lastAction(w);
    w.click(1120, 450);
    ASSERT_TRUE(w.runUntil([&] { return storyStep(w) == 1; }, 60)) << lastAction(w);
    // The cupboard's light shows the trowel, which joins the hidden-object scene's list.
    ASSERT_TRUE(w.runUntil([&] { return hiddenObjectActive(w); }, 10));
    EXPECT_EQ(lastAction(w), 240);
    EXPECT_EQ(triggerOf(w, "location02", 2), "0/1");
    EXPECT_EQ(triggerOf(w, "location02", 3), "0/1");
    EXPECT_EQ(triggerOf(w, "location02", 4), "1/0");
    // The spent box is gone from the shelf at once, not only at the hall's next visit.
    EXPECT_EQ(nodeOfTop(w, "box"), "hidden");
    // The cupboard's opening is shown as a cut scene; a click on its SKIP label ends each stage.
    HOG::CutScene& cut = w.game().cutScene();
    ASSERT_TRUE(w.runUntil([&] { return cut.isActive(); }, 30));
    EXPECT_EQ(cut.fileName(), "cutscene_cupboard_xml");
    EXPECT_EQ(w.game().mode(), HOG::Game::kModeCutScene);
    w.frames(2);
    for (int stage = 0; stage < 3 && cut.isActive(); ++stage) {
        w.click(int(cut.skipPosition().x + cut.skipSize().x / 2), int(cut.skipPosition().y + cut.skipSize().y / 2));
    }
    EXPECT_FALSE(cut.isActive()) << "three stages, three clicks";
    EXPECT_EQ(w.game().mode(), HOG::Game::kModePlay);
}

void findTrowelInHall(StoryWorld& w) {
    EXPECT_EQ(nodeOfTop(w, "strip"), "shown");
    w.click(712, 216);
    ASSERT_TRUE(w.runUntil([&] { return held(w, "demo_trowel"); }, 60)) << lastAction(w);
    EXPECT_EQ(storyStep(w), 2);
    EXPECT_EQ(triggerOf(w, "location02", 4), "0/1");
    // Found: off the list and out of the picture at once, and the hall's only hidden object was the
    // last.
    ASSERT_TRUE(w.runUntil([&] { return !hiddenObjectActive(w) && lastAction(w) == 250; }, 10)) << lastAction(w);
    EXPECT_EQ(nodeOfTop(w, "strip"), "hidden");
}

void digFlowerBed(StoryWorld& w) {
    w.click(836, 820);
    ASSERT_TRUE(w.runUntil([&] { return held(w, "demo_key"); }, 60)) << lastAction(w);
    EXPECT_FALSE(held(w, "demo_trowel"));
    EXPECT_EQ(storyStep(w), 3);
    EXPECT_EQ(triggerOf(w, "garden", 2), "0/0");
}

void openChest(StoryWorld& w) {
    w.click(915, 785);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("closeup01"); })) << w.topName();
    w.click(840, 525);
    ASSERT_TRUE(w.runUntil([&] { return w.stateName() == "AuthorsMovie"; })) << w.stateName();
    EXPECT_FALSE(held(w, "demo_key"));
}

void walk(StoryWorld& w, int x, int y, const std::string& to) {
    w.click(x, y);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs(to); })) << w.topName();
}

// The widgets of a tree still drawn (alpha above 0), by name; the loader's captions included.
std::string drawnWidgets(const QX::UIWidget& widget) {
    std::string drawn = widget.alpha > 0.0f ? widget.name + " " : "";
    for (const QX::UIWidget* child : widget.children) drawn += drawnWidgets(*child);
    return drawn;
}

// The demo's pause window: nothing of it, the buttons' captions included, is drawn while it is
// closed, before it was first opened and after it was closed again.
TEST(PlaythroughTest, TheInGameMenuDrawsNothingWhileClosed) {
    StoryWorld w;
    w.enterGame();
    HOG::InGameMenu& menu = w.game().inGameUI().menu();
    ASSERT_NE(menu.window(), nullptr);
    w.frames(30);
    EXPECT_EQ(drawnWidgets(*menu.window()), "");
    menu.showWindow();
    w.frames(30);
    EXPECT_NE(drawnWidgets(*menu.window()).find("caption"), std::string::npos);
    menu.hideWindow();
    w.frames(30);
    EXPECT_EQ(drawnWidgets(*menu.window()), "");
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

TEST(PlaythroughTest, TheStoryLeadsFromTheCupboardThroughTheGardenToTheChest) {
    QXTest::TempDir home;
    QXTest::ScopedEnv data("XDG_DATA_HOME", home.path().c_str());
    StoryWorld w;
    w.enterGame();
    EXPECT_FALSE(keyHeld(w));
    EXPECT_EQ(storyStep(w), 0);

    // Without the key the chest stays shut.
    w.click(915, 785);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("closeup01"); })) << w.topName();
    w.click(840, 525);
    EXPECT_EQ(lastAction(w), 301);
    EXPECT_EQ(w.stateName(), "Game");
    w.click(100, 100);
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location01"); })) << w.topName();

    // The flower bed cannot be dug with bare hands.
    walk(w, 105, 510, "garden");
    w.click(836, 820);
    w.frames(5);
    EXPECT_EQ(lastAction(w), 402);
    EXPECT_FALSE(keyHeld(w));
    EXPECT_EQ(triggerOf(w, "garden", 2), "1/0");
    walk(w, 1575, 510, "location01");

    // Through the door, with its fade, into the hall. The cupboard does not open with empty hands, and
    // the trowel on the shelf is not on the hidden-object scene's list yet: a click finds nothing.
    walk(w, 1525, 510, "location02");
    w.click(1120, 450);
    w.frames(5);
    EXPECT_NE(lastAction(w), 230);
    EXPECT_EQ(triggerOf(w, "location02", 2), "1/0");
    EXPECT_EQ(triggerOf(w, "location02", 3), "1/0");
    EXPECT_EQ(triggerOf(w, "location02", 4), "0/0");
    EXPECT_FALSE(hiddenObjectActive(w));
    w.click(712, 216);
    w.frames(5);
    EXPECT_FALSE(held(w, "demo_trowel"));

    ASSERT_NO_FATAL_FAILURE(openCupboardInHall(w));
    ASSERT_NO_FATAL_FAILURE(findTrowelInHall(w));
    // Found once: another click there does nothing more.
    w.click(712, 216);
    w.frames(5);
    EXPECT_EQ(lastAction(w), 250);

    // The trowel digs up the key in the garden; the bed is done with.
    walk(w, 105, 510, "location01");
    walk(w, 105, 510, "garden");
    ASSERT_NO_FATAL_FAILURE(digFlowerBed(w));
    w.click(836, 820);
    w.frames(5);
    EXPECT_EQ(lastAction(w), 402);

    // Back, into the close-up, and the key opens the chest: the key is used up and the credits run.
    walk(w, 1575, 510, "location01");
    ASSERT_NO_FATAL_FAILURE(openChest(w));
}

// A game saved half-way, with the trowel found in the hall, and loaded into a fresh game: every
// trigger, view value and held item is back as it was, and the story plays on to its end from there.
TEST(PlaythroughTest, AGameSavedMidStoryIsLoadedWithEveryStateTheStoryChanged) {
    QXTest::TempDir home;
    QXTest::ScopedEnv data("XDG_DATA_HOME", home.path().c_str());
    std::string saved;
    {
        StoryWorld w;
        w.enterGame();
        walk(w, 1525, 510, "location02");
        ASSERT_NO_FATAL_FAILURE(openCupboardInHall(w));
        ASSERT_NO_FATAL_FAILURE(findTrowelInHall(w));
        w.frames(5);
        saved = storySnapshot(w);
        // Leaving the game state saves it.
        HOG::AppStateManager::instance().setState("MainMenu");
        ASSERT_TRUE(w.runUntil([&] { return w.stateName() == "MainMenu"; })) << w.stateName();
    }
    EXPECT_NE(saved.find("step 2"), std::string::npos) << saved;

    StoryWorld w;
    HOG::AppStateManager::instance().setState("Game");
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("location02"); })) << w.topName();
    w.frames(5);
    EXPECT_EQ(storySnapshot(w), saved);
    // The found trowel stays out of the picture, the spent box off the shelf.
    EXPECT_EQ(nodeOfTop(w, "strip"), "hidden");
    EXPECT_EQ(nodeOfTop(w, "box"), "hidden");
    // The trowel is not found a second time, and the scene does not finish again.
    w.click(712, 216);
    w.frames(5);
    EXPECT_NE(lastAction(w), 204);
    EXPECT_NE(lastAction(w), 250);

    walk(w, 105, 510, "location01");
    walk(w, 105, 510, "garden");
    ASSERT_NO_FATAL_FAILURE(digFlowerBed(w));
    walk(w, 1575, 510, "location01");
    ASSERT_NO_FATAL_FAILURE(openChest(w));
}

}  // namespace
