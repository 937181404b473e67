// The tutorial: its parts read from the settings document, advancing through them, the driving by
// updates and messages, and restarting.
#include "game/core/game_state/tutorial/tutorial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

using HOG::Tutorial;
using HOG::TutorialMessageBox;
using HOG::TutorialPart;

namespace {

// Three parts for three situations: v0 sets every key, v1 leaves most of them out so that the
// defaults show, and v2 gives words that the reader does not know.
constexpr const char* kTutorial =
    "<root><parts>"
    "<v0><partText v='FIRST'/><location v='hall'/><arrow v='1'/><targetItem v='key'/>"
    "<appendButton v='NEXT'/><waitCloseWindow v='1'/><targetPoint v0='10' v1='20'/>"
    "<lockInterface v='NOTEBOOK'/><activateTrigger v='3'/><targetTrigger v='4'/><localeEnabled v='0'/>"
    "<targetAction v='NOTEBOOK_OPENED'/></v0>"
    "<v1><appendButton v='OK'/><lockInterface v='NO'/></v1>"
    "<v2><appendButton v='other'/><lockInterface v='other'/><targetAction v='other'/></v2>"
    "</parts></root>";

// A part that finishes on the update or the message a test asks for.
class ScriptedPart : public TutorialPart {
public:
    // Replaces the part's own behaviour: no box is involved, the call is counted, and finish() is
    // called only on request. The count goes up first, so the finishing call is included.
    void update(float) override {
        ++updates;
        if (finishOnUpdate) finish();
    }
    void onGameMessage(const HOG::GameMessage&) override {
        ++messages;
        if (finishOnMessage) finish();
    }
    int updates = 0;
    int messages = 0;
    // These stay set until a test changes them, so a part told to finish does so on its next call,
    // whenever the tutorial makes it.
    bool finishOnUpdate = false;
    bool finishOnMessage = false;
};

class TutorialTest : public ::testing::Test {
protected:
    // Stands in for the disk: a document exists only if the test adds it here, under the name that
    // the tutorial is created with.
    QXTest::MemoryFileSystem files;
};

TEST_F(TutorialTest, ReadsEveryPartKeyWithItsDefault) {
    files.addFile("tutorial0_xml", kTutorial);
    Tutorial tutorial("tutorial0_xml");
    ASSERT_TRUE(tutorial.load());
    // Loading does not switch the tutorial on; frames and messages are ignored until someone
    // enables it.
    EXPECT_FALSE(tutorial.enabled);
    ASSERT_EQ(tutorial.partCount(), 3u);

    const TutorialPart& first = *tutorial.parts[0];
    EXPECT_EQ(first.partText, "FIRST");
    EXPECT_EQ(first.location, "hall");
    EXPECT_TRUE(first.arrow);
    EXPECT_EQ(first.targetItem, "key");
    EXPECT_TRUE(first.waitCloseWindow);
    EXPECT_EQ(first.targetPoint, QX::Vector2f(10, 20));
    EXPECT_EQ(first.activateTrigger, 3);
    EXPECT_EQ(first.targetTrigger, 4);
    EXPECT_FALSE(first.localeEnabled);
    // Loading also links each part back to its tutorial.
    EXPECT_EQ(first.owner, &tutorial);

    struct Expected {
        int32_t appendCode;
        int32_t lockCode;
        int32_t targetAction;
    };
    // One row for each part in document order. NEXT is read as 2, OK as 1 and an unknown word as
    // 0; NOTEBOOK and NO have their own lock codes and an unknown word falls back to locking the
    // in-game UI; an action that is absent (v1) or unknown (v2) is -1.
    const Expected table[] = {
        {2, TutorialPart::kLockNotebook, 12},
        {1, TutorialPart::kLockNone, -1},
        {0, TutorialPart::kLockInGameUI, -1},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tutorial.parts[i]->appendCode, table[i].appendCode);
        EXPECT_EQ(tutorial.parts[i]->lockCode, table[i].lockCode);
        EXPECT_EQ(tutorial.parts[i]->targetAction, table[i].targetAction);
    }
    // The second part has only two keys, so the rest shows what a missing key means: -1 for no
    // trigger, empty text, no arrow, and localeEnabled on.
    const TutorialPart& bare = *tutorial.parts[1];
    EXPECT_TRUE(bare.partText.empty());
    EXPECT_EQ(bare.activateTrigger, -1);
    EXPECT_EQ(bare.targetTrigger, -1);
    EXPECT_TRUE(bare.localeEnabled);
    EXPECT_FALSE(bare.arrow);

    // Loading makes the first part current.
    EXPECT_EQ(tutorial.currentPart, tutorial.parts[0].get());
    // nextIndex is the part that the following advance will take, one past the current part.
    EXPECT_EQ(tutorial.nextIndex, 1);
}

TEST_F(TutorialTest, AMissingDocumentLeavesNoParts) {
    Tutorial tutorial("tutorial0_xml");
    // Added first to show that a failed load also drops the parts that were there before.
    tutorial.addPart(std::make_unique<TutorialPart>());
    EXPECT_FALSE(tutorial.load());
    EXPECT_EQ(tutorial.partCount(), 0u);
    // A tutorial without parts counts as ended.
    EXPECT_TRUE(tutorial.isEnded());
    Tutorial unnamed("");
    EXPECT_FALSE(unnamed.load());
}

