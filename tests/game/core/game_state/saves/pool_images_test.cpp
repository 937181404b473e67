// The saved images of the trigger pool and the item pool: every field at its offset, zeros
// elsewhere, the checks a loaded image must pass, and what a load puts back.
#include "game/core/game_state/saves/pool_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "save_game_world.h"
#include "support/test_support.h"

namespace HOG {
namespace {

using Bytes = std::vector<uint8_t>;
using PoolImages::kItemRecordSize;
using PoolImages::kTriggerBlockSize;

// Reads four bytes, lowest first, whatever the byte order of the machine. Each byte is widened to
// uint32_t before the shift, so a high top byte cannot shift into a sign bit.
uint32_t u32At(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The inverse of u32At: 0xDEADBEEF is stored as EF BE AD DE.
void setU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// The bits are copied with memcpy, since reading a float through a pointer to an integer is
// undefined.
float f32At(const Bytes& b, size_t at) {
    const uint32_t bits = u32At(b, at);
    float v = 0;
    std::memcpy(&v, &bits, 4);
    return v;
}
// Reads up to the first zero byte, so it is only for fields that hold a terminator.
std::string textAt(const Bytes& b, size_t at) { return std::string(reinterpret_cast<const char*>(&b[at])); }

// The section opens with a four-byte free head, and the equal-sized blocks follow it.
size_t blockAt(uint32_t index) { return 4 + index * kTriggerBlockSize; }
size_t recordAt(uint32_t index) { return 4 + index * kItemRecordSize; }

// The buffer starts as 0xAA, so a byte the writer leaves out shows up as non-zero where the tests
// expect padding.
Bytes triggerImage(const TriggerPool& pool) {
    Bytes b(PoolImages::kTriggerSectionSize, 0xAA);
    PoolImages::writeTriggerPool(pool, b.data());
    return b;
}
Bytes itemImage(const InventoryItemFactory& items) {
    Bytes b(PoolImages::kItemSectionSize, 0xAA);
    PoolImages::writeItemPool(items, b.data());
    return b;
}

// The number saved for a class is its position in this table, not its enum value, so the table and
// classIndexOf must agree in both directions. A type outside the table gives -1.
TEST(PoolImagesTest, TheClassTableMapsEveryKind) {
    const TriggerType expected[] = {TriggerType::Animation, TriggerType::Area,       TriggerType::HOSItem,
                                    TriggerType::Item,      TriggerType::Transition, TriggerType::Object};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(PoolImages::kClassTypes[size_t(i)], expected[i]);
        EXPECT_EQ(PoolImages::classIndexOf(static_cast<int32_t>(expected[i])), i);
    }
    EXPECT_EQ(PoolImages::classIndexOf(6), -1);
    // Four bytes of head and 2048 blocks of 768 make 1572868; for the items, 4 + 512 * 284 =
    // 145412.
    EXPECT_EQ(PoolImages::kTriggerSectionSize, 1572868u);
    EXPECT_EQ(PoolImages::kItemSectionSize, 145412u);
}

// One expected word. The block is a trigger block in one test and an item record in the other; the
// offset counts from its start.
struct U32Field {
    const char* name;
    uint32_t block;
    size_t offset;
    uint32_t value;
};

struct TextField {
    const char* name;
    uint32_t block;
    size_t offset;
    const char* value;
};

// The world fills slots 0 to 5 with one trigger of each kind: area, object, transition, item,
// animation, hidden object. Slot 6 is therefore the first free one.
TEST(PoolImagesTest, EveryKindsFieldsAreAtTheirOffsets) {
    HOGTest::SaveGameWorld world("");
    const Bytes b = triggerImage(world.pool);
    EXPECT_EQ(static_cast<int32_t>(u32At(b, 0)), 6);  // the free head

    // Offset 0 holds the class index from the table above, so the area in slot 0 reads 1. Negative
    // states are compared as two's complement words.
    const U32Field words[] = {
        {"area class", 0, 0, 1},
        {"object class", 1, 0, 5},
        {"transition class", 2, 0, 4},
        {"item class", 3, 0, 3},
        {"animation class", 4, 0, 0},
        {"hos class", 5, 0, 2},
        {"view id", 3, 4, 1},
        {"trigger id", 3, 8, 13},
        {"enabled", 2, 32, 1},
        {"dead", 1, 36, 1},
        {"state 0", 0, 40, 7},
        {"state 1", 0, 44, uint32_t(-8)},
        {"state 2", 5, 48, 5},
        {"cursor", 4, 52, 3},
        {"debug", 4, 120, 0},
        {"use by hints", 2, 124, 1},
        {"transition relative", 2, 260, 12},
        {"item object id", 3, 256, 11},
        {"item wrong id 0", 3, 456, 4},
        {"item wrong id 1", 3, 460, 5},
        {"item relative", 3, 592, 14},
        {"item enable nodes", 3, 596, 0},
        {"animation enable", 4, 192, 0x00000101},  // enable, reversed, two padding zeros
        {"animation relative", 4, 196, 13},
        {"hos text reference", 5, 192, 0},
        {"hos active", 5, 196, 1},
        {"hos group", 5, 200, 2},
        {"hos relative 0", 5, 204, 10},
        {"hos relative 2", 5, 212, 12},
        {"hos relative 3", 5, 216, 0},
        {"hos count", 5, 268, 3},
    };
    for (const U32Field& f : words) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(u32At(b, blockAt(f.block) + f.offset), f.value);
    }
    // These flags are single bytes directly followed by a text, at 193 and at 205, so a four-byte
    // read would take in the text's first letters.
    EXPECT_EQ(b[blockAt(2) + 192], 1);  // transition single use
    EXPECT_EQ(b[blockAt(4) + 204], 1);  // animation multiple use
    EXPECT_FLOAT_EQ(f32At(b, blockAt(3) + 12), 4.5f);
    EXPECT_FLOAT_EQ(f32At(b, blockAt(3) + 16), 2.5f);
    EXPECT_FLOAT_EQ(f32At(b, blockAt(3) + 20), 30.0f);
    EXPECT_FLOAT_EQ(f32At(b, blockAt(3) + 24), 40.0f);
    EXPECT_FLOAT_EQ(f32At(b, blockAt(3) + 28), 45.0f);
    EXPECT_FLOAT_EQ(f32At(b, blockAt(3) + 452), 0.25f);
    EXPECT_FLOAT_EQ(f32At(b, blockAt(4) + 200), 1.5f);

