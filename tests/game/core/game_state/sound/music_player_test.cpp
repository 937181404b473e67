// The music player: its starting state, reading the track list, the random choice with its guards
// for no, one and several tracks, and on the loopback device the tracks it loads, plays, follows
// with another when one ends, stops and releases.
#include "game/core/game_state/sound/music_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "support/memory_file_reader.h"
#include "support/sound_world.h"
#include "support/test_support.h"

using HOG::MusicPlayer;
using Track = MusicPlayer::Track;

namespace {

// `extra` goes in ahead of the track list, which lets a test add a key such as CheckPeriod. The
// names run from track0_ogg upward, and a count of 2 gives v0 with track0_ogg and v1 with
// track1_ogg.
std::string trackList(int count, const std::string& extra = "") {
    std::string items;
    for (int i = 0; i < count; ++i)
        items += "<v" + std::to_string(i) + "><filename v='track" + std::to_string(i) + "_ogg'/></v" +
                 std::to_string(i) + ">";
    return "<root><MusicPlayerConfig>" + extra + "<TrackList>" + items + "</TrackList></MusicPlayerConfig></root>";
}

// There is no sound world in this fixture, so these tests see the choice of track and the player's
// own fields, not any playback.
class MusicPlayerTest : public ::testing::Test {
protected:
    MusicPlayerTest() {
        HOG::FeatureCallJournal::clear();
        // A fixed seed makes the random choices the same on every run.
        QX::srand(7);
    }
    QXTest::MemoryFileSystem files;
    MusicPlayer player;
};

TEST_F(MusicPlayerTest, StartsIdle) {
    EXPECT_FALSE(player.loaded);
    EXPECT_EQ(player.trackCount, 0u);
    // currentTrack is the last track chosen and playingTrack the one that is on. Both use -1 for
    // none, because 0 is a valid index.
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

TEST_F(MusicPlayerTest, OneTrackIsPlayedAgainAndTwoAlternate) {
    // With a single track the rule against repeating the last one has to give way, or nothing
    // could follow it.
    player.addTrack("only");
    for (int i = 0; i < 3; ++i) {
        player.playRandomTrack();
        EXPECT_EQ(player.playingTrack, 0);
    }
    player.addTrack("second");
    // With two tracks, avoiding the last one leaves a single candidate, so the choice must
    // alternate whatever the random numbers are.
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
    for (int i = 0; i < 200; ++i) {
        // On the first pass this is -1, so the check against a repeat only begins to bite on the
        // second. From then on three of the four tracks are candidates.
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
    // With one track in the list, -1 is below the range, 1 is just past the end, and 16 is also
    // past the sixteen slots.
    for (int32_t index : {-1, 1, 16}) {
        player.playTrack(index);
        EXPECT_EQ(player.playingTrack, -1);
    }
    player.playTrack(0);
    EXPECT_EQ(player.playingTrack, 0);
    EXPECT_EQ(player.tracks[0].played, 1u);
}

TEST_F(MusicPlayerTest, ReadsAtMostSixteenTracksOnce) {
    // Eighteen entries for sixteen slots: track0_ogg to track15_ogg are kept in order and the last
    // two are dropped.
    files.addFile(MusicPlayer::kConfigName, trackList(18, "<CheckPeriod v='3.5'/>"));
    player.loadConfig();
    EXPECT_TRUE(player.loaded);
    EXPECT_EQ(player.trackCount, 16u);
    EXPECT_EQ(player.checkPeriod, 3.5f);
    EXPECT_STREQ(player.tracks[15].filename.data(), "track15_ogg");
    // Setting the period by hand exposes a second read: had loadConfig() run again, it would have
    // put 3.5 back.
    player.checkPeriod = 9.0f;
    player.loadConfig();
    EXPECT_EQ(player.checkPeriod, 9.0f);
    EXPECT_EQ(player.trackCount, 16u);
}

TEST_F(MusicPlayerTest, TheCheckPeriodDefaultsByWhatIsMissing) {
    struct Case {
        // The period has two defaults. Without a document or section the player's initial 2.0
        // stays, while a section without the key gives 1.0. `loaded` becomes true only in the case
        // that has a track list, so a section alone is not enough.
        const char* document;  // null: none
        float period;
        bool loaded;
    };
    // Kept in a variable of its own because the table stores just a pointer to its text.
    const std::string withoutPeriod = trackList(1);
    const Case cases[] = {
        {nullptr, 2.0f, false},
        {"<root/>", 2.0f, false},
        {"<root><MusicPlayerConfig/></root>", 1.0f, false},
        {withoutPeriod.c_str(), 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document ? c.document : "(none)");
        // The file system is shared by the cases and a document is never removed, so the case
        // without one has to come first. Each later document takes the place of the one before.
        if (c.document) files.addFile(MusicPlayer::kConfigName, c.document);
        MusicPlayer fresh;
        fresh.loadConfig();
        EXPECT_EQ(fresh.checkPeriod, c.period);
        EXPECT_EQ(fresh.loaded, c.loaded);
    }
}

TEST_F(MusicPlayerTest, ALongFileNameIsCutTo63Characters) {
    // A name that is too long is cut, not refused: addTrack() still returns true for 70
    // characters.
    const std::string name(70, 'm');
    EXPECT_TRUE(player.addTrack(name));
    EXPECT_EQ(std::string(player.tracks[0].filename.data()), name.substr(0, 63));
}

// The player over sounds on the loopback device: tracks are tones made in the test.
class MusicOnLoopbackTest : public ::testing::Test {
protected:
    MusicOnLoopbackTest() { QX::srand(11); }

    // Registers `count` tones of `frames` each as track0_ogg.. and the settings naming them.
    void addTracks(int count, int64_t frames, const std::string& extra = "<CheckPeriod v='0.5'/>") {
        // The tones and the settings must both exist before loadConfig(), which loads the sounds
        // as it reads the list.
        for (int i = 0; i < count; ++i) world.addFile("track" + std::to_string(i) + "_ogg", QXTest::oggTone(frames));
        world.addFile(MusicPlayer::kConfigName, trackList(count, extra));
    }
    QX::SoundManager& sounds() { return world.sounds(); }
    // Counts the log lines that contain the text. Unlike contains(), it can show that something
    // was logged zero times.
    size_t logged(const std::string& text) {
        const std::vector<std::string> lines = world.log().lines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    QX::SoundBuffer* buffer(uint32_t id) { return sounds().soundBuffer(id); }
    // A play frame: the manager's update, a block mixed, then the player's check.
    void frame(MusicPlayer& player, float dt) {
        // The block is mixed before the player's check, so a track that ends in this block can be
        // found ended in the same frame.
        world.run(1);
        player.update(dt);
    }

    // The tests keep their player in a local variable, so it is destroyed before this world and
    // its sound manager.
    QXTest::SoundWorld world;
};

TEST_F(MusicOnLoopbackTest, LoadsEveryTrackInTheMusicGroupAndLogsIt) {
    addTracks(2, 4410);
    MusicPlayer player;
    player.loadConfig();
    ASSERT_EQ(player.trackCount, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(player.tracks[i].soundId, 0u);
        ASSERT_NE(buffer(player.tracks[i].soundId), nullptr);
        EXPECT_EQ(buffer(player.tracks[i].soundId)->group, 1);
        EXPECT_FLOAT_EQ(buffer(player.tracks[i].soundId)->volume, 1.0f);
        EXPECT_FALSE(buffer(player.tracks[i].soundId)->looped);
        EXPECT_TRUE(world.log().contains("MusicPlayer::loadSoundResource(...), track" + std::to_string(i) + "_ogg"));
    }
    // Loading the list starts nothing; a track has to be asked for.
    EXPECT_EQ(player.playingTrack, -1);
}

TEST_F(MusicOnLoopbackTest, AnAlreadyLoadedSoundIsSharedAndAMissingOneLeavesTheSlotSilent) {
    world.load("track0_ogg", 4410, 2);                      // loaded by someone else first, in the ambient group
    world.addFile(MusicPlayer::kConfigName, trackList(2));  // track1_ogg does not exist
    MusicPlayer player;
    player.loadConfig();
    EXPECT_EQ(player.tracks[0].soundId, sounds().getSoundId("track0_ogg"));
    sounds().releaseSound(player.tracks[0].soundId);  // the look-up's own reference
    // The player found this sound by name and took it as it was, so it never logged a load for it.
    EXPECT_EQ(logged("MusicPlayer::loadSoundResource(...), track0_ogg"), 0u);
    // A slot without a sound can still be chosen: playTrack() records the index and logs the name,
    // but no instance starts. So playingTrack alone does not mean that something is heard.
    player.playTrack(1);
    EXPECT_FALSE(player.isTrackPlaying(1));
    EXPECT_EQ(player.playingTrack, 1);
    EXPECT_TRUE(world.log().contains("MusicPlayer::playTrack(...), play track: track1_ogg"));
}

TEST_F(MusicOnLoopbackTest, ATrackReachesTheDeviceInTheMusicGroupsVolume) {
    addTracks(1, 44100);
    MusicPlayer player;
    player.loadConfig();
    player.playRandomTrack();
    ASSERT_EQ(player.playingTrack, 0);
    const uint32_t handle = player.tracks[0].instance;
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(sounds().isPlaying(handle));
    EXPECT_EQ(player.tracks[0].played, 1u);
    EXPECT_TRUE(world.log().contains("MusicPlayer::playTrack(...), play track: track0_ogg"));
    // A 0.25 sine gives an RMS near 0.25 / sqrt(2) on each channel's share.
    const std::vector<double> loud = world.run(3);
    // 0.25 / sqrt(2) is about 0.18, so 0.05 leaves ample room for the share that each channel
    // gets.
    for (double level : loud) EXPECT_GT(level, 0.05);

    // The music group's volume drives it (the mixer ramps the gain over one block).
    sounds().setGroupVolume(1, 0.0f);
    // This block holds the ramp down to zero and its levels are dropped; the two after it must be
    // silent.
    world.run(1);
    for (double level : world.run(2)) EXPECT_LT(level, 1e-4);
}

TEST_F(MusicOnLoopbackTest, AnEndedTrackIsFollowedByAnotherWithinTheCheckPeriod) {
    // Tracks of 0.2 s; a check every 0.5 s of play frames of 0.125 s.
    addTracks(2, 8820);
    MusicPlayer player;
    player.loadConfig();
    player.playRandomTrack();
    std::vector<int32_t> order{player.playingTrack};
    std::vector<int> startFrames{0};
    for (int f = 1; f <= 40; ++f) {
        // The serial marks one start of a track, so a change shows a new start. It is read before
        // the frame because the update may move playingTrack to the other slot.
        const uint32_t before = player.tracks[size_t(player.playingTrack)].serial;
        frame(player, 0.125f);
        const Track& now = player.tracks[size_t(player.playingTrack)];
        if (now.serial != before) {
            order.push_back(player.playingTrack);
            startFrames.push_back(f);
        }
    }
    // Gaps of at most eight frames leave room for five follow-ups in 40 frames, so five starts in
    // all, the first included, is a modest demand.
    ASSERT_GE(order.size(), 5u);
    for (size_t i = 1; i < order.size(); ++i) {
        EXPECT_NE(order[i], order[i - 1]) << "start " << i;
        // Checks fall on every fourth frame only, and the first after an end finds it.
        EXPECT_EQ(startFrames[i] % 4, 0) << "start " << i;
        // Four frames of 0.125 s make one period of 0.5 s. A 0.2 s track started at one check
        // should be over by the next, and the limit of eight frames allows one check more.
        EXPECT_LE(startFrames[i] - startFrames[i - 1], 8) << "start " << i;
    }
    // Only the playing track holds its sound; the ended one gave its reference back.
    const int32_t idle = 1 - player.playingTrack;
    // This slot has been played before, yet it looks unused: moving on to the next track clears
    // the ended one. As the player held the only reference, the sound is unloaded too.
    EXPECT_EQ(player.tracks[size_t(idle)].soundId, 0u);
    EXPECT_EQ(player.tracks[size_t(idle)].played, 0u);
    EXPECT_EQ(sounds().getSoundId("track" + std::to_string(idle) + "_ogg"), 0u) << "unloaded";
}

TEST_F(MusicOnLoopbackTest, OneTrackStartsAgainAfterEachEnd) {
    addTracks(1, 8820);
    MusicPlayer player;
    player.loadConfig();
    player.playRandomTrack();
    int starts = 1;
    // The index stays at 0 throughout, so only the serial can show that the track was started
    // again.
    uint32_t serial = player.tracks[0].serial;
    for (int f = 0; f < 30; ++f) {
        frame(player, 0.125f);
        EXPECT_EQ(player.playingTrack, 0);
        if (player.tracks[0].serial != serial) {
            ++starts;
            serial = player.tracks[0].serial;
        }
    }
    // Thirty frames of 0.125 s hold seven checks, at frames 4, 8 and so on to 28. Four starts need
    // only three of them to find the track ended.
    EXPECT_GE(starts, 4);
    // Still audible after several restarts.
    double loudest = 0.0;
    // Written out instead of calling frame(), because the levels that run() returns are needed.
    // The loudest of ten blocks is taken since the track may have ended before a check restarts
    // it, which leaves some blocks silent.
    for (int f = 0; f < 10; ++f) {
        for (double level : world.run(1)) loudest = std::max(loudest, level);
        player.update(0.125f);
    }
    EXPECT_GT(loudest, 0.05);
}

TEST_F(MusicOnLoopbackTest, APlayingTrackIsLeftAloneByTheCheck) {
    addTracks(2, 441000);  // ten seconds
    MusicPlayer player;
    player.loadConfig();
    player.playTrack(1);
    const uint32_t serial = player.tracks[1].serial;
    for (int f = 0; f < 10; ++f) frame(player, 0.125f);
    EXPECT_EQ(player.playingTrack, 1);
    // An unchanged serial shows that the track was not restarted, which the index alone would not
    // reveal.
    EXPECT_EQ(player.tracks[1].serial, serial);
    EXPECT_TRUE(player.isTrackPlaying(1));
    // Ten frames of 0.125 s make 1.25 s. Checks at 0.5 s and 1.0 s each use up one period, and
    // 0.25 s is left on the timer.
    EXPECT_FLOAT_EQ(player.checkTimer, 0.25f) << "two checks made, a quarter second since";
}

TEST_F(MusicOnLoopbackTest, WithNoTrackPlayingTheCheckStartsNothing) {
    addTracks(2, 8820);
    MusicPlayer player;
    player.loadConfig();
    // Twelve frames make 1.5 s, enough for three checks. The check only follows up a track that
    // was started, and here none was.
    for (int f = 0; f < 12; ++f) frame(player, 0.125f);
    EXPECT_EQ(player.playingTrack, -1);
    EXPECT_EQ(logged("MusicPlayer::playTrack(...), play track: track0_ogg") +
                  logged("MusicPlayer::playTrack(...), play track: track1_ogg"),
              0u);
}

TEST_F(MusicOnLoopbackTest, LeavingStopsTheTrackAndComingBackChoosesAnother) {
    addTracks(2, 441000);
    MusicPlayer player;
    player.loadConfig();
    player.playRandomTrack();
    const int32_t first = player.playingTrack;
    const uint32_t handle = player.tracks[size_t(first)].instance;
    player.stopPlaying();
    EXPECT_FALSE(sounds().isPlaying(handle));
    EXPECT_EQ(player.playingTrack, -1);
    // Unlike playingTrack, the last choice survives the stop. The next random choice needs it in
    // order to avoid the same track.
    EXPECT_EQ(player.currentTrack, first);
    EXPECT_EQ(player.tracks[size_t(first)].instance, 0u);
    EXPECT_EQ(player.tracks[size_t(first)].soundId, 0u);
    EXPECT_EQ(player.tracks[size_t(first)].played, 0u);
    world.run(8);
    EXPECT_LT(world.render(), 1e-4) << "silent once left";

    player.playRandomTrack();
    // With two tracks and the first one remembered, the other is the only candidate.
    EXPECT_NE(player.playingTrack, first);
    EXPECT_TRUE(player.isTrackPlaying(player.playingTrack));
    // The cleared slot looks its sound up again by name when it is next started.
    player.stopPlaying();
    player.playTrack(first);
    EXPECT_NE(player.tracks[size_t(first)].soundId, 0u);
    EXPECT_TRUE(player.isTrackPlaying(first));
}

TEST_F(MusicOnLoopbackTest, StopReleasesEveryTrackOnceAndIsSafeTwice) {
    addTracks(3, 441000);
    // Loaded by the test and not in the track list, so the player has no claim on it.
    world.load("shared_ogg", 4410);
    MusicPlayer player;
    player.loadConfig();
    player.playTrack(2);
    const uint32_t handle = player.tracks[2].instance;
    // The ids are copied first because stop() sets them to 0 in the slots.
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 3; ++i) ids.push_back(player.tracks[i].soundId);
    player.stop();
    for (uint32_t i = 0; i < 3; ++i) {
        // This covers tracks 0 and 1 as well, which were loaded with the list but never played.
        EXPECT_EQ(buffer(ids[i]), nullptr) << "track " << i;
        EXPECT_EQ(player.tracks[i].soundId, 0u);
    }
    EXPECT_FALSE(sounds().isPlaying(handle));
    // The slots now hold no ids, so a second call has nothing to release and must not take
    // references from others.
    player.stop();
    EXPECT_NE(sounds().getSoundId("shared_ogg"), 0u) << "another's sound stays";
}

TEST_F(MusicOnLoopbackTest, AReusedHandleIsNotTakenForTheTracksOwn) {
    addTracks(1, 4410);
    MusicPlayer player;
    player.loadConfig();
    player.playTrack(0);
    const uint32_t handle = player.tracks[0].instance;
    world.run(8);  // the track ends and its handle is freed
    // Confirms that the old handle is free while the player still has it stored; otherwise the
    // rest would prove nothing.
    ASSERT_EQ(sounds().sound(handle), nullptr);
    // Fill the handles round to the freed one with a long sound of another.
    const unsigned int other = world.load("long_ogg", 441000, 2, 1.0f, true);
    unsigned int taken = 0;
    // Handles are given out in turn, so starting sounds in a row comes back to the freed one. The
    // other sound is looped and does not end meanwhile, and the limit ends the loop if the handle
    // never returns.
    for (int i = 0; i < 63 && taken != handle; ++i) taken = sounds().playSound(other);
    ASSERT_EQ(taken, handle);
    // The stored handle is valid again and its sound is playing, but it belongs to another start.
    // A test of the handle alone would answer true here, and stopPlaying() would then cut off a
    // stranger's sound.
    EXPECT_FALSE(player.isTrackPlaying(0));
    player.stopPlaying();
    EXPECT_TRUE(sounds().isPlaying(handle)) << "the other sound plays on";
}

}  // namespace
