// The inventory: adding single items, group parts and multi-use items, removing them with their
// messages and the selection rules, and the log lines every refusal writes.
#include "game/core/game_state/inventory/inventory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/support/feature_links.h"
#include "game/support/feature_message_log.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/support/fake_game_services.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

using HOG::GameMessageType;
using HOG::Inventory;
using HOG::InventoryItem;
using HOG::InventoryItemFactory;

namespace {

// Runs an inventory over a small item list held in memory and checks what each add or removal
// leaves behind. The fixture loads the list into the factory and puts both the inventory and a
// recorder on the message bus. Tests then call the inventory by item name and read five things:
// the return code (0 for done, 1 for refused), the order of held items, the fields of the
// factory's item objects, the log and the recorded messages. The inventory works on those same
// factory objects, so a field read through item() shows the effect of a call directly.
constexpr const char* kItems =
    "<root><items>"
    "<v0><name v='key'/></v0>"
    "<v1><name v='rope'/><multiUseCounter v='3'/></v1>"
    "<v2><name v='map'/><isGroup v='1'/><maxItemsInGroupNum v='2'/><multiUseCounter v='5'/></v2>"
    "<v3><name v='map_a'/><partOfGroup v='map'/></v3>"
    "<v4><name v='map_b'/><partOfGroup v='map'/></v4>"
    "<v5><name v='lost_part'/><partOfGroup v='nowhere'/></v5>"
    "<v6><name v='charm'/><multiUseCounter v='0'/></v6>"
    "</items></root>";

class InventoryTest : public ::testing::Test {
protected:
    // The list has to be in the file system before load() reads it, and nothing can be added by
    // name until it is loaded. The call journal is static and outlives a test, so it is emptied
    // here to keep one test's sound calls out of the next one's counts.
    InventoryTest() {
        files.addFile(InventoryItemFactory::kItemListName, kItems);
        factory.load();
        services.bus.addListener(&inventory);
        services.bus.addListener(&recorder);
        HOG::FeatureCallJournal::clear();
    }

    InventoryItem* item(const char* name) { return factory.findItem(name); }
    std::vector<std::string> heldNames() const {
        std::vector<std::string> names;
        // Names come out in the order the inventory holds them, so comparisons with this list
        // check order as well as content.
        for (const InventoryItem* held : inventory.items()) names.emplace_back(held->nameText());
        return names;
    }

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    InventoryItemFactory factory;
    HOG::Testing::FakeGameServices services;
    // Declared after the factory and the services because its initializer uses both, and members
    // are constructed in declaration order.
    Inventory inventory{factory, HOG::Testing::linksOf(services)};
    HOG::Testing::FeatureMessageLog recorder;
};

TEST_F(InventoryTest, RefusedAddsLogTheirReasonAndChangeNothing) {
    // One item is held beforehand, so the "already exists" case has something to collide with and
    // the unchanged list is not simply empty.
    ASSERT_EQ(inventory.addItem("key", false), 0);
    log.clear();
    struct Case {
        const char* name;
        const char* line;  // null: nothing is logged
    };
    // Names are matched with their case, so "Key" is unknown although "key" is held. For lost_part
    // the logged name is its missing group, nowhere, and not the part that was asked for.
    const Case cases[] = {
        {"", nullptr},
        {"key", "Inventory::addItem(key) ERROR: Item is already exists!"},
        {"unknown", "Inventory::addItem(unknown) ERROR: Item is not exists!"},
        {"Key", "Inventory::addItem(Key) ERROR: Item is not exists!"},
        {"lost_part", "Inventory::addItem(nowhere) ERROR: Item group is not exists!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Notification is requested here, so the empty recorder at the end proves that a refused
        // add sends no message even when one was wanted.
        EXPECT_EQ(inventory.addItem(c.name, true), 1);
        if (c.line)
            EXPECT_TRUE(log.contains(c.line));
        else
            EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(heldNames(), std::vector<std::string>{"key"});
    }
    // The part itself is defined; the missing group must stop the add before the part is marked as
    // held.
    EXPECT_FALSE(item("lost_part")->held);
    EXPECT_TRUE(recorder.entries.empty());
}

TEST_F(InventoryTest, AnAddedItemIsHeldWithItsUsesAndLogged) {
    EXPECT_EQ(inventory.addItem("rope", false), 0);
    EXPECT_TRUE(log.contains("Inventory::addItemAsSingleObject(rope) Success"));
    EXPECT_TRUE(item("rope")->held);
    // The count starts from multiUseCounter, which is 3 for the rope.
    EXPECT_EQ(item("rope")->usesLeft, 3u);
    EXPECT_TRUE(inventory.isItemPresent("rope"));
    EXPECT_TRUE(log.contains("Inventory::isItemPresent(rope) = true"));
    EXPECT_FALSE(inventory.isItemPresent("key"));
    EXPECT_TRUE(log.contains("Inventory::isItemPresent(key) = false"));
}

TEST_F(InventoryTest, GroupPartsBringTheirGroupFirstAndCountThemselves) {
    EXPECT_EQ(inventory.addItem("map_a", false), 0);
    // Asking for map_a alone yields two held items: the group goes in ahead of its first part, and
    // the second part later finds the group already there.
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"map", "map_a"}));
    EXPECT_EQ(item("map")->partsHeld, 1u);
    EXPECT_TRUE(item("map")->held);
    EXPECT_EQ(inventory.addItem("map_b", false), 0);
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"map", "map_a", "map_b"}));
    EXPECT_EQ(item("map")->partsHeld, 2u);
    // The group being collected is held, so adding it fails.
    EXPECT_EQ(inventory.addItem("map", false), 1);
    EXPECT_TRUE(log.contains("Inventory::addItem(map) ERROR: Item is already exists!"));
}

