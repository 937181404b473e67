// The animation state journal: recording and replacement, growth, replay onto scenes, the saved section.
#include "game/core/game_state/views/animation_state_journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scene_builder.h"
#include "support/test_support.h"

using HOG::AnimationStateJournal;
using HOG::AnimationStateRecord;

namespace {

// View id shared by the tests below; kView + 1 serves as a second view whose records must stay
// apart from these.
constexpr uint32_t kView = 7;

// Lists the live records in journal order, so one comparison checks both the contents and the
// order in which restore would replay them.
std::vector<std::pair<uint32_t, uint8_t>> actionsAndFlags(const AnimationStateJournal& journal) {
    std::vector<std::pair<uint32_t, uint8_t>> out;
    for (uint32_t i = 0; i < journal.count(); ++i) out.emplace_back(journal.record(i).action, journal.record(i).flag);
    return out;
}

// Compares the whole name buffer and not just its first character, so leftover bytes behind a
// terminator also make a slot count as used.
bool isZeroSlot(const AnimationStateRecord& r) {
    static const char kEmpty[AnimationStateRecord::kNameSize] = {};
    return r.viewId == 0 && r.action == 0 && r.flag == 0 && r.removed == 0 && r.hash == 0 &&
           std::memcmp(r.name, kEmpty, sizeof kEmpty) == 0;
}

// Reads little-endian without a bounds check: the caller must make sure that at + 3 is inside the
// vector. The top byte is cast first because a shifted int could run into its sign bit for values
// from 0x80 up.
uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Overwrites four existing bytes, lowest first, and never grows the vector. It is the counterpart
// of readU32, used to damage a section that was written correctly.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// A byte above 0x7F enters the hash as a negative number, 0xC3 as -61 for instance. The constants
// pin this down whatever the platform's default for plain char, and the constructor has to store
// the same value as hashName.
TEST(AnimationStateRecordTest, NameHashTakesBytesAsSigned) {
    const struct {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"", 0x00000000u},
        {"A", 0x00000041u},
        {"door", 0x63C13C8Fu},
        {"\xC3\xA9", 0xFFC20F64u},  // "é" in UTF-8; unsigned bytes would give 0x00C33065
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnimationStateRecord::hashName(c.name), c.hash) << c.name;
        EXPECT_EQ(AnimationStateRecord(1, 1, c.name).hash, c.hash) << c.name;
    }
}

// The name field holds 64 bytes, so 63 characters and a terminator fit. The 70-character name
// loses its last 7, and the hash is taken from the cut name, not from the one passed in.
TEST(AnimationStateRecordTest, ConstructionCutsTheNameAndDefaultsTheFlag) {
    const std::string longName(70, 'n');
    const AnimationStateRecord record(3, AnimationStateRecord::kPlay, longName.c_str());
    EXPECT_EQ(record.viewId, 3u);
    EXPECT_EQ(record.action, 2u);
    EXPECT_EQ(std::string(record.name), longName.substr(0, 63));
    EXPECT_EQ(record.flag, 0);
    EXPECT_EQ(record.removed, 0);
    EXPECT_EQ(record.hash, AnimationStateRecord::hashName(longName.substr(0, 63).c_str()));
    EXPECT_EQ(AnimationStateRecord(3, 1, "door", 1).flag, 1);
    // A null name is accepted and stored as the empty string.
    EXPECT_EQ(std::string(AnimationStateRecord(3, 1, nullptr, 1).name), "");
}

