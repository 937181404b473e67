// The notebook window: loading its settings, opening and closing with their messages, the arrows over
// one, two and three spreads, the book's hover box, the records quiet and immediate, and the script
// requests' failures.
#include "game/core/game_state/notebook/notebook_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/timer_manager.h"
#include "game/core/game_state/notebook/sized_scene_node.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/support/feature_message_log.h"
#include "game/support/fake_game_services.h"
#include "script/lex_binder.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

using HOG::GameMessageType;
using HOG::NotebookUI;

namespace {

// Lua source the test serves as the file "notebook_ui". The helper faded walks a widget and its
// childs, giving each an onIdle state that brings its own transparency to 1 over 0.25; a widget
// without childs falls back to an empty table. The ids must match the names in kConfig. The two
// page widgets stand outside the window because the settings name them separately.
constexpr char kWindow[] = R"(
local function faded(t)
    t.states = { { id = "onIdle", propertyChanges = { { target = t.id, property = "transparency", value = 1, duration = 0.25 } } } }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end
notebook_window = faded({ id = "notebook_window", class = "UIWidget", position = { 100, 50 },
    childs = {
        { id = "section_notes", class = "UIWidget",
          childs = {
              { id = "cover", class = "UIWidget" },
              { id = "left_pages", class = "UIWidget", position = { 40, 30 } },
              { id = "right_pages", class = "UIWidget", position = { 500, 30 } },
          } },
        { id = "leftNumber", class = "UILabel", text = "" },
        { id = "rightNumber", class = "UILabel", text = "" },
        { id = "notebookLeft", class = "UIWidget" },
        { id = "notebookRight", class = "UIWidget" },
    } })
page_left = faded({ id = "page_left", class = "UIWidget" })
page_right = faded({ id = "page_right", class = "UIWidget" })
)";

// Pages are 500 high and records 20 apart, so two "tall" scenes of 300 would need 300 + 20 + 300 =
// 620: each takes a page to itself. "broken" is missing from the fixture's table of scene heights,
// so record f is configured but its scene cannot be made. The map is the only double-page record.
constexpr char kConfig[] = R"(<root><NotebookConfig>
  <pageSize v0="400" v1="500"/>
  <UIWidgetFile v="notebook_ui"/><UIWidgetTable v="notebook_window"/>
  <UILeftPageLabel v="leftNumber"/><UIRightPageLabel v="rightNumber"/>
  <Sections><section1>
    <name v="notes"/><UIElement v="section_notes"/><UICover v="cover"/>
    <UILeftPagesWidget v="left_pages"/><UIRightPagesWidget v="right_pages"/>
    <recordsDistance v="20"/><UIPageLeftId v="page_left"/><UIPageRightId v="page_right"/>
    <records>
      <v0><SceneFile v="tall"/><id v="a"/></v0>
      <v1><SceneFile v="tall"/><id v="b"/></v1>
      <v2><SceneFile v="tall"/><id v="c"/></v2>
      <v3><SceneFile v="tall"/><id v="d"/></v3>
      <v4><SceneFile v="tall"/><id v="e"/></v4>
      <v5><SceneFile v="broken"/><id v="f"/></v5>
      <v6><SceneFile v="small"/><id v="map"/><doublePage v="1"/></v6>
    </records>
  </section1></Sections>
</NotebookConfig></root>)";

// Everything the notebook relies on is a member declared before it, so it is built earlier and
// destroyed later than the notebook.
class NotebookUITest : public ::testing::Test {
protected:
    // The files, the book widget and the scene maker are in place before load() runs last. The
    // recorder listens from the start, so a message sent while loading would also show up in a
    // test that compares the whole list.
    NotebookUITest() {
        files.addFile("notebook_ui", kWindow);
        files.addFile(NotebookUI::kConfigName, kConfig);
        book.position = {800, 900};
        book.size = {160, 100};
        services.bus.addListener(&recorder);
        services.bus.addListener(&notebook);
        notebook.setBookWidget(&book);
        notebook.sceneMaker = HOGTest::SizedScenes{{{"tall", 300.0f}, {"small", 100.0f}}};
        loaded = notebook.load();
    }

    // Runs an action by its bound name, as a script would. A failed ASSERT here returns from this
    // helper only; the calling test goes on, already marked as failed.
    void act(const char* name) {
        QX::ILexBinder* binder = actions.findFunction(name);
        ASSERT_NE(binder, nullptr) << name;
        binder->invoke();
    }

    // Pushes the first count records in order. The array holds five names, so count must not
    // exceed 5; the record with the broken scene is left out on purpose.
    void push(int count) {
        const char* names[] = {"a", "b", "c", "d", "e"};
        for (int i = 0; i < count; ++i) notebook.pushRecord("notes", names[i]);
    }

