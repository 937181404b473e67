// The event sounds on the loopback device: the settings' rules (missing parts, types out of range,
// later entries, shared names, volumes), playing an event's sound to the device, and releasing.
#include "game/core/game_state/sound/event_sound_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/services/feature_call_journal.h"
#include "support/sound_world.h"

namespace {

using HOG::EventSoundPlayer;

// The two limits for a rendered block's level: above 0.05 a sound is heard, below 1e-4 there is
// silence. A level between them passes neither check, so a faint remainder cannot count as either.
constexpr double kAudible = 0.05;
constexpr double kSilent = 1e-4;

// One entry of the generated settings. An empty string leaves the key out altogether, so a key
// that is present with an empty value cannot be expressed here.
struct Item {
    std::string eventType;  // empty: no key
    std::string filename;   // empty: no key
    std::string volume;     // empty: no key
};

// Entries are tagged v0, v1 and so on in vector order, so a later entry is one with a higher
// index. {"7", "page_ogg", "1"} at index 0 becomes <v0><eventType v='7'/><filename
// v='page_ogg'/><volume v='1'/></v0>. Values go between single quotes unescaped, so they must not
// hold quotes or markup.
std::string settings(const std::vector<Item>& items) {
    std::string body;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string tag = "v" + std::to_string(i);
        body += "<" + tag + ">";
        if (!items[i].eventType.empty()) body += "<eventType v='" + items[i].eventType + "'/>";
        if (!items[i].filename.empty()) body += "<filename v='" + items[i].filename + "'/>";
        if (!items[i].volume.empty()) body += "<volume v='" + items[i].volume + "'/>";
        body += "</" + tag + ">";
    }
    return "<root><EventSoundPlayer><Sounds>" + body + "</Sounds></EventSoundPlayer></root>";
}

class EventSoundsOnLoopbackTest : public ::testing::Test {
protected:
    EventSoundsOnLoopbackTest() {
        // The journal is static and outlives a test, so calls left by an earlier one would spoil
        // the play counts.
        HOG::FeatureCallJournal::clear();
        // The tones are only offered as files here. Nothing is loaded yet, so an id of 0 from
        // getSoundId later proves that the player never loaded that name, or let it go again.
        for (const char* name : {"found_ogg", "door_ogg", "page_ogg", "added_ogg"})
            world.addFile(name, QXTest::oggTone(8192));
    }
    QX::SoundManager& sounds() { return world.sounds(); }
    // Goes from event type to sound id to buffer through the player, so load() must have run
    // first.
    QX::SoundBuffer* bufferOf(uint32_t type) { return sounds().soundBuffer(player->soundId(type)); }
    // The settings must be in place before the player reads them, hence the file is added first.
    void load(const std::string& document) {
        world.addFile(EventSoundPlayer::kConfigName, document);
        player = std::make_unique<EventSoundPlayer>();
        loaded = player->load();
    }

    QXTest::SoundWorld world;
    // Declared after the world and so destroyed before it: the player releases its sounds while
    // the sound manager still exists.
    std::unique_ptr<EventSoundPlayer> player;
    bool loaded = false;
};

