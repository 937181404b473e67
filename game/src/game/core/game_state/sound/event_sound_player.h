// The sounds of game events (an item found, a view opened, the notebook turned...): per event type
// the id of a sound loaded into the sound manager (one reference each), or 0. One instance, made by
// the game application at start.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/singleton.h"
#include "game/core/game_part.h"

namespace HOG {

// A game part so the game application can own it.
class EventSoundPlayer : public IGamePart, public QX::Singleton<EventSoundPlayer> {
public:
    static constexpr uint32_t kEventCount = 11;
    static constexpr const char* kConfigName = "event_sound_player_xml";

    enum Type : uint32_t {
        kNone = 0,
        kHiddenObjectFound = 1,
        kTransitionClicked = 2,
        kCloseUpOpened = 3,
        kViewOpened = 4,
        kItemTriggerDone = 5,
        kHiddenObjectMissed = 6,
        kNotebookPageTurned = 7,
        kItemAdded = 8,
        kNotebookOpened = 9,
        kNotebookClosed = 10,
    };

    // An empty table; the settings are read by load.
    EventSoundPlayer();
    // Releases every sound of the table.
    ~EventSoundPlayer() override;

    // Reads the settings document; false when it cannot be opened. Each named sound of a known type
    // is found by name or loaded in the sounds' group; a later entry of a type replaces the earlier.
    bool load(const std::string& configName = kConfigName);
    // Starts a new instance of the event's sound (its handle is not kept); nothing for a type
    // without one.
    void play(uint32_t type);

    // The sound id of the event type, 0 when none (or the type is out of range).
    uint32_t soundId(uint32_t type) const { return type < kEventCount ? mSounds[type] : 0; }
    void setSoundId(uint32_t type, uint32_t id) {
        if (type < kEventCount) mSounds[type] = id;
    }

private:
    std::array<uint32_t, kEventCount> mSounds{};
};

}  // namespace HOG
