// The game's music: up to 16 tracks from "music_player_config_xml" in the music sound group, one
// playing at a time, a new random one (never the same twice in a row) chosen when it has ended.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace HOG {

class MusicPlayer {
public:
    static constexpr uint32_t kMaxTracks = 16;
    static constexpr int32_t kMusicGroup = 1;
    static constexpr const char* kConfigName = "music_player_config_xml";

    struct Track {
        std::array<char, 64> filename{};
        uint32_t played = 0;
        uint32_t soundId = 0;   // one reference on the sound manager's buffer, 0 when none
        uint32_t instance = 0;  // handle of the playing instance
        // The instance's serial: handles are reused, so the track knows the instance is still its own.
        uint32_t serial = 0;
    };

    MusicPlayer() = default;
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Reads the settings once.
    void loadConfig();
    // Appends a track by its file name (cut at 63 characters); false when the 16 slots are in use.
    bool addTrack(std::string_view fileName);
    // Loads the track's sound when the index is in use and it holds none.
    void loadSoundResource(int32_t index);
    // Starts the track; an index not in use does nothing.
    void playTrack(int32_t index);
    // Starts a random track other than the current one; nothing without tracks, and with one
    // track that track.
    void playRandomTrack();
    // The play frame's check: every checkPeriod seconds, a track that has ended is followed by
    // another.
    void update(float dt);
    // Leaving the game state: the playing track is stopped and its slot cleared; currentTrack stays,
    // so the next choice avoids it.
    void stopPlaying();
    // Stops the music and releases every loaded track.
    void stop();

    // True while the track's own instance plays.
    bool isTrackPlaying(int32_t index) const;

    bool loaded = false;
    std::array<Track, kMaxTracks> tracks{};
    uint32_t trackCount = 0;
    int32_t currentTrack = -1;
    int32_t playingTrack = -1;
    float checkTimer = 0.0f;
    float checkPeriod = 2.0f;

private:
    bool inUse(int32_t index) const { return index >= 0 && static_cast<uint32_t>(index) < trackCount; }
    bool ownsInstance(const Track& track) const;
    // Stops the slot's instance, drops its reference and clears it.
    void clearSlot(Track& track);
};

}  // namespace HOG