    const TextField texts[] = {
        {"backlight", 0, 56, "glow.qxp"},         {"area item", 0, 128, "key"},
        {"object node", 1, 128, "vase"},          {"target", 2, 128, "location02"},
        {"transition node", 2, 193, "door_open"}, {"item name", 3, 128, "lamp"},
        {"item applicable", 3, 192, "oil"},       {"item animation", 3, 260, "lamp_anim"},
        {"item node", 3, 324, "lamp_node"},       {"item message", 3, 388, "needs oil"},
        {"wrong message 0", 3, 464, "not that"},  {"wrong message 1", 3, 528, "nor that"},
        {"animation node", 4, 128, "clock"},      {"animation item node", 4, 205, "hands"},
        {"hos node", 5, 128, "feather"},
    };
    for (const TextField& f : texts) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(textAt(b, blockAt(f.block) + f.offset), f.value);
    }

    // Padding, the bytes after each kind's last field and the free blocks' tails are zeros.
    const std::pair<uint32_t, size_t> lastByte[] = {{0, 192}, {1, 192}, {2, 264}, {3, 597}, {4, 269}, {5, 272}};
    for (uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // The flag at 124 is one byte, and the fields of each kind start at 128, so three bytes of
        // padding lie between.
        for (size_t at = 125; at < 128; ++at) EXPECT_EQ(b[blockAt(k) + at], 0);
        for (size_t at = lastByte[k].second; at < kTriggerBlockSize; ++at) ASSERT_EQ(b[blockAt(k) + at], 0) << at;
    }
    // The transition's text runs from 193 for 64 bytes, to 257, and the next word sits at 260.
    for (size_t at = 257; at < 260; ++at) EXPECT_EQ(b[blockAt(2) + at], 0);
    // The hidden object's active flag is one byte at 196, padded up to the group at 200.
    for (size_t at = 197; at < 200; ++at) EXPECT_EQ(b[blockAt(5) + at], 0);
    // A free block's first word is the index of the next free one: slot 6 leads to 7, and the last
    // slot, 2047, ends the chain with -1.
    EXPECT_EQ(u32At(b, blockAt(6)), 7u);
    EXPECT_EQ(static_cast<int32_t>(u32At(b, blockAt(2047))), -1);
    for (size_t at = 4; at < kTriggerBlockSize; ++at) ASSERT_EQ(b[blockAt(6) + at], 0) << at;
}

