// One player profile: its name, the number in its file names, and its options.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/game_state/saves/profile_options.h"

namespace HOG {

// Open fields; a class, as the game's services forward-declare it.
class Profile {
public:
    std::u16string name;       // UTF-16 code units, as typed
    int32_t number = 0;        // "profile<number>.opt", "savegame<number>.sav"; unique in the list
    bool userCreated = false;  // false only for the default profile
    int32_t newGame = 1;       // 1: Play starts a new game; 0: it continues
    ProfileOptions options;
};

}  // namespace HOG
