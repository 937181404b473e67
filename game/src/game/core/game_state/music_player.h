// The game's music: up to 16 tracks from "music_player_config_xml", one playing at a time, a new
// random one chosen when it ends. Stands in until the game features are built: the slots, the
// choice and its guards are real; loading and playing sounds are recorded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace HOG {

class MusicPlayer {
public:
    static constexpr uint32_t kMaxTracks = 16;
    static constexpr const char* kConfigName = "music_player_config_xml";

    struct Track {
        std::array<char, 64> filename{};
        uint32_t played = 0;
        uint32_t soundId = 0;
        uint32_t instance = 0;
    };

    MusicPlayer() = default;
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Reads the settings once.
    void loadConfig();
    // Appends a track by its file name; false when the 16 slots are in use.
    bool addTrack(std::string_view fileName);
    // Loads the track's sound when the index is in use.
    void loadSoundResource(int32_t index);
    // Starts the track; an index not in use does nothing.
    void playTrack(int32_t index);
    // Starts a random track other than the current one; nothing without tracks, and with one
    // track that track.
    void playRandomTrack();
    // Releases every loaded track.
    void stop();

    bool loaded = false;
    std::array<Track, kMaxTracks> tracks{};
    uint32_t trackCount = 0;
    int32_t currentTrack = -1;
    int32_t playingTrack = -1;
    float checkTimer = 0.0f;
    float checkPeriod = 2.0f;
};

}  // namespace HOG
