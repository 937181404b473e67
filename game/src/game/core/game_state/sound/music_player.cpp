// The game's music player.
#include "game/core/game_state/sound/music_player.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/log_system.h"
#include "base/random.h"
#include "files/xml_data_reader.h"
#include "sound_system/sound_manager.h"

namespace HOG {

// Plays music from a fixed table of tracks, one looked after at a time, through the sound manager.
// loadConfig fills the table and loads the sounds, playTrack or playRandomTrack makes the first
// start, and from then on update polls the track and moves on to another once it has ended. A
// track carries a sound reference, an instance handle and that instance's serial, and clearSlot
// gives all three up together. playingTrack steers the polling, while currentTrack only steers the
// random choice. Destruction goes through stop, so loaded sounds are released even if they never
// played.
MusicPlayer::~MusicPlayer() { stop(); }

void MusicPlayer::loadConfig() {
    // The flag is set only at the end, so a call that finds no document or no track list leaves a
    // later call free to try again.
    if (loaded) return;
    QX::XmlDataReader reader;
    if (!reader.open(kConfigName, "default")) return;
    const pugi::xml_node config = reader.cursor.child("MusicPlayerConfig");
    if (!config) return;
    reader.cursor = config;
    // A document without the value gives 1 second, not the 2 seconds the field starts with.
    if (!reader.readFloat("CheckPeriod", &checkPeriod)) checkPeriod = 1.0f;
    const pugi::xml_node list = config.child("TrackList");
    if (!list) return;
    reader.cursor = list;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        std::string fileName;
        reader.readString("filename", &fileName);
        if (!addTrack(fileName)) continue;
        // addTrack has just raised the count, so the new track sits at trackCount - 1.
        loadSoundResource(static_cast<int32_t>(trackCount - 1));
    }
    loaded = true;
}

bool MusicPlayer::addTrack(std::string_view fileName) {
    if (trackCount >= kMaxTracks) return false;
    Track& track = tracks[trackCount];
    track = Track{};
    // The fresh Track is all zeros and at most 63 of its 64 bytes are written, so the name stays
    // terminated: a 70-character name keeps its first 63.
    std::memcpy(track.filename.data(), fileName.data(), std::min(fileName.size(), track.filename.size() - 1));
    ++trackCount;
    return true;
}

void MusicPlayer::loadSoundResource(int32_t index) {
    if (!inUse(index)) return;
    Track& track = tracks[static_cast<size_t>(index)];
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    // A second reference would never be released.
    if (!sounds || track.soundId != 0) return;
    const std::string name = track.filename.data();
    track.soundId = sounds->getSoundId(name);
    if (track.soundId != 0) return;
    QX::SoundDesc desc;
    desc.name = name;
    desc.group = kMusicGroup;
    desc.volume = 1.0f;
    desc.looped = false;
    desc.priority = 0;
    track.soundId = sounds->loadSound(desc);
    // The view streamer may have loaded the same name between the two calls.
    if (track.soundId == 0) track.soundId = sounds->getSoundId(name);
    QX::log("MusicPlayer::loadSoundResource(...), %s", name.c_str());
}

void MusicPlayer::playTrack(int32_t index) {
    if (trackCount == 0 || !inUse(index)) return;
    Track& track = tracks[static_cast<size_t>(index)];
    // clearSlot leaves the id at 0, so a track that has played before gets its sound again here.
    if (track.soundId == 0) loadSoundResource(index);
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    track.instance = sounds ? sounds->playSound(track.soundId) : 0;
    track.serial = track.instance != 0 ? sounds->instanceSerial(track.instance) : 0;
    track.played = 1;
    QX::log("MusicPlayer::playTrack(...), play track: %s", track.filename.data());
    currentTrack = index;
    // Set even when no instance started: the next check in update then finds the track silent and
    // chooses another.
    playingTrack = index;
}

void MusicPlayer::playRandomTrack() {
    // Without tracks there is nothing to choose from (and no divisor).
    if (trackCount == 0) return;
    int32_t index = currentTrack;
    // Draws until the index differs from the current one. With 3 tracks and track 2 current, a
    // draw of 5 gives 2 and is repeated, a draw of 7 gives 1 and is taken. A single track that is
    // already current skips the loop and plays again. The unsigned cast keeps a negative random
    // number from giving a negative index.
    while ((index == currentTrack && trackCount > 1) || index < 0)
        index = static_cast<int32_t>(static_cast<uint32_t>(QX::rand()) % trackCount);
    playTrack(index);
}

void MusicPlayer::update(float dt) {
    checkTimer += dt;
    if (checkTimer < checkPeriod) return;
    // The excess is dropped, not carried over: with a period of 1.0 and frames of 0.4 the check
    // runs at 1.2 and counts again from 0.
    checkTimer = 0.0f;
    // With no track playing the check starts nothing.
    if (trackCount == 0 || !inUse(playingTrack) || isTrackPlaying(playingTrack)) return;
    clearSlot(tracks[static_cast<size_t>(playingTrack)]);
    playRandomTrack();
}

void MusicPlayer::stopPlaying() {
    if (trackCount != 0 && inUse(playingTrack)) clearSlot(tracks[static_cast<size_t>(playingTrack)]);
    // -1 is never in use, so update stays idle until playTrack sets a track again.
    playingTrack = -1;
}

void MusicPlayer::stop() {
    // Goes through all tracks, not just the playing one, because loadConfig gives tracks a sound
    // before they are ever played.
    for (uint32_t i = 0; i < trackCount; ++i) {
        if (tracks[i].soundId != 0 || tracks[i].instance != 0) clearSlot(tracks[i]);
    }
    playingTrack = -1;
}

bool MusicPlayer::isTrackPlaying(int32_t index) const {
    if (!inUse(index)) return false;
    const Track& track = tracks[static_cast<size_t>(index)];
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    return sounds && ownsInstance(track) && sounds->isPlaying(track.instance);
}

bool MusicPlayer::ownsInstance(const Track& track) const {
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    return sounds && track.instance != 0 && track.serial != 0 && sounds->instanceSerial(track.instance) == track.serial;
}

void MusicPlayer::clearSlot(Track& track) {
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) {
        // Must run before the handle and serial are zeroed below. A handle that has passed to
        // another sound has a different serial and is left playing.
        if (ownsInstance(track)) sounds->stop(track.instance);
        // The reference goes with the id: the next start of the track looks the sound up again.
        if (track.soundId != 0) sounds->releaseSound(track.soundId);
    }
    track.instance = 0;
    track.serial = 0;
    track.soundId = 0;
    track.played = 0;
}

}  // namespace HOG