// A record's target is its view, action and node name together; the flag is not part of it. Adding
// a known target removes the old record and appends the new one, so door, lamp, door, door ends as
// lamp, door with the last flag, 0.
TEST(AnimationStateJournalTest, AddKeepsOneNewestRecordPerViewActionAndNode) {
    AnimationStateJournal journal;
    EXPECT_EQ(journal.add({kView, AnimationStateRecord::kEnable, "door", 1}), 0);
    EXPECT_EQ(journal.add({kView, AnimationStateRecord::kEnable, "lamp", 1}), 0);
    EXPECT_EQ(journal.add({kView, AnimationStateRecord::kEnable, "door", 1}), 0);
    EXPECT_EQ(journal.add({kView, AnimationStateRecord::kEnable, "door", 0}), 0);
    ASSERT_EQ(journal.count(), 2u);
    EXPECT_STREQ(journal.record(0).name, "lamp");
    EXPECT_STREQ(journal.record(1).name, "door");
    EXPECT_EQ(journal.record(1).flag, 0);
    // The slots given up by the removals are dead and zero.
    EXPECT_TRUE(isZeroSlot(journal.record(2)));
    // Slots past count() can still be read through record(), which is how the tests look at dead
    // ones.
    EXPECT_TRUE(isZeroSlot(journal.record(3)));

    // Another action, another view or another node is a target of its own.
    journal.add({kView, AnimationStateRecord::kRewindToEnd, "door"});
    journal.add({kView + 1, AnimationStateRecord::kEnable, "door", 1});
    // "doors" begins with "door" but is a different node, so names have to match to their end and
    // not just as a prefix.
    journal.add({kView, AnimationStateRecord::kEnable, "doors", 1});
    EXPECT_EQ(journal.count(), 5u);
}

TEST(AnimationStateJournalTest, LongNamesMatchOnTheirFirst63Characters) {
    AnimationStateJournal journal;
    // Both names are 70 characters long and differ only from character 64 on, which is cut away.
    // The journal therefore sees one target, and the second add replaces the first.
    const std::string first = std::string(63, 'x') + "1234567";
    const std::string second = std::string(63, 'x') + "abcdefg";
    journal.add({kView, AnimationStateRecord::kEnable, first.c_str(), 1});
    journal.add({kView, AnimationStateRecord::kEnable, second.c_str(), 0});
    ASSERT_EQ(journal.count(), 1u);
    EXPECT_EQ(journal.record(0).flag, 0);
    EXPECT_EQ(std::string(journal.record(0).name), std::string(63, 'x'));
}

TEST(AnimationStateJournalTest, ReapplyKeepsTheOlderRecordAndItsFlag) {
    AnimationStateJournal journal;
    journal.add({kView, AnimationStateRecord::kEnable, "door", 1});
    // While the depth is above 0, add keeps an existing record for the target, drops the new one
    // and returns 1 instead of 0.
    journal.raiseReapplyDepth();
    EXPECT_EQ(journal.add({kView, AnimationStateRecord::kEnable, "door", 0}), 1);
    // A target without a record is still added.
    EXPECT_EQ(journal.add({kView, AnimationStateRecord::kEnable, "lamp", 0}), 0);
    ASSERT_EQ(journal.count(), 2u);
    EXPECT_EQ(journal.record(0).flag, 1);

    journal.lowerReapplyDepth();
    // This call has no raise to match it: the depth stays at 0 and does not go negative, so the
    // next add replaces normally again.
    journal.lowerReapplyDepth();
    EXPECT_EQ(journal.reapplyDepth(), 0);
    EXPECT_EQ(journal.add({kView, AnimationStateRecord::kEnable, "door", 0}), 0);
    ASSERT_EQ(journal.count(), 2u);
    // Replacement also moves the record: "door" was first and now stands behind "lamp".
    EXPECT_STREQ(journal.record(1).name, "door");
    EXPECT_EQ(journal.record(1).flag, 0);
}

// Nothing is allocated until the first add, which makes 1024 slots. The names are all different,
// so nothing is replaced, and the 1025th record forces the step to 2048 while the earlier records
// keep their indexes.
TEST(AnimationStateJournalTest, GrowsFrom1024ByDoublingWithZeroedSlots) {
    AnimationStateJournal journal;
    EXPECT_EQ(journal.capacity(), 0u);
    journal.add({kView, AnimationStateRecord::kEnable, "n0", 1});
    EXPECT_EQ(journal.capacity(), 1024u);
    for (uint32_t i = 1; i < 1025; ++i) {
        const std::string name = "n" + std::to_string(i);
        ASSERT_EQ(journal.add({kView, AnimationStateRecord::kEnable, name.c_str(), 1}), 0);
    }
    EXPECT_EQ(journal.count(), 1025u);
    EXPECT_EQ(journal.capacity(), 2048u);
    EXPECT_STREQ(journal.record(0).name, "n0");
    EXPECT_STREQ(journal.record(1024).name, "n1024");
    for (uint32_t i = 1025; i < 2048; ++i) ASSERT_TRUE(isZeroSlot(journal.record(i))) << i;

    journal.raiseReapplyDepth();
    // Clearing gives up the slots as well as the records, and it resets the reapply depth raised
    // just above.
    journal.clear();
    EXPECT_EQ(journal.count(), 0u);
    EXPECT_EQ(journal.capacity(), 0u);
    EXPECT_EQ(journal.reapplyDepth(), 0);
}

