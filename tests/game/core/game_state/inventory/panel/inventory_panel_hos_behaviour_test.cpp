// The hidden-object panel over a real hidden-object scene: lines and group multipliers, the fades
// that hand a slot to the next line, the dimmed colour of lines nothing can be found on, the caption,
// both orders of registration, and the lines that wait for a slot.
#include "game/core/game_state/inventory/panel/inventory_panel_hos_behaviour.h"

#include <gtest/gtest.h>

#include "game/core/game_state/hidden_objects/hos_view_extension.h"
#include "game/core/game_state/inventory/panel/panel_test_world.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/views/view_desc.h"
#include "ui/ui_label.h"

namespace HOG::Testing {
namespace {

namespace Names = HOG::ScriptNames;

// Plays a real hidden-object scene against the panel and reads back what its slots show. A test
// hides items with hidden(), then play() builds and resets the scene and announces it on the bus,
// which makes the panel choose its hidden-object behaviour and build the lines. find() reports an
// item as found, run() moves the panel's time on so that fades can finish, and lines() and
// caption() read the result. The view, its triggers and the scene are shared by these steps, so
// tests that play more than once clear them in between.
constexpr char kItemNames[] =
    "<root><x><text>spoon</text><translate>Spoon</translate></x><x><text>cup</text><translate>Cup</translate></x>"
    "<x><text>ring</text><translate>Ring</translate></x><x><text>quill</text><translate>Quill</translate></x>"
    "<x><text>apple</text><translate>Apple</translate></x><x><text>watch</text><translate>Watch</translate></x>"
    "<x><text>scroll</text><translate>Scroll</translate></x><x><text>glass</text><translate>Glass</translate></x>"
    "<x><text>bell</text><translate>Bell</translate></x></root>";

class HOSPanelTest : public PanelTest {
protected:
    // The item names are added before the panel is built, and the view becomes active last, once
    // the panel is shown.
    void SetUp() override {
        PanelTest::SetUp();
        texts.addStrings(kItemNames, sizeof kItemNames - 1);
        makeFullPanel();
        panel->resetAndShow();
        game.activeView = &view;
    }
    // The view holds a plain pointer to the scene, so the pointers are cleared before the scene is
    // destroyed, and the base fixture is torn down last.
    void TearDown() override {
        view.extension = nullptr;
        game.activeView = nullptr;
        scene.reset();
        PanelTest::TearDown();
    }

    // A group of -1 leaves the item on its own. Items that share a name and a group form one line:
    // three spoons in group 4 read "Spoon x3". Both script names are defined for the id before the
    // trigger is added.
    HOSItemTrigger& hidden(int32_t id, const char* node, int32_t group = -1) {
        AreaTriggerDesc desc;
        desc.enabled = 1;
        desc.hosItemTriggerItemSceneNode = node;
        desc.hosItemTriggerPartOfGroup = group;
        define(Names::kOnActivatedInHiddenObjectScene, id);
        define(Names::kOnActionDone, id);
        return add<HOSItemTrigger>(desc, id, static_cast<int32_t>(TriggerType::HOSItem));
    }

    // The scene made, reset at the view's activation and announced; the panel first or last on the bus.
    void play(bool panelFirst = true, uint32_t groupLimit = 8) {
        scene = std::make_unique<HOSViewExtension>();
        scene->activeGroupLimit = groupLimit;
        scene->owner = &view;
        view.extension = scene.get();
        // Removing and adding the panel again moves it behind the listeners registered so far.
        if (!panelFirst) {
            game.bus.removeListener(panel.get());
            game.bus.addListener(panel.get());
        }
        scene->reset();
        GameMessage changed(GameMessageType::ViewExtensionChanged);
        changed.extension = scene.get();
        game.bus.sendMessage(changed);
    }

    void find(HOSItemTrigger& item) {
        // Marked dead before the message goes out, so a listener that counts the remaining items
        // no longer counts this one.
        item.dead = 1;
        GameMessage found(GameMessageType::HiddenObjectFound);
        found.trigger = &item;
        game.bus.sendMessage(found);
    }

    // Dereferences the cast without a check, so it needs a panel that has this behaviour, such as
    // the full panel from SetUp.
    HOSPanelBehaviour& hos() { return *dynamic_cast<HOSPanelBehaviour*>(panel->findBehaviour("HOSPanelBehaviour")); }

