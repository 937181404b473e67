// The sound manager's rules: admission and the volume ladder, handles and ids, references, volume
// groups and fades, and the failure values without a device.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/sound_world.h"

namespace {

using QXTest::SoundWorld;

// Reads the gain back from OpenAL, so the tests see what was really set on the source and not just
// the manager's own figure. The result is -1, which no source can have as its gain, when the
// handle has no instance or the instance has no source.
float sourceGain(QX::SoundManager& sounds, unsigned int handle) {
    QX::Sound* sound = sounds.sound(handle);
    if (!sound || !sound->hasSource) return -1.0f;
    ALfloat gain = -1.0f;
    alGetSourcef(sound->source, AL_GAIN, &gain);
    return gain;
}

TEST(SoundManagerTest, SixEqualSoundsTheSixthPushesOutTheLowest) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int id = world.load("beep_ogg", 40000, 0, 1.0f, true, 10);
    std::vector<unsigned int> handles;
    for (int i = 0; i < 5; ++i) handles.push_back(sounds.playSound(id));
    // A new sound weighs 10 × 1.0 and sorts behind the loudest (equal weights keep their order), ahead of
    // those the ladder turned down: each newcomer goes second.
    const std::vector<unsigned int> audible{handles[0], handles[4], handles[3], handles[2], handles[1]};
    // Traced for the first three: the second sound goes behind the first and drops to 0.8. The
    // third weighs 10, which ties with the first and beats the second's 8, so it goes between them
    // and the second falls to 0.6.
    EXPECT_EQ(sounds.audibleHandles(), audible);
    const float ladder[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(sounds.sound(audible[size_t(i)])->volume, ladder[i]);
        EXPECT_FLOAT_EQ(sourceGain(sounds, audible[size_t(i)]), ladder[i]);
    }

    // 10 × 1.0 beats the lowest's 10 × 0.2, which is pushed out.
    const unsigned int sixth = sounds.playSound(id);
    ASSERT_NE(sixth, 0u);
    // The sixth takes second place, the next three each move down one step, and handles[1], which
    // stood last at 0.2, loses its place.
    const std::vector<unsigned int> expected{handles[0], sixth, handles[4], handles[3], handles[2]};
    EXPECT_EQ(sounds.audibleHandles(), expected);
    QX::Sound* pushed = sounds.sound(handles[1]);
    ASSERT_NE(pushed, nullptr);  // keeps its handle until an update releases it
    EXPECT_FALSE(pushed->hasSource);
    EXPECT_FLOAT_EQ(pushed->volume, 0.0f);
    // A handle that still resolves is no proof of sound: sound() finds the instance, while
    // isPlaying is already false without a source.
    EXPECT_FALSE(sounds.isPlaying(handles[1]));
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(sounds.sound(expected[size_t(i)])->volume, ladder[i]);
}