TEST_F(InventoryTest, OnlyANotifiedAddAnnouncesTheItemAndPlaysItsSound) {
    HOG::EventSoundPlayer sounds;
    sounds.setSoundId(HOG::EventSoundPlayer::kItemAdded, 42);

    // The quiet add comes first while both counts are still zero; the notified add after it must
    // then account for exactly one message and one sound call.
    inventory.addItem("key", false);
    EXPECT_TRUE(recorder.entries.empty());
    EXPECT_EQ(HOG::FeatureCallJournal::count("EventSoundPlayer::play 8"), 0u);

    inventory.addItem("rope", true);
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].type, GameMessageType::ItemAdded);
    EXPECT_EQ(recorder.entries[0].name, "rope");
    EXPECT_EQ(recorder.entries[0].sender, &inventory);
    EXPECT_EQ(HOG::FeatureCallJournal::count("EventSoundPlayer::play 8"), 1u);
}

TEST_F(InventoryTest, AnItemOfSeveralUsesLeavesOnItsLastUse) {
    inventory.addItem("rope", false);
    // Removal reports success although the rope stays: uses go 3, 2, 1, and the third call takes
    // it out. The removal message is sent on that last call, not for the uses before it.
    EXPECT_EQ(inventory.removeItem("rope"), 0);
    EXPECT_EQ(item("rope")->usesLeft, 2u);
    EXPECT_EQ(inventory.removeItem("rope"), 0);
    EXPECT_EQ(item("rope")->usesLeft, 1u);
    EXPECT_TRUE(item("rope")->held);
    EXPECT_TRUE(recorder.entries.empty());
    EXPECT_EQ(inventory.removeItem("rope"), 0);
    EXPECT_FALSE(item("rope")->held);
    EXPECT_TRUE(inventory.items().empty());
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].type, GameMessageType::ItemRemoved);
    // The message points to the factory's own object, which still exists after the item has left
    // the inventory.
    EXPECT_EQ(recorder.entries[0].item, item("rope"));
    EXPECT_EQ(inventory.removeItem("rope"), 1);
    EXPECT_EQ(inventory.removeItem(""), 1);
}

