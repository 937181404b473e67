// The front end's music.
#include "game/core/menu_music.h"

#include "sound_system/sound_manager.h"

namespace HOG {

unsigned int playMenuMusic(QX::SoundManager& sounds) {
    constexpr char kMenuSound[] = "menu_sound";
    unsigned int id = sounds.getSoundId(kMenuSound);
    if (id == 0) {
        // Music plays in group 1, looped: going into the game stops it there, and the music volume
        // rules it.
        QX::SoundDesc desc;
        desc.name = kMenuSound;
        desc.priority = 1;
        desc.volume = 1.0f;
        desc.looped = true;
        desc.group = 1;
        id = sounds.loadSound(desc);
    }
    return sounds.playSound(id);
}

}  // namespace HOG