TEST(PoolImagesTest, ItemRecordsAreWrittenFieldByField) {
    HOGTest::SaveGameWorld world("");
    // Set so that the image holds a loaded flag. The flags word then reads 0x00010101, its lowest
    // byte first, while the sprite reference is still written as 0.
    world.items.poolRecords()[0].spriteLoaded = true;
    const Bytes b = itemImage(world.items);
    EXPECT_EQ(u32At(b, 0), 3u);
    const U32Field words[] = {
        {"group id", 0, 0, 100},
        {"group flags", 0, 196, 0x00010101},  // held, loaded, group, pad
        {"parts held", 0, 200, 1},
        {"most in group", 0, 204, 3},
        {"part id", 1, 0, 101},
        {"part flags", 1, 196, 0},
        {"uses left", 2, 272, 2},
        {"uses per item", 2, 276, 3},
        {"sprite reference", 0, 280, 0},
        {"free link", 3, 0, 4},
        {"last link", 511, 0, uint32_t(-1)},
    };
    for (const U32Field& f : words) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(u32At(b, recordAt(f.block) + f.offset), f.value);
    }
    EXPECT_EQ(textAt(b, recordAt(0) + 4), "amulet");
    EXPECT_EQ(textAt(b, recordAt(0) + 68), "items.png");
    EXPECT_EQ(textAt(b, recordAt(0) + 132), "items.qxt");
    EXPECT_EQ(textAt(b, recordAt(1) + 208), "amulet");
    for (size_t at = 4; at < kItemRecordSize; ++at) ASSERT_EQ(b[recordAt(3) + at], 0) << at;
}

// The second world is changed before the load, so equal images prove that the load overwrote those
// values. The changed fields are not among those that tie an image to its pool, so the check still
// passes.
TEST(PoolImagesTest, ARoundTripIsByteEqual) {
    HOGTest::SaveGameWorld world("");
    const Bytes triggers = triggerImage(world.pool);
    const Bytes items = itemImage(world.items);

    HOGTest::SaveGameWorld other("");
    other.item->delay = 9.0f;
    HOG::IBaseAreaTrigger::setText(other.hos->itemSceneNode, "changed");
    other.animation->state[1] = 55;
    ASSERT_TRUE(PoolImages::checkTriggerPool(triggers.data(), other.pool));
    PoolImages::readTriggerPool(triggers.data(), other.pool);
    ASSERT_TRUE(PoolImages::checkItemPool(items.data()));
    PoolImages::readItemPool(items.data(), other.items, other.held);

    EXPECT_EQ(triggerImage(other.pool), triggers);
    EXPECT_EQ(itemImage(other.items), items);
    EXPECT_FLOAT_EQ(other.item->delay, 0.25f);
    EXPECT_EQ(other.animation->state[1], -8);
}

TEST(PoolImagesTest, ALoadClearsSpritesAndRebuildsTheLists) {
    HOGTest::SaveGameWorld world("");
    Bytes items = itemImage(world.items);
    // Offset 197 is the second of the flag bytes at 196: held, loaded, group.
    items[recordAt(2) + 197] = 1;                  // sprite loaded in the file
    setU32(items, recordAt(2) + 280, 0xDEADBEEF);  // a stale sprite reference
    std::vector<InventoryItem*> held;
    // An item image loads into an empty factory: unlike the trigger check, the item check is given
    // no running pool to compare with.
    InventoryItemFactory factory;
    ASSERT_TRUE(PoolImages::checkItemPool(items.data()));
    PoolImages::readItemPool(items.data(), factory, held);

    ASSERT_EQ(factory.items().size(), 3u);
    for (const InventoryItem* item : factory.items()) {
        EXPECT_EQ(item->sprite, nullptr);
        EXPECT_FALSE(item->spriteLoaded);
    }
    // The held list is rebuilt from the held flags in record order; record 1 is a part that is not
    // held and is left out.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0], &factory.poolRecords()[0]);
    EXPECT_EQ(held[1], &factory.poolRecords()[2]);
    // Records 0 to 2 are live, so the free chain starts at 3 and has 512 - 3 = 509 entries.
    EXPECT_EQ(factory.freeHead(), 3);
    EXPECT_EQ(factory.freeCount(), 509u);
    EXPECT_EQ(factory.poolRecords()[2].usesLeft, 2u);
    EXPECT_EQ(factory.allocateItem(), &factory.poolRecords()[3]);
}

