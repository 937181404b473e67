// The sounds of game events.
#include "game/core/game_state/event_sound_player.h"

#include "game/core/game_state/feature_call_journal.h"
#include "sound_system/sound_manager.h"

namespace HOG {

// Turns an event type into a sound id and plays it, noting its calls in the FeatureCallJournal.
EventSoundPlayer::EventSoundPlayer() = default;

EventSoundPlayer::~EventSoundPlayer() = default;

bool EventSoundPlayer::load(const std::string& configName) {
    FeatureCallJournal::record("EventSoundPlayer::load " + configName);
    return !configName.empty();
}

void EventSoundPlayer::play(uint32_t type) {
    const uint32_t id = soundId(type);
    // An id of 0 means no sound, and such an event leaves no journal entry; an absent sound
    // manager still does.
    if (id == 0) return;
    FeatureCallJournal::record("EventSoundPlayer::play " + std::to_string(type));
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) sounds->playSound(id);
}

}  // namespace HOG