    // The text of each slot in view, "" for a hidden slot.
    std::vector<std::string> lines() {
        std::vector<std::string> shown;
        for (int s = 0; s < hos().slotCount(); ++s) {
            const bool visible = hos().slotWidget(s)->visible != 0;
            shown.push_back(visible ? QX::toNarrowString(hos().slotLabel(s)->text()) : "");
        }
        return shown;
    }
    std::string caption() { return QX::toNarrowString(hos().countLabel()->text()); }
    void run(float seconds) {
        // The small margin absorbs rounding in the summed steps: 0.25 seconds gives five updates,
        // not a sixth.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) panel->update(0.05f);
    }

    std::unique_ptr<HOSViewExtension> scene;
};

TEST_F(HOSPanelTest, ListsTheScenesItemsAndCountsDownTheGroupsMultiplier) {
    HOSItemTrigger& spoonA = hidden(1, "spoon", 4);
    HOSItemTrigger& spoonB = hidden(2, "spoon", 4);
    HOSItemTrigger& spoonC = hidden(3, "spoon", 4);
    hidden(4, "cup");
    play();
    EXPECT_EQ(panel->currentBehaviour(), &hos());
    EXPECT_EQ(hos().slotCount(), 6);
    // The cup was hidden last but is listed first: single items come ahead of groups.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Cup", "Spoon x3", "", "", "", ""}));
    find(spoonB);
    EXPECT_EQ(lines()[1], "Spoon x2");
    find(spoonA);
    // With one spoon left the multiplier disappears altogether instead of reading x1.
    EXPECT_EQ(lines()[1], "Spoon");
    find(spoonC);
    EXPECT_EQ(caption(), "Left: 1");
    // The last one fades the line out over half a second, then the slot stands empty.
    run(0.25f);
    // Half of the half-second fade has passed. One update changes alpha by about 0.1, so this
    // tolerance would not accept a result that is a whole step off.
    EXPECT_NEAR(hos().slotLabel(1)->alpha, 0.5f, 0.06f);
    run(0.3f);
    EXPECT_FLOAT_EQ(hos().slotLabel(1)->alpha, 0.0f);
    run(0.5f);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Cup", "", "", "", "", ""}));
    // The emptied slot gets its full alpha back, ready for another line; it looks empty because
    // its widget is hidden. The finished record stays in the list.
    EXPECT_FLOAT_EQ(hos().slotLabel(1)->alpha, 1.0f);
    EXPECT_EQ(hos().records()[1].state, HOSPanelBehaviour::kFinished);
}

TEST_F(HOSPanelTest, LinesThatWaitTakeTheFreedSlotsInTheirOrderAndFadeIn) {
    const char* names[] = {"spoon", "cup", "ring", "quill", "apple", "watch", "scroll", "glass", "bell"};
    std::vector<HOSItemTrigger*> items;
    for (int i = 0; i < 9; ++i) items.push_back(&hidden(i + 1, names[i]));
    // The limit is raised from the helper's usual 8 so that all nine lines take part. Six get a
    // slot; scroll, glass and bell wait.
    play(true, 9);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Spoon", "Cup", "Ring", "Quill", "Apple", "Watch"}));
    EXPECT_EQ(hos().records().size(), 9u);
    find(*items[1]);
    find(*items[3]);
    // Slots 1 and 3 were freed, and the waiting lines take them in order: Scroll, then Glass. The
    // other slots do not move up.
    run(1.05f);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Spoon", "Scroll", "Ring", "Glass", "Apple", "Watch"}));
    find(*items[0]);
    run(1.05f);
    EXPECT_EQ(lines()[0], "Bell");
    // The new text is in place after 1.05 seconds, but its fade-in may need this extra half second
    // to reach full alpha.
    run(0.5f);
    EXPECT_FLOAT_EQ(hos().slotLabel(0)->alpha, 1.0f);
}

TEST_F(HOSPanelTest, ALineNothingCanBeFoundOnIsDimmedUntilAnItemIsEnabled) {
    HOSItemTrigger& dark = hidden(1, "ring");
    hidden(2, "cup");
    dark.enabled = 0;
    play();
    EXPECT_EQ(hos().slotLabel(0)->color, QX::Color::fromBytes(100, 90, 80, 255));
    EXPECT_EQ(hos().slotLabel(1)->color, QX::Color(1.0f, 1.0f, 1.0f, 1.0f));
    dark.enabled = 1;
    // The message makes the panel look at the trigger again; the colour is checked without an
    // update in between, so it changes at once.
    game.sendTriggerMessage(&dark);
    EXPECT_EQ(hos().slotLabel(0)->color, QX::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST_F(HOSPanelTest, BothOrdersOfRegistrationEndWithTheSameLines) {
    for (bool panelFirst : {true, false}) {
        SCOPED_TRACE(panelFirst ? "panel first" : "scene first");
        // The second pass hides the same items again, so the triggers of the first pass must go or
        // they would be counted too.
        view.triggers.clear();
        HOSItemTrigger& a = hidden(1, "spoon", 2);
        hidden(2, "spoon", 2);
        hidden(3, "cup");
        play(panelFirst);
        find(a);
        EXPECT_EQ(lines(), (std::vector<std::string>{"Cup", "Spoon", "", "", "", ""}));
        EXPECT_EQ(caption(), "Left: 2");
        // Carries no extension, which tells the panel that the scene is gone before the scene is
        // actually destroyed.
        GameMessage none(GameMessageType::ViewExtensionChanged);
        game.bus.sendMessage(none);
        scene.reset();
        view.extension = nullptr;
    }
}

TEST_F(HOSPanelTest, WithoutAHiddenObjectSceneOnTopNothingIsRebuilt) {
    hidden(1, "cup");
    play();
    // The caption waits for the scene's next change.
    EXPECT_EQ(caption(), "");
    game.bus.sendMessage(GameMessage(GameMessageType::HiddenObjectListChanged));
    EXPECT_EQ(caption(), "Left: 1");
    const std::vector<std::string> before = lines();
    // With no active view the list change is ignored, so the newly hidden ring does not appear and
    // the caption stays.
    game.activeView = nullptr;
    hidden(2, "ring");
    game.bus.sendMessage(GameMessage(GameMessageType::HiddenObjectListChanged));
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(caption(), "Left: 1");
}

TEST_F(HOSPanelTest, AGroupLineStillWaitingKeepsItsOtherItems) {
    const char* names[] = {"cup", "ring", "quill", "apple", "watch", "scroll"};
    std::vector<HOSItemTrigger*> singles;
    for (int i = 0; i < 6; ++i) singles.push_back(&hidden(i + 1, names[i]));
    HOSItemTrigger& glassA = hidden(7, "glass", 5);
    hidden(8, "glass", 5);
    hidden(9, "glass", 5);
    play();
    ASSERT_EQ(hos().records().size(), 7u);
    // Glass is the seventh line and has no slot yet, so finding one logs a warning, but its count
    // must still drop from 3 to 2. The later "Glass x2" proves that it did.
    find(glassA);
    EXPECT_TRUE(log.contains("WARNING: Bad widget or anim in hos panel behaviour!"));
    find(*singles[0]);
    run(1.05f);
    EXPECT_EQ(lines()[0], "Glass x2");
}

TEST_F(HOSPanelTest, BadDocumentsAreLoggedAndLeaveNoSlots) {
    struct Case {
        const char* document;
        const char* logged;
    };
    // The order matters: the first case needs the document to be absent, and the second then adds
    // one without the expected section.
    for (const Case& c : {Case{nullptr, "ERROR: Can't load HOGPanelBehaviour config: nohos_xml!"},
                          Case{"<root/>", "ERROR: Can't parse HOGPanelBehaviour config: nohos_xml!"}}) {
        SCOPED_TRACE(c.logged);
        if (c.document) files.addFile("nohos_xml", c.document);
        log.clear();
        makePanel(panelConfig(behaviour("nohos_xml", "HOSPanelBehaviour", 0)));
        EXPECT_TRUE(log.contains(c.logged));
        auto* made = dynamic_cast<HOSPanelBehaviour*>(panel->findBehaviour("HOSPanelBehaviour"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->slotCount(), 0);
        hidden(1, "cup");
        play();
        // Announcing a scene to a behaviour without slots must not fail; whether it keeps a record
        // for the cup is left open.
        EXPECT_TRUE(made->records().size() <= 1u);
        scene.reset();
        view.extension = nullptr;
        view.triggers.clear();
    }
}

}  // namespace
}  // namespace HOG::Testing