TEST(SoundManagerTest, AdmissionComparesWithTheLowestAudibleSoundInEveryGroup) {
    struct Case {
        const char* what;
        uint32_t playingPriority;
        int group;
        uint32_t priority;
        float volume;
        bool admitted;
    };
    // With five sounds of priority 10 playing, the lowest weighs 10 × 0.2 = 2. A newcomer weighs
    // its priority times its own volume and must exceed that: 3 × 1.0 gets in, while 2 × 1.0 and
    // 10 × 0.2 only tie and are refused. With priority 0 everything weighs 0, so nothing can win.
    const Case cases[] = {
        {"equal weight beats the lowest after the ladder", 10, 0, 10, 1.0f, true},
        {"a tie with the lowest is refused", 10, 0, 2, 1.0f, false},
        {"just above the lowest", 10, 0, 3, 1.0f, true},
        {"the sound's own volume counts", 10, 0, 10, 0.2f, false},
        {"priority 0 never beats priority 0", 0, 0, 0, 1.0f, false},
        {"group 1 is refused like group 0", 10, 1, 2, 1.0f, false},
        {"group 1 above the lowest", 10, 1, 3, 1.0f, true},
        {"group 2 of priority 0", 0, 2, 0, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundWorld world;
        QX::SoundManager& sounds = world.sounds();
        const unsigned int playing = world.load("playing_ogg", 40000, 0, 1.0f, true, c.playingPriority);
        for (int i = 0; i < 5; ++i) ASSERT_NE(sounds.playSound(playing), 0u);
        const unsigned int id = world.load("new_ogg", 40000, c.group, c.volume, true, c.priority);
        const unsigned int handle = sounds.playSound(id);
        EXPECT_EQ(handle != 0, c.admitted);
        // The number stays at five either way: an admitted group 0 sound replaces the lowest, and
        // one of another group passes the same comparison but takes no place on the ladder.
        EXPECT_EQ(sounds.audibleHandles().size(), 5u);
        if (handle && c.group != 0) {
            const std::vector<unsigned int> audible = sounds.audibleHandles();
            EXPECT_EQ(std::count(audible.begin(), audible.end(), handle), 0) << "only group 0 takes voices";
            // Outside group 0 the ladder does not apply, so the instance starts at full volume.
            EXPECT_FLOAT_EQ(sounds.sound(handle)->volume, 1.0f);
        }
    }
}

TEST(SoundManagerTest, TheSixtyFourthInstanceFindsNoHandle) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    // Group 1 sounds take none of the five ladder places, so here the handles alone set the limit.
    // They run from 1 to 63, as 0 is the value for failure.
    const unsigned int id = world.load("music_ogg", 100, 1, 1.0f, true);
    std::set<unsigned int> handles;
    for (int i = 0; i < 63; ++i) handles.insert(sounds.playSound(id));
    EXPECT_EQ(handles.size(), 63u);
    EXPECT_EQ(*handles.begin(), 1u);
    EXPECT_EQ(*handles.rbegin(), 63u);
    EXPECT_EQ(sounds.playSound(id), 0u);
}

TEST(SoundManagerTest, AnInstanceIsReleasedOnlyAfterMoreThanFiveUpdates) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int id = world.load("click_ogg", 100, 1);
    const unsigned int handle = sounds.playSound(id);
    ASSERT_EQ(handle, 1u);
    world.render();  // the 100 frames are over; the spent buffer stays queued until the next update
    EXPECT_TRUE(sounds.isPlaying(handle));
    // The first update takes back the spent buffer and playing ends. The handle then lasts through
    // the sixth update and is gone after the seventh, so code that holds it can still look the
    // instance up for a few frames.
    for (int update = 1; update <= 6; ++update) {
        sounds.update();
        EXPECT_NE(sounds.sound(handle), nullptr) << "update " << update;
        EXPECT_FALSE(sounds.isPlaying(handle)) << "update " << update;
    }
    sounds.update();
    EXPECT_EQ(sounds.sound(handle), nullptr);
    // stop returns 1 for a handle without an instance and 0 when it stopped one.
    EXPECT_EQ(sounds.stop(handle), 1);
    // Handles rotate: the next instance takes the one after the last, not the freed one.
    EXPECT_EQ(sounds.playSound(id), 2u);
}

TEST(SoundManagerTest, StoppedInstancesKeepTheirHandleUntilReleased) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int music = world.load("music_ogg", 40000, 1, 1.0f, true);
    const unsigned int voice = world.load("voice_ogg", 40000, 2, 1.0f, true);
    const unsigned int a = sounds.playSound(music), b = sounds.playSound(voice), c = sounds.playSound(music);
    sounds.stopGroup(1);
    EXPECT_FALSE(sounds.isPlaying(a));
    EXPECT_TRUE(sounds.isPlaying(b));
    EXPECT_FALSE(sounds.isPlaying(c));
    // Stopping ends playback at once but does not free the handle, so it still resolves below
    // until enough updates have passed.
    EXPECT_EQ(sounds.stop(b), 0);
    EXPECT_FALSE(sounds.isPlaying(b));
    EXPECT_NE(sounds.sound(b), nullptr);
    const unsigned int d = sounds.playSound(voice);
    sounds.stopAll();
    EXPECT_FALSE(sounds.isPlaying(d));
    world.run(7);
    for (unsigned int h : {a, b, c, d}) EXPECT_EQ(sounds.sound(h), nullptr);
}

