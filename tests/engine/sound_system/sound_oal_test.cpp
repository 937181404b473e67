// What the OpenAL back end plays, rendered through the loopback device: starting, looping by requeuing,
// ending, chunks shared between instances, the listener while inactive, and OpenAL's error lines.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "sound_system/sound_device_oal.h"
#include "support/sound_world.h"

namespace {

using QXTest::SoundWorld;

constexpr double kAudible = 0.05;  // RMS of the 0.25 tone is about 0.1 on each channel
// 500 times below kAudible, so a block between the two limits counts as neither heard nor silent.
constexpr double kSilent = 1e-4;

// Asks OpenAL itself, so it needs a current context. The start value of -1 is no valid gain, so a
// query that writes nothing shows up in the comparison.
float listenerGain() {
    ALfloat gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

TEST(SoundDeviceTest, OpensWithTheListenerAtTheOrigin) {
    SoundWorld world;
    ASSERT_TRUE(world.sounds().isDeviceOpen());
    const std::vector<std::string> lines = world.log().lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Creating AL Device...");
    EXPECT_EQ(lines[1], "Creating AL Context...");
    EXPECT_FLOAT_EQ(listenerGain(), 1.0f);
    // Six floats: the direction the listener faces, then its up vector. Facing -z with +y up is
    // OpenAL's own default.
    ALfloat at[6] = {};
    alGetListenerfv(AL_ORIENTATION, at);
    EXPECT_EQ(std::vector<float>(at, at + 6), (std::vector<float>{0, 0, -1, 0, 1, 0}));
    // Starts away from the expected zeros, so a query that writes nothing cannot pass.
    ALfloat position[3] = {1, 1, 1};
    alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{0, 0, 0}));
}

// A device on its own, opened and closed again on each back end: what it says of itself each time, and
// that a failed open leaves nothing behind.
TEST(SoundDeviceTest, OpenAndCloseLeaveTheDeviceInAKnownState) {
    // The back end is a static setting, not part of a device. Resetting it on scope exit keeps
    // later tests from inheriting the last case's loopback.
    struct Restore {
        ~Restore() { QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default); }
    } restore;
    struct Case {
        QX::SoundDevice::Backend backend;
        int opened;  // open()'s answer
        // Also the expected answer of render(): samples can be pulled from a loopback device and
        // not from a closed one.
        bool loopback;
        // 0 where nothing opens. The loop then asks for 44100 instead, and frequency() must still
        // answer 0 rather than the rate asked for.
        int frequency;
    };
    // The order matters: one device object goes through all cases, so a failed open follows a
    // successful one, and 48000 follows 22050 to show up a rate kept from before.
    const Case cases[] = {
        {QX::SoundDevice::Backend::None, 1, false, 0},
        {QX::SoundDevice::Backend::Loopback, 0, true, 22050},
        {QX::SoundDevice::Backend::None, 1, false, 0},
        {QX::SoundDevice::Backend::Loopback, 0, true, 48000},
    };
    QX::SoundDevice device;
    // Room for 64 stereo frames, two floats each.
    float samples[2 * 64] = {};
    for (const Case& c : cases) {
        QX::SoundDevice::setBackend(c.backend, c.frequency ? c.frequency : 44100);
        for (int again = 0; again < 2; ++again) {  // an open device is closed by the next open
            EXPECT_EQ(device.open(), c.opened);
            EXPECT_EQ(device.isOpen(), c.opened == 0);
            EXPECT_EQ(device.isLoopback(), c.loopback);
            EXPECT_EQ(device.frequency(), c.frequency);
            EXPECT_EQ(device.render(samples, 64), c.loopback);
            // Zero frames are refused even while the loopback device is open.
            EXPECT_FALSE(device.render(samples, 0));
            device.applyListenerGain(false);
            // With nothing open there is no context to ask for the gain.
            if (c.opened == 0) {
                EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
            }
        }
        // Also reached after a failed open, so closing a device that never opened has to work too.
        device.close();
        EXPECT_FALSE(device.isOpen());
        EXPECT_FALSE(device.isLoopback());
        EXPECT_EQ(device.frequency(), 0);
        EXPECT_FALSE(device.render(samples, 64));
        device.applyListenerGain(true);  // nothing to set: no error, no crash
    }
}

