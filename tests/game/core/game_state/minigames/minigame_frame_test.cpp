// The minigames' shared frame through the harness: the common keys, the finish protocol of each style
// (solved or skipped, suspended or not), binding and its log lines, the digit lists and briefings.
#include "game/core/game_state/minigames/minigame_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/core/game_state/minigames/minigame_harness.h"
#include "text/text_manager.h"

namespace HOG::Testing {
namespace {

using Style = MinigameFrame::FinishStyle;

// A minigame whose puzzle is one flag, solved by a click anywhere on the view.
class FlagMinigame : public MinigameFrame {
public:
    // The base takes its traits by value of a call made before any member of this class is
    // initialised, which is why traitsFor is static.
    explicit FlagMinigame(Style style, float defaultFinishTime = 3.0f, bool readsEnableHint = true)
        : MinigameFrame(traitsFor(style, defaultFinishTime, readsEnableHint)) {}
    bool isSolved() const override { return solved; }
    // Anything but a left press is declined and leaves the counter alone, so `clicks` tells a test
    // whether a press really reached the minigame.
    int32_t onMouse(const InputSnapshot& input) override {
        if (!input.leftPressed) return kInputNotTaken;
        ++clicks;
        solved = true;
        return kInputUsed;
    }
    bool solved = false;
    int clicks = 0;

private:
    static Traits traitsFor(Style style, float defaultFinishTime, bool readsEnableHint) {
        Traits traits;
        traits.className = "FlagMinigame";
        traits.style = style;
        traits.defaultFinishTime = defaultFinishTime;
        traits.readsEnableHint = readsEnableHint;
        traits.readsClickSound = true;
        return traits;
    }
};

class MinigameFrameTest : public MinigameTest {
protected:
    // The base SetUp runs first because scene() writes into the test world. Only "done" and
    // "click" exist, so settings that name another node exercise the missing-node path.
    void SetUp() override {
        MinigameTest::SetUp();
        scene("<Object name=\"done\"/><Object name=\"click\"/>");
    }
};

// Parsing starts a number at character positions 0, 2, 4 and so on, whatever stands there. "123"
// gives 123 from position 0 and 3 from position 2; "2 , 1" gives 2, then 0 for the comma, then 1.
// In "-1,2" position 2 is the comma, so the 2 is never read. Eleven nines saturate at position 0,
// then shrink by two digits a step.
TEST(MinigameDigitList, ReadsANumberAtEveryEvenPositionAndAppends) {
    struct Row {
        const char* text;
        std::vector<int32_t> expected;
    };
    const Row rows[] = {
        {"2,1,3", {2, 1, 3}},
        {"2 1 3", {2, 1, 3}},
        {"2-1-3", {2, 1, 3}},
        {"", {}},
        {"12", {12}},
        {"123", {123, 3}},
        {"2 , 1", {2, 0, 1}},
        {"-1,2", {-1, 0}},
        {"99999999999", {2147483647, 999999999, 9999999, 99999, 999, 9}},
    };
    for (const Row& row : rows) {
        std::vector<int32_t> list;
        parseDigitList(row.text, list);
        EXPECT_EQ(list, row.expected) << '"' << row.text << '"';
    }
    // Existing entries stay in front, so a caller that wants only the new numbers must pass an
    // empty list.
    std::vector<int32_t> list{7};
    parseDigitList("1,2", list);
    EXPECT_EQ(list, (std::vector<int32_t>{7, 1, 2}));
}

TEST(MinigameHelpers, TruncationSaturatesAndNamesAreBounded) {
    // Truncation goes towards zero for both signs; NaN becomes 0, and values out of range stop at
    // the nearest int32_t limit.
    EXPECT_EQ(truncToInt(2.9f), 2);
    EXPECT_EQ(truncToInt(-2.9f), -2);
    EXPECT_EQ(truncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(truncToInt(1e20f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(truncToInt(-std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::min());

    QXTest::LogCapture log;
    // The limit leaves one character spare: with 4, three characters fit untouched, and "abcd" is
    // cut to "abc" with one log line that holds the full name. A limit of 0 means no bound.
    EXPECT_EQ(boundedName("abc", 4, "finish"), "abc");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(boundedName("abcd", 4, "finish"), "abc");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("abcd"), std::string::npos);
    EXPECT_EQ(boundedName("abcdefgh", 0, "finish"), "abcdefgh");
}

TEST_F(MinigameFrameTest, BriefingsAreTextIdsOrTheTextItself) {
    QX::TextManager texts;
    // A leading '#' marks a text id to look up. An unknown id yields the manager's error text, not
    // the id itself, and text without the mark is used as written.
    const std::string strings = "<root><x><text>mg_hint</text><translate>Light the lamps</translate></x></root>";
    texts.addStrings(strings.data(), strings.size());
    EXPECT_EQ(makeBriefing("#mg_hint"), QX::toWideString("Light the lamps"));
    EXPECT_EQ(makeBriefing("#no_such_text"), QX::TextManager::errorText());
    EXPECT_EQ(makeBriefing("Plain text \xC3\xA9"), QX::toWideString("Plain text \xC3\xA9"));
    EXPECT_TRUE(makeBriefing("").empty());

    settings("<briefing v=\"#mg_hint\"/>");
    FlagMinigame minigame(Style::Hold);
    start(minigame);
    ASSERT_NE(minigame.getBriefing(), nullptr);
    EXPECT_EQ(*minigame.getBriefing(), QX::toWideString("Light the lamps"));
}

TEST_F(MinigameFrameTest, MissingKeysKeepTheClassDefaultsAndAMissingSectionReadsNothing) {
    settings("");
    FlagMinigame defaults(Style::Hold, 5.0f);
    // Set beforehand so that the check below proves that reading the section clears it, not merely
    // that it starts out false.
    defaults.finished = true;
    start(defaults);
    EXPECT_FLOAT_EQ(defaults.finishTime, 5.0f);
    EXPECT_TRUE(defaults.hintSkipEnabled);
    EXPECT_FALSE(defaults.suspendable);
    EXPECT_FALSE(defaults.finished);  // a read section ends with the minigame not finished

    // A key without "v" reads 0; a present enableHint sets the flag to its value.
    settings("<finishTime/><enableHint v=\"no\"/><suspendable v=\"yes\"/><clickSound v=\"click\"/>");
    FlagMinigame keyed(Style::Hold, 5.0f);
    keyed.loadConfig(kSettingsFile);
    EXPECT_FLOAT_EQ(keyed.finishTime, 0.0f);
    EXPECT_FALSE(keyed.hintSkipEnabled);
    EXPECT_TRUE(keyed.suspendable);
    EXPECT_EQ(keyed.clickSoundName, "click");

    // The file parses but has no MinigameConfig section, so nothing is touched: the default time
    // stays, and so does the `finished` flag set before loading.
    world.files().addFile("other_xml", "<root><Other/></root>");
    FlagMinigame sectionless(Style::Hold, 2.0f);
    sectionless.finished = true;
    sectionless.loadConfig("other_xml");
    EXPECT_FLOAT_EQ(sectionless.finishTime, 2.0f);
    EXPECT_TRUE(sectionless.finished);
}

// One row a case: the style, the settings, whether the player solves it or a hint skips it, and what
// the game sees: the lock time added, the frame (counted from the solving click) in which the finish
// runs, and whether it runs at all.
TEST_F(MinigameFrameTest, TheFinishTable) {
    // Where a lock is expected it equals the finish time. The last row uses the locking style
    // without its node: no lock is added, yet the finish still runs after its time.
    struct Row {
        const char* label;
        Style style;
        const char* keys;
        bool skip;
        std::vector<std::string> locks;  // the lock calls made
        int finishFrame;                 // -1: never finishes within the frames played
    };
    // A quarter second is exact in binary, so the frame counts carry no rounding: 3 / 0.25 is 12
    // frames, 1 / 0.25 is 4 and 0.5 / 0.25 is 2.
    const float dt = 0.25f;
    const Row rows[] = {
        {"hold, default time", Style::Hold, "<finish v=\"done\"/>", false, {}, 12},
        {"hold, time 0", Style::Hold, "<finish v=\"done\"/><finishTime v=\"0\"/>", false, {}, 0},
        {"locking hold",
         Style::LockingHold,
         "<finish v=\"done\"/><finishTime v=\"1\"/>",
         false,
         {"addLockTime 1.000000"},
         4},
        {"replay", Style::Replay, "<finish v=\"done\"/><finishTime v=\"0.5\"/>", false, {}, 2},
        {"hint skip", Style::Hold, "<finish v=\"done\"/><finishTime v=\"0.5\"/>", true, {}, 2},
        {"hint skip not allowed", Style::Hold, "<finish v=\"done\"/><enableHint v=\"0\"/>", true, {}, -1},
        {"no finish node still finishes",
         Style::LockingHold,
         "<finish v=\"gone\"/><finishTime v=\"0.5\"/>",
         false,
         {},
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The fake game lives through all the rows, so calls recorded by an earlier row would
        // otherwise count towards this one.
        game.calls.clear();
        settings(row.keys);
        FlagMinigame minigame(row.style, 3.0f);
        start(minigame);
        if (row.skip) {
            // No press is made here, so for the skip rows frames count from the first idle one.
            minigame.skipRequested = true;
        } else {
            EXPECT_EQ(press(10, 10), IViewExtension::kInputUsed);
        }
        // With a finish time of 0 the minigame is already finished within the frame of the click,
        // which is recorded as frame 0.
        int finishedAt = minigame.finished ? 0 : -1;
        // Sixteen frames cover 4 seconds, past the longest wait of 3, so a result of -1 means that
        // the finish was not merely late.
        for (int frameIndex = 1; frameIndex <= 16 && finishedAt < 0; ++frameIndex) {
            idle(dt);
            if (minigame.finished) finishedAt = frameIndex;
        }
        EXPECT_EQ(lockCalls(), row.locks);
        EXPECT_EQ(finishedAt, row.finishFrame);
        if (row.finishFrame < 0) {
            EXPECT_FALSE(minigame.finished);
            EXPECT_EQ(finishCalls(), 0u);
        } else {
            EXPECT_TRUE(minigame.finished);
            EXPECT_EQ(finishCalls(), 1u);
            EXPECT_TRUE(minigame.suspended());
        }
        // The minigame is local to this pass, so the view must drop its pointer first; unloading
        // lets the next start() load the scene anew.
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(MinigameFrameTest, TheFinishRunsOnceAndAFinishedMinigameTakesNoMoreClicks) {
    settings("<finish v=\"done\"/><finishTime v=\"0.5\"/>");
    FlagMinigame minigame(Style::Hold);
    start(minigame);
    press(10, 10);
    // Six seconds pass against a finish time of half a second, leaving ample room for a second
    // finish to show up.
    for (int i = 0; i < 60; ++i) idle(0.1f);
    EXPECT_EQ(finishCalls(), 1u);
    // The finish node played once and now holds its end; it is not restarted.
    ASSERT_NE(node("done"), nullptr);
    EXPECT_TRUE(node("done")->isEnabled());

    // Cleared so that the count at the end covers only what happens after the new activation,
    // which must not revive the finished minigame.
    game.calls.clear();
    activate();
    // The view's own result for a press on nothing: the finished minigame took nothing.
    EXPECT_EQ(press(10, 10), IViewExtension::kInputMissed);
    EXPECT_EQ(minigame.clicks, 1);
    for (int i = 0; i < 10; ++i) idle(0.1f);
    EXPECT_EQ(finishCalls(), 0u);
}

TEST_F(MinigameFrameTest, ASuspendableMinigameWaitsForTheScriptToResumeIt) {
    settings("<suspendable v=\"1\"/><finish v=\"done\"/>");
    FlagMinigame minigame(Style::Hold);
    start(minigame);
    // The suspendable key makes it start out suspended, and the view withholds input until
    // setSuspended(false), so the first press leaves `clicks` at 0.
    EXPECT_TRUE(minigame.suspended());
    press(10, 10);
    EXPECT_EQ(minigame.clicks, 0);
    minigame.setSuspended(false);
    EXPECT_EQ(press(10, 10), IViewExtension::kInputUsed);
    EXPECT_EQ(minigame.clicks, 1);
}

TEST_F(MinigameFrameTest, ALockedGameHandsTheMinigameNoClicks) {
    settings("<finish v=\"done\"/>");
    FlagMinigame minigame(Style::Hold);
    start(minigame);
    // This is the remaining lock time. The blocked press uses one frame of it, and the 40 idle
    // frames last about 0.67 seconds, so the lock has run out before the second press.
    game.time = 0.5f;
    press(10, 10);
    EXPECT_EQ(minigame.clicks, 0);
    for (int i = 0; i < 40; ++i) idle(1.0f / 60.0f);
    EXPECT_EQ(press(10, 10), IViewExtension::kInputUsed);
}

TEST_F(MinigameFrameTest, BindingFindsTheFinishNodeAndLogsEachMissingNodeAtEveryActivation) {
    settings("<finish v=\"missing\"/><clickSound v=\"click\"/>");
    FlagMinigame minigame(Style::Hold);
    // Capture begins before start(), whose own activation logs the first of the two expected
    // lines; the explicit activate() logs the second.
    QXTest::LogCapture log;
    start(minigame);
    activate();
    size_t lines = 0;
    for (const std::string& line : log.lines())
        if (line.find(std::string("MINIGAME ") + kSceneFile + ". Can't find node missing") != std::string::npos)
            ++lines;
    EXPECT_EQ(lines, 2u);
    // A missing finish node leaves its pointer null but does not stop the rest of the binding: the
    // click sound node is still found and boundOnce is set.
    EXPECT_EQ(minigame.finishNode, nullptr);
    EXPECT_EQ(minigame.clickSoundNode, node("click"));
    EXPECT_TRUE(minigame.boundOnce);
}

TEST_F(MinigameFrameTest, AFinishNodeIsEnabledAndStoppedWhenBound) {
    settings("<finish v=\"done\"/>");
    FlagMinigame minigame(Style::Hold);
    start(minigame);
    AE::ISceneNode* done = node("done");
    ASSERT_NE(done, nullptr);
    // The node is put into the opposite of both expected states, disabled and playing, so the
    // checks pass only if the next activation changes each of them.
    done->setEnabled(false);
    done->play();
    activate();
    EXPECT_TRUE(done->isEnabled());
    EXPECT_FALSE(done->isPlaying());
    EXPECT_EQ(minigame.finishNode, done);
}

}  // namespace
}  // namespace HOG::Testing