TEST(SoundManagerTest, ReferencesKeepASoundLoaded) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int id = world.load("door_ogg", 100);
    ASSERT_EQ(id, 1u);
    EXPECT_EQ(world.load("door_ogg", 100), 0u) << "loaded already";
    // A lookup by name takes a reference. The load holds one, this call makes it two, the release
    // brings it back to one, the next lookup makes two again, and the two releases after that
    // unload the sound. Each lookup that finds the sound therefore needs its own release.
    EXPECT_EQ(sounds.getSoundId("door_ogg"), id);
    sounds.releaseSound(id);
    EXPECT_NE(sounds.soundBuffer(id), nullptr) << "the load's reference remains";
    EXPECT_EQ(sounds.getSoundId("door_ogg"), id);
    sounds.releaseSound(id);
    sounds.releaseSound(id);
    EXPECT_EQ(sounds.soundBuffer(id), nullptr);
    EXPECT_EQ(sounds.getSoundId("door_ogg"), 0u);
    // Ids rotate too.
    EXPECT_EQ(world.load("door_ogg", 100), 2u);
}

TEST(SoundManagerTest, UnloadingReleasesEveryInstanceOfTheSound) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int id = world.load("loop_ogg", 40000, 0, 1.0f, true, 5);
    const unsigned int other = world.load("other_ogg", 40000, 0, 1.0f, true, 1);
    const unsigned int a = sounds.playSound(id), b = sounds.playSound(id), c = sounds.playSound(other);
    // Unloading does not wait for references or for the updates that a stopped instance gets: both
    // handles are dead on return, so no instance is left pointing at the freed buffer.
    sounds.unloadSound(id);
    EXPECT_EQ(sounds.sound(a), nullptr);
    EXPECT_EQ(sounds.sound(b), nullptr);
    EXPECT_EQ(sounds.audibleHandles(), std::vector<unsigned int>{c});
    EXPECT_EQ(sounds.getSoundId("loop_ogg"), 0u);
    EXPECT_EQ(sounds.playSound(id), 0u);
    EXPECT_TRUE(sounds.isPlaying(c));
}

TEST(SoundManagerTest, PlayByNameLoadsOnceWithTheDefaults) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    world.addFile("step_ogg", QXTest::oggTone(100));
    const unsigned int first = sounds.playSoundByName("step_ogg");
    const unsigned int second = sounds.playSoundByName("step_ogg");
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(world.files().reader().opens(), 1);
    const QX::SoundBuffer* buffer = sounds.sound(first)->buffer;
    EXPECT_EQ(buffer, sounds.sound(second)->buffer);
    EXPECT_EQ(buffer->group, 0);
    EXPECT_FLOAT_EQ(buffer->volume, 1.0f);
    EXPECT_FALSE(buffer->looped);
    EXPECT_EQ(buffer->priority, 0u);
    // Two plays by name leave a single reference. If each play kept one from its lookup, a later
    // release could no longer unload the sound.
    EXPECT_EQ(buffer->refCount, 1);
}

TEST(SoundManagerTest, InvalidIdsAndHandlesAreRefused) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int id = world.load("tone_ogg", 100);
    // Id 1 is the only one loaded. The others cover the failure value, the next id not yet given
    // out and large numbers that must not be used as an index.
    for (unsigned int bad : {0u, 2u, 1023u, 1024u, 5000u}) {
        EXPECT_EQ(sounds.playSound(bad), 0u) << bad;
        sounds.releaseSound(bad);
        sounds.unloadSound(bad);
    }
    EXPECT_NE(sounds.soundBuffer(id), nullptr);
    // Nothing has been played, so even 1 and 63, the ends of the handle range, have no instance.
    // 64 and 1000 lie beyond it.
    for (unsigned int bad : {0u, 1u, 63u, 64u, 1000u}) {
        EXPECT_EQ(sounds.stop(bad), 1) << bad;
        EXPECT_EQ(sounds.setVolume(bad, 0.5f), 1) << bad;
        EXPECT_FALSE(sounds.isPlaying(bad)) << bad;
    }
    // An unknown group reads as full volume while a device is open. Without one every group tested
    // reads 0, known or not.
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(-1), 1.0f);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(3), 1.0f);
}

