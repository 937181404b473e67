// The items list: listing and groups, the page arithmetic, removal with its closing slide (and
// removals that overlap, or fall below a held item), picking, swapping and putting back, the flights,
// the pictures that arrive late, bad settings, and the picture copies given back.
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/core/game_state/inventory/panel/panel_test_world.h"
#include "game/core/game_state/services/game_message.h"
#include "game/support/feature_message_log.h"
#include "sprite/animation.h"
#include "ui/ui_label.h"
#include "ui/ui_sprite.h"

namespace HOG::Testing {
namespace {

// Drives the real panel with messages, clicks and hand-stepped frames, then reads the result back
// from the list's slots, widgets and scroll. SetUp builds the panel with all three behaviours,
// shows it and runs a zero-length update; the message log joins the bus last, so it holds only
// what a test causes. Tests fill the list with holdListed, act through send or handleInput, and
// pass time with panel->update. The scroll area is not stepped by that, so tests that depend on
// scrolled widget positions call layOut first. The settings test at the end uses its own fixture,
// because it needs panels built from faulty documents.
class ObjectsListTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        makeFullPanel();
        panel->resetAndShow();
        panel->update(0.0f);
        game.bus.addListener(&messages);
    }

    // The fixture's item list defines thing0 to thing11, so count may be at most 12; a larger one
    // names items that do not exist.
    std::vector<std::string> things(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back("thing" + std::to_string(i));
        return names;
    }
    // The list laid out as the UI manager's first update does.
    void layOut() { list().scrollArea()->update(0.0f); }
    float scroll() { return list().scrollArea()->scroll; }
    std::string shownName(int index) {
        const ObjectsListPanelBehaviour::Slot& s = list().slot(index);
        return s.item ? std::string(s.item->nameText()) : "";
    }
    // Null when the child is not a sprite widget. Tests dereference the result directly, so they
    // rely on the panel table's "image" child.
    QX::UISprite* image(int index) {
        return dynamic_cast<QX::UISprite*>(list().slot(index).widget->findChild("image"));
    }
    // The "?" keeps a missing label apart from a label whose text is empty.
    std::string text(int index, const char* label) {
        auto* found = dynamic_cast<QX::UILabel*>(list().slot(index).widget->findChild(label));
        return found ? QX::toNarrowString(found->text()) : "?";
    }
    // Delivery is immediate: tests check the list straight after this call, with no frame between.
    // The coordinates matter for ItemFlight, where they are the starting point.
    void send(GameMessageType type, InventoryItem* item = nullptr, float x = 0.0f, float y = 0.0f) {
        GameMessage message(type);
        message.item = item;
        message.x = x;
        message.y = y;
        game.bus.sendMessage(message);
    }

    FeatureMessageLog messages;
};

TEST_F(ObjectsListTest, ListsTheHeldItemsOnceEachWithTheirPicturesAndCaptions) {
    holdListed({"key", "trowel"});
    EXPECT_EQ(shownName(0), "key");
    EXPECT_EQ(shownName(1), "trowel");
    EXPECT_FALSE(list().slot(2).used);
    EXPECT_EQ(list().selected(), -1);
    EXPECT_EQ(list().slot(0).widget->visible, 1);
    ASSERT_NE(image(0)->sprite(), nullptr);
    // The slot draws its own copy, so the two pointers must differ although the pictures match.
    EXPECT_NE(image(0)->sprite(), item("key").sprite);
    // This size gives the position checked next: (100 - 64) / 2 = 18 across, and (100 - 48) / 2 -
    // 7 = 19 down.
    EXPECT_EQ(image(0)->sprite()->size, QX::Vector2f(64, 48));
    // Centred in the 100-wide slot, 7 above the middle of the 100-high area.
    EXPECT_EQ(image(0)->position, QX::Vector2f(18, 19));
    EXPECT_EQ(text(0, "caption"), "Brass key");
    EXPECT_EQ(list().slot(0).widget->findChild("count")->visible, 0);
    // Listing again with nothing changed must neither add a slot nor leave a spare picture copy
    // behind, so two items still mean two copies.
    list().updateItems();
    EXPECT_EQ(shownName(2), "");
    EXPECT_EQ(list().imageCopyCount(), 2u);
}