TEST_F(EventSoundsOnLoopbackTest, MissingPartsLoadNothing) {
    struct Case {
        const char* what;
        const char* document;  // null: no document
        bool loaded;
    };
    // Only a missing document makes load() return false. A document that lacks the section or its
    // entries is a successful load of nothing.
    const Case cases[] = {
        {"no document", nullptr, false},
        {"no EventSoundPlayer", "<root><Other/></root>", true},
        {"no Sounds", "<root><EventSoundPlayer/></root>", true},
        {"empty Sounds", "<root><EventSoundPlayer><Sounds/></EventSoundPlayer></root>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own world, so no settings carry over, and the player declared after
        // it is destroyed first.
        QXTest::SoundWorld fresh;
        fresh.addFile("found_ogg", QXTest::oggTone(8192));
        if (c.document) fresh.addFile(EventSoundPlayer::kConfigName, c.document);
        EventSoundPlayer events;
        EXPECT_EQ(events.load(), c.loaded);
        for (uint32_t type = 0; type < EventSoundPlayer::kEventCount; ++type) EXPECT_EQ(events.soundId(type), 0u);
        EXPECT_EQ(fresh.sounds().getSoundId("found_ogg"), 0u);
    }
}

TEST_F(EventSoundsOnLoopbackTest, KnownTypesWithANameGetTheirSoundInGroupZero) {
    // Types 11 and -1 lie just outside the range on either side, while 10 is the last one
    // accepted.
    load(settings({
        {"0", "found_ogg", "0.5"},
        {"10", "door_ogg", "1"},
        {"11", "page_ogg", "1"},
        {"-1", "page_ogg", "1"},
        {"4", "", "1"},
        {"", "added_ogg", "0.25"},  // no type: type 0, replacing the first
    }));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(sounds().getSoundId("page_ogg"), 0u) << "types out of range load nothing";
    // Type 4 is in range, but without a file name its slot stays at 0.
    EXPECT_EQ(player->soundId(4), 0u);
    ASSERT_NE(bufferOf(0), nullptr);
    EXPECT_EQ(bufferOf(0)->name, "added_ogg");
    EXPECT_FLOAT_EQ(bufferOf(0)->volume, 0.25f);
    ASSERT_NE(bufferOf(10), nullptr);
    EXPECT_EQ(bufferOf(10)->name, "door_ogg");
    for (uint32_t type : {0u, 10u}) {
        EXPECT_EQ(bufferOf(type)->group, 0);
        EXPECT_EQ(bufferOf(type)->priority, 0u);
        EXPECT_FALSE(bufferOf(type)->looped);
    }
    // The replaced entry gave its reference back.
    EXPECT_EQ(sounds().getSoundId("found_ogg"), 0u);
}

TEST_F(EventSoundsOnLoopbackTest, TwoEntriesOfOneNameShareABufferAndItGoesWithThePlayer) {
    // The first entry takes one reference and the second another. The third replaces type 7 with
    // the same sound, so what it takes is balanced by what the replaced entry gives back, and the
    // count stays at 2.
    load(settings({{"7", "page_ogg", "1"}, {"9", "page_ogg", "1"}, {"7", "page_ogg", "1"}}));
    const uint32_t id = player->soundId(7);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(player->soundId(9), id);
    EXPECT_EQ(sounds().soundBuffer(id)->refCount, 2);
    player.reset();
    EXPECT_EQ(sounds().soundBuffer(id), nullptr) << "released by the player";
    EXPECT_EQ(EventSoundPlayer::instancePtr(), nullptr);
}

TEST_F(EventSoundsOnLoopbackTest, AnAlreadyLoadedSoundIsTakenByName) {
    // The test itself holds the first reference, so the buffer must outlive the player that joins
    // it.
    const unsigned int id = world.load("bell_ogg", 8192, 2);
    load(settings({{"1", "bell_ogg", "1"}}));
    EXPECT_EQ(player->soundId(1), id);
    player.reset();
    EXPECT_NE(sounds().soundBuffer(id), nullptr) << "the first holder's reference stays";
}

TEST_F(EventSoundsOnLoopbackTest, AnEventPlaysItsSoundOnTheDevice) {
    load(settings({{"8", "added_ogg", "1"}, {"6", "found_ogg", ""}}));
    EXPECT_LT(world.render(), kSilent);
    player->play(8);
    EXPECT_EQ(HOG::FeatureCallJournal::count("EventSoundPlayer::play 8"), 1u);
    ASSERT_EQ(sounds().audibleHandles().size(), 1u);
    EXPECT_GT(world.render(), kAudible);
    EXPECT_GT(world.render(), kAudible);
    world.run(8);
    EXPECT_LT(world.render(), kSilent) << "the sound has ended";

    // Without a volume key the sound plays at volume 0; a type without a sound plays nothing.
    player->play(6);
    // The instance is started even at volume 0 and is listed among the audible handles, so the
    // list shows what was started and the rendered level shows what is heard.
    EXPECT_EQ(sounds().audibleHandles().size(), 1u);
    EXPECT_LT(world.render(), kSilent);
    world.run(8);
    // Types 0 and 5 are in range but have no entry, and 11 is out of range; both kinds are
    // ignored.
    for (uint32_t type : {0u, 5u, 11u}) player->play(type);
    EXPECT_TRUE(sounds().audibleHandles().empty());
}

TEST_F(EventSoundsOnLoopbackTest, EachPlayStartsANewInstance) {
    load(settings({{"2", "door_ogg", "1"}}));
    // No block is mixed between the two calls, so the first instance is still there when the
    // second starts.
    player->play(2);
    player->play(2);
    EXPECT_EQ(sounds().audibleHandles().size(), 2u);
}

}  // namespace