    HOG::InputSnapshot pointer(int x, int y, bool pressed = false) const {
        HOG::InputSnapshot input;
        input.x = x;
        input.y = y;
        input.leftPressed = pressed;
        input.any = true;
        return input;
    }

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    QX::UIManager ui;
    HOG::Testing::FakeGameServices services;
    HOG::Testing::FeatureMessageLog recorder;
    // The notebook is given this widget's address, so the widget is declared before the notebook
    // and outlives it.
    QX::UIWidget book{"book", nullptr};
    NotebookUI notebook;
    // The result of load() is kept for a test to check, because a fatal gtest assertion cannot be
    // used in a constructor.
    bool loaded = false;
};

// Loading must leave the window built but hidden, and must register both arrow actions.
TEST_F(NotebookUITest, LoadsItsWindowSectionAndActions) {
    ASSERT_TRUE(loaded);
    ASSERT_NE(notebook.window(), nullptr);
    EXPECT_FALSE(notebook.window()->shown);
    ASSERT_NE(notebook.section(), nullptr);
    EXPECT_EQ(notebook.section()->name, "notes");
    // Seven includes record f: a scene that cannot be made does not make the load fail or drop the
    // record.
    EXPECT_EQ(notebook.section()->records.size(), 7u);
    EXPECT_TRUE(notebook.section()->records[6]->doublePage);
    EXPECT_TRUE(notebook.section()->configured);
    EXPECT_NE(actions.findFunction("notebookListLeft"), nullptr);
    EXPECT_NE(actions.findFunction("notebookListRight"), nullptr);
}

// The second call of each pair asks for the state the notebook is already in and must send
// nothing.
TEST_F(NotebookUITest, OpeningAndClosingSendTheirMessagesOnce) {
    notebook.setOpened(true);
    notebook.setOpened(true);
    EXPECT_TRUE(notebook.isOpened());
    EXPECT_TRUE(notebook.window()->shown);
    // Opening adds the first spread and hides the cover.
    EXPECT_EQ(notebook.currentSection(), notebook.section());
    // No record was pushed, so these two pages are an empty spread, one left and one right.
    EXPECT_EQ(notebook.section()->pages.size(), 2u);
    EXPECT_EQ(notebook.section()->cover->visible, 0);
    notebook.setOpened(false);
    notebook.setOpened(false);
    // The whole list is compared, so a repeated message, or one sent during loading, would fail
    // here.
    EXPECT_EQ(recorder.types(), (std::vector<GameMessageType>{GameMessageType::NotebookOpened,
                                                              GameMessageType::NotebookClosed}));
}

