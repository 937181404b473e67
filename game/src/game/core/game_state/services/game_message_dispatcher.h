// The game's message bus: listeners registered in order, each message delivered at once to every
// listener but its sender. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "game/core/game_state/services/game_message.h"

namespace HOG {

class GameMessageDispatcher;

class GameMessageListener {
public:
    GameMessageListener() = default;
    // Leaves its dispatcher, so a destroyed listener is never called.
    virtual ~GameMessageListener();
    GameMessageListener(const GameMessageListener&) = delete;
    GameMessageListener& operator=(const GameMessageListener&) = delete;

    virtual void onGameMessage(const GameMessage& message);

    // Delivers through the dispatcher this listener is registered with; nothing when it has none.
    void sendMessage(const GameMessage& message);
    GameMessageDispatcher* dispatcher() const { return mDispatcher; }

private:
    friend class GameMessageDispatcher;
    GameMessageDispatcher* mDispatcher = nullptr;
};

class GameMessageDispatcher {
public:
    GameMessageDispatcher() = default;
    // Listeners still registered forget this dispatcher (they are not owned).
    virtual ~GameMessageDispatcher();
    GameMessageDispatcher(const GameMessageDispatcher&) = delete;
    GameMessageDispatcher& operator=(const GameMessageDispatcher&) = delete;

    // Calls every listener but the sender, in registration order. A listener added during the
    // delivery is reached in it; one removed during it is not called again.
    void sendMessage(const GameMessage& message);

    // Appends the listener; one already registered keeps its place. A listener registered with
    // another dispatcher leaves that one first.
    void addListener(GameMessageListener* listener);
    // Removes the listener, keeping the order of the others; nothing when it is not registered.
    void removeListener(GameMessageListener* listener);

    bool hasListener(const GameMessageListener* listener) const;
    size_t listenerCount() const;

private:
    void compact();

    // Removal during a delivery leaves a null here; the outermost delivery compacts the list.
    std::vector<GameMessageListener*> mListeners;
    int mDeliveryDepth = 0;
};

}  // namespace HOG