TEST_F(InventoryTest, RemovingAGroupTakesAllItsPartsFirst) {
    inventory.addItem("key", false);
    inventory.addItem("map_a", false);
    inventory.addItem("map_b", false);
    // The group item has five uses: its parts go at once, the group stays with four.
    EXPECT_EQ(inventory.removeItem("map"), 0);
    EXPECT_EQ(heldNames(), (std::vector<std::string>{"key", "map"}));
    // Two messages for two parts, in the order they were added. The group sends none yet because
    // it is still held.
    ASSERT_EQ(recorder.entries.size(), 2u);
    EXPECT_EQ(recorder.entries[0].item, item("map_a"));
    EXPECT_EQ(recorder.entries[1].item, item("map_b"));
    EXPECT_FALSE(item("map_a")->held);
    EXPECT_EQ(item("map")->usesLeft, 4u);
    // The part count stays at 2 although neither part is held any more; it returns to 0 when the
    // group itself leaves.
    EXPECT_EQ(item("map")->partsHeld, 2u);

    // Four more removals use up the remaining four uses. The total of three messages is two parts
    // plus the group.
    for (int i = 0; i < 4; ++i) inventory.removeItem("map");
    EXPECT_EQ(heldNames(), std::vector<std::string>{"key"});
    EXPECT_EQ(item("map")->partsHeld, 0u);
    EXPECT_EQ(recorder.count(GameMessageType::ItemRemoved), 3u);
}

TEST_F(InventoryTest, AnItemOfNoUsesIsNeverUsedUp) {
    inventory.addItem("charm", false);
    // A counter of 0 means unlimited use: removal succeeds each time, but the item stays and no
    // message is sent.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(inventory.removeItem("charm"), 0);
    EXPECT_TRUE(item("charm")->held);
    EXPECT_TRUE(recorder.entries.empty());
}

TEST_F(InventoryTest, RemovalDropsTheSelectionByItsRules) {
    inventory.addItem("key", false);
    inventory.addItem("rope", false);
    inventory.addItem("map_a", false);
    struct Case {
        const char* selected;
        const char* removed;
        bool dropped;
    };
    const Case cases[] = {
        {"key", "key", true},       // the selected item is used up
        {"rope", "absent", true},   // an unrelated selection goes with a name not held
        {"map_a", "map", true},     // the part leaves with its group's parts
        {"map_a", "absent", true},  // a part of another group goes
        {"rope", "map", false},     // an item that stays held keeps its selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " / " + c.removed);
        // Refill what an earlier case took.
        for (const char* name : {"key", "rope", "map_a"})
            if (!inventory.isItemPresent(name)) inventory.addItem(name, false);
        // The services' current item is the selection. It is set after the refill so that the adds
        // cannot influence it, and a dropped selection shows as null.
        services.item = item(c.selected);
        services.calls.clear();
        inventory.removeItem(c.removed);
        EXPECT_EQ(services.item == nullptr, c.dropped);
    }
}

TEST_F(InventoryTest, APartOfTheNamedGroupStaysSelectedWhenTheNameIsNotHeld) {
    // "map" is not held here, so only the not-held rule applies; the part of that group stays.
    InventoryItem* part = item("map_a");
    // Here the removed name equals the selected part's group, unlike "absent" in the rules above,
    // so the selection survives although the call is refused. The part is taken straight from the
    // factory and is not held either.
    services.item = part;
    EXPECT_EQ(inventory.removeItem("map"), 1);
    EXPECT_EQ(services.item, part);
}

TEST_F(InventoryTest, FindItemServesBothLists) {
    inventory.addItem("rope", false);
    auto& held = inventory.items();
    // The same search runs over the held list and the factory's definitions; a name that is not
    // found gives the end iterator passed in.
    EXPECT_EQ(Inventory::findItem(held.begin(), held.end(), "rope"), held.begin());
    EXPECT_EQ(Inventory::findItem(held.begin(), held.end(), "key"), held.end());
    auto& defined = factory.items();
    const auto found = Inventory::findItem(defined.begin(), defined.end(), "map");
    ASSERT_NE(found, defined.end());
    // Position 2 is the third definition in the list, counted from zero.
    EXPECT_EQ(found - defined.begin(), 2);
}

TEST_F(InventoryTest, ClearEmptiesTheBag) {
    inventory.addItem("key", false);
    inventory.addItem("map_a", false);
    // The flag is set by hand so that clear() has something to reset; the item object outlives the
    // clearing, so its state can still be read.
    item("key")->spriteLoaded = true;
    inventory.clear();
    EXPECT_TRUE(inventory.items().empty());
    EXPECT_FALSE(item("key")->spriteLoaded);
}

}  // namespace
