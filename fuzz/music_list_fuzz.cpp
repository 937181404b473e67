// The music list ("music_player_config_xml") of any bytes, on a sound manager without a device: at
// most 16 tracks, each name cut to its slot and ended; playing, the play frame's check and a stop
// then run on whatever was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/core/game_state/sound/music_player.h"
#include "game_settings_fuzz_support.h"
#include "sound_system/sound_device_oal.h"
#include "sound_system/sound_manager.h"

namespace {

QX::SoundManager& sounds() {
    static QX::SoundManager* manager = [] {
        QX::SoundDevice::setBackend(QX::SoundDevice::Backend::None);
        return new QX::SoundManager();
    }();
    return *manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sounds();
    QXFuzz::settingsWorld(HOG::MusicPlayer::kConfigName, data, size);
    try {
        HOG::MusicPlayer music;
        music.loadConfig();
        if (music.trackCount > HOG::MusicPlayer::kMaxTracks) std::abort();
        for (uint32_t i = 0; i < music.trackCount; ++i) {
            const auto& name = music.tracks[i].filename;
            if (std::memchr(name.data(), 0, name.size()) == nullptr) std::abort();
        }
        music.playRandomTrack();
        music.update(1.0f);
        music.stop();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