TEST(SoundManagerTest, WithoutADeviceEveryOperationFails) {
    SoundWorld world(QX::SoundDevice::Backend::None);
    QX::SoundManager& sounds = world.sounds();
    EXPECT_TRUE(world.log().contains("Creating AL Device..."));
    EXPECT_TRUE(world.log().contains("ERROR: Failed to create AL Device"));
    EXPECT_FALSE(sounds.isDeviceOpen());
    EXPECT_EQ(world.load("tone_ogg", 100), 0u);
    EXPECT_EQ(sounds.playSoundByName("tone_ogg"), 0u);
    EXPECT_EQ(sounds.getSoundId("tone_ogg"), 0u);
    EXPECT_EQ(sounds.playSound(1), 0u);
    EXPECT_EQ(sounds.stop(1), 1);
    EXPECT_EQ(sounds.setVolume(1, 1.0f), 1);
    EXPECT_FALSE(sounds.isPlaying(1));
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(0), 0.0f);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(7), 0.0f);
    // These calls return nothing, so the test only shows that they can be made without a device.
    sounds.startFadeAll(1, 1, 1);
    sounds.update();
    sounds.applyListenerGain(false);
    sounds.stopAll();
    // The load and the play by name must give up before they touch a file.
    EXPECT_EQ(world.files().reader().opens(), 0);
}

TEST(SoundManagerTest, AnInstancesGainIsTheProductOfItsVolumesClamped) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int id = world.load("music_ogg", 40000, 1, 0.8f, true);
    const unsigned int handle = sounds.playSound(id);
    EXPECT_FLOAT_EQ(sourceGain(sounds, handle), 0.8f);
    struct Case {
        float group;
        float instance;
        float gain;
    };
    // The gain is group × 0.8 × instance, and the clamp comes after the product: 0.5 × 0.8 × 2
    // gives 0.8, so an instance volume above 1 is not cut beforehand, while a factor of 3 gives
    // 1.2 and ends at 1. Comparisons with NaN are false, so a plain clamp could let it through,
    // and it has to come out as 0.
    const Case cases[] = {{0.5f, 1.0f, 0.4f},  {0.5f, 2.0f, 0.8f}, {0.5f, 3.0f, 1.0f},
                          {1.0f, -1.0f, 0.0f}, {1.0f, NAN, 0.0f},  {0.25f, 1.0f, 0.2f}};
    for (const Case& c : cases) {
        sounds.setGroup1Volume(c.group);
        EXPECT_EQ(sounds.setVolume(handle, c.instance), 0);
        EXPECT_FLOAT_EQ(sourceGain(sounds, handle), c.gain) << c.group << " × 0.8 × " << c.instance;
    }
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 0.25f);
    sounds.setVolume(handle, 1.0f);
    sounds.setGroupVolume(7, 0.0f);  // no such group: only re-applies
    EXPECT_FLOAT_EQ(sourceGain(sounds, handle), 0.2f);
    // The instance belongs to group 1, so silencing the other two groups must leave its gain
    // alone.
    sounds.setGroup0Volume(0.0f);
    sounds.setGroup2Volume(0.0f);
    EXPECT_FLOAT_EQ(sourceGain(sounds, handle), 0.2f);
}

// Advances the manager by whole steps of 1/16 s (exact in binary floats).
void advance(SoundWorld& world, int steps) {
    // A sixteenth of a second also stays under the 0.1 s that a fade accepts per frame, so no step
    // is shortened and the times in the tests add up exactly.
    world.timers().setFrameTime(0.0625f);
    for (int i = 0; i < steps; ++i) world.sounds().update();
}

