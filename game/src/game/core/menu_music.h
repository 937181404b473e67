// The front end's music: "menu_sound", shared by the main menu and the credits.
#pragma once

namespace QX {
class SoundManager;
}

namespace HOG {

// Loads the music on first use and starts it; gives the play handle.
unsigned int playMenuMusic(QX::SoundManager& sounds);

}  // namespace HOG