TEST_F(TutorialTest, AdvancingClearsTheNewPartsFlagsAndEndsAfterTheLast) {
    Tutorial tutorial("t");
    for (int i = 0; i < 2; ++i) tutorial.addPart(std::make_unique<TutorialPart>());
    // All flags are set on both parts beforehand, so it can be seen which ones an advance clears
    // and that it touches only the part it reaches.
    for (auto& part : tutorial.parts) {
        part->finished = true;
        part->shown = true;
        part->windowClosed = true;
    }
    // Adding parts does not make one current; until the first advance the index is -1.
    EXPECT_EQ(tutorial.currentPartIndex(), -1);
    tutorial.advance();
    EXPECT_EQ(tutorial.currentPartIndex(), 0);
    EXPECT_EQ(tutorial.nextIndex, 1);
    EXPECT_FALSE(tutorial.parts[0]->finished);
    EXPECT_FALSE(tutorial.parts[0]->shown);
    EXPECT_FALSE(tutorial.parts[0]->windowClosed);
    EXPECT_TRUE(tutorial.parts[1]->finished);  // not current yet
    tutorial.advance();
    EXPECT_EQ(tutorial.currentPartIndex(), 1);
    EXPECT_EQ(tutorial.nextIndex, 2);
    tutorial.advance();
    EXPECT_TRUE(tutorial.isEnded());
    // Ending leaves nextIndex at the part count, 2, and does not push it on to 3.
    EXPECT_EQ(tutorial.nextIndex, 2);

    // Marked again so that the restart, which begins from the ended state, has a flag to clear.
    tutorial.parts[0]->finished = true;
    tutorial.restart();
    EXPECT_EQ(tutorial.currentPartIndex(), 0);
    EXPECT_EQ(tutorial.nextIndex, 1);
    EXPECT_FALSE(tutorial.parts[0]->finished);
}

TEST_F(TutorialTest, AFinishedPartIsLeftAfterTheUpdateOrMessageThatFinishedIt) {
    Tutorial tutorial("t");
    auto first = std::make_unique<ScriptedPart>();
    auto second = std::make_unique<ScriptedPart>();
    // Kept as raw pointers before the parts are moved into the tutorial, which owns them from then
    // on. They stay valid as long as it keeps its parts.
    ScriptedPart* a = first.get();
    ScriptedPart* b = second.get();
    tutorial.addPart(std::move(first));
    tutorial.addPart(std::move(second));
    tutorial.advance();

    // A disabled tutorial is not driven.
    a->finishOnUpdate = true;
    tutorial.update(0.1f);
    tutorial.onGameMessage(HOG::GameMessage(HOG::GameMessageType::ViewActivated));
    // The part was ready to finish, yet neither the update nor the message reached it.
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(a->messages, 0);

    tutorial.enabled = true;
    tutorial.update(0.1f);
    EXPECT_EQ(a->updates, 1);
    // The same update that finished the first part moves on to the second, but does not drive it:
    // its own count starts with the next call.
    EXPECT_EQ(tutorial.currentPart, b);
    EXPECT_EQ(b->updates, 0);

    b->finishOnMessage = true;
    // The same rule on the message path: one message finishes the last part and ends the tutorial
    // within that call.
    tutorial.onGameMessage(HOG::GameMessage(HOG::GameMessageType::NotebookOpened));
    EXPECT_EQ(b->messages, 1);
    EXPECT_TRUE(tutorial.isEnded());
    tutorial.update(0.1f);  // nothing left to drive
    EXPECT_EQ(b->updates, 0);
}

TEST_F(TutorialTest, APartGivesItsBoxTheLockModeAndButtonsOfItsCodes) {
    // Each row sets the four fields that matter on a bare part and gives the lock mode and the
    // button mask expected from them.
    struct Case {
        int32_t lockCode;
        int32_t appendCode;
        int32_t targetTrigger;
        const char* targetItem;
        int32_t lockMode;
        int32_t mask;
    };
    const int32_t skip = TutorialMessageBox::kButtonSkip;
    // The first three rows pair each lock code with its mode, and append codes 0, 1 and 2 with no
    // extra button, OK and Next. The last two ask for OK and Next but also have a target, a
    // trigger and an item in turn, and get Skip alone: a part that waits for an action offers no
    // button to pass it by.
    const Case cases[] = {
        {TutorialPart::kLockInGameUI, 0, -1, "", TutorialMessageBox::kLockInGameUI, skip},
        {TutorialPart::kLockNotebook, 1, -1, "", TutorialMessageBox::kLockNotebook,
         skip | TutorialMessageBox::kButtonOk},
        {TutorialPart::kLockNone, 2, -1, "", TutorialMessageBox::kLockNothing, skip | TutorialMessageBox::kButtonNext},
        {TutorialPart::kLockInGameUI, 1, 5, "", TutorialMessageBox::kLockInGameUI, skip},
        {TutorialPart::kLockInGameUI, 2, -1, "key", TutorialMessageBox::kLockInGameUI, skip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lockCode) + " " + std::to_string(c.appendCode));
        // No tutorial and no box are attached, because both answers are worked out from the part's
        // own fields.
        TutorialPart part;
        part.lockCode = c.lockCode;
        part.appendCode = c.appendCode;
        part.targetTrigger = c.targetTrigger;
        part.targetItem = c.targetItem;
        EXPECT_EQ(part.boxLockMode(), c.lockMode);
        EXPECT_EQ(part.buttonMask(), c.mask);
    }
}

}  // namespace
