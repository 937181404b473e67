// The demo played through in process: clicks in virtual coordinates from the game's first view,
// the game state read after each step.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "game/core/game_state/hidden_objects/hos_view_extension.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/in_game_ui/amulets_button.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/notebook/notebook_ui.h"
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

int32_t actionCount(StoryWorld& w) {
    int32_t result = -1;
    EXPECT_TRUE(w.game().scriptState().script()->callIntFunction("demoActionCount", result));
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

// Whether the hall's hidden-object scene lists the trowel (trigger 4) as one to find now.
bool trowelListed(StoryWorld& w) {
    HOG::View* hall = w.game().viewFactory()->findViewByName("location02");
    auto* scene = hall ? dynamic_cast<HOG::HOSViewExtension*>(hall->extension) : nullptr;
    if (!scene) return false;
    for (uint32_t i = 0; i < scene->activeCount(); ++i) {
        if (scene->activeItems()[i]->triggerId == 4) return true;
    }
    return false;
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
            if (auto* item = dynamic_cast<HOG::HOSItemTrigger*>(t)) out << " active " << item->activatedInHOS;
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
    // The cupboard's light shows the trowel, listed since the hall was entered: now it answers a click.
    EXPECT_TRUE(trowelListed(w));
    EXPECT_EQ(lastAction(w), 230);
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
    ASSERT_TRUE(w.runUntil([&] { return !trowelListed(w) && lastAction(w) == 250; }, 10)) << lastAction(w);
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

    // Through the door, with its fade, into the hall: its hidden-object scene lists the trowel at once
    // (its script says so), but the trowel stays dark until the cupboard opens: a click finds nothing.
    // The cupboard does not open with empty hands.
    walk(w, 1525, 510, "location02");
    EXPECT_TRUE(trowelListed(w));
    EXPECT_EQ(lastAction(w), 240);
    w.click(1120, 450);
    w.frames(5);
    EXPECT_NE(lastAction(w), 230);
    EXPECT_EQ(triggerOf(w, "location02", 2), "1/0");
    EXPECT_EQ(triggerOf(w, "location02", 3), "1/0");
    EXPECT_EQ(triggerOf(w, "location02", 4), "0/0");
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
    // Entering the hall again with nothing left to find finishes its scene again, once; the trowel is
    // not found a second time.
    EXPECT_EQ(lastAction(w), 250);
    const int32_t actionsBefore = actionCount(w);
    w.click(712, 216);
    w.frames(5);
    EXPECT_EQ(lastAction(w), 250);
    EXPECT_EQ(actionCount(w), actionsBefore);

    walk(w, 105, 510, "location01");
    walk(w, 105, 510, "garden");
    ASSERT_NO_FATAL_FAILURE(digFlowerBed(w));
    walk(w, 1575, 510, "location01");
    ASSERT_NO_FATAL_FAILURE(openChest(w));
}

// The puzzles' doors of the hall of puzzles and its wings: each door's puzzle view and where it is
// clicked, and the notebook record that comes once all of a room's puzzles are solved.
struct PuzzleDoor {
    int32_t view;
    int x;
    int y;
};
struct PuzzleRoom {
    std::string name;
    std::string record;
    std::vector<PuzzleDoor> doors;
};
const std::vector<PuzzleRoom> kPuzzleRooms = {
    {"mg_hall", "puzzles_hall", {{11, 300, 530}, {12, 660, 530}, {13, 1020, 530}, {14, 1380, 530}}},
    {"mg_east_wing",
     "puzzles_east",
     {{21, 180, 525}, {22, 444, 525}, {23, 708, 525}, {24, 972, 525}, {25, 1236, 525}, {26, 1500, 525}}},
    {"mg_west_wing",
     "puzzles_west",
     {{31, 240, 222},
      {32, 540, 222},
      {33, 840, 222},
      {34, 1140, 222},
      {35, 1440, 222},
      {36, 240, 605},
      {37, 540, 605},
      {38, 840, 605},
      {39, 1140, 605},
      {40, 1440, 605}}},
};
// Into each wing from the hall, and back.
const struct {
    int x;
    int y;
} kWingDoors[] = {{0, 0}, {1595, 590}, {85, 590}};
constexpr int kWingBackX = 150;
constexpr int kWingBackY = 950;

// Into a room and a few frames more: its activation's script runs after the view is on top.
void enterRoom(StoryWorld& w, int x, int y, const std::string& room) {
    ASSERT_NO_FATAL_FAILURE(walk(w, x, y, room));
    w.frames(5);
}

bool hasNote(StoryWorld& w, const std::string& record) {
    return w.game().inGameUI().notebook().hasRecord("notes", record);
}

std::string viewNameOf(StoryWorld& w, int32_t id) {
    for (HOG::View* view : w.game().viewFactory()->views())
        if (view->id == id) return view->nameString();
    return "(no view " + std::to_string(id) + ")";
}

// Whether the hint may lead to a room's door (its trigger's flag).
bool doorHinted(StoryWorld& w, const std::string& room, size_t door) {
    HOG::View* view = w.game().viewFactory()->findViewByName(room);
    HOG::IBaseAreaTrigger* trigger = view ? view->findTrigger(static_cast<int32_t>(door) + 2) : nullptr;
    return trigger && trigger->useByHints;
}

// The puzzle behind a door, entered through the door and solved as its finish tells the story.
void solvePuzzle(StoryWorld& w, const PuzzleRoom& room, const PuzzleDoor& door) {
    ASSERT_NO_FATAL_FAILURE(walk(w, door.x, door.y, viewNameOf(w, door.view)));
    ASSERT_TRUE(w.game().scriptState().script()->runText(
        "__GeneratedL" + std::to_string(door.view) + "_onViewExtensionFinished()", "=test"));
    ASSERT_TRUE(w.runUntil([&] { return w.topIs(room.name); })) << w.topName();
    w.frames(5);
}

// Whether the amulets' case, opened, plays an amulet's scene; the case is shut again after.
bool caseShows(StoryWorld& w, const std::string& amulet) {
    EXPECT_TRUE(w.game().scriptState().script()->runText("gGame.openView('amulets')", "=test"));
    EXPECT_TRUE(w.runUntil([&] { return w.topIs("amulets"); })) << w.topName();
    w.frames(2);
    HOG::AmuletsButton::AmuletScene* scene = w.game().inGameUI().amuletsButton().findScene(amulet + "_xml");
    const bool playing = scene && scene->playing;
    EXPECT_TRUE(w.game().scriptState().script()->runText("gGame.closeActiveView()", "=test"));
    w.frames(30);
    return playing;
}

const char* const kPuzzleRecords[] = {"puzzle_hall",  "puzzles_hall", "puzzles_east",
                                      "puzzles_west", "puzzles_all",  "amulet_star"};

// Every puzzle solved from the hall: first the hall's own, then the east wing's, then the west
// wing's, each door checked dark before and lit after, each room's record written with its last
// puzzle and not before, the closing records only with the very last.
void solveEveryPuzzle(StoryWorld& w) {
    for (size_t r = 0; r < kPuzzleRooms.size(); ++r) {
        const PuzzleRoom& room = kPuzzleRooms[r];
        if (r > 0) {
            ASSERT_NO_FATAL_FAILURE(enterRoom(w, kWingDoors[r].x, kWingDoors[r].y, room.name));
        }
        for (size_t d = 0; d < room.doors.size(); ++d) {
            const std::string lamp = "lamp_" + std::to_string(room.doors[d].view);
            EXPECT_EQ(nodeOfTop(w, lamp), "hidden") << lamp;
            EXPECT_EQ(nodeOfTop(w, "seal_" + std::to_string(room.doors[d].view)), "shown");
            EXPECT_TRUE(doorHinted(w, room.name, d)) << lamp;
            EXPECT_FALSE(hasNote(w, room.record)) << lamp;
            ASSERT_NO_FATAL_FAILURE(solvePuzzle(w, room, room.doors[d]));
            EXPECT_EQ(nodeOfTop(w, lamp), "shown") << lamp;
            EXPECT_FALSE(doorHinted(w, room.name, d)) << lamp;
        }
        EXPECT_TRUE(hasNote(w, room.record)) << room.name;
        const bool last = r + 1 == kPuzzleRooms.size();
        EXPECT_EQ(hasNote(w, "puzzles_all"), last) << room.name;
        EXPECT_EQ(hasNote(w, "amulet_star"), last) << room.name;
        if (r > 0) {
            ASSERT_NO_FATAL_FAILURE(enterRoom(w, kWingBackX, kWingBackY, "mg_hall"));
        }
    }
    EXPECT_EQ(scriptNumber(w, "demoPuzzlesSolved()"), 20);
}

// Every lamp of every room lit, the records all written and the star amulet in its case: what a
// game with every puzzle solved shows, from the hall.
void expectEveryPuzzleDone(StoryWorld& w) {
    for (size_t r = 0; r < kPuzzleRooms.size(); ++r) {
        const PuzzleRoom& room = kPuzzleRooms[r];
        if (r > 0) {
            ASSERT_NO_FATAL_FAILURE(enterRoom(w, kWingDoors[r].x, kWingDoors[r].y, room.name));
        }
        for (size_t d = 0; d < room.doors.size(); ++d) {
            EXPECT_EQ(nodeOfTop(w, "lamp_" + std::to_string(room.doors[d].view)), "shown");
            EXPECT_FALSE(doorHinted(w, room.name, d)) << room.name << " door " << d;
        }
        if (r > 0) {
            ASSERT_NO_FATAL_FAILURE(enterRoom(w, kWingBackX, kWingBackY, "mg_hall"));
        }
    }
    for (const char* record : kPuzzleRecords) EXPECT_TRUE(hasNote(w, record)) << record;
    EXPECT_EQ(scriptNumber(w, "demoPuzzlesSolved()"), 20);
    EXPECT_TRUE(caseShows(w, "amulet_star"));
}

// The puzzles are part of the story: the hall's first visit is noted, each solved puzzle lights its
// door's seal, each room done tells more of the house's maker, and all of them give the star amulet.
// The story's own way to the end does not need them: the chest still opens with the key alone.
TEST(PlaythroughTest, SolvedPuzzlesLightTheirDoorsTellTheMakersStoryAndGiveTheStarAmulet) {
    QXTest::TempDir home;
    QXTest::ScopedEnv data("XDG_DATA_HOME", home.path().c_str());
    StoryWorld w;
    w.enterGame();
    for (const char* record : kPuzzleRecords) EXPECT_FALSE(hasNote(w, record)) << record;
    EXPECT_TRUE(caseShows(w, "amulet_sun"));
    EXPECT_FALSE(caseShows(w, "amulet_star"));

    walk(w, 105, 510, "garden");
    ASSERT_NO_FATAL_FAILURE(enterRoom(w, 160, 600, "mg_hall"));
    EXPECT_TRUE(hasNote(w, "puzzle_hall"));
    EXPECT_FALSE(hasNote(w, "puzzles_hall"));
    ASSERT_NO_FATAL_FAILURE(solveEveryPuzzle(w));
    // A puzzle played again once solved tells nothing twice and leaves its door lit.
    const PuzzleRoom& hall = kPuzzleRooms[0];
    ASSERT_NO_FATAL_FAILURE(solvePuzzle(w, hall, hall.doors[0]));
    EXPECT_EQ(nodeOfTop(w, "lamp_11"), "shown");
    EXPECT_EQ(scriptNumber(w, "demoPuzzlesSolved()"), 20);
    ASSERT_NO_FATAL_FAILURE(expectEveryPuzzleDone(w));
}

// The puzzles' progress lives in the views' values, which the saved game keeps: a game saved with
// every puzzle solved is loaded with every door lit and the star amulet in its case.
TEST(PlaythroughTest, AGameSavedWithThePuzzlesSolvedKeepsTheirLitDoorsAndTheStarAmulet) {
    QXTest::TempDir home;
    QXTest::ScopedEnv data("XDG_DATA_HOME", home.path().c_str());
    {
        StoryWorld w;
        w.enterGame();
        walk(w, 105, 510, "garden");
        ASSERT_NO_FATAL_FAILURE(enterRoom(w, 160, 600, "mg_hall"));
        ASSERT_NO_FATAL_FAILURE(solveEveryPuzzle(w));
        w.frames(5);
        HOG::AppStateManager::instance().setState("MainMenu");
        ASSERT_TRUE(w.runUntil([&] { return w.stateName() == "MainMenu"; })) << w.stateName();
    }
    StoryWorld w;
    HOG::AppStateManager::instance().setState("Game");
    ASSERT_TRUE(w.runUntil([&] { return w.topIs("mg_hall"); })) << w.topName();
    w.frames(5);
    ASSERT_NO_FATAL_FAILURE(expectEveryPuzzleDone(w));
}

}  // namespace
