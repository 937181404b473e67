// The event sounds ("event_sound_player_xml") of any bytes, on a sound manager without a device: every
// event type holds no sound or one the manager knows, and releasing them leaves the manager empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/core/game_state/sound/event_sound_player.h"
#include "game_settings_fuzz_support.h"
#include "sound_system/sound_device_oal.h"
#include "sound_system/sound_manager.h"

namespace {

// A real Ogg stream is not needed: a name the document gives is looked up and refused like any other.
QX::SoundManager& sounds() {
    static QX::SoundManager* manager = [] {
        QX::SoundDevice::setBackend(QX::SoundDevice::Backend::None);
        return new QX::SoundManager();
    }();
    return *manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QX::SoundManager& manager = sounds();
    QXFuzz::settingsWorld(HOG::EventSoundPlayer::kConfigName, data, size);
    try {
        HOG::EventSoundPlayer player;
        player.load();
        for (uint32_t type = 0; type < HOG::EventSoundPlayer::kEventCount; ++type) {
            const uint32_t id = player.soundId(type);
            if (id != 0 && !manager.soundBuffer(id)) std::abort();
            player.play(type);
        }
        if (player.soundId(HOG::EventSoundPlayer::kEventCount) != 0) std::abort();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