// A small scene for replay: door moves from x = 0 at key 0 to x = 100 at key 10, so its position
// tells which end an action left it at. handle is door's child and shows whether an action reaches
// the subtree; lamp is a sibling that should stay untouched.
class AnimationStateReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = QXTest::makeRoot("root");
        door = &QXTest::addNode(*root, "door");
        QXTest::addKey(*door, 0, {.position = {0, 0}});
        QXTest::addKey(*door, 10, {.position = {100, 0}});
        handle = &QXTest::addNode(*door, "handle");
        lamp = &QXTest::addNode(*root, "lamp");
    }

    QXTest::LogCapture log;
    std::unique_ptr<AE::ISceneNode> root;
    // Plain pointers into the tree held by root, usable only as long as root lives.
    AE::ISceneNode* door = nullptr;
    AE::ISceneNode* handle = nullptr;
    AE::ISceneNode* lamp = nullptr;
    AnimationStateJournal journal;
};

TEST_F(AnimationStateReplayTest, EachActionActsOnTheSubtree) {
    journal.add({kView, AnimationStateRecord::kEnable, "door", 0});
    journal.restore(root.get(), kView);
    EXPECT_FALSE(door->isEnabled());
    EXPECT_FALSE(handle->isEnabled());
    EXPECT_TRUE(lamp->isEnabled());

    // clear empties only the journal. The scene keeps what the earlier steps did to it, so each
    // step below starts from the state the previous one left.
    journal.clear();
    journal.add({kView, AnimationStateRecord::kPlay, "door", 1});
    journal.restore(root.get(), kView);
    EXPECT_TRUE(door->isPlaying());
    EXPECT_TRUE(handle->isPlaying());
    EXPECT_FALSE(door->isReverse());
    // A forward play is replayed with its outcome already in place: door stands at its last key, x
    // = 100. The reversed play below lands on the first key, x = 0.
    EXPECT_FLOAT_EQ(door->getPosition().x, 100);

    journal.clear();
    journal.add({kView, AnimationStateRecord::kPlayReversed, "door", 1});
    journal.restore(root.get(), kView);
    EXPECT_TRUE(door->isPlaying());
    EXPECT_TRUE(door->isReverse());
    EXPECT_FLOAT_EQ(door->getPosition().x, 0);

    journal.clear();
    // Flag 0 on a play action stops the animation. The step before left door and handle playing,
    // so there is something to stop.
    journal.add({kView, AnimationStateRecord::kPlayReversed, "door", 0});
    journal.restore(root.get(), kView);
    EXPECT_FALSE(door->isPlaying());
    EXPECT_FALSE(handle->isPlaying());

    journal.clear();
    // Rewinds are recorded with the default flag 0 and still act, unlike the play actions, where 0
    // means stop.
    journal.add({kView, AnimationStateRecord::kRewindToEnd, "door"});
    journal.restore(root.get(), kView);
    EXPECT_FLOAT_EQ(door->getPosition().x, 100);

    journal.clear();
    journal.add({kView, AnimationStateRecord::kRewindToBegin, "door"});
    journal.restore(root.get(), kView);
    EXPECT_FLOAT_EQ(door->getPosition().x, 0);

    // An unknown action is skipped.
    journal.clear();
    journal.add({kView, 9, "door", 1});
    journal.restore(root.get(), kView);
    EXPECT_FLOAT_EQ(door->getPosition().x, 0);
    EXPECT_FALSE(log.contains("Failed to find node"));
}

