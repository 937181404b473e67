// The demo's event sounds, read from the built pack as the program reads them: every event type the
// game sends has a sound, and each is heard on OpenAL's loopback device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/timer_manager.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "memory/engine_allocators.h"
#include "sound_system/sound_manager.h"

namespace {

using HOG::EventSoundPlayer;

// Gives the root mean square of the next frames, two samples to a frame: silence gives 0, and
// samples that are all 0.5 or -0.5 give 0.5. The loopback device produces sound just when asked,
// so each call also moves playback forward. A failed render gives -1.0, which no real level can
// be.
double renderLevel(QX::SoundManager& sounds, int frames = 2048) {
    std::vector<float> samples(size_t(frames) * 2);
    if (!sounds.device().render(samples.data(), frames)) return -1.0;
    double sum = 0.0;
    for (const float s : samples) sum += double(s) * double(s);
    return std::sqrt(sum / double(samples.size()));
}

TEST(DemoEventSounds, EveryEventTheGameSendsIsHeard) {
    QX::setContentFolder(std::string(QX_TEST_BINARY_DIR) + "/bin/media/");
    QX::FileSystem fileSystem;
    QX::ConfigManager config;
    fileSystem.loadFileLists();
    QX::EngineAllocators allocators;
    allocators.init();
    QX::TimerManager timers;
    timers.setFrameTime(0.05f);
    // Chosen before the sound manager is created, since that is when the device is opened.
    QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Loopback);
    {
        // The block destroys the player and the manager before the backend is set back below.
        QX::SoundManager sounds;
        ASSERT_TRUE(sounds.isDeviceOpen());
        EventSoundPlayer player;
        ASSERT_TRUE(player.load());
        const EventSoundPlayer::Type sent[] = {
            EventSoundPlayer::kHiddenObjectFound,   EventSoundPlayer::kTransitionClicked,
            EventSoundPlayer::kCloseUpOpened,       EventSoundPlayer::kViewOpened,
            EventSoundPlayer::kItemTriggerDone,     EventSoundPlayer::kHiddenObjectMissed,
            EventSoundPlayer::kNotebookPageTurned,  EventSoundPlayer::kItemAdded,
            EventSoundPlayer::kNotebookOpened,      EventSoundPlayer::kNotebookClosed,
        };
        for (const EventSoundPlayer::Type type : sent) {
            SCOPED_TRACE(static_cast<int>(type));
            ASSERT_NE(player.soundId(type), 0u) << "no sound in the demo";
            // Shows that the previous sound has died away, so the level measured after play()
            // belongs to this type.
            EXPECT_LT(renderLevel(sounds), 1e-4) << "silent before";
            player.play(type);
            sounds.update();
            EXPECT_GT(renderLevel(sounds, 1024), 0.02) << "heard";
            // Every demo event sound is short: it has ended within a second.
            for (int i = 0; i < 22; ++i) {
                sounds.update();
                renderLevel(sounds);
            }
            sounds.update();
        }
        EXPECT_EQ(player.soundId(EventSoundPlayer::kNone), 0u) << "type 0 is never sent";
    }
    QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default);
}

}  // namespace