// Pages count from 0 and the current index is the right page of the spread: spread n has index 2n
// - 1. Five records make three spreads, and turning left from the last goes 5, 3, 1.
TEST_F(NotebookUITest, ArrowsOverOneTwoAndThreeSpreads) {
    struct Case {
        int records;  // of 300 on pages of 500: one a page
        int spreads;
    };
    const Case cases[] = {{1, 1}, {3, 2}, {5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        // One notebook serves all the cases, so the last case's pages must go before new records
        // are counted.
        notebook.clearRecords();
        push(c.records);
        // Pages come in pairs: three records fill a left, a right and a left page, and the fourth
        // page stays empty, giving 2 * 2 = 4.
        ASSERT_EQ(notebook.section()->pages.size(), static_cast<size_t>(2 * c.spreads));
        notebook.setOpened(true);
        notebook.update(0.0f);
        // The last spread shows first.
        EXPECT_EQ(notebook.section()->getCurrentPageIndex(), 2 * c.spreads - 1);
        EXPECT_EQ(notebook.rightArrow()->visible, 0);
        EXPECT_EQ(notebook.leftArrow()->visible, c.spreads > 1 ? 1 : 0);
        // One turn fewer than there are spreads leads from the last to the first; with a single
        // spread the loop does not run and the index is already 1.
        for (int turn = 1; turn < c.spreads; ++turn) act("notebookListLeft");
        notebook.update(0.0f);
        EXPECT_EQ(notebook.section()->getCurrentPageIndex(), 1);
        EXPECT_EQ(notebook.leftArrow()->visible, 0);
        EXPECT_EQ(notebook.rightArrow()->visible, c.spreads > 1 ? 1 : 0);
        // Only with three spreads is there a middle one, where both arrows show at once.
        if (c.spreads == 3) {
            act("notebookListRight");
            notebook.update(0.0f);
            EXPECT_EQ(notebook.section()->getCurrentPageIndex(), 3);
            EXPECT_EQ(notebook.leftArrow()->visible, 1);
            EXPECT_EQ(notebook.rightArrow()->visible, 1);
            // The cast gives null both for a missing widget and for one of another class, so one
            // check covers both.
            auto* label = dynamic_cast<QX::UILabel*>(notebook.window()->findChild("rightNumber"));
            ASSERT_NE(label, nullptr);
        }
        // Closed again, so that the next case's setOpened(true) is a real opening and not a
        // repeat.
        notebook.setOpened(false);
    }
}

// The box reaches less than 90 across and less than 60 down from the centre. The book's half size
// is 80 by 50, so there is a margin of 10 on every side.
TEST_F(NotebookUITest, TheHoverBoxAndInputWhileOpen) {
    // The book's centre is (880, 950).
    EXPECT_TRUE(notebook.handleInput(pointer(880 + 89, 950 - 59)));
    // The limits are exclusive: exactly 90 across is already outside, and so is exactly 60 down in
    // the next check. Each check moves along one axis only.
    EXPECT_FALSE(notebook.handleInput(pointer(880 + 90, 950)));
    EXPECT_FALSE(notebook.handleInput(pointer(880, 950 + 60)));
    // A press on the book opens it.
    EXPECT_TRUE(notebook.handleInput(pointer(880, 950, true)));
    EXPECT_TRUE(notebook.isOpened());
    // Open, it takes every event, inside the window or not.
    EXPECT_TRUE(notebook.handleInput(pointer(5, 5)));
    // Locking wins over being open: the same event that was just taken is now passed on.
    notebook.locked = true;
    EXPECT_FALSE(notebook.handleInput(pointer(5, 5)));
}

// A quiet record counts as present at once; only its pending mark waits. Messages are handed
// straight to the notebook, so each one's effect is seen alone.
TEST_F(NotebookUITest, QuietRecordsWaitForAViewToCloseAndRequestsCheckTheirNames) {
    notebook.pushRecord("notes", "a");
    EXPECT_TRUE(notebook.recordPending());
    EXPECT_TRUE(notebook.hasRecord("notes", "a"));
    notebook.onGameMessage(HOG::GameMessage(GameMessageType::NotebookOpened));
    EXPECT_TRUE(notebook.recordPending());
    notebook.onGameMessage(HOG::GameMessage(GameMessageType::ViewDeactivated));
    EXPECT_FALSE(notebook.recordPending());

    // The pending mark was cleared just above, so its staying false shows that an immediate record
    // does not set it.
    notebook.pushRecordImmediately("notes", "b");
    EXPECT_FALSE(notebook.recordPending());
    EXPECT_TRUE(notebook.hasRecord("notes", "b"));

    // Record "a" exists in the notes, so only the section name can be what is refused here.
    notebook.pushRecord("elsewhere", "a");
    EXPECT_TRUE(log.contains("ERROR: Bad section name specified! elsewhere"));
    notebook.pushRecordImmediately("notes", "nobody");
    EXPECT_TRUE(log.contains("ERROR: Bad record name specified! nobody"));
    // A record whose scene does not load is named, and adds no page.
    const size_t pages = notebook.section()->pages.size();
    // "f" is a configured name and passes the name check; it fails later, when its scene is made.
    notebook.pushRecord("notes", "f");
    EXPECT_FALSE(notebook.hasRecord("notes", "f"));
    EXPECT_EQ(notebook.section()->pages.size(), pages);
}

// With five records a plain opening would show index 5; asking for "a" must land on the first
// spread, index 1.
TEST_F(NotebookUITest, ShowingARecordOpensAtItsSpread) {
    push(5);
    notebook.openAtRecord("notes", "a");
    EXPECT_TRUE(notebook.isOpened());
    EXPECT_EQ(notebook.section()->getCurrentPageIndex(), 1);
    // One never placed has no page.
    notebook.openAtRecord("notes", "map");
    EXPECT_TRUE(log.contains("ERROR: Cant show NULL page!"));
    EXPECT_EQ(notebook.section()->getCurrentPageIndex(), 1);
}

// The page widgets must leave their container as well as the page list, or old pages would stay
// under the window.
TEST_F(NotebookUITest, ClearingForANewGameEmptiesTheBook) {
    push(3);
    notebook.clearRecords();
    EXPECT_TRUE(notebook.section()->pages.empty());
    EXPECT_FALSE(notebook.hasRecord("notes", "a"));
    EXPECT_TRUE(notebook.section()->leftPagesWidget->children.empty());
}

// Runs without the fixture: the file system is empty, so load() finds no settings, yet the actions
// must still be found.
TEST(NotebookUIWithoutSettings, LoadFailsButTheActionsAreBound) {
    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    QX::LexBindedFunctionManager actions;
    NotebookUI notebook;
    EXPECT_FALSE(notebook.load());
    EXPECT_NE(actions.findFunction("notebookListLeft"), nullptr);
    notebook.notebookListRight();  // no section: nothing
    notebook.pushRecord("notes", "a");
    EXPECT_TRUE(log.contains("ERROR: Bad section name specified! notes"));
    {
        // A second notebook does not take the first one's bindings away.
        NotebookUI second;
        // This load fails too. The second notebook is destroyed at the end of the block, and the
        // first one's action must still be found after that.
        second.load();
    }
    EXPECT_NE(actions.findFunction("notebookListLeft"), nullptr);
}

}  // namespace