TEST(SoundDeviceTest, TheDefaultDeviceRunsOnOpenALsNullOutput) {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    // Any other driver setting could open real audio hardware, so the test runs just when the null
    // driver is chosen.
    if (!drivers || std::string(drivers) != "null") GTEST_SKIP() << "needs ALSOFT_DRIVERS=null (set by scripts/test)";
    SoundWorld world(QX::SoundDevice::Backend::Default);
    QX::SoundManager& sounds = world.sounds();
    ASSERT_TRUE(sounds.isDeviceOpen());
    EXPECT_FALSE(sounds.device().isLoopback());
    // Looped, so the sound cannot run out before the isPlaying check, however slowly the test
    // runs.
    const unsigned int handle = sounds.playSound(world.load("tone_ogg", 16384, 1, 1.0f, true));
    EXPECT_NE(handle, 0u);
    sounds.update();
    EXPECT_TRUE(sounds.isPlaying(handle));
    EXPECT_FALSE(world.log().contains("OpenAL Error"));
}

// The source is deleted directly through OpenAL, so the manager's next call on it fails inside
// OpenAL. setVolume must still answer 0, and the failure shows in the log alone.
TEST(SoundDeviceTest, OpenALErrorsAreLoggedWithTheirSite) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int handle = sounds.playSound(world.load("tone_ogg", 40000, 1, 1.0f, true));
    QX::Sound* sound = sounds.sound(handle);
    alDeleteSources(1, &sound->source);  // behind the manager's back
    // Leaves the log empty, so the single line expected below can come from setVolume alone.
    world.log().clear();
    EXPECT_EQ(sounds.setVolume(handle, 0.5f), 0);
    const std::vector<std::string> lines = world.log().lines();
    ASSERT_EQ(lines.size(), 1u);
    // regex_match has to cover the whole line: the message, the source path and a line number of
    // any value.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("OpenAL Error: .+ at src/sound_system/sound_oal\\.cpp:[0-9]+")))
        << lines[0];
    sounds.update();  // goes on: the errors are only logged
}

// 16,384 frames make two chunks of 8,192. A rendered block is 4,096 frames, so the sound fills
// blocks 0 to 3 and the rest must be silent.
TEST(SoundPlaybackTest, ASoundStartsAndANonLoopedOneEndsAfterItsChunks) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int id = world.load("tone_ogg", 16384, 1);
    QX::SoundBuffer* buffer = sounds.soundBuffer(id);
    ASSERT_EQ(buffer->chunkCount(), 2);
    const unsigned int handle = sounds.playSound(id);
    // Both chunks are loaded and queued by playSound itself, before any update.
    EXPECT_TRUE(buffer->chunks[0].loaded);
    EXPECT_TRUE(buffer->chunks[1].loaded);
    // Mono 16-bit samples: 8,192 frames of 2 bytes are 16,384 bytes.
    EXPECT_EQ(buffer->chunks[0].byteSize, 8192u * 2);
    EXPECT_EQ(sounds.sound(handle)->queuedCount(), 2);

    std::vector<double> levels{world.render()};
    for (double level : world.run(7)) levels.push_back(level);
    for (int i = 0; i < 4; ++i) EXPECT_GT(levels[size_t(i)], kAudible) << "block " << i;
    for (size_t i = 4; i < levels.size(); ++i) EXPECT_LT(levels[i], kSilent) << "block " << i;
    EXPECT_FALSE(sounds.isPlaying(handle));
    // The spent chunks gave back their OpenAL buffers.
    EXPECT_FALSE(buffer->chunks[0].loaded);
    EXPECT_FALSE(buffer->chunks[1].loaded);
    EXPECT_EQ(buffer->chunks[1].useCount, 0);
}

