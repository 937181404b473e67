// The interface of a game part that the application owns; the parts below the application name it
// without depending on the application itself.
#pragma once

namespace HOG {

// A part of the game the application owns from init to shut-down and gives no frame work to (the
// event-sound player, which loads its settings when it is made).
class IGamePart {
public:
    virtual ~IGamePart() = default;
};

}  // namespace HOG
