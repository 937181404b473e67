// The item pool and the item list: the free list, reading "inventory_items_xml" with its defaults
// and limits, reloading, and the exhausted pool.
#include "game/core/game_state/inventory/inventory_item_factory.h"

#include <gtest/gtest.h>

#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"
#include "support/scene_world.h"

#include <string>

#include "game/core/game_state/inventory/inventory_item.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

using HOG::InventoryItem;
using HOG::InventoryItemFactory;

namespace {

// Puts the entries under root/items, the nesting the loader expects; callers supply only the v0,
// v1 and following elements. The text goes in unescaped, so names used here must not contain
// quotes or angle brackets.
std::string itemList(const std::string& items) { return "<root><items>" + items + "</items></root>"; }

// Every test gets a newly built pool and an empty file system. Members are destroyed in reverse
// order, so the factory goes before the files.
class InventoryItemFactoryTest : public ::testing::Test {
protected:
    QXTest::MemoryFileSystem files;
    InventoryItemFactory factory;
};

TEST_F(InventoryItemFactoryTest, AFreshPoolIsChainedInOrder) {
    EXPECT_EQ(factory.freeHead(), 0);
    EXPECT_EQ(factory.freeCount(), 512u);
    const InventoryItem* records = factory.poolRecords();
    // While a record is free, its id is the index of the next free record: record 0 holds 1,
    // record 510 holds 511, and the last holds -1 to end the chain. Once a record is taken, the
    // same field carries the item's own id.
    for (int32_t i = 0; i < 511; ++i) ASSERT_EQ(records[i].id, i + 1);
    EXPECT_EQ(records[511].id, -1);
    EXPECT_TRUE(factory.items().empty());
}

TEST_F(InventoryItemFactoryTest, TakenRecordsStartAtTheirDefaultsAndGoBackLastInFirstOut) {
    InventoryItem* first = factory.allocateItem();
    // These values differ from the defaults on purpose, so that the checks after reuse can tell a
    // reset record from a stale one.
    first->held = true;
    first->usesLeft = 7;
    InventoryItem::setText(first->name, "lamp");
    InventoryItem* second = factory.allocateItem();
    EXPECT_EQ(first, &factory.poolRecords()[0]);
    EXPECT_EQ(second, &factory.poolRecords()[1]);
    EXPECT_EQ(factory.freeCount(), 510u);
    // Taking a record moves the head along the chain, from 0 to 1 to 2.
    EXPECT_EQ(factory.freeHead(), 2);

    // Records go back in list order: record 0 is pushed first and record 1 on top of it, so the
    // head ends at 1 and the next in line is 0. The pointers taken above can still be compared,
    // because they point into the pool's own storage.
    factory.releaseAll();
    EXPECT_EQ(factory.freeCount(), 512u);
    EXPECT_TRUE(factory.items().empty());
    // The last record given back is the first taken again.
    EXPECT_EQ(factory.freeHead(), 1);
    InventoryItem* again = factory.allocateItem();
    EXPECT_EQ(again, second);
    InventoryItem* reused = factory.allocateItem();
    EXPECT_EQ(reused, first);
    EXPECT_FALSE(reused->held);
    EXPECT_EQ(reused->usesLeft, 1u);
    EXPECT_EQ(reused->multiUseCounter, 1u);
    EXPECT_TRUE(reused->nameText().empty());
}

TEST_F(InventoryItemFactoryTest, The513thItemIsAFailedAssertion) {
    for (int i = 0; i < 512; ++i) ASSERT_NE(factory.allocateItem(), nullptr);
    EXPECT_EQ(factory.freeHead(), -1);
    // A failed assertion arrives here as an exception. If the call returned instead, FAIL would
    // end the test.
    try {
        factory.allocateItem();
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "ERROR: Failed to allocate memory on pool for inventory item");
    }
    // The failed call must leave the list as it was, with no null entry added for the item that
    // got no record.
    EXPECT_EQ(factory.items().size(), 512u);
}