// With every slot taken the chain is empty and its head is -1, so no slot may be counted as free.
TEST(PoolImagesTest, AFullPoolHasNoFreeHeadAndLoadsWhole) {
    TriggerPool pool;
    for (uint32_t i = 0; i < TriggerPool::kBlockCount; ++i) ASSERT_NE(pool.create(int32_t(i % 6)), nullptr);
    const Bytes b = triggerImage(pool);
    EXPECT_EQ(static_cast<int32_t>(u32At(b, 0)), -1);
    const auto live = PoolImages::liveSlots(-1, b.data() + 4, TriggerPool::kBlockCount, kTriggerBlockSize);
    ASSERT_TRUE(live);
    for (bool l : *live) ASSERT_TRUE(l);
    EXPECT_TRUE(PoolImages::checkTriggerPool(b.data(), pool));
}

// One way to spoil a good image; each edit works on a fresh copy, so damage does not add up.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
};

TEST(PoolImagesTest, AnImageThatDoesNotFitTheRunningPoolIsRefused) {
    HOGTest::SaveGameWorld world("");
    const Bytes good = triggerImage(world.pool);
    // The class, view id and trigger id must match the running trigger in the same slot. The
    // relatives lie from 204 to 268, which is (268 - 204) / 4 = 16 entries, so a count of 17 is
    // too many. A chain may not loop, reach slot 2048 or start below -1. The last two chains are
    // well formed but disagree with the running pool about slots 3 and 6.
    const DamageCase cases[] = {
        {"class 6", [](Bytes& b) { setU32(b, blockAt(1), 6); }},
        {"class -1", [](Bytes& b) { setU32(b, blockAt(1), uint32_t(-1)); }},
        {"another class", [](Bytes& b) { setU32(b, blockAt(0), 5); }},
        {"another view id", [](Bytes& b) { setU32(b, blockAt(2) + 4, 9); }},
        {"another trigger id", [](Bytes& b) { setU32(b, blockAt(2) + 8, 99); }},
        {"hidden-object count 17", [](Bytes& b) { setU32(b, blockAt(5) + 268, 17); }},
        {"chain cycle", [](Bytes& b) { setU32(b, blockAt(9), 6); }},
        {"chain out of range", [](Bytes& b) { setU32(b, blockAt(9), 2048); }},
        {"head out of range", [](Bytes& b) { setU32(b, 0, uint32_t(-2)); }},
        {"a live block freed",
         [](Bytes& b) {
             setU32(b, 0, 3);
             setU32(b, blockAt(3), 6);
         }},
        {"a free block live", [](Bytes& b) { setU32(b, 0, 7); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.damage(b);
        EXPECT_FALSE(PoolImages::checkTriggerPool(b.data(), world.pool));
    }
    // The untouched image still passes, so the refusals came from the damage and the checks left
    // the pool as it was.
    EXPECT_TRUE(PoolImages::checkTriggerPool(good.data(), world.pool));

    Bytes items = itemImage(world.items);
    setU32(items, recordAt(5), 3);  // back to the head: a cycle
    EXPECT_FALSE(PoolImages::checkItemPool(items.data()));
}

TEST(PoolImagesTest, TextsAreTerminatedAndFlagsReadAsNonZero) {
    HOGTest::SaveGameWorld world("");
    Bytes b = triggerImage(world.pool);
    // All 64 bytes of the field are filled. The load keeps 63 letters and ends the text, so it
    // cannot run on into what follows.
    std::memset(&b[blockAt(1) + 128], 'x', 64);  // no terminator in the object's node
    // The check accepts 7, the load reads it as true, and the next save writes it as 1.
    b[blockAt(2) + 192] = 7;                     // single use as any non-zero byte
    ASSERT_TRUE(PoolImages::checkTriggerPool(b.data(), world.pool));
    PoolImages::readTriggerPool(b.data(), world.pool);
    EXPECT_EQ(IBaseAreaTrigger::textOf(world.object->sceneNode), std::string(63, 'x'));
    EXPECT_TRUE(world.transition->singleUse);
    EXPECT_EQ(triggerImage(world.pool)[blockAt(2) + 192], 1);

    Bytes items = itemImage(world.items);
    std::memset(&items[recordAt(0) + 4], 'y', 64);
    PoolImages::readItemPool(items.data(), world.items, world.held);
    EXPECT_EQ(world.items.poolRecords()[0].nameText(), std::string(63, 'y'));
}

}  // namespace
}  // namespace HOG
