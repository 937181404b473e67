// The inventory panel: loading and its failures, the slides and their reversal, the hide timer, the
// cursor zone, the choice of behaviour on message 14, the lock, and the brief panel it shows for a
// minigame.
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"

#include <gtest/gtest.h>

#include "game/core/game_state/inventory/panel/brief_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/panel_test_world.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/views/view_extension.h"
#include "sprite/animation.h"
#include "ui/ui_label.h"

namespace HOG::Testing {
namespace {

using QX::Vector2f;

// Any kind of extension, with or without a briefing, suspended or not.
class TestExtension : public IViewExtension {
public:
    // A null text and an empty text are different: null means no briefing at all, "" means a
    // briefing that is empty.
    explicit TestExtension(int32_t kind, const char* text = nullptr) : mKind(kind) {
        if (text) mBriefing = QX::toWideString(text);
        mHasBriefing = text != nullptr;
    }
    void render() override {}
    void update(float) override {}
    void reset() override {}
    void onDeactivate() override {}
    void onLoad() override {}
    void onUnload() override {}
    bool isSuspended() const override { return selfSuspended; }
    int32_t getType() const override { return mKind; }
    // Points into this object, so it is valid only as long as the extension lives.
    const QX::WString* getBriefing() const override { return mHasBriefing ? &mBriefing : nullptr; }
    void loadConfig(const char*) override {}

    bool selfSuspended = false;

private:
    int32_t mKind;
    QX::WString mBriefing;
    bool mHasBriefing = false;
};

// Adds to the shared panel world the two resting positions of the window and short ways to send
// the messages the panel listens to. A test changes the panel through a call, a message or the
// cursor, then calls update(), since that is what moves the window and runs the hide timer.
class InventoryPanelUITest : public PanelTest {
protected:
    const Vector2f kShown{100, 400};
    const Vector2f kHidden{100, 600};

    Vector2f at() const { return panel->window()->position; }