TEST_F(InventoryItemFactoryTest, ReadsEveryKeyWithItsDefault) {
    files.addFile(InventoryItemFactory::kItemListName,
                  itemList("<v0><name v='key'/><id v='12'/><spriteFile v='items_lua'/><spriteTable v='Key'/>"
                           "<multiUseCounter v='3'/></v0>"
                           "<v1><name v='map'/><isGroup v='true'/><maxItemsInGroupNum v='4'/></v1>"
                           "<v2><name v='map_scrap'/><partOfGroup v='map'/><multiUseCounter/></v2>"
                           "<v3/>"));
    ASSERT_TRUE(factory.load());
    const auto& items = factory.items();
    ASSERT_EQ(items.size(), 4u);

    struct Expected {
        const char* name;
        int32_t id;
        const char* spriteFile;
        const char* spriteTable;
        bool isGroup;
        uint32_t groupSize;
        const char* group;
        uint32_t uses;
    };
    // The last two rows differ in uses: a missing multiUseCounter keeps the default of 1, while an
    // empty element reads as 0.
    const Expected table[] = {
        {"key", 12, "items_lua", "Key", false, 0, "", 3},
        {"map", 0, "", "", true, 4, "", 1},
        {"map_scrap", 0, "", "", false, 0, "map", 0},  // present without a value
        {"", 0, "", "", false, 0, "", 1},              // every key missing
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const InventoryItem& item = *items[i];
        EXPECT_EQ(item.nameText(), table[i].name);
        // The default id has to be written over the free-list link. The second item sits in record
        // 1, which held 2 while it was free, yet must read 0 here.
        EXPECT_EQ(item.id, table[i].id);
        EXPECT_EQ(InventoryItem::textOf(item.spriteFile), table[i].spriteFile);
        EXPECT_EQ(InventoryItem::textOf(item.spriteTable), table[i].spriteTable);
        EXPECT_EQ(item.isGroup, table[i].isGroup);
        EXPECT_EQ(item.maxItemsInGroupNum, table[i].groupSize);
        EXPECT_EQ(item.groupText(), table[i].group);
        EXPECT_EQ(item.multiUseCounter, table[i].uses);
        // The uses left start out equal to the counter that was read, not to the record's default
        // of 1.
        EXPECT_EQ(item.usesLeft, table[i].uses);
        EXPECT_FALSE(item.held);
        EXPECT_FALSE(item.spriteLoaded);
    }
    // The entry without any keys takes a record too: 512 - 4 = 508.
    EXPECT_EQ(factory.freeCount(), 508u);
}

TEST_F(InventoryItemFactoryTest, LongTextsAreCutTo63Characters) {
    const std::string longName(70, 'n');
    const std::string longGroup(80, 'g');
    files.addFile(InventoryItemFactory::kItemListName,
                  itemList("<v0><name v='" + longName + "'/><partOfGroup v='" + longGroup + "'/></v0>"));
    factory.load();
    ASSERT_EQ(factory.items().size(), 1u);
    EXPECT_EQ(factory.items()[0]->nameText(), longName.substr(0, 63));
    EXPECT_EQ(factory.items()[0]->groupText(), longGroup.substr(0, 63));
    // Index 63 holds the terminator, which leaves indices 0 to 62 for the text, so 70 and 80
    // characters both come out as 63.
    EXPECT_EQ(factory.items()[0]->name[63], '\0');
}

TEST_F(InventoryItemFactoryTest, LookupsFindTheFirstOfTwoItemsOfTheSameName) {
    files.addFile(InventoryItemFactory::kItemListName,
                  itemList("<v0><name v='coin'/><id v='1'/></v0><v1><name v='coin'/><id v='2'/></v1>"));
    factory.load();
    ASSERT_NE(factory.findItem("coin"), nullptr);
    EXPECT_EQ(factory.findItem("coin")->id, 1);
    // Names are matched with regard to case.
    EXPECT_EQ(factory.findItem("Coin"), nullptr);
    EXPECT_EQ(factory.findItem("absent"), nullptr);
}

