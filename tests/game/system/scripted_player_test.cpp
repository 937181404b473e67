// The scripted player on its own: the script's parser, and the frames of input, waits, screenshots and
// reports it gives a program that answers through fakes.
#include "game/system/scripted_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "support/test_support.h"
#include "writers/png_writer.h"

namespace {

using HOG::PlayerStep;
using HOG::ScriptedPlayer;
using Kind = HOG::PlayerStep::Kind;

// Read as binary because the shot test passes a PNG through here. A file that can't be opened
// gives an empty string, so a missing report shows up as a failed comparison and not as an error
// of its own.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One accepted script line with the whole step it must parse to; fields a kind doesn't use are
// expected empty or 0, so a value put in the wrong field is caught too.
struct GoodLine {
    const char* line;
    Kind kind;
    // Whole numbers in the order written: points as x y pairs, a trigger's id, enabled and dead
    // flags (4 0/1 gives 4, 0, 1), or a view value's index and wanted number, which may be
    // negative.
    std::vector<int> numbers;
    // The name, key or typed text. For trigger and value waits it is the view's name, while their
    // numbers go into the field above.
    std::string text;
    // The time in seconds whatever the unit: 250ms gives 0.25, and a bare 3 means 3 s. A wait or
    // solve without a time expects the default of 10; kinds that take no time expect 0.
    double seconds;
};

TEST(PlayerScriptTest, ParsesEachStep) {
    // The odd spacing is deliberate: leading blanks and a trailing comment are dropped, and the
    // double space in the typed name comes back as a single one.
    const GoodLine cases[] = {
        {"click 10 20", Kind::Click, {10, 20}, "", 0},
        {"  drag 1 2 300 400  # comment", Kind::Drag, {1, 2, 300, 400}, "", 0},
        {"key Escape", Kind::Key, {}, "Escape", 0},
        {"key F5", Kind::Key, {}, "F5", 0},
        {"type Ada  Lovelace 2", Kind::Type, {}, "Ada Lovelace 2", 0},
        {"wait state MainMenu 5s", Kind::WaitState, {}, "MainMenu", 5},
        {"wait widget selectdif_window 250ms", Kind::WaitWidget, {}, "selectdif_window", 0.25},
        {"wait view location01", Kind::WaitView, {}, "location01", 10},
        {"wait item demo_key 2s", Kind::WaitItem, {}, "demo_key", 2},
        {"wait cursor demo_trowel 2s", Kind::WaitCursor, {}, "demo_trowel", 2},
        {"wait cutscene cutscene_cupboard_xml 3s", Kind::WaitCutScene, {}, "cutscene_cupboard_xml", 3},
        {"wait trigger location02 4 0/1 5s", Kind::WaitTrigger, {4, 0, 1}, "location02", 5},
        {"wait value garden 2 -7", Kind::WaitValue, {2, -7}, "garden", 10},
        {"wait exit 3", Kind::WaitExit, {}, "", 3},
        {"shot main-menu_1", Kind::Shot, {}, "main-menu_1", 0},
        {"sleep 1.5s", Kind::Sleep, {}, "", 1.5},
        {"press 10 20", Kind::Press, {10, 20}, "", 0},
        {"release 10 20", Kind::Release, {10, 20}, "", 0},
        {"move 3 4", Kind::Move, {3, 4}, "", 0},
        {"rclick 5 6", Kind::RightClick, {5, 6}, "", 0},
        {"solve", Kind::Solve, {}, "", 10},
        {"solve 3s", Kind::Solve, {}, "", 3},
        {"tutorial on", Kind::Tutorial, {}, "on", 0},
        {"tutorial off", Kind::Tutorial, {}, "off", 0},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<PlayerStep> steps;
        std::string error;
        // The comment and the blank line in front yield no steps but still count as lines, which
        // is why one step is expected and its line is 3.
        ASSERT_TRUE(HOG::parsePlayerScript(std::string("# a script\n\n") + c.line + "\n", steps, error)) << error;
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].kind, c.kind);
        EXPECT_EQ(steps[0].line, 3);
        EXPECT_EQ(steps[0].numbers, c.numbers);
        EXPECT_EQ(steps[0].text, c.text);
        EXPECT_DOUBLE_EQ(steps[0].seconds, c.seconds);
    }
}