TEST_F(ObjectsListTest, APartsGroupSharesOneSlotWithTheGroupsPictureAndCounter) {
    ASSERT_EQ(inventory->addItem("lantern_base", false), 0);
    // The group's picture is 60 by 60 and the parts' are 50 by 50, so the size in the slot tells
    // which picture was used.
    givePicture(item("lantern"), 60, 60);
    givePicture(item("lantern_base"), 50, 50);
    list().updateItems();
    EXPECT_EQ(shownName(0), "lantern_base");
    EXPECT_EQ(list().slot(0).group, &item("lantern"));
    EXPECT_EQ(image(0)->sprite()->size, QX::Vector2f(60, 60));
    EXPECT_EQ(text(0, "count"), "1/2");

    ASSERT_EQ(inventory->addItem("lantern_glass", false), 0);
    givePicture(item("lantern_glass"), 50, 50);
    list().updateItems();
    // The slot now names the part added last, while the group keeps it at one slot. The counter
    // reads parts held over the group's maxItemsInGroupNum, here 2.
    EXPECT_EQ(shownName(0), "lantern_glass");
    EXPECT_FALSE(list().slot(1).used);
    EXPECT_EQ(text(0, "count"), "2/2");
    int index = 0;
    // A grouped slot is found under its group's name. Looking for the part's own name misses,
    // which returns null and writes -1 to the index.
    EXPECT_EQ(list().findSlotByItemName("lantern", index), &list().slot(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list().findSlotByItemName("lantern_glass", index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(ObjectsListTest, APartWhoseGroupIsNotHeldIsNotListed) {
    // Pushing straight into the held items goes around addItem, which leaves the part held without
    // its group. Neither a relisting nor a flight message may then give it a slot.
    inventory->items().push_back(&item("lantern_base"));
    list().updateItems();
    EXPECT_TRUE(log.contains("WARNING: BAD GROUP SPECIFIED! lantern"));
    EXPECT_FALSE(list().slot(0).used);
    send(GameMessageType::ItemFlight, &item("lantern_base"));
    EXPECT_TRUE(log.contains("BAD GROUP SPECIFIED! lantern"));
    EXPECT_FALSE(list().slot(0).used);
}

TEST_F(ObjectsListTest, PagesFiveSlotsAtATimeAndTheLastPageShowsTheLastItem) {
    // The offset is the scroll expected after scrollToSlot, starting from an unscrolled list.
    struct Case {
        int items;
        int slot;
        float offset;
    };
    // The offset is the start of the slot's page, capped at the last full view. With 12 items the
    // contents are 1200 wide and the view 600, so the cap is 600: slot 11 is on page 2, and 1000
    // becomes 600; slot 6 is on page 1 and gets 500. Six items fill the view exactly, so slot 5
    // would ask for 500 but stays at 0.
    const std::vector<Case> cases = {
        {12, 11, 600}, {12, 6, 500}, {12, 4, 0}, {12, 0, 0}, {6, 5, 0}, {6, 4, 0}, {3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, slot " + std::to_string(c.slot));
        // Both the slots and the held items are emptied, because holdListed requires each addItem
        // to succeed and the slot numbers must start from 0 again.
        list().clearSlots();
        inventory->items().clear();
        holdListed(things(c.items));
        layOut();
        list().scrollToSlot(c.slot);
        EXPECT_FLOAT_EQ(scroll(), c.offset);
        layOut();
        // The slot stands inside the six slots in view.
        const float x = list().slot(c.slot).widget->position.x;
        // Widget positions include the scroll. For 12 items, slot 11 stands at 1100 - 600 = 500
        // and its right edge just meets 600.
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x + 100.0f, 600.0f);
        // Scrolling back and laying out again returns the widgets to their unscrolled places
        // before the next case reuses them.
        list().scrollArea()->setScroll(0.0f);
        layOut();
    }
}

TEST_F(ObjectsListTest, TheArrowsStepThePagesAndStopAtTheEnds) {
    holdListed(things(12));
    layOut();
    struct Step {
        bool right;
        float offset;
    };
    // Going right from 500 would give 1000, which is capped at 600. Going left from 600 lands on
    // the page start at 500, not on 600 - 500 = 100, so the short last step does not shift the
    // pages.
    const std::vector<Step> steps = {{true, 500}, {true, 600}, {true, 600}, {false, 500}, {false, 0}, {false, 0}};
    for (const Step& step : steps) {
        if (step.right)
            list().pageRight();
        else
            list().pageLeft();
        EXPECT_FLOAT_EQ(scroll(), step.offset);
        layOut();
    }
    // Nothing pages while an item is held.
    panel->handleInput(clickOnSlot(1));
    // With a slot selected, pageRight must leave the scroll at 0 even though there are further
    // pages.
    ASSERT_EQ(list().selected(), 1);
    list().pageRight();
    EXPECT_FLOAT_EQ(scroll(), 0.0f);
}

TEST_F(ObjectsListTest, RemovingASlotClosesTheGapWithAnEasedSlideAndRecyclesItsWidget) {
    holdListed(things(8));
    // The widgets are remembered before the removal because they move between slots: the freed one
    // goes to the far end and the later ones each move down by one index.
    QX::UIWidget* freed = list().slot(3).widget;
    QX::UIWidget* fourth = list().slot(4).widget;
    send(GameMessageType::ItemRemoved, &item("thing3"));
    EXPECT_EQ(shownName(3), "thing4");
    EXPECT_EQ(shownName(6), "thing7");
    EXPECT_EQ(shownName(7), "");
    // The table makes 100 slots, so the freed widget becomes slot 99 and stands at 99 * 100 =
    // 9900, out of the way of the slide.
    EXPECT_EQ(list().slot(99).widget, freed);
    EXPECT_FLOAT_EQ(freed->position.x, 9900.0f);
    EXPECT_EQ(list().slot(3).widget, fourth);
    panel->update(0.175f);
    // The slots are renumbered at once, but the widgets travel. After 0.175 seconds this one has
    // covered 67 of the 100 units from 400 to 300.
    EXPECT_NEAR(fourth->position.x, 400.0f - 67.0f, 0.01f);
    panel->update(0.7f);
    EXPECT_FALSE(list().isGapClosing());
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(list().slot(k).widget->position.x, 100.0f * static_cast<float>(k)) << k;
    EXPECT_FLOAT_EQ(freed->position.x, 9900.0f);
}

// A new removal may come while an earlier slide is still running, and two may come with no frame
// between them. Any offset left over from an interrupted slide would show as a position that is
// not a multiple of 100.
TEST_F(ObjectsListTest, TwoRemovalsInOneFrameLeaveEverySlotInItsPlace) {
    holdListed(things(8));
    send(GameMessageType::ItemRemoved, &item("thing2"));
    panel->update(0.1f);
    send(GameMessageType::ItemRemoved, &item("thing5"));
    send(GameMessageType::ItemRemoved, &item("thing0"));
    panel->update(1.0f);
    const std::vector<std::string> left = {"thing1", "thing3", "thing4", "thing6", "thing7"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(shownName(k), left[static_cast<size_t>(k)]);
        EXPECT_FLOAT_EQ(list().slot(k).widget->position.x, 100.0f * static_cast<float>(k)) << k;
    }
}

TEST_F(ObjectsListTest, PickingSwappingAndPuttingBack) {
    holdListed({"key", "trowel", "thing0"});
    // Pick the trowel: on the cursor, its slot hidden, message 2 from the panel.
    EXPECT_TRUE(panel->handleInput(clickOnSlot(1)));
    EXPECT_EQ(game.selectedItem(), &item("trowel"));
    EXPECT_TRUE(list().slot(1).picked);
    EXPECT_EQ(list().slot(1).widget->visible, 0);
    EXPECT_EQ(list().selected(), 1);
    EXPECT_FALSE(panel->canDisappear);
    // Exactly one message may be sent for the pick, and its sender is the panel itself, not the
    // behaviour that handled the click.
    ASSERT_EQ(messages.count(GameMessageType::ItemPickedFromPanel), 1u);
    EXPECT_EQ(messages.entries.back().item, &item("trowel"));
    EXPECT_EQ(messages.entries.back().sender, panel.get());

    // A second item while one is held: they trade places, the second goes onto the cursor.
    QX::UIWidget* trowelWidget = list().slot(1).widget;
    // Kept by pointer because the swap moves the widgets along with their items.
    QX::UIWidget* thingWidget = list().slot(2).widget;
    EXPECT_TRUE(panel->handleInput(clickOnSlot(2)));
    EXPECT_EQ(game.selectedItem(), &item("thing0"));
    // The selected index stays 1 and the newly held item moves into that slot. The trowel takes
    // slot 2 and is shown again, so exactly one slot is hidden at any time.
    EXPECT_EQ(shownName(1), "thing0");
    EXPECT_EQ(shownName(2), "trowel");
    EXPECT_TRUE(list().slot(1).picked);
    EXPECT_FALSE(list().slot(2).picked);
    EXPECT_EQ(list().selected(), 1);
    EXPECT_EQ(trowelWidget->visible, 1);
    EXPECT_EQ(thingWidget->visible, 0);
    EXPECT_FLOAT_EQ(trowelWidget->position.x, 200.0f);
    EXPECT_FLOAT_EQ(thingWidget->position.x, 100.0f);

    // A press on the held item's own slot puts it back at once, without a flight.
    EXPECT_TRUE(panel->handleInput(clickOnSlot(1)));
    EXPECT_EQ(game.selectedItem(), nullptr);
    EXPECT_EQ(list().selected(), -1);
    EXPECT_FALSE(list().slot(1).picked);
    EXPECT_EQ(thingWidget->visible, 1);
    // The slot was already put back by the click, so the release message finds nothing selected
    // and must not start a flight.
    send(GameMessageType::HeldItemReleased);
    EXPECT_FALSE(list().isFlying());
    EXPECT_TRUE(panel->canDisappear);
}

TEST_F(ObjectsListTest, AnItemFliesInHiddenAndAppearsWhenItLands) {
    holdListed({"key"});
    ASSERT_EQ(inventory->addItem("trowel", false), 0);
    givePicture(item("trowel"), 64, 48);
    // There is no updateItems call here: by the time the message returns, the item has slot 1,
    // hidden until the landing.
    send(GameMessageType::ItemFlight, &item("trowel"), 800.0f, 100.0f);
    EXPECT_EQ(shownName(1), "trowel");
    EXPECT_EQ(list().slot(1).widget->visible, 0);
    EXPECT_TRUE(list().isFlying());
    // A flying item counts as selected just as a held one does, which also keeps the panel from
    // disappearing until it lands.
    EXPECT_EQ(list().selected(), 1);
    EXPECT_EQ(list().flightPosition(), QX::Vector2f(800, 100));
    // Read before the landing, so the final flight position is compared with a place measured
    // independently.
    const QX::Vector2f target = image(1)->getAbsolutePosition();
    panel->update(0.5f);
    EXPECT_TRUE(list().isFlying());
    EXPECT_FALSE(panel->canDisappear);
    panel->update(1.0f);
    EXPECT_FALSE(list().isFlying());
    EXPECT_EQ(list().selected(), -1);
    EXPECT_EQ(list().slot(1).widget->visible, 1);
    EXPECT_EQ(list().flightPosition(), target);
    EXPECT_TRUE(panel->canDisappear);
    // A flight message without an item is ignored.
    send(GameMessageType::ItemFlight, nullptr);
    EXPECT_FALSE(list().isFlying());
}

TEST_F(ObjectsListTest, TheFlightIsFasterOverShortDistances) {
    struct Case {
        float distance;
        float coef;
    };
    holdListed({"key"});
    // The key's picture lands at the first slot's place in every case.
    const QX::Vector2f target = image(0)->getAbsolutePosition();
    // The coefficient drops from 2 to 1.75 over the first 500 units and to 1.2 by 1000, and is
    // still 1.2 at 2000. The last two cases pin that lower limit.
    for (const Case& c : {Case{0, 2.0f}, Case{500, 1.75f}, Case{1000, 1.2f}, Case{2000, 1.2f}}) {
        SCOPED_TRACE(c.distance);
        // An empty list puts the key into slot 0 again, so the target measured above holds for
        // every case. Starting straight above it makes the distance exactly the one in the table.
        list().clearSlots();
        send(GameMessageType::ItemFlight, &item("key"), target.x, target.y - c.distance);
        ASSERT_TRUE(list().isFlying());
        EXPECT_NEAR(list().flightAnimation().speedCoef, c.coef, 1e-4f);
    }
}

TEST_F(ObjectsListTest, AReleasedItemFliesBackToItsSlot) {
    holdListed({"key", "trowel"});
    panel->handleInput(clickOnSlot(0));
    game.input = pointer(400, 200);
    // The pointer is moved away from the slot and a frame is drawn, so the release happens with
    // the item held at some distance from its place.
    panel->handleInput(game.input);
    panel->renderAfterUI();
    // The game's held item is cleared before the message goes out, so the list has to know from
    // its own selection which slot to fly back to.
    game.item = nullptr;
    send(GameMessageType::HeldItemReleased);
    EXPECT_TRUE(list().isFlying());
    EXPECT_EQ(list().selected(), 0);
    panel->update(2.0f);
    EXPECT_FALSE(list().isFlying());
    EXPECT_FALSE(list().slot(0).picked);
    EXPECT_EQ(list().slot(0).widget->visible, 1);
}

TEST_F(ObjectsListTest, ARemovalBelowAHeldItemKeepsItHeldInItsNewPlace) {
    holdListed(things(6));
    panel->handleInput(clickOnSlot(4));
    ASSERT_EQ(list().selected(), 4);
    send(GameMessageType::ItemRemoved, &item("thing1"));
    // Slot 1 closes up, so the held item moves from 4 to 3. The selection and the picked mark must
    // both follow it, or a release would put back the wrong slot.
    EXPECT_EQ(list().selected(), 3);
    EXPECT_TRUE(list().slot(3).picked);
    EXPECT_EQ(shownName(3), "thing4");
    EXPECT_FALSE(list().slot(4).picked);
    // Removed while it flies: the flight lands first.
    send(GameMessageType::HeldItemReleased);
    ASSERT_TRUE(list().isFlying());
    // The landing shows slot 3 and clears the selection; then the gap at slot 0 closes, so the
    // same item ends up in slot 2, visible and not picked.
    send(GameMessageType::ItemRemoved, &item("thing0"));
    EXPECT_FALSE(list().isFlying());
    EXPECT_EQ(list().selected(), -1);
    EXPECT_EQ(list().slot(2).widget->visible, 1);
    EXPECT_FALSE(list().slot(2).picked);
}

TEST_F(ObjectsListTest, APictureThatArrivesLateFillsTheSlotInTheNextFrame) {
    ASSERT_EQ(inventory->addItem("key", false), 0);
    ASSERT_EQ(inventory->addItem("lantern_base", false), 0);
    ASSERT_EQ(inventory->addItem("trowel", false), 0);
    list().updateItems();
    // Items without pictures still take their slots at once; only the image stays empty until the
    // sprite is loaded.
    EXPECT_EQ(list().waitingCount(), 3);
    EXPECT_TRUE(list().slot(0).used);
    EXPECT_EQ(image(0)->sprite(), nullptr);
    // The key leaves before its picture comes: its entry goes, the others now wait elsewhere.
    send(GameMessageType::ItemRemoved, &item("key"));
    // The lantern part waits for its group's picture, so the part itself never gets one here.
    // After the key's removal the waiting entries must point to slots 0 and 1 instead of 1 and 2.
    givePicture(item("lantern"), 60, 60);
    givePicture(item("trowel"), 64, 48);
    panel->update(0.0f);
    panel->update(0.0f);
    EXPECT_EQ(list().waitingCount(), 0);
    EXPECT_EQ(shownName(0), "lantern_base");
    ASSERT_NE(image(0)->sprite(), nullptr);
    EXPECT_EQ(image(0)->sprite()->size, QX::Vector2f(60, 60));
    // The caption names the part itself.
    EXPECT_EQ(text(0, "caption"), QX::toNarrowString(QX::TextManager::errorText()));
    EXPECT_EQ(text(1, "caption"), "Trowel");
}

TEST_F(ObjectsListTest, EveryPictureCopyGoesBack) {
    const size_t before = fastSprites.count();
    holdListed(things(5));
    // Five pictures made by the fixture and five copies made by the list.
    EXPECT_EQ(fastSprites.count(), before + 5 + 5);
    // Used up: the inventory says so with message 3.
    ASSERT_EQ(inventory->removeItem("thing2"), 0);
    EXPECT_EQ(list().imageCopyCount(), 4u);
    list().clearSlots();
    EXPECT_EQ(list().imageCopyCount(), 0u);
    // Only the fixture's five pictures remain. The one for the removed item is among them, since
    // the list gives back its copies and never the originals.
    EXPECT_EQ(fastSprites.count(), before + 5);
    list().updateItems();
    EXPECT_EQ(list().imageCopyCount(), 4u);
    // Destroying the panel with four slots still filled must return their copies as well.
    panel.reset();
    EXPECT_EQ(fastSprites.count(), before + 5);
}

// Captions stand outside the list's clipping: those of slots scrolled out of view are not drawn.
TEST_F(ObjectsListTest, OnlyTheSlotsInViewShowTheirCaptions) {
    holdListed(things(12));
    layOut();
    panel->renderAfterUI();
    const auto captionShown = [this](int index) {
        return list().slot(index).widget->findChild("caption")->visible != 0;
    };
    // The view covers 0 to 600, so slots 0 to 5 are inside and slot 6 starts right at the edge,
    // which counts as out of view.
    EXPECT_TRUE(captionShown(0));
    EXPECT_TRUE(captionShown(5));
    EXPECT_FALSE(captionShown(6));
    EXPECT_FALSE(captionShown(11));
    list().scrollToSlot(11);
    // The captions are switched in renderAfterUI from the widgets' positions, so the new scroll
    // has to be laid out first. At offset 600, slot 5 ends exactly at 0 and is hidden, while slots
    // 6 to 11 fill the view.
    layOut();
    panel->renderAfterUI();
    EXPECT_FALSE(captionShown(5));
    EXPECT_TRUE(captionShown(6));
    EXPECT_TRUE(captionShown(11));
}

TEST_F(ObjectsListTest, DeactivationPutsTheHeldItemBack) {
    holdListed({"key"});
    panel->handleInput(clickOnSlot(0));
    // Switching to another behaviour puts the item back without a flight, since no later frame of
    // this list could be counted on to finish one.
    panel->selectBehaviour("BriefPanelBehaviour");
    EXPECT_EQ(game.selectedItem(), nullptr);
    EXPECT_EQ(list().selected(), -1);
    EXPECT_FALSE(list().slot(0).picked);
    EXPECT_EQ(list().element()->visible, 0);
}

// Uses the base fixture directly, so no panel exists until the test has added its own documents.
class ObjectsListSettingsTest : public PanelTest {};

TEST_F(ObjectsListSettingsTest, ABadListDocumentIsRefusedOrMadeSafe) {
    files.addFile("noarea_xml",
                  "<root><Behaviour><UIElement v='list'/><UIScrollAreaId v='nothing'/></Behaviour></root>");
    files.addFile("nopage_xml",
                  "<root><Behaviour><UIElement v='list'/><UIScrollAreaId v='area'/><UIItemWidget v='item'/>"
                  "<UIItemWidgetSprite v='image'/></Behaviour></root>");
    makePanel(panelConfig(behaviour("noarea_xml", "ObjectsListPanelBehaviour", 0)));
    auto* noArea = dynamic_cast<ObjectsListPanelBehaviour*>(panel->findBehaviour(ObjectsListPanelBehaviour::kName));
    // The behaviour object still exists when its document is refused, but it has no element.
    // Input, listing and drawing must all cope with that state.
    ASSERT_NE(noArea, nullptr);
    EXPECT_TRUE(log.contains("ERROR: objects list scroll area nothing not found in list"));
    EXPECT_EQ(noArea->element(), nullptr);
    EXPECT_EQ(noArea->handleInput(pointer(200, 450, true)), 0);
    noArea->updateItems();
    noArea->renderAfterUI();

    makePanel(panelConfig(behaviour("nopage_xml", "ObjectsListPanelBehaviour", 0)));
    ObjectsListPanelBehaviour& zero = list();
    // The document gives neither itemsPageCount nor itemsDistance. The page count becomes 1, while
    // the slot width stays 0.
    EXPECT_EQ(zero.itemsPageCount(), 1);
    holdListed({"key", "trowel"});
    // No slot width: scrolling, paging and removal leave the scroll alone.
    zero.scrollToSlot(1);
    zero.pageRight();
    zero.pageLeft();
    // Built by hand because the send helper belongs to the other fixture.
    GameMessage removed(GameMessageType::ItemRemoved);
    removed.item = &item("key");
    game.bus.sendMessage(removed);
    EXPECT_FLOAT_EQ(zero.scrollArea()->scroll, 0.0f);
    EXPECT_EQ(std::string(zero.slot(0).item->nameText()), "trowel");
}

}  // namespace
}  // namespace HOG::Testing