TEST_F(AnimationStateReplayTest, RecordsReplayInJournalOrderForTheirViewOnly) {
    // Rewound to the end, then to the beginning: the last one made wins.
    journal.add({kView, AnimationStateRecord::kRewindToEnd, "door"});
    journal.add({kView, AnimationStateRecord::kRewindToBegin, "door"});
    // This record belongs to the other view, so restoring kView must pass over it and leave lamp
    // enabled.
    journal.add({kView + 1, AnimationStateRecord::kEnable, "lamp", 0});
    journal.restore(root.get(), kView);
    EXPECT_FLOAT_EQ(door->getPosition().x, 0);
    EXPECT_TRUE(lamp->isEnabled());

    // Re-recording the first moves it behind the other.
    journal.add({kView, AnimationStateRecord::kRewindToEnd, "door"});
    // restore does not use up the records. The second call replays the whole journal, now with the
    // rewind to the end last, so door finishes at 100 instead of 0.
    journal.restore(root.get(), kView);
    EXPECT_FLOAT_EQ(door->getPosition().x, 100);

    // Played (2) and rewound to the end (5): two records, in that order.
    AnimationStateJournal other;
    other.add({kView, AnimationStateRecord::kPlay, "door", 1});
    other.add({kView, AnimationStateRecord::kRewindToEnd, "door"});
    EXPECT_EQ(actionsAndFlags(other), (std::vector<std::pair<uint32_t, uint8_t>>{{2, 1}, {5, 0}}));
}