TEST(SoundManagerTest, AGroupFadeGoesOutStaysSilentAndComesBack) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int handle = sounds.playSound(world.load("music_ogg", 40000, 1, 1.0f, true));
    sounds.setGroup1Volume(0.8f);
    // The three lengths are fade-out, silence and fade-in: from 0.8 to 0 in the first second,
    // silent until 3 s, back at 0.8 at 4 s.
    sounds.startGroupFade(1, 1.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 0.8f);
    struct Step {
        int steps;  // of 1/16 s
        float volume;
    };
    const Step steps[] = {{8, 0.4f}, {4, 0.2f}, {4, 0.0f}, {16, 0.0f}, {16, 0.0f},
                          {8, 0.4f}, {4, 0.6f}, {4, 0.8f}, {1, 0.8f}};  // 0.5, 0.75, 1, 2, 3, 3.5, 3.75, 4 s, after
    float time = 0.0f;
    for (const Step& s : steps) {
        advance(world, s.steps);
        time += float(s.steps) / 16.0f;
        EXPECT_NEAR(sounds.getGroupVolume(1), s.volume, 1e-6f) << "at " << time << " s";
        // The source's gain is checked beside the group's volume, since a fade must also reach
        // instances that are already playing.
        EXPECT_NEAR(sourceGain(sounds, handle), s.volume, 1e-6f) << "at " << time << " s";
    }
    sounds.setGroup1Volume(0.3f);  // the fade is over: this holds
    advance(world, 4);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 0.3f);
}

TEST(SoundManagerTest, ARestartedFadeKeepsTheFirstStartVolume) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    sounds.setGroup2Volume(0.8f);
    sounds.startGroupFade(2, 1.0f, 0.0f, 1.0f);
    advance(world, 8);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(2), 0.4f);
    sounds.startGroupFade(2, 1.0f, 0.0f, 1.0f);
    // The restart goes back to 0.8 and not to the current 0.4. If each restart took the volume of
    // the moment as its start, repeated fades would leave the group quieter every time.
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(2), 0.8f);
    sounds.setGroup2Volume(0.1f);  // set from outside during a fade: replaced on the next frame
    advance(world, 1);
    // One step into the one-second fade-out leaves 0.8 × 15/16 = 0.75, worked out from the kept
    // start volume and not from the 0.1 just set.
    EXPECT_NEAR(sounds.getGroupVolume(2), 0.75f, 1e-6f);
    // 40 steps are 2.5 s, past the fade's total of 2 s, so it ends on its start volume.
    advance(world, 40);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(2), 0.8f);
}

TEST(SoundManagerTest, FadesWithoutAFadeInNeverGiveNaN) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int handle = sounds.playSound(world.load("music_ogg", 40000, 1, 1.0f, true));
    sounds.setGroup1Volume(0.8f);
    // With all three lengths at 0, dividing the elapsed time by a length would be 0/0, which is
    // NaN, and would pass from the group to the source.
    sounds.startGroupFade(1, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 0.8f);
    world.timers().setFrameTime(0.0f);
    sounds.update();  // time 0 = total: still running, at the very end of its (empty) fade-in
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 0.8f);
    EXPECT_FLOAT_EQ(sourceGain(sounds, handle), 0.8f);

    sounds.startGroupFade(1, 0.5f, 0.5f, 0.0f);
    // After 0.5 s the fade-out is complete. The next 0.5 s use up the silence, and as the fade-in
    // has no length the volume returns in one jump.
    advance(world, 8);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 0.0f);
    advance(world, 8);  // exactly the end of the silence
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 0.8f);
    EXPECT_FALSE(std::isnan(sourceGain(sounds, handle)));
}

TEST(SoundManagerTest, FadeAllAndFinishFades) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    sounds.setGroup0Volume(0.5f);
    sounds.startFadeAll(1.0f, 1.0f, 1.0f);
    advance(world, 8);
    // Each group fades from its own volume: halfway through the fade-out, group 0 has gone from
    // 0.5 to 0.25 and the others from 1 to 0.5.
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(0), 0.25f);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 0.5f);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(2), 0.5f);
    // Finishing puts back the start volumes at once and drops the fades, so the further half
    // second below changes nothing.
    sounds.finishFades();
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(0), 0.5f);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(1), 1.0f);
    advance(world, 8);
    EXPECT_FLOAT_EQ(sounds.getGroupVolume(0), 0.5f);
    // Frames longer than 0.1 s advance a fade by 0.1 s.
    sounds.startGroupFade(1, 1.0f, 0.0f, 0.0f);
    world.timers().setFrameTime(0.5f);
    sounds.update();
    // The half-second frame counts as 0.1 s, so a tenth of the fade-out is done. Taken in full it
    // would have brought the group down to 0.5.
    EXPECT_NEAR(sounds.getGroupVolume(1), 0.9f, 1e-6f);
}

}  // namespace