    // A null extension announces that none is on top any more.
    void announce(IViewExtension* extension) {
        GameMessage changed(GameMessageType::ViewExtensionChanged);
        changed.extension = extension;
        game.bus.sendMessage(changed);
    }
    void showMessage(bool show) {
        GameMessage message(GameMessageType::ShowInventoryPanel);
        message.flag = show;
        game.bus.sendMessage(message);
    }
    // Fully hidden: the first slide out run to its end.
    void settleHidden() {
        // Two seconds is more than the one-second slide needs, so the window ends exactly at its
        // hidden position.
        panel->setShown(false);
        panel->update(2.0f);
    }
    std::string briefText() {
        auto* brief = dynamic_cast<BriefPanelBehaviour*>(panel->findBehaviour("BriefPanelBehaviour"));
        // The "?" marks a missing behaviour or label, which an empty string would hide because a
        // briefing may itself be empty.
        return brief && brief->textLabel() ? QX::toNarrowString(brief->textLabel()->text()) : "?";
    }
};

TEST_F(InventoryPanelUITest, LoadsItsWindowBehavioursAndTheFirstAsCurrent) {
    makeFullPanel();
    EXPECT_TRUE(loaded);
    ASSERT_NE(panel->window(), nullptr);
    EXPECT_EQ(at(), kShown);
    EXPECT_FLOAT_EQ(panel->disappearTime, 3.0f);
    EXPECT_FLOAT_EQ(panel->configuredDisappearTime, 3.0f);
    EXPECT_FLOAT_EQ(panel->appearCursorYPos(), 700.0f);
    // The behaviour listed first in the settings becomes current without any message.
    EXPECT_EQ(panel->currentBehaviour(), panel->findBehaviour("ObjectsListPanelBehaviour"));
    EXPECT_NE(panel->findBehaviour("BriefPanelBehaviour"), nullptr);
    EXPECT_NE(panel->findBehaviour("HOSPanelBehaviour"), nullptr);
    // Behaviour names are matched with their case.
    EXPECT_EQ(panel->findBehaviour("objectsListPanelBehaviour"), nullptr);
}

TEST_F(InventoryPanelUITest, BadSettingsFailTheLoadAndLeaveAPanelThatTakesNothing) {
    struct Case {
        const char* what;
        std::string config;  // empty: no document at all
        const char* logged;  // nullptr: nothing logged
        int behaviours;
    };
    // A valid first behaviour, so that the wrong name after it shows what had already been made
    // when loading failed.
    const std::string list = behaviour("list_xml", "ObjectsListPanelBehaviour", 0);
    // Behaviours made before the error remain and can be found: one before the wrongly written
    // name, three before the fourth entry. That fourth name is a valid one and is refused all the
    // same.
    const std::vector<Case> cases = {
        {"no document", "", nullptr, 0},
        {"no section", "<root><Other/></root>", nullptr, 0},
        {"a name in the wrong case", panelConfig(list + behaviour("brief_xml", "briefPanelBehaviour", 1)),
         "ERORO: Bad panel behaviour name specified: briefPanelBehaviour", 1},
        {"a fourth behaviour", panelConfig(allBehaviours() + behaviour("list_xml", "ObjectsListPanelBehaviour", 3)),
         "ERORO: Bad panel behaviour name specified: ObjectsListPanelBehaviour", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        panel.reset();
        // The cases run in order: the first has no document yet.
        if (!c.config.empty()) {
            makePanel(c.config);
        } else {
            panel = std::make_unique<InventoryPanelUI>(inventory.get());
            loaded = panel->load();
        }
        EXPECT_FALSE(loaded);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // A failed load leaves no current behaviour, even when some were made.
        EXPECT_EQ(panel->currentBehaviour(), nullptr);
        int made = 0;
        for (const char* name : {"ObjectsListPanelBehaviour", "BriefPanelBehaviour", "HOSPanelBehaviour"})
            made += panel->findBehaviour(name) ? 1 : 0;
        EXPECT_EQ(made, c.behaviours);
        if (!panel->window()) {
            // This point lies far below the line at 700, where a loaded panel takes the input; a
            // panel without a window must refuse it.
            EXPECT_FALSE(panel->handleInput(pointer(10, 1000, true)));
        }
    }
}

TEST_F(InventoryPanelUITest, AReversedSlideTurnsBackFromWhereTheWindowStands) {
    struct Case {
        const char* what;
        bool firstShow;  // the first slide: in (from hidden) or out (from shown)
        float firstFor;
        float expectedStart;
    };
    // The opposite slide starts at one second minus the time already run, with that time capped at
    // one second: 0.25 gives 0.75, 0.6 gives 0.4, and 1.5 counts as a finished slide and gives 0.
    const std::vector<Case> cases = {
        {"out at a quarter of the way in", true, 0.25f, 0.75f},
        {"out after the slide in finished", true, 1.5f, 0.0f},
        {"in at 0.6 of the way out", false, 0.6f, 0.4f},
    };
    makeFullPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel first goes to rest at the end opposite to the first slide's target, so that
        // slide has its full way to go.
        if (c.firstShow) {
            settleHidden();
            ASSERT_EQ(at(), kHidden);
        } else {
            panel->setShown(true);
            panel->update(2.0f);
            ASSERT_EQ(at(), kShown);
        }
        panel->setShown(c.firstShow);
        panel->update(c.firstFor);
        const Vector2f before = at();
        panel->setShown(!c.firstShow);
        // The animation to inspect is the one that turns back: the slide out if the panel was
        // coming in, and the other way round.
        QX::Animation* reversed = c.firstShow ? panel->hideAnimation() : panel->showAnimation();
        EXPECT_FLOAT_EQ(reversed->time, c.expectedStart);
        // An update of zero seconds applies the new slide's pose without moving time on, so the
        // window must stand where it was; a jump would show here.
        panel->update(0.0f);
        EXPECT_NEAR(at().y, before.y, 0.01f);
        // The rest of the way takes what is left of the slide.
        panel->update(1.0f - c.expectedStart);
        EXPECT_EQ(at(), c.firstShow ? kHidden : kShown);
    }
}

TEST_F(InventoryPanelUITest, ResetAndShowStandsFullyShownAtOnce) {
    makeFullPanel();
    panel->resetAndShow();
    EXPECT_TRUE(panel->isShown());
    EXPECT_TRUE(panel->isFullyShown());
    panel->update(0.0f);
    EXPECT_EQ(at(), kShown);
}

TEST_F(InventoryPanelUITest, TheHideTimerCountsOnlyWithoutTheCursorAndIsNotRestartedByIt) {
    makeFullPanel();
    panel->resetAndShow();
    // Well above the line at 700, so the cursor counts as away and the timer runs.
    panel->handleInput(pointer(50, 100));
    panel->update(1.0f);
    // Under the cursor for a second: the count pauses.
    panel->handleInput(pointer(50, 750));
    panel->update(1.0f);
    // The second spent under the cursor added nothing, but the first second was kept.
    EXPECT_FLOAT_EQ(panel->hideTimer, 1.0f);
    panel->handleInput(pointer(50, 100));
    panel->update(1.0f);
    EXPECT_TRUE(panel->isShown());
    // Time without the cursor is now 1 + 1 + 1.01 = 3.01 seconds, just past the configured 3.
    panel->update(1.01f);
    EXPECT_FALSE(panel->isShown());
}

TEST_F(InventoryPanelUITest, TheCursorBelowTheLineCallsThePanelAndIsTaken) {
    makeFullPanel();
    settleHidden();
    // Exactly on the line, outside the back element: neither.
    EXPECT_FALSE(panel->handleInput(pointer(50, 700)));
    panel->update(0.1f);
    EXPECT_FALSE(panel->isShown());
    // One unit below the line is enough, while the line itself is not. The input is taken at once;
    // the panel is checked as shown after the following update.
    EXPECT_TRUE(panel->handleInput(pointer(50, 701)));
    panel->update(0.1f);
    EXPECT_TRUE(panel->isShown());
    // Over the back element (shown at (100, 400), 400 x 200) above the line.
    panel->update(1.0f);
    // The back element covers x 100 to 500 and y 400 to 600. This point is inside it and is taken
    // although it is above the line; the next one is left of it and is not.
    EXPECT_TRUE(panel->handleInput(pointer(300, 450)));
    EXPECT_FALSE(panel->handleInput(pointer(50, 450)));
}

TEST_F(InventoryPanelUITest, MessageEightKeepsThePanelInUntilABehaviourLetsItGo) {
    makeFullPanel();
    panel->resetAndShow();
    showMessage(true);
    game.bus.sendMessage(GameMessage(GameMessageType::ClearInventoryPanelFlag));
    // Neither message gives the panel back its permission to disappear.
    EXPECT_FALSE(panel->canDisappear);
    panel->handleInput(pointer(50, 100));
    // Five seconds with the cursor away is well over the three-second limit, so the missing
    // permission is what keeps the panel in.
    panel->update(5.0f);
    EXPECT_TRUE(panel->isShown());
    // Activating the current behaviour is what allows the panel to hide again, after which the
    // timer works as usual.
    panel->currentBehaviour()->onActivate();
    EXPECT_TRUE(panel->canDisappear);
    panel->update(3.5f);
    EXPECT_FALSE(panel->isShown());
    showMessage(true);
    EXPECT_TRUE(panel->isShown());
    // An explicit request to hide acts at once, without waiting for the timer.
    showMessage(false);
    EXPECT_FALSE(panel->isShown());
}

TEST_F(InventoryPanelUITest, MessageFourteenPicksTheBehaviourAndPassesItOnUnlessSuspended) {
    makeFullPanel();
    TestExtension lamps(IViewExtension::kTypeMinigame, "Light the lamps");
    TestExtension scene(IViewExtension::kTypeHiddenObjectScene);
    TestExtension other(3, "A third kind");
    TestExtension finished(IViewExtension::kTypeMinigame, "Finished puzzle");
    // Both suspension flags are set, so the extension counts as suspended; its text must not show
    // up in any case below.
    finished.selfSuspended = true;
    finished.suspendRequest = true;
    TestExtension silent(IViewExtension::kTypeMinigame);
    TestExtension blank(IViewExtension::kTypeMinigame, "");
    struct Case {
        const char* what;
        IViewExtension* extension;
        const char* current;
        const char* briefing;
    };
    // The cases form a sequence, as each starts from the behaviour and briefing the previous one
    // left. "A third kind" set by the second case therefore stays through the next four, until the
    // empty briefing replaces it. A minigame without a briefing leaves the text alone; one with an
    // empty briefing clears it.
    const std::vector<Case> cases = {
        {"a minigame: the brief panel with its briefing", &lamps, "BriefPanelBehaviour", "Light the lamps"},
        {"another kind keeps the brief panel and it hears the message", &other, "BriefPanelBehaviour", "A third kind"},
        {"a minigame without a briefing keeps the last one", &silent, "BriefPanelBehaviour", "A third kind"},
        {"an effectively suspended minigame: the items, nothing passed on", &finished, "ObjectsListPanelBehaviour",
         "A third kind"},
        {"a hidden-object scene", &scene, "HOSPanelBehaviour", "A third kind"},
        {"none", nullptr, "ObjectsListPanelBehaviour", "A third kind"},
        {"a minigame whose briefing is empty clears the last one", &blank, "BriefPanelBehaviour", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The briefing is read even when another behaviour is current, which shows that switching
        // away does not erase it.
        announce(c.extension);
        ASSERT_NE(panel->currentBehaviour(), nullptr);
        EXPECT_EQ(panel->currentBehaviour()->getName(), c.current);
        EXPECT_EQ(briefText(), c.briefing);
    }
}

TEST_F(InventoryPanelUITest, ALockedPanelHearsNothingAndUnlockingShowsNothing) {
    makeFullPanel();
    panel->resetAndShow();
    // Locking hides the panel and also stops its window from being selected.
    panel->setLocked(true);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(panel->window()->notSelecting, 1);
    TestExtension lamps(IViewExtension::kTypeMinigame, "Light the lamps");
    // The two messages are dropped, not kept for later: the items stay current and the panel stays
    // hidden.
    announce(&lamps);
    showMessage(true);
    EXPECT_EQ(panel->currentBehaviour()->getName(), "ObjectsListPanelBehaviour");
    EXPECT_FALSE(panel->isShown());
    // The cursor does not call a locked panel.
    panel->handleInput(pointer(50, 750));
    panel->update(0.5f);
    EXPECT_FALSE(panel->isShown());

    panel->setLocked(false);
    EXPECT_EQ(panel->window()->notSelecting, 0);
    EXPECT_FALSE(panel->isShown());
    // The cursor still stood below the line, so it is moved away first; otherwise the next update
    // could show the panel because of the cursor and not because of the unlocking.
    panel->handleInput(pointer(50, 100));
    panel->update(0.5f);
    EXPECT_FALSE(panel->isShown());
    // Shows that the unlocked panel listens to messages again.
    showMessage(true);
    EXPECT_TRUE(panel->isShown());
}

TEST_F(InventoryPanelUITest, TheBriefPanelComesInOverAHalfWaySlideOutAndFadesItsBriefingIn) {
    makeFullPanel();
    panel->resetAndShow();
    // Puts the window at its shown pose before the slide out begins.
    panel->update(0.0f);
    panel->setShown(false);
    panel->update(0.5f);
    const Vector2f halfWay = at();
    TestExtension lamps(IViewExtension::kTypeMinigame, "Light the lamps");
    announce(&lamps);
    EXPECT_TRUE(panel->isShown());
    // The slide out had run for 0.5 of its one second, so the slide in takes over at 1 - 0.5 =
    // 0.5.
    EXPECT_FLOAT_EQ(panel->showAnimation()->time, 0.5f);
    // While the briefing is up, the timer may not take the panel away.
    EXPECT_FALSE(panel->canDisappear);
    QX::UIWidget* brief = panel->window()->findChild("brief");
    EXPECT_EQ(brief->visible, 1);
    EXPECT_EQ(brief->shown, 1);
    EXPECT_EQ(panel->window()->findChild("list")->visible, 0);
    panel->update(0.0f);
    // The change of direction must not move the window, so it is compared with its position before
    // the message.
    EXPECT_NEAR(at().y, halfWay.y, 0.01f);
    // The remaining half second completes the slide.
    panel->update(0.5f);
    EXPECT_EQ(at(), kShown);

    // Back to the items: the briefing hides.
    announce(nullptr);
    EXPECT_EQ(brief->visible, 0);
}

TEST_F(InventoryPanelUITest, TheBriefPanelsBadDocumentsAreLoggedAndLeaveItInert) {
    struct Case {
        const char* what;
        const char* document;  // nullptr: none
        const char* logged;
    };
    // The missing document has to come first, because the second case adds a file under the same
    // name.
    const std::vector<Case> cases = {
        {"missing", nullptr, "ERROR: Can't load MinigameBriefPanelBehaviour config: nobrief_xml!"},
        {"no section", "<root/>", "ERROR: Can't parse MinigameBriefPanelBehaviour config: nobrief_xml!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        if (c.document) files.addFile("nobrief_xml", c.document);
        makePanel(panelConfig(behaviour("list_xml", "ObjectsListPanelBehaviour", 0) +
                              behaviour("nobrief_xml", "BriefPanelBehaviour", 1)));
        // Unlike a wrong behaviour name, a bad document for one behaviour does not fail the
        // panel's own loading.
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(log.contains(c.logged));
        auto* brief = dynamic_cast<BriefPanelBehaviour*>(panel->findBehaviour("BriefPanelBehaviour"));
        ASSERT_NE(brief, nullptr);
        // The behaviour exists but has no element to show.
        EXPECT_EQ(brief->element(), nullptr);
        TestExtension lamps(IViewExtension::kTypeMinigame, "Light the lamps");
        announce(&lamps);
        // A minigame still selects it, so the switch has to work without an element.
        EXPECT_EQ(panel->currentBehaviour(), brief);
    }
}

}  // namespace
}  // namespace HOG::Testing