TEST(PlayerScriptTest, ABadLineIsNamedWithItsNumber) {
    // Pairs of a bad line and its exact message. Several sit next to an accepted form: a value
    // index of 3 is refused where 0 and 2 parse, flags of 10 lack the slash, and times of 0s and
    // 100000s fall outside the accepted range. New wording in the parser has to be changed here as
    // well.
    const std::pair<const char*, const char*> cases[] = {
        {"click 10", "line 2: click takes x y"},
        {"click -1 5", "line 2: click takes x y"},
        {"click 10 20 30", "line 2: click takes x y"},
        {"drag 1 2 3", "line 2: drag takes x1 y1 x2 y2"},
        {"key Hyper", "line 2: unknown key"},
        {"type", "line 2: type takes text"},
        {"type a;b", "line 2: type takes letters, digits and spaces"},
        {"wait state MainMenu soon", "line 2: bad time"},
        {"wait state MainMenu 0s", "line 2: bad time"},
        {"wait state MainMenu 100000s", "line 2: bad time"},
        {"wait forever x 1s", "line 2: wait for state, widget, view, item, cursor or cutscene"},
        {"wait state", "line 2: wait takes a kind, a name and a time"},
        {"wait exit never", "line 2: wait exit takes a time"},
        {"wait trigger location02 4", "line 2: wait trigger takes a view, an id, enabled/dead and a time"},
        {"wait trigger location02 4 2/0", "line 2: wait trigger takes a view, an id, enabled/dead and a time"},
        {"wait trigger location02 4 10", "line 2: wait trigger takes a view, an id, enabled/dead and a time"},
        {"wait trigger location02 -4 1/0", "line 2: wait trigger takes a view, an id, enabled/dead and a time"},
        {"wait trigger location02 4 1/0 soon", "line 2: bad time"},
        {"wait value garden 3 1", "line 2: wait value takes a view, an index, a number and a time"},
        {"wait value garden 0 one", "line 2: wait value takes a view, an index, a number and a time"},
        {"wait value garden 0 1 2s extra", "line 2: wait value takes a view, an index, a number and a time"},
        {"shot ../../etc/passwd", "line 2: shot names use letters, digits, '_' and '-'"},
        {"shot", "line 2: shot takes a name"},
        {"sleep", "line 2: sleep takes a time"},
        {"jump 1", "line 2: unknown step 'jump'"},
        {"press 1", "line 2: press takes x y"},
        {"release -1 2", "line 2: release takes x y"},
        {"move 1 2 3", "line 2: move takes x y"},
        {"rclick", "line 2: rclick takes x y"},
        {"solve now", "line 2: solve takes a time"},
        {"tutorial", "line 2: tutorial takes on or off"},
        {"tutorial yes", "line 2: tutorial takes on or off"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        std::vector<PlayerStep> steps;
        std::string error;
        // A good step goes first, so the error must carry the bad line's own number, 2, and
        // parsing must fail as a whole even though an earlier line was fine.
        EXPECT_FALSE(HOG::parsePlayerScript(std::string("sleep 1s\n") + line + "\n", steps, error));
        EXPECT_EQ(error, message);
    }
}

// A program of fakes: a clock moved by hand, a state and widgets set by the test, and a window at half
// the virtual screen's size.
class ScriptedPlayerTest : public ::testing::Test {
protected:
    // Parses the script and wires a player to the fixture's fields. The queries capture the
    // fixture and read its fields at each call, so a test can change state, clock or triggers
    // while the player runs; mapping and gameSteps are looked at only here and must be set before
    // the call. A parse error is recorded without stopping, since a fatal assertion can't be used
    // in a function that returns a value.
    std::unique_ptr<ScriptedPlayer> make(const std::string& source, bool withViews = false) {
        std::vector<PlayerStep> steps;
        std::string error;
        EXPECT_TRUE(HOG::parsePlayerScript(source, steps, error)) << error;
        HOG::PlayerQueries q;
        q.currentState = [this] { return state; };
        q.widgetShown = [this](const std::string& name) { return name == widget; };
        // Left unset by default, which is how the player learns that the content has no views and
        // skips a wait for one.
        if (withViews) q.viewActive = [this](const std::string& name) { return name == view; };
        q.itemHeld = [this](const std::string& name) { return name == item; };
        q.itemOnCursor = [this](const std::string& name) { return name == cursorItem; };
        q.cutScenePlaying = [this] { return cutScene; };
        q.minigameSolution = [this] { return solution; };
        // Flags are keyed by view name and id joined with a space, as in "location02 4". An
        // unknown trigger gives an empty string, which the player words as "missing" in its
        // time-out message.
        q.triggerFlags = [this](const std::string& viewName, int id) {
            const auto found = triggers.find(viewName + " " + std::to_string(id));
            return found == triggers.end() ? std::string() : found->second;
        };
        // Absence is told by the return value and not by a special number, because 0 and negative
        // numbers are real values a script may wait for.
        q.viewValue = [this](const std::string& viewName, int index, int& value) {
            const auto found = values.find(viewName + " " + std::to_string(index));
            if (found == values.end()) return false;
            value = found->second;
            return true;
        };
        // Without a mapping of the test's own, script points land at half their coordinates, so
        // 400 200 is read from the mouse as 200,100. The division drops a remainder, so tests with
        // the default use even numbers where they check the position.
        q.virtualToWindow = mapping ? mapping : [](QX::Vector2i p) { return QX::Vector2i{p.x / 2, p.y / 2}; };
        q.grabScreen = [this](std::vector<uint32_t>& pixels, int& width, int& height) {
            if (!screenReadable) return false;
            // Two rows of two pixels with alpha in the top byte, then red, green and blue: red and
            // green above, blue and white below. All four differ, so swapped channels or rows
            // would show in the PNG.
            pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
            width = height = 2;
            return true;
        };
        q.turnTutorialOff = [this] { ++tutorialTurnOffs; };
        q.quit = [this] { ++quits; };
        // Time stands still unless a test adds to the clock, so time-outs are exact and no test
        // really waits.
        q.now = [this] { return clock; };
        // Setting the query at all switches sleeps to game time, hence the flag: a step of 0 would
        // still count as game time, only never pass.
        if (gameSteps) q.frameStep = [this] { return step; };
        // Screenshots and report.txt both go into the fixture's folder. Several players made in
        // one test share it, and the later report replaces the earlier one.
        return std::make_unique<ScriptedPlayer>(std::move(steps), dir.path(), std::move(q));
    }
    // One frame: the devices read, then the player runs on and the frame is drawn.
    void frame(ScriptedPlayer& player) {
        // The devices are read before the player advances, so input set by a step is seen one
        // frame later. The first frame of a script therefore reads an untouched mouse at 0,0.
        player.read(mouse);
        player.readKeyTable(keys);
        player.readTypedChars(typed);
        player.advance();
        player.afterDraw();
    }
    std::string report() const { return slurp(dir.file("report.txt")); }

    QXTest::TempDir dir;
    // The state's name also ends up in the time-out messages, so tests that never change it expect
    // 'LogoGameState' there.
    std::string state = "LogoGameState";
    std::string widget;
    std::string view;
    std::string item;
    std::string cursorItem;
    std::string cutScene;
    // Given as lines of text, one move each. The player reads them when a solve step runs, so they
    // may be set or cleared between players.
    std::vector<std::string> solution;  // the active minigame's moves
    // "view id" to "enabled/dead", "view index" to a value.
    std::map<std::string, std::string> triggers;
    // A key that is absent means the view or index doesn't exist, which differs from a value of 0.
    std::map<std::string, int> values;
    bool screenReadable = true;
    std::function<QX::Vector2i(QX::Vector2i)> mapping;  // replaces the half-size window
    // Counts the player's requests to quit. One is expected after a pass and after a failure
    // alike, and none when the program ended by itself.
    int quits = 0;
    int tutorialTurnOffs = 0;
    // With game steps, a sleep counts the game time the frames advanced by, not the clock.
    bool gameSteps = false;
    // Game seconds passed per frame; used only by players made while gameSteps was true, but then
    // read afresh, so it may change between frames.
    float step = 0.0f;
    std::chrono::steady_clock::time_point clock{};
    // Keeps the last reading between frames. A test that looks at it after the loop sees what the
    // final frame read.
    QX::Platform::MouseState mouse;
    // Indexed by virtual key code, nonzero while the key is down.
    uint8_t keys[256] = {};
    char16_t typed[256] = {};
};

TEST_F(ScriptedPlayerTest, AClickMovesOverThePointThenPressesAndLetsGo) {
    // One advance per phase: the pointer moves with the button up, then the button goes down, then
    // up again. A fourth advance is needed to find the script at its end, so finished() is still
    // false right after the release.
    auto player = make("click 400 200\n");
    player->advance();  // over the point
    player->read(mouse);
    EXPECT_EQ(mouse.x, 200);
    EXPECT_EQ(mouse.y, 100);
    // The movement is counted since the previous read: 200 from the start at 0, then 0 in the next
    // frame, where the pointer stays put.
    EXPECT_EQ(mouse.dx, 200);
    EXPECT_EQ(mouse.buttons[0], 0);
    player->advance();
    player->read(mouse);
    EXPECT_EQ(mouse.buttons[0], 0x80);
    EXPECT_EQ(mouse.dx, 0);
    player->advance();
    player->read(mouse);
    EXPECT_EQ(mouse.buttons[0], 0);
    EXPECT_FALSE(player->finished());
    player->advance();
    EXPECT_TRUE(player->finished());
    EXPECT_FALSE(player->failed());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(report(), "PASS played 1 steps\n");
}

// The buttons and pointer the devices read over the frames the script takes.
TEST_F(ScriptedPlayerTest, BarePressesReleasesMovesAndRightClicks) {
    // Press and release are separate steps, so the button has to stay down through the move
    // between them. The release first moves to its own point with the button held and lets go
    // there a frame later.
    auto player = make("press 400 200\nmove 420 220\nrelease 440 240\nmove 100 100\nrclick 200 200\n");
    std::vector<std::string> seen;
    // The bound ends the loop when a player never finishes; the check on finished() afterwards
    // then reports it. The other loops over frames have a bound for the same reason.
    for (int i = 0; i < 20 && !player->finished(); ++i) {
        frame(*player);
        seen.push_back(std::to_string(mouse.x) + "," + std::to_string(mouse.y) + (mouse.buttons[0] ? " L" : "") +
                       (mouse.buttons[1] ? " R" : ""));
    }
    EXPECT_TRUE(player->finished());
    EXPECT_FALSE(player->failed());
    // Ten readings for five steps: one before anything ran, two for the press, one for the first
    // move, two for the release, one for the second move and three for the right click.
    const std::vector<std::string> expected = {
        "0,0",                                  // read before the first step ran
        "200,100",                              // over the press's point
        "200,100 L", "210,110 L", "220,120 L",  // held through the move, over the release's point
        "220,120",   "50,50",     "100,100",    // let go; a move without a button; over the right click's point
        "100,100 R", "100,100"};
    EXPECT_EQ(seen, expected);
}

TEST_F(ScriptedPlayerTest, SolvePlaysTheActiveMinigamesMovesAndFailsWithoutAny) {
    solution = {"press 400 200", "release 400 200", "wait 2"};
    // The clock isn't moved in this first half, so game steps of one second per frame are what
    // lets time pass while the minigame is solved.
    gameSteps = true;
    step = 1.0f;
    auto player = make("solve\nshot done\n");
    int downs = 0;
    for (int i = 0; i < 20 && !player->finished(); ++i) {
        frame(*player);
        if (mouse.buttons[0]) ++downs;
    }
    EXPECT_TRUE(player->finished());
    EXPECT_FALSE(player->failed()) << player->message();
    EXPECT_EQ(downs, 2);  // down from the press until the release, which moves first
    EXPECT_NE(report().find("solving with 3 steps"), std::string::npos);

    // With no moves to play, solve doesn't fail at once but waits for its 2 s, since a minigame
    // may still be about to open. The loop moves the clock a second per frame to bring the
    // time-out about.
    solution.clear();
    auto none = make("solve 2s\n");
    for (int i = 0; i < 10 && !none->finished(); ++i) {
        frame(*none);
        clock += std::chrono::seconds(1);
    }
    EXPECT_TRUE(none->failed());
    EXPECT_NE(none->message().find("waiting for a minigame with a solution"), std::string::npos);

    // A solution that itself asks to solve would call for the same moves over and over, so it must
    // fail within the first frame.
    solution = {"press 1 1", "solve"};
    auto nested = make("solve\n");
    frame(*nested);
    EXPECT_TRUE(nested->failed());
}

TEST_F(ScriptedPlayerTest, ADragHoldsTheButtonAlongThePathToItsEnd) {
    auto player = make("drag 0 0 160 80\n");
    int downFrames = 0;
    QX::Vector2i last;
    for (int i = 0; i < 20 && !player->finished(); ++i) {
        frame(*player);
        if (mouse.buttons[0]) {
            ++downFrames;
            // Taken only while the button is down, so it ends as the last held position. In the
            // half-size window that has to be 80,40, which shows the drag reached its end before
            // letting go.
            last = {mouse.x, mouse.y};
        }
    }
    EXPECT_TRUE(player->finished());
    EXPECT_GE(downFrames, 8);
    EXPECT_EQ(last.x, 80);
    EXPECT_EQ(last.y, 40);
    EXPECT_EQ(mouse.buttons[0], 0);
}

TEST_F(ScriptedPlayerTest, TypingPressesOneKeyAFrameAndTypesItsCharacterOnce) {
    // Lower and upper case share a key: 'a' and 'B' press the keys A and B, and only the typed
    // characters keep the case. Escape presses its key, 0x1B, without typing anything.
    auto player = make("type aB1\nkey Escape\n");
    std::u16string text;
    std::vector<int> downs;
    for (int i = 0; i < 12 && !player->finished(); ++i) {
        frame(*player);
        // Keys are gathered in ascending code order within a frame. '1' has a lower code than 'A',
        // so finding it after 'A' and 'B' proves that each key had a frame of its own.
        for (int vk = 0; vk < 256; ++vk) {
            if (keys[vk]) downs.push_back(vk);
            if (typed[vk]) text += typed[vk];
        }
    }
    EXPECT_EQ(text, u"aB1");
    EXPECT_EQ(downs, (std::vector<int>{'A', 'B', '1', 0x1B}));
}

TEST_F(ScriptedPlayerTest, AWaitGoesOnOnceMetAndFailsWithAClearMessageWhenTheTimeRunsOut) {
    // Each wait has its own 2 s. The first is met after 1 s; the second starts counting on the
    // advance after that, is still open at 1.9 s and fails at 2.1 s, although more than 3 s have
    // passed since the script began.
    auto player = make("wait state MainMenu 2s\nwait widget Dialog 2s\n");
    player->advance();
    clock += std::chrono::seconds(1);
    player->advance();
    state = "MainMenu";
    player->advance();  // met: on to the widget
    player->advance();  // its time starts
    clock += std::chrono::milliseconds(1900);
    player->advance();
    EXPECT_FALSE(player->finished());
    clock += std::chrono::milliseconds(200);
    player->advance();
    EXPECT_TRUE(player->failed());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(player->message(), "line 2: timed out after 2 s waiting for widget 'Dialog' (the state is 'MainMenu')");
    // Looks for the text at position 0 only: the report has to begin with the verdict and the
    // message.
    EXPECT_EQ(report().rfind("FAIL line 2: timed out", 0), 0u) << report();
}

TEST_F(ScriptedPlayerTest, AWaitForAViewIsSkippedOnlyWhereTheContentHasNone) {
    auto without = make("wait view location01 1s\n");
    // The first advance skips the step and the second finds the script at its end.
    without->advance();
    without->advance();
    EXPECT_TRUE(without->finished());
    EXPECT_FALSE(without->failed());
    EXPECT_NE(report().find("line 1: skipped, the content has no views"), std::string::npos) << report();

    // Here the view query exists but matches no name, since the view field is empty. The wait is
    // then a real one and may not be skipped.
    auto with = make("wait view location01 1s\n", true);
    with->advance();
    clock += std::chrono::seconds(2);
    with->advance();
    EXPECT_TRUE(with->failed());
    EXPECT_EQ(with->message(),
              "line 1: timed out after 1 s waiting for view 'location01' (the state is 'LogoGameState')");
}

TEST_F(ScriptedPlayerTest, AWaitForAnItemEndsWhenThatItemIsHeldAndTimesOutOtherwise) {
    struct Case {
        const char* kind;
        // Points at the fixture field that the query of this kind reads, so one loop body can
        // drive both kinds.
        std::string* held;  // in the inventory, or on the pointer with its picture
        const char* waitedFor;
    };
    for (const Case c :
         {Case{"item", &item, "item 'demo_key'"}, Case{"cursor", &cursorItem, "item 'demo_key' on the pointer"}}) {
        SCOPED_TRACE(c.kind);
        // The case before leaves a name in the other field, which would end this case's wait too
        // early.
        item.clear();
        cursorItem.clear();
        auto player = make(std::string("wait ") + c.kind + " demo_key 1s\n");
        player->advance();
        *c.held = "other_item";
        player->advance();
        EXPECT_FALSE(player->finished());
        (c.held == &item ? cursorItem : item) = "demo_key";  // the other query does not end it
        player->advance();
        EXPECT_FALSE(player->finished());
        *c.held = "demo_key";
        // One advance meets the wait, the next one finishes the script.
        player->advance();
        player->advance();
        EXPECT_TRUE(player->finished());
        EXPECT_FALSE(player->failed());

        // Only this kind's own field is emptied. The other still holds demo_key, so the time-out
        // shows once more that the two queries are kept apart.
        c.held->clear();
        auto never = make(std::string("wait ") + c.kind + " demo_key 1s\n");
        never->advance();
        clock += std::chrono::seconds(2);
        never->advance();
        EXPECT_TRUE(never->failed());
        EXPECT_EQ(never->message(), std::string("line 1: timed out after 1 s waiting for ") + c.waitedFor +
                                        " (the state is 'LogoGameState')");
    }
}

TEST_F(ScriptedPlayerTest, AWaitForACutSceneEndsWhenItPlaysAndAWaitForNoneWhenItHasEnded) {
    // The name none is special: that wait is met when no cut scene plays, whereas the first one
    // needs exactly the named one. Another cut scene playing meets neither.
    auto player = make("wait cutscene cupboard_xml 1s\nwait cutscene none 1s\n");
    player->advance();
    cutScene = "other_xml";
    player->advance();
    EXPECT_FALSE(player->finished());
    cutScene = "cupboard_xml";
    player->advance();
    // This advance already looks at the second wait, which must stay open as long as the cut
    // scene's name is set.
    player->advance();
    EXPECT_FALSE(player->finished()) << "the cut scene still plays";
    cutScene.clear();
    player->advance();
    player->advance();
    EXPECT_TRUE(player->finished());
    EXPECT_FALSE(player->failed());

    auto never = make("wait cutscene none 1s\n");
    cutScene = "cupboard_xml";
    never->advance();
    clock += std::chrono::seconds(2);
    never->advance();
    EXPECT_TRUE(never->failed());
    EXPECT_EQ(never->message(),
              "line 1: timed out after 1 s waiting for cut scene 'none' (playing: 'cupboard_xml') "
              "(the state is 'LogoGameState')");
}

TEST_F(ScriptedPlayerTest, WaitsForATriggersFlagsAndAViewsValueAndSaysWhatItSawOnATimeOut) {
    // Both parts of the flags must match: 1/0 leaves the wait for 0/1 open. Likewise a value that
    // exists but is 0 doesn't meet a wait for 1.
    auto player = make("wait trigger location02 4 0/1 1s\nwait value garden 0 1 1s\n");
    player->advance();
    triggers["location02 4"] = "1/0";
    player->advance();
    triggers["location02 4"] = "0/1";
    player->advance();  // met: on to the value
    values["garden 0"] = 0;
    player->advance();
    player->advance();
    EXPECT_FALSE(player->finished());
    values["garden 0"] = 1;
    player->advance();
    player->advance();
    EXPECT_TRUE(player->finished());
    EXPECT_FALSE(player->failed()) << player->message();

    // For each kind, one wait on something that exists with other contents and one on something
    // absent, so the message has to tell "it is 1/0" or "it is 1" from "it is missing".
    const struct {
        const char* script;
        const char* message;
    } timeouts[] = {
        {"wait trigger location02 4 0/1 1s\n",
         "line 1: timed out after 1 s waiting for trigger 4 of view 'location02' at 0/1 (it is 1/0) (the state is "
         "'LogoGameState')"},
        {"wait trigger hall 9 1/0 1s\n",
         "line 1: timed out after 1 s waiting for trigger 9 of view 'hall' at 1/0 (it is missing) (the state is "
         "'LogoGameState')"},
        {"wait value garden 0 2 1s\n",
         "line 1: timed out after 1 s waiting for value 0 of view 'garden' at 2 (it is 1) (the state is "
         "'LogoGameState')"},
        {"wait value hall 0 2 1s\n",
         "line 1: timed out after 1 s waiting for value 0 of view 'hall' at 2 (it is missing) (the state is "
         "'LogoGameState')"},
    };
    // The first part left this trigger at 0/1, which would meet the first wait of the table. The
    // garden value stays at 1 from above, and the third message relies on that.
    triggers["location02 4"] = "1/0";
    for (const auto& c : timeouts) {
        SCOPED_TRACE(c.script);
        auto never = make(c.script);
        never->advance();
        clock += std::chrono::seconds(2);
        never->advance();
        EXPECT_TRUE(never->failed());
        EXPECT_EQ(never->message(), c.message);
    }
}

TEST_F(ScriptedPlayerTest, ASleepCountsTheGamesTimeWhereTheProgramGivesIt) {
    gameSteps = true;
    auto player = make("sleep 1s\n");
    player->advance();                 // starts the step; no frame has run in it yet
    clock += std::chrono::seconds(5);  // a slow machine: the clock runs on, the game does not
    // Set after the first advance, so the frame that starts the sleep adds nothing. Nine frames
    // then make 0.9 s, and the tenth reaches the full second.
    step = 0.1f;
    for (int frame = 0; frame < 9; ++frame) player->advance();
    EXPECT_FALSE(player->finished()) << "0.9 s of game time";
    player->advance();
    // The sleep is over with the advance before; this one finds the script at its end.
    player->advance();
    EXPECT_TRUE(player->finished());
    EXPECT_FALSE(player->failed()) << player->message();
}

// Every frame turns the game's tutorials off, so no script meets one it did not ask for; "tutorial on"
// stops that from its frame on, and "tutorial off" starts it again.
TEST_F(ScriptedPlayerTest, TheTutorialIsTurnedOffEveryFrameUntilTheScriptAsksForIt) {
    // Times without a unit are seconds. No game steps are given here, so the sleeps follow the
    // clock, and each jump of 3 s ends one of them.
    auto player = make("sleep 2\ntutorial on\nsleep 2\ntutorial off\nsleep 2\n");
    player->advance();
    player->advance();
    EXPECT_EQ(tutorialTurnOffs, 2);
    clock += std::chrono::seconds(3);
    player->advance();  // the first sleep ends
    EXPECT_EQ(tutorialTurnOffs, 3);
    player->advance();  // tutorial on
    player->advance();
    clock += std::chrono::seconds(3);
    player->advance();  // the second sleep ends
    // The count went from 3 to 4 in the frame of "tutorial on" because the turning off comes
    // before that frame's step. The two frames of the second sleep add nothing.
    EXPECT_EQ(tutorialTurnOffs, 4) << "only the frame of the step itself turned it off";
    player->advance();  // tutorial off
    player->advance();
    // Two frames but only one more: the frame that runs "tutorial off" is itself still without it,
    // and the turning off resumes with the frame after.
    EXPECT_EQ(tutorialTurnOffs, 5);
    player->advance();
    EXPECT_EQ(tutorialTurnOffs, 6);
    EXPECT_FALSE(player->failed()) << player->message();
}

TEST_F(ScriptedPlayerTest, AShotWritesTheDrawnScreenAsAPng) {
    auto player = make("shot first\n");
    // Whole frames and not bare advances, so that afterDraw() runs too and the shot has a drawn
    // screen to take.
    frame(*player);
    frame(*player);
    frame(*player);
    ASSERT_TRUE(player->finished());
    EXPECT_FALSE(player->failed()) << player->message();
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(QX::decodePngToRGBA(slurp(dir.file("first.png")), rgba, width, height));
    ASSERT_EQ(width, 2u);
    ASSERT_EQ(height, 2u);
    // The first eight bytes are the top row, red then green, now in RGBA order: 0xFFFF0000 has
    // become 255, 0, 0, 255. This checks the channel order and that the rows weren't turned upside
    // down.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 8),
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
    EXPECT_NE(report().find("line 1: shot first"), std::string::npos);
}

TEST_F(ScriptedPlayerTest, AScreenThatCannotBeReadFailsTheShot) {
    screenReadable = false;
    auto player = make("shot first\nsleep 1s\n");
    frame(*player);
    // A single frame must be enough: the shot fails in the frame that asks for it, and the sleep
    // behind it never gets its turn.
    EXPECT_TRUE(player->failed());
    EXPECT_EQ(player->message(), "line 1: the screen could not be read");
}

TEST_F(ScriptedPlayerTest, TheProgramsEndPassesOnlyAtAClosingWaitForIt) {
    {
        auto player = make("wait exit 5s\n");
        player->advance();
        // The program ends while the script's last step is waiting for just that, so the step
        // counts as played and the script passes without a request to quit.
        player->programEnded();
        EXPECT_TRUE(player->finished());
        EXPECT_FALSE(player->failed());
        EXPECT_EQ(quits, 0) << "the program is ending already";
        EXPECT_EQ(report(), "PASS played 1 steps\n");
    }
    {
        // The end comes during a sleep with a shot still to do, so it is a failure, blamed on the
        // line that was running.
        auto player = make("sleep 1s\nshot late\n");
        player->advance();
        player->programEnded();
        EXPECT_TRUE(player->failed());
        EXPECT_EQ(report(), "FAIL line 1: the program ended\n");
    }
    {
        // Ended without a word: the report still says so.
        auto player = make("wait state Never 5s\n");
    }
    // Read after the scope has closed, because the player is neither advanced nor told of the end:
    // its destruction is all that happens between its making and this check.
    EXPECT_EQ(report(), "FAIL line 1: the program ended\n");
    {
        // A program that doesn't end fails this wait like any other, with its own words in the
        // message.
        auto player = make("wait exit 1s\n");
        player->advance();
        clock += std::chrono::seconds(2);
        player->advance();
        EXPECT_TRUE(player->failed());
        EXPECT_EQ(player->message(),
                  "line 1: timed out after 1 s waiting for the program to end (the state is 'LogoGameState')");
    }
}

}  // namespace

