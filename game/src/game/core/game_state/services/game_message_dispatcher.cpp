// Registration and delivery of game messages.
#include "game/core/game_state/services/game_message_dispatcher.h"

#include <algorithm>

#include "base/assertion.h"
#include "base/main_thread.h"

namespace HOG {

// A listener leaves its dispatcher when it is destroyed, so no dangling pointer stays in the list,
// even if it dies in the middle of a delivery.
GameMessageListener::~GameMessageListener() {
    if (mDispatcher) mDispatcher->removeListener(this);
}

void GameMessageListener::onGameMessage(const GameMessage&) {}

void GameMessageListener::sendMessage(const GameMessage& message) {
    if (mDispatcher) mDispatcher->sendMessage(message);
}

// Listeners may outlive the dispatcher, so their back pointers are cleared; their later
// sendMessage calls and destructors then do nothing with it.
GameMessageDispatcher::~GameMessageDispatcher() {
    for (GameMessageListener* listener : mListeners) {
        if (listener) listener->mDispatcher = nullptr;
    }
}

void GameMessageDispatcher::sendMessage(const GameMessage& message) {
    QX_ASSERT(QX::isMainThread(), "GameMessageDispatcher::sendMessage outside the main thread");
    // The depth is restored however the delivery ends, so a later delivery still compacts.
    struct Depth {
        explicit Depth(GameMessageDispatcher& owner) : dispatcher(owner) { ++dispatcher.mDeliveryDepth; }
        ~Depth() {
            // A handler may send another message, which nests deliveries. The inner one ends at
            // depth 1 and leaves the list alone; only the outermost removes the empty slots.
            if (--dispatcher.mDeliveryDepth == 0) dispatcher.compact();
        }
        GameMessageDispatcher& dispatcher;
    } depth(*this);
    // By index with the size re-read: listeners appended meanwhile are reached, and nothing moves
    // while a delivery runs (removals only null their slot).
    for (size_t i = 0; i < mListeners.size(); ++i) {
        // Copied out of the list first, because a handler that adds a listener can make the vector
        // reallocate.
        GameMessageListener* listener = mListeners[i];
        if (listener && listener != message.sender) listener->onGameMessage(message);
    }
}

void GameMessageDispatcher::addListener(GameMessageListener* listener) {
    if (!listener || hasListener(listener)) return;
    // A listener belongs to one dispatcher at a time, so it is taken off the old one before
    // joining this one.
    if (listener->mDispatcher) listener->mDispatcher->removeListener(listener);
    mListeners.push_back(listener);
    listener->mDispatcher = this;
}

void GameMessageDispatcher::removeListener(GameMessageListener* listener) {
    if (!listener) return;
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found == mListeners.end()) return;
    listener->mDispatcher = nullptr;
    // Erasing during a delivery would shift later listeners down: if the one at index 1 of three
    // left, the third would move to 1 and the loop, going on to 2, would miss it.
    if (mDeliveryDepth > 0) {
        *found = nullptr;
    } else {
        mListeners.erase(found);
    }
}

bool GameMessageDispatcher::hasListener(const GameMessageListener* listener) const {
    return listener && std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

// Slots emptied during a running delivery are not counted.
size_t GameMessageDispatcher::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(mListeners.begin(), mListeners.end(), [](const GameMessageListener* l) { return l != nullptr; }));
}

void GameMessageDispatcher::compact() {
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), nullptr), mListeners.end());
}

}  // namespace HOG
