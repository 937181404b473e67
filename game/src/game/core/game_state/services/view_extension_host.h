// The interface through which a view extension (a minigame, the hidden-object scene) reaches the game,
// nameable by every part below the hub.
#pragma once

#include <cstdint>
#include <string>

namespace HOG {

class GameMessageDispatcher;
class View;

// What an extension reaches of the game around it: the message bus, the script state, its owner
// view's id, the lock, the player's difficulty and the event sounds. The game installs one; tests
// install their own.
class ViewExtensionHost {
public:
    virtual ~ViewExtensionHost() = default;

    // Null while the game has no bus.
    virtual GameMessageDispatcher* messageBus() = 0;
    // Calls the global script function of that name with no arguments and no results (the game
    // passes it to GameLuaState::callFunction).
    virtual void callScriptFunction(const std::string& name) = 0;
    virtual int32_t viewIdOf(const View& view) const = 0;
    // Plays the sound of a game event (EventSoundPlayer's types) at once, when it has one.
    virtual void playEventSound(uint32_t type) = 0;

    // The game's lock: locked while the lock flag is set or the lock time is at least FLT_EPSILON.
    // A finishing minigame adds its finish time; a non-finite addition is ignored with a warning and a
    // negative one shortens the lock.
    virtual bool isLocked() const = 0;
    virtual void addLockTime(float seconds) = 0;
    // Seconds the game stays locked for.
    virtual float lockTime() const = 0;
    // The current profile's difficulty (0 easy, 1 hard); 0 without a profile.
    virtual int32_t currentDifficulty() const = 0;

    // The host every extension uses; null when none is installed (then nothing is sent or called).
    static ViewExtensionHost* installed();
    static void install(ViewExtensionHost* host);
};

}  // namespace HOG