namespace {

// A picture fitted into a window, and the program's mapping of window pixels back to the virtual
// screen (offset cut to whole pixels, then scaled and cut).
struct Fit {
    const char* what;
    QX::Vector2i virtualSize;
    // The picture's size in window pixels, which need not be whole.
    QX::Vector2f fitted;
    // The width of the border to the left of the picture and above it, in window pixels.
    QX::Vector2f offset;
    // Cutting makes the way back uneven. In the 16:10 fit, virtual x 101 lies at 101 * 1400 / 1024
    // + 140 = 278.09, but pixel 278 maps to 100.94 and is cut to 100; only pixel 279, at 101.67,
    // gives 101.
    QX::Vector2i toVirtual(QX::Vector2i w) const {
        const float x = float(w.x - int(std::trunc(offset.x))) * float(virtualSize.x) / fitted.x;
        const float y = float(w.y - int(std::trunc(offset.y))) * float(virtualSize.y) / fitted.y;
        return {int(std::trunc(x)), int(std::trunc(y))};
    }
    QX::Vector2i toWindow(QX::Vector2i p) const {
        // The reverse mapping is passed along with the sizes, so the pixel chosen can be held
        // against the program's own rounding.
        return HOG::windowPointOf(p, fitted, offset, virtualSize, [this](QX::Vector2i w) { return toVirtual(w); });
    }
};

// Each picture is at least as large as its virtual screen. A smaller one would have fewer window
// pixels than virtual points, and some points could then not be reached at all, so such a fit
// can't pass the test below.
const Fit kFits[] = {
    {"the window of the virtual screen's size", {1024, 768}, {1024, 768}, {0, 0}},
    {"pillarboxed full screen, 16:10", {1024, 768}, {1400, 1050}, {140, 0}},
    {"letterboxed full screen, 5:4", {1024, 768}, {1280, 960}, {0, 32}},
    {"pillarboxed with half a pixel of offset", {1024, 768}, {1365, 1023.75f}, {170.5f, 0.125f}},
    {"doubled and pillarboxed", {800, 600}, {1600, 1200}, {160, 0}},
};

}  // namespace

