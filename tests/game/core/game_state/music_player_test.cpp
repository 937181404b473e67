// The music player: its starting state, reading the track list, and the random choice with its
// guards for no, one and several tracks.
#include "game/core/game_state/music_player.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/random.h"
#include "game/core/game_state/feature_call_journal.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

using HOG::MusicPlayer;

namespace {

// The extra text goes inside MusicPlayerConfig, ahead of the TrackList, so a test can add a
// setting such as CheckPeriod. The names count up from track0_ogg, which lets a test tell by name
// which entry landed in which slot.
std::string trackList(int count, const std::string& extra = "") {
    std::string items;
    for (int i = 0; i < count; ++i)
        items += "<v" + std::to_string(i) + "><filename v='track" + std::to_string(i) + "_ogg'/></v" +
                 std::to_string(i) + ">";
    return "<root><MusicPlayerConfig>" + extra + "<TrackList>" + items + "</TrackList></MusicPlayerConfig></root>";
}

class MusicPlayerTest : public ::testing::Test {
protected:
    // The call journal is shared between tests, so it is emptied here. The fixed seed makes the
    // random picks the same on each run.
    MusicPlayerTest() {
        HOG::FeatureCallJournal::clear();
        QX::srand(7);
    }
    QXTest::MemoryFileSystem files;
    MusicPlayer player;
};

TEST_F(MusicPlayerTest, StartsIdle) {
    EXPECT_FALSE(player.loaded);
    EXPECT_EQ(player.trackCount, 0u);
    EXPECT_EQ(player.currentTrack, -1);
    EXPECT_EQ(player.playingTrack, -1);
    EXPECT_EQ(player.checkTimer, 0.0f);
    EXPECT_EQ(player.checkPeriod, 2.0f);
}

TEST_F(MusicPlayerTest, WithoutTracksARandomTrackStartsNothing) {
    player.playRandomTrack();
    EXPECT_EQ(player.currentTrack, -1);
    EXPECT_EQ(player.playingTrack, -1);
    EXPECT_TRUE(HOG::FeatureCallJournal::calls().empty());
}

// With one track there is no other to choose, so index 0 comes up again. Once a second is added,
// avoiding the last track leaves a single candidate, and the picks must go back and forth.
TEST_F(MusicPlayerTest, OneTrackIsPlayedAgainAndTwoAlternate) {
    player.addTrack("only");
    for (int i = 0; i < 3; ++i) {
        player.playRandomTrack();
        EXPECT_EQ(player.playingTrack, 0);
    }
    player.addTrack("second");
    int32_t last = player.currentTrack;
    for (int i = 0; i < 10; ++i) {
        player.playRandomTrack();
        EXPECT_NE(player.currentTrack, last);
        last = player.currentTrack;
    }
}

TEST_F(MusicPlayerTest, ANewRandomTrackAvoidsTheLastOneAndReachesEveryOther) {
    for (int i = 0; i < 4; ++i) player.addTrack("t" + std::to_string(i));
    std::set<int32_t> seen;
    // On the first turn the last track is -1, so all four indices are allowed; after that three
    // remain. Two hundred draws give the set ample chance to collect all four.
    for (int i = 0; i < 200; ++i) {
        const int32_t before = player.currentTrack;
        player.playRandomTrack();
        ASSERT_NE(player.currentTrack, before);
        ASSERT_GE(player.currentTrack, 0);
        ASSERT_LT(player.currentTrack, 4);
        EXPECT_EQ(player.playingTrack, player.currentTrack);
        seen.insert(player.currentTrack);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(MusicPlayerTest, ATrackOutsideTheListIsNotPlayed) {
    player.addTrack("a");
    // These are one below the range, one past the single track added, and far past it. A bad index
    // leaves playingTrack at -1 and is not clamped to track 0.
    for (int32_t index : {-1, 1, 16}) {
        player.playTrack(index);
        EXPECT_EQ(player.playingTrack, -1);
    }
    player.playTrack(0);
    EXPECT_EQ(player.playingTrack, 0);
    // The three refused calls have not counted as plays.
    EXPECT_EQ(player.tracks[0].played, 1u);
}

TEST_F(MusicPlayerTest, ReadsAtMostSixteenTracksOnce) {
    // Two entries more than fit: track16 and track17 are dropped, and slot 15 holds the last one
    // kept.
    files.addFile(MusicPlayer::kConfigName, trackList(18, "<CheckPeriod v='3.5'/>"));
    player.loadConfig();
    EXPECT_TRUE(player.loaded);
    EXPECT_EQ(player.trackCount, 16u);
    EXPECT_EQ(player.checkPeriod, 3.5f);
    EXPECT_STREQ(player.tracks[15].filename.data(), "track15_ogg");
    // A value the document does not contain. A second load that read the file again would put 3.5
    // back.
    player.checkPeriod = 9.0f;
    player.loadConfig();
    EXPECT_EQ(player.checkPeriod, 9.0f);
    EXPECT_EQ(player.trackCount, 16u);
}

TEST_F(MusicPlayerTest, TheCheckPeriodDefaultsByWhatIsMissing) {
    struct Case {
        const char* document;  // null: none
        float period;
        bool loaded;
    };
    const std::string withoutPeriod = trackList(1);
    // The 2.0 of a new player survives while there is no MusicPlayerConfig element to read. Once
    // that element exists, a missing CheckPeriod gives 1.0 instead, with or without tracks.
    const Case cases[] = {
        {nullptr, 2.0f, false},
        {"<root/>", 2.0f, false},
        {"<root><MusicPlayerConfig/></root>", 1.0f, false},
        {withoutPeriod.c_str(), 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document ? c.document : "(none)");
        // The case without a document has to come first, because the file system lasts for the
        // whole loop and keeps what was added.
        if (c.document) files.addFile(MusicPlayer::kConfigName, c.document);
        // A new player for each case, since one that has loaded ignores a further load.
        MusicPlayer fresh;
        fresh.loadConfig();
        EXPECT_EQ(fresh.checkPeriod, c.period);
        EXPECT_EQ(fresh.loaded, c.loaded);
    }
}

TEST_F(MusicPlayerTest, ALongFileNameIsCutTo63Characters) {
    // The name is shortened from 70 characters, not refused: addTrack still returns true. Reading
    // it back as a C string also needs a terminator right after the 63rd character.
    const std::string name(70, 'm');
    EXPECT_TRUE(player.addTrack(name));
    EXPECT_EQ(std::string(player.tracks[0].filename.data()), name.substr(0, 63));
}

}  // namespace