// 8,191 frames fit in one chunk and last just under two blocks, so the unlooped sound is silent
// from block 2 on. The looped one has no second chunk to queue, and has to queue its own again.
TEST(SoundPlaybackTest, AOneChunkSoundPlaysOnceOrLoopsByRequeuingItsBuffer) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int once = world.load("once_ogg", 8191, 1);
    const unsigned int loop = world.load("loop_ogg", 8191, 1, 1.0f, true);
    ASSERT_EQ(sounds.soundBuffer(loop)->chunkCount(), 1);

    const unsigned int a = sounds.playSound(once);
    std::vector<double> levels = world.run(4);
    EXPECT_GT(levels[0], kAudible);
    EXPECT_LT(levels[2], kSilent);
    EXPECT_LT(levels[3], kSilent);
    EXPECT_FALSE(sounds.isPlaying(a));

    const unsigned int b = sounds.playSound(loop);
    sounds.update();
    // Held by reference, so the checks after stop() read the chunk's current state.
    const QX::SoundChunk& chunk = sounds.soundBuffer(loop)->chunks[0];
    // useCount counts queue entries, not instances: one playing instance brings it to 2 here.
    EXPECT_EQ(chunk.useCount, 2) << "the one chunk is queued behind itself";
    EXPECT_EQ(sounds.sound(b)->queuedCount(), 2);
    world.render();
    levels = world.run(12);  // six times the sound's length
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_GT(levels[i], kAudible) << "block " << i;
    EXPECT_TRUE(sounds.isPlaying(b));

    EXPECT_EQ(sounds.stop(b), 0);
    EXPECT_FALSE(sounds.isPlaying(b));
    EXPECT_EQ(chunk.useCount, 0);
    EXPECT_FALSE(chunk.loaded);
    // One block is rendered and dropped, since the mixer may still fade the stopped source out in
    // it.
    world.render();
    EXPECT_LT(world.render(), kSilent);
}

// 22,384 frames split into chunks of 8,192, 8,192 and 6,000. Thirty blocks are 122,880 frames,
// more than five passes, so the wrap from chunk 2 to chunk 0 happens several times.
TEST(SoundPlaybackTest, ALongLoopWrapsToItsFirstChunk) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    // The last chunk (6,000 frames) outlasts a rendered block, so the two-deep queue never runs dry.
    const unsigned int id = world.load("music_ogg", 22384, 1, 1.0f, true, 0, 2);
    ASSERT_EQ(sounds.soundBuffer(id)->chunkCount(), 3);
    const unsigned int handle = sounds.playSound(id);
    std::vector<int32_t> order;
    for (int i = 0; i < 30; ++i) {
        sounds.update();
        order.push_back(sounds.sound(handle)->nextChunk);
        EXPECT_GT(world.render(), i == 0 ? 0.0 : kAudible) << "block " << i;
    }
    // Starting the sound queues chunks 0 and 1, so nextChunk can reach 0 just by wrapping after
    // chunk 2.
    EXPECT_NE(std::find(order.begin(), order.end(), 0), order.end()) << "chunk 0 was queued again";
    EXPECT_TRUE(sounds.isPlaying(handle));
}

// Both instances queue the same OpenAL buffers, and useCount tells how many still do. Stopping one
// takes it from 2 to 1, so the buffer has to stay; deleting it would cut off the other instance.
TEST(SoundPlaybackTest, TwoInstancesShareChunksAndStoppingOneKeepsTheOthers) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int id = world.load("tone_ogg", 40000, 1);
    const unsigned int a = sounds.playSound(id);
    const unsigned int b = sounds.playSound(id);
    QX::SoundBuffer* buffer = sounds.soundBuffer(id);
    EXPECT_EQ(buffer->chunks[0].useCount, 2);
    EXPECT_EQ(buffer->chunks[1].useCount, 2);
    // Remembered before the stop, to show that the chunk keeps its buffer rather than being loaded
    // again under a new name.
    const ALuint shared = buffer->chunks[0].alBuffer;

    sounds.stop(a);
    EXPECT_FALSE(sounds.isPlaying(a));
    EXPECT_TRUE(buffer->chunks[0].loaded);
    EXPECT_EQ(buffer->chunks[0].alBuffer, shared);
    EXPECT_EQ(buffer->chunks[0].useCount, 1);
    EXPECT_TRUE(alIsBuffer(shared));
    // Four blocks are 16,384 of the 40,000 frames, so the unlooped sound is far from its own end.
    for (double level : world.run(4)) EXPECT_GT(level, kAudible);
    EXPECT_TRUE(sounds.isPlaying(b));
}