// Every virtual point is reached at a window pixel the program maps back to that very point, however
// the picture is fitted.
TEST(WindowPointTest, EveryVirtualPointMapsBackToItself) {
    for (const Fit& f : kFits) {
        SCOPED_TRACE(f.what);
        // toVirtual() treats the axes independently, so one row and one column are walked instead
        // of the whole screen: 1024 + 768 points for the larger fits.
        for (int x = 0; x < f.virtualSize.x; ++x) ASSERT_EQ(f.toVirtual(f.toWindow({x, 0})).x, x) << x;
        for (int y = 0; y < f.virtualSize.y; ++y) ASSERT_EQ(f.toVirtual(f.toWindow({0, y})).y, y) << y;
    }
}

// A drag on a letterboxed picture presses, moves and lets go where clicks on the same points land.
TEST_F(ScriptedPlayerTest, ADragOnALetterboxedPictureFollowsItsVirtualPath) {
    // Picked by position: the 16:10 fit, with 140 pixels of border at the left and a scale that
    // isn't whole. Reordering the table changes what this test covers.
    const Fit& fit = kFits[1];
    mapping = [&fit](QX::Vector2i p) { return fit.toWindow(p); };
    auto player = make("drag 101 203 517 611\n");
    std::vector<QX::Vector2i> held;
    QX::Vector2i press{-1, -1};
    bool wasDown = false;
    for (int i = 0; i < 20 && !player->finished(); ++i) {
        frame(*player);
        const bool down = mouse.buttons[0] != 0;
        // Records the point only where the button goes from up to down, so a drag that went down
        // short of its start would be caught.
        if (down && !wasDown) press = fit.toVirtual({mouse.x, mouse.y});
        // Compared in virtual coordinates, because that is where the game would see the drag: it
        // has to begin at exactly 101,203 and be at 517,611 when last held.
        if (down) held.push_back(fit.toVirtual({mouse.x, mouse.y}));
        wasDown = down;
    }
    frame(*player);
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(press, (QX::Vector2i{101, 203}));
    EXPECT_EQ(held.back(), (QX::Vector2i{517, 611}));
    // The drag runs right and down, so rounding along the way may repeat a point but never step
    // back.
    for (size_t k = 1; k < held.size(); ++k) {
        EXPECT_GE(held[k].x, held[k - 1].x);
        EXPECT_GE(held[k].y, held[k - 1].y);
    }
}