TEST_F(InventoryItemFactoryTest, ReloadingGivesEveryItemItsDefaultsBackInReverseRecords) {
    files.addFile(InventoryItemFactory::kItemListName,
                  itemList("<v0><name v='a'/><multiUseCounter v='2'/></v0><v1><name v='b'/></v1>"));
    factory.load();
    InventoryItem* a = factory.items()[0];
    a->held = true;
    a->usesLeft = 0;
    // Loading again first gives back the old items; otherwise there would be four in the list and
    // 508 records free. The pointer a still refers to record 0, which holds "b" after this call.
    factory.load();
    ASSERT_EQ(factory.items().size(), 2u);
    EXPECT_EQ(factory.freeCount(), 510u);
    EXPECT_EQ(factory.items()[0]->nameText(), "a");
    EXPECT_FALSE(factory.items()[0]->held);
    EXPECT_EQ(factory.items()[0]->usesLeft, 2u);
    // Records went back last in, first out, so the second load fills them the other way round.
    EXPECT_EQ(factory.items()[0], &factory.poolRecords()[1]);
    EXPECT_EQ(factory.items()[1], &factory.poolRecords()[0]);
}

TEST_F(InventoryItemFactoryTest, AMissingListOrSectionDefinesNothing) {
    // The null entry must come first: files stay registered from one pass to the next, so only the
    // first pass can run without a list. The last document has a well-formed item, but under a
    // section with another name.
    const char* documents[] = {nullptr, "<root/>", "<root><things><v0><name v='x'/></v0></things></root>"};
    for (const char* document : documents) {
        SCOPED_TRACE(document ? document : "(no document)");
        if (document) files.addFile(InventoryItemFactory::kItemListName, document);
        // Finding no list still counts as success; the result does not tell whether items were
        // defined.
        EXPECT_TRUE(factory.load());
        EXPECT_TRUE(factory.items().empty());
        EXPECT_EQ(factory.freeCount(), 512u);
    }
}

TEST_F(InventoryItemFactoryTest, SpritesLoadOnlyWithAFileAndATable) {
    QXTest::SceneWorld world;
    // This manager is a local, so it is destroyed before the fixture's factory. The sprites
    // therefore have to be unloaded before the test ends.
    QX::SpriteManager<QX::FastSprite> fastSprites;
    world.addImage("t_png", 6, 4);
    world.files().addFile("f", "t = { Image0 = 't_png' }\n");
    // The list goes into the world's files, next to the table and the image it refers to, and not
    // into the fixture's.
    world.files().addFile(InventoryItemFactory::kItemListName,
                          itemList("<v0><name v='full'/><spriteFile v='f'/><spriteTable v='t'/></v0>"
                                   "<v1><name v='no_table'/><spriteFile v='f'/></v1>"));
    factory.load();
    InventoryItem& full = *factory.items()[0];
    InventoryItem& noTable = *factory.items()[1];
    full.loadSprite();
    noTable.loadSprite();
    EXPECT_TRUE(full.spriteLoaded);
    ASSERT_NE(full.currentSprite(), nullptr);
    // The width of 6 comes from the 6 by 4 image, which shows that the file, its table and Image0
    // were followed to the picture.
    EXPECT_FLOAT_EQ(full.currentSprite()->size.x, 6.0f);
    EXPECT_FALSE(noTable.spriteLoaded);
    // Loaded already: no second sprite.
    full.loadSprite();
    EXPECT_EQ(fastSprites.count(), 1u);
    factory.unloadSprites();
    EXPECT_FALSE(full.spriteLoaded);
    EXPECT_EQ(full.sprite, nullptr);
    // The count drops at once here, without a call to releaseDeferredSprites.
    EXPECT_EQ(fastSprites.count(), 0u);
    // Twice unloaded, released once.
    factory.unloadSprites();
    factory.releaseAll();
}

}  // namespace