// Levels are compared with the full one as ratios. The group's and the sound's volume multiply:
// 0.5 for the group alone, then 0.5 * 0.5 = 0.25 with both.
TEST(SoundPlaybackTest, VolumesScaleWhatIsHeard) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int handle = sounds.playSound(world.load("tone_ogg", 40000, 1, 1.0f, true));
    // The first block is not measured, so the reference level comes from a sound that is already
    // running.
    world.run(1);
    const double full = world.run(1)[0];
    sounds.setGroup1Volume(0.5f);
    world.run(1);  // OpenAL ramps gain changes
    EXPECT_NEAR(world.run(1)[0] / full, 0.5, 0.02);
    sounds.setVolume(handle, 0.5f);
    world.run(1);
    EXPECT_NEAR(world.run(1)[0] / full, 0.25, 0.02);
}

TEST(SoundPlaybackTest, WhileInactiveTheListenerAndEverySourceAreSilent) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const unsigned int music = sounds.playSound(world.load("music_ogg", 40000, 1, 1.0f, true));
    // In the other group and at half volume, so the level measured below mixes two differently
    // scaled sources.
    const unsigned int voice = sounds.playSound(world.load("voice_ogg", 40000, 2, 0.5f, true));
    world.render();
    const double full = world.render();

    sounds.applyListenerGain(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    sounds.setVolume(music, 1.0f);  // a volume applied while inactive gives gain 0
    world.run(1);
    EXPECT_LT(world.run(1)[0], kSilent);
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f) << "update keeps it off";

    sounds.applyListenerGain(true);
    EXPECT_FLOAT_EQ(listenerGain(), 1.0f);
    world.run(1);
    // The music's volume was set while inactive, which left its source at gain 0. Restoring the
    // listener alone would leave it unheard and the ratio below 1.
    EXPECT_NEAR(world.run(1)[0] / full, 1.0, 0.02) << "both sources are back";
    EXPECT_TRUE(sounds.isPlaying(voice));
}

// A missing file and one with six channels both end up as a buffer without chunks. playSoundByName
// still returns a nonzero handle, and the sound ends by itself once the blocks have run.
TEST(SoundPlaybackTest, AMissingOrRefusedSoundPlaysSilence) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    world.addFile("six_ogg", QXTest::oggTone(1000, 6, 22050));
    const unsigned int missing = sounds.playSoundByName("missing_ogg");
    EXPECT_TRUE(world.log().contains("WARNING. Sound not found missing_ogg"));
    const unsigned int six = sounds.playSoundByName("six_ogg");
    ASSERT_NE(missing, 0u);
    ASSERT_NE(six, 0u);
    EXPECT_EQ(sounds.sound(six)->buffer->chunkCount(), 0);
    EXPECT_EQ(sounds.sound(missing)->buffer->chunkCount(), 0);
    for (double level : world.run(3)) EXPECT_LT(level, kSilent);
    EXPECT_FALSE(sounds.isPlaying(missing));
    EXPECT_FALSE(sounds.isPlaying(six));
}

// Stereo at half the output rate: twice the bytes per frame, and each frame lasts two output
// frames.
TEST(SoundPlaybackTest, StereoAndHalfRateSoundsPlay) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    world.addFile("stereo_ogg", QXTest::oggTone(16384, 2, 22050));
    QX::SoundDesc desc;
    desc.name = "stereo_ogg";
    desc.group = 1;
    const unsigned int id = sounds.loadSound(desc);
    sounds.playSound(id);
    // Two channels of 2 bytes make 4 bytes a frame, so a full chunk is 32,768 bytes.
    EXPECT_EQ(sounds.soundBuffer(id)->chunks[0].byteSize, 8192u * 4);
    // 16,384 frames at 22.05 kHz last 32,768 output frames: eight blocks.
    const std::vector<double> levels = world.run(10);
    for (int i = 0; i < 8; ++i) EXPECT_GT(levels[size_t(i)], kAudible) << "block " << i;
    // Block 8 is left out, as resampling may carry a short tail past the sound's end.
    EXPECT_LT(levels[9], kSilent);
}

}  // namespace
