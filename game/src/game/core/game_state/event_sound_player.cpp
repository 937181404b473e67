// The sounds of game events.
#include "game/core/game_state/event_sound_player.h"

#include "files/xml_data_reader.h"
#include "game/core/game_state/feature_call_journal.h"
#include "sound_system/sound_manager.h"

namespace HOG {

EventSoundPlayer::EventSoundPlayer() = default;

EventSoundPlayer::~EventSoundPlayer() = default;

bool EventSoundPlayer::load(const std::string& configName) {
    QX::XmlDataReader reader;
    if (!reader.open(configName, "default")) return false;
    const pugi::xml_node config = reader.cursor.child("EventSoundPlayer");
    const pugi::xml_node list = config ? config.child("Sounds") : pugi::xml_node();
    if (!list) return true;
    reader.cursor = list;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        int32_t type = 0;
        std::string fileName;
        reader.readInt("eventType", &type);
        reader.readString("filename", &fileName);
        if (fileName.empty() || type < 0 || type >= static_cast<int32_t>(kEventCount)) continue;
        // The sound itself is loaded once the game features are built.
        FeatureCallJournal::record("EventSoundPlayer::loadSound " + fileName);
    }
    return true;
}

void EventSoundPlayer::play(uint32_t type) {
    const uint32_t id = soundId(type);
    if (id == 0) return;
    FeatureCallJournal::record("EventSoundPlayer::play " + std::to_string(type));
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) sounds->playSound(id);
}

}  // namespace HOG
