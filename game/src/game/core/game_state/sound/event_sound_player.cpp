// The sounds of game events.
#include "game/core/game_state/sound/event_sound_player.h"

#include "files/xml_data_reader.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "sound_system/sound_manager.h"

namespace HOG {

namespace {

// Finds the sound by name or loads it in the sounds' group; 0 when neither works.
uint32_t findOrLoad(QX::SoundManager& sounds, const std::string& fileName, float volume) {
    uint32_t id = sounds.getSoundId(fileName);
    if (id != 0) return id;
    QX::SoundDesc desc;
    desc.name = fileName;
    desc.priority = 0;
    desc.volume = volume;
    desc.looped = false;
    desc.group = 0;
    id = sounds.loadSound(desc);
    // The view streamer may have loaded the same name between the two calls.
    return id != 0 ? id : sounds.getSoundId(fileName);
}

}  // namespace

EventSoundPlayer::EventSoundPlayer() = default;

// Releases each sound that load stored. Without a sound manager there is nothing to release them
// to, so the ids are left alone.
EventSoundPlayer::~EventSoundPlayer() {
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    if (!sounds) return;
    for (uint32_t& id : mSounds) {
        if (id != 0) sounds->releaseSound(id);
        id = 0;
    }
}

bool EventSoundPlayer::load(const std::string& configName) {
    QX::XmlDataReader reader;
    // Only a file that cannot be opened gives false; one without the EventSoundPlayer or Sounds
    // element counts as an empty list and gives true.
    if (!reader.open(configName, "default")) return false;
    const pugi::xml_node config = reader.cursor.child("EventSoundPlayer");
    const pugi::xml_node list = config ? config.child("Sounds") : pugi::xml_node();
    if (!list) return true;
    reader.cursor = list;
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        // Declared inside the loop so that one entry's values never carry over to the next.
        int32_t type = 0;
        std::string fileName;
        float volume = 0.0f;
        reader.readInt("eventType", &type);
        reader.readString("filename", &fileName);
        reader.readFloat("volume", &volume);
        // The type indexes mSounds below, so it is checked while still signed: −1 cast to size_t
        // would become a huge index.
        if (fileName.empty() || type < 0 || type >= static_cast<int32_t>(kEventCount)) continue;
        FeatureCallJournal::record("EventSoundPlayer::loadSound " + fileName);
        // Without a sound manager the entry becomes 0, which play treats as no sound.
        const uint32_t id = sounds ? findOrLoad(*sounds, fileName, volume) : 0;
        uint32_t& entry = mSounds[static_cast<size_t>(type)];
        // The replaced entry's reference would otherwise never be released.
        if (entry != 0 && sounds) sounds->releaseSound(entry);
        // When a type is listed twice the later entry wins, even if its sound failed to load and
        // the id is 0.
        entry = id;
    }
    return true;
}

void EventSoundPlayer::play(uint32_t type) {
    const uint32_t id = soundId(type);
    // Leaves before the journal call, so a type without a sound is not recorded; one with a sound
    // is recorded even if the manager is gone.
    if (id == 0) return;
    FeatureCallJournal::record("EventSoundPlayer::play " + std::to_string(type));
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) sounds->playSound(id);
}

}  // namespace HOG
