// The game's music player.
#include "game/core/game_state/music_player.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/random.h"
#include "game/core/game_state/feature_call_journal.h"

namespace HOG {

// Keeps a fixed table of music tracks and picks which one plays; playRandomTrack draws an index
// and hands it to playTrack, which loads the sound when needed and notes the track as current.
MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::loadConfig() {
    if (loaded) return;
    FeatureCallJournal::record("MusicPlayer::loadConfig");
    loaded = true;
}

bool MusicPlayer::addTrack(std::string_view fileName) {
    if (trackCount >= kMaxTracks) return false;
    Track& track = tracks[trackCount];
    track = Track{};
    // The slot was just zeroed and at most 63 of its 64 bytes are filled, so the name stays
    // zero-terminated; a longer name is cut.
    std::memcpy(track.filename.data(), fileName.data(), std::min(fileName.size(), track.filename.size() - 1));
    ++trackCount;
    return true;
}

void MusicPlayer::loadSoundResource(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= trackCount) return;
    FeatureCallJournal::record("MusicPlayer::loadSoundResource " + std::to_string(index));
}

void MusicPlayer::playTrack(int32_t index) {
    if (trackCount == 0 || index < 0 || static_cast<uint32_t>(index) >= trackCount) return;
    if (tracks[static_cast<size_t>(index)].soundId == 0) loadSoundResource(index);
    tracks[static_cast<size_t>(index)].played = 1;
    FeatureCallJournal::record("MusicPlayer::playTrack " + std::to_string(index));
    currentTrack = index;
    playingTrack = index;
}

void MusicPlayer::playRandomTrack() {
    // Without tracks there is nothing to choose from (and no divisor).
    if (trackCount == 0) return;
    int32_t index = currentTrack;
    // currentTrack starts at -1, so the first call has to draw. With one track already current,
    // the loop is skipped and that track starts again. The cast to unsigned keeps the remainder
    // from being negative.
    while ((index == currentTrack && trackCount > 1) || index < 0)
        index = static_cast<int32_t>(static_cast<uint32_t>(QX::rand()) % trackCount);
    playTrack(index);
}

void MusicPlayer::stop() {
    FeatureCallJournal::record("MusicPlayer::stop");
    for (uint32_t i = 0; i < trackCount; ++i) tracks[i].soundId = 0;
}

}  // namespace HOG
