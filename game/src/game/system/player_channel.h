// The program's side of the scripted player: off unless PELLMORA_PLAYER_SCRIPT names a script, it then
// answers the player's questions from the running game and hands it the input devices.
#pragma once

#include <memory>
#include <string>

#include "game/system/scripted_player.h"

class GameApplication;

namespace HOG {

// Null when the variable is not set (a normal run). When set, the script is read and parsed; a script
// that cannot be read or parsed leaves `error` set and returns null. The output folder is
// PELLMORA_PLAYER_OUT, or the script's own folder.
std::unique_ptr<ScriptedPlayer> startScriptedPlayer(GameApplication& app, std::string& error);

}  // namespace HOG