TEST_F(AnimationStateReplayTest, MissingNodesWarnAndTheOthersStillApply) {
    // The two names that cannot be resolved come first, so the later records only apply if restore
    // carries on after them.
    journal.add({kView, AnimationStateRecord::kEnable, "ghost", 0});
    journal.add({kView, AnimationStateRecord::kEnable, "", 0});
    journal.add({kView, AnimationStateRecord::kEnable, "lamp", 0});
    journal.add({kView, AnimationStateRecord::kEnable, "root", 0});
    journal.restore(root.get(), kView);
    EXPECT_FALSE(lamp->isEnabled());
    EXPECT_FALSE(root->isEnabled());  // the root is searched too
    const auto lines = log.lines();
    int warnings = 0;
    for (const auto& line : lines) {
        if (line.find("Failed to find node") != std::string::npos) {
            ++warnings;
            EXPECT_NE(line.find("WARNING: Failed to find node: ghost"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(warnings, 1);  // the empty name is skipped without a line
    EXPECT_TRUE(log.contains("Animation state restored in: "));
}

TEST_F(AnimationStateReplayTest, NoSceneReplaysNothingButLogsTheTime) {
    journal.add({kView, AnimationStateRecord::kEnable, "lamp", 0});
    journal.restore(nullptr, kView);
    EXPECT_TRUE(lamp->isEnabled());
    // Exactly one line is expected, which also requires that building the scene and adding a
    // record log nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string line = log.lines()[0];
    EXPECT_NE(line.find("Animation state restored in: "), std::string::npos);
    EXPECT_NE(line.find(" msec"), std::string::npos);
}

TEST(AnimationStateJournalSectionTest, RoundTripIsByteIdentical) {
    AnimationStateJournal empty;
    std::vector<uint8_t> bytes;
    empty.writeSection(bytes);
    // An empty journal still writes its 8-byte header, count and then capacity, both 0, with no
    // slots behind it.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));

    AnimationStateJournal journal;
    // The view id has four different bytes, so a wrong byte order would show up when it is read
    // back.
    journal.add({0x01020304, AnimationStateRecord::kPlay, "door", 1});
    journal.add({kView, AnimationStateRecord::kEnable, "lamp", 0});
    bytes.clear();
    journal.writeSection(bytes);
    // The section holds every slot up to the capacity and not just the live records: 1024 slots of
    // 84 bytes are 86016, plus the 8-byte header.
    ASSERT_EQ(bytes.size(), 8u + 86016u);
    EXPECT_EQ(journal.sectionSize(), bytes.size());
    EXPECT_EQ(readU32(bytes, 0), 2u);
    EXPECT_EQ(readU32(bytes, 4), 1024u);
    // The first record, field by field.
    EXPECT_EQ(readU32(bytes, 8), 0x01020304u);
    EXPECT_EQ(readU32(bytes, 12), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[16])), "door");
    // Offsets inside a record: view id at 0, action at 4, the 64-byte name at 8, flag at 72 and
    // hash at 80, 84 bytes in total.
    EXPECT_EQ(bytes[8 + 72], 1);
    EXPECT_EQ(readU32(bytes, 8 + 80), 0x63C13C8Fu);
    for (size_t at : {73, 74, 75, 76, 77, 78, 79}) EXPECT_EQ(bytes[8 + at], 0) << at;
    // Dead slots are zeros.
    for (size_t at = 8 + 2 * 84; at < bytes.size(); ++at) ASSERT_EQ(bytes[at], 0) << at;

    journal.raiseReapplyDepth();
    AnimationStateJournal loaded;
    // Raised so that the check below can show that loading sets the depth back to 0.
    loaded.raiseReapplyDepth();
    size_t consumed = 0;
    std::vector<uint8_t> withTail = bytes;
    // The extra byte must not be counted in consumed, because a caller uses that value to find
    // where the next section starts.
    withTail.push_back(0xAB);  // the next section
    ASSERT_TRUE(loaded.readSection(withTail.data(), withTail.size(), &consumed));
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(loaded.count(), 2u);
    EXPECT_EQ(loaded.capacity(), 1024u);
    EXPECT_EQ(loaded.reapplyDepth(), 0);
    std::vector<uint8_t> again;
    loaded.writeSection(again);
    EXPECT_EQ(again, bytes);
}

TEST(AnimationStateJournalSectionTest, HostileSectionsFailAndLeaveTheJournalAlone) {
    AnimationStateJournal source;
    source.add({kView, AnimationStateRecord::kEnable, "door", 1});
    std::vector<uint8_t> good;
    source.writeSection(good);

    // Copies the good section and changes only its two header fields, so the header alone is the
    // reason for the refusal.
    const auto withHeader = [&good](uint32_t count, uint32_t capacity) {
        std::vector<uint8_t> bytes = good;
        putU32(bytes, 0, count);
        putU32(bytes, 4, capacity);
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // The length passed to readSection, kept apart from the vector's size so that a section
        // can be cut short without copying it.
        size_t available;
    } cases[] = {
        {"shorter than its header", good, 7},
        {"truncated records", good, good.size() - 1},
        {"more records than slots", withHeader(1025, 1024), good.size()},
        {"a capacity far past the data", withHeader(1, 0xFFFFFFFFu), good.size()},
        {"a capacity whose size wraps to 0 in 32 bits", withHeader(1, 0x40000000u), good.size()},
    };
    for (const auto& c : cases) {
        AnimationStateJournal journal;
        // A refused section must leave this record and the consumed value as they were, so
        // readSection has to check everything before it changes anything.
        journal.add({1, AnimationStateRecord::kEnable, "kept", 1});
        size_t consumed = 12345;
        EXPECT_FALSE(journal.readSection(c.bytes.data(), c.available, &consumed)) << c.what;
        EXPECT_EQ(consumed, 12345u) << c.what;
        ASSERT_EQ(journal.count(), 1u) << c.what;
        EXPECT_STREQ(journal.record(0).name, "kept") << c.what;
    }
    AnimationStateJournal journal;
    EXPECT_FALSE(journal.readSection(nullptr, 0, nullptr));
}

TEST(AnimationStateJournalSectionTest, LoadedNamesAreTerminatedAndHashesRecomputed) {
    AnimationStateJournal source;
    source.add({kView, AnimationStateRecord::kEnable, "door", 1});
    std::vector<uint8_t> bytes;
    source.writeSection(bytes);
    // The hash of the first record sits at offset 80 behind the 8-byte header.
    putU32(bytes, 8 + 80, 0xDEADBEEF);  // a damaged stored hash

    AnimationStateJournal journal;
    ASSERT_TRUE(journal.readSection(bytes.data(), bytes.size(), nullptr));
    EXPECT_EQ(journal.record(0).hash, 0x63C13C8Fu);
    // Replacement still finds the loaded record.
    journal.add({kView, AnimationStateRecord::kEnable, "door", 0});
    // One record means that add replaced the loaded one instead of appending a second beside it.
    ASSERT_EQ(journal.count(), 1u);
    EXPECT_EQ(journal.record(0).flag, 0);

    // A name filling all 64 bytes is cut at byte 63.
    std::memset(&bytes[8 + 8], 'z', 64);
    ASSERT_TRUE(journal.readSection(bytes.data(), bytes.size(), nullptr));
    EXPECT_EQ(std::string(journal.record(0).name), std::string(63, 'z'));
    EXPECT_EQ(journal.record(0).hash, AnimationStateRecord::hashName(std::string(63, 'z').c_str()));
}
