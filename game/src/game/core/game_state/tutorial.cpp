// A tutorial and its parts.
#include "game/core/game_state/tutorial.h"

#include <utility>

#include "game/core/game_state/feature_call_journal.h"

namespace HOG {

// Steps through a list of tutorial parts, one current at a time. Messages and frame updates go to
// the current part while the tutorial is enabled, and a part found finished after an update gives
// way to the next.
Tutorial::Tutorial(std::string name) : mName(std::move(name)) {}

Tutorial::~Tutorial() = default;

// Reads no parts: it notes the call in the journal and reports whether there is a name.
bool Tutorial::load() {
    FeatureCallJournal::record("Tutorial::load " + mName);
    return !mName.empty();
}

void Tutorial::onGameMessage(const GameMessage& message) {
    // A part finished by a message stays current until the next update() moves on.
    if (enabled && currentPart) currentPart->onGameMessage(message);
}

void Tutorial::update(float dt) {
    if (!enabled || !currentPart) return;
    currentPart->update(dt);
    // Tested again because the part's update may have changed currentPart.
    if (currentPart && currentPart->finished) advance();
}

void Tutorial::advance() {
    if (nextIndex < 0 || static_cast<size_t>(nextIndex) >= parts.size()) {
        currentPart = nullptr;
        return;
    }
    currentPart = parts[static_cast<size_t>(nextIndex)].get();
    currentPart->resetState();
    ++nextIndex;
}

// Leaves no part current, so update() does nothing until advance() picks part 0.
void Tutorial::restart() {
    currentPart = nullptr;
    nextIndex = 0;
}

void Tutorial::addPart(std::unique_ptr<TutorialPart> part) {
    part->owner = this;
    parts.push_back(std::move(part));
}

int32_t Tutorial::currentPartIndex() const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].get() == currentPart) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace HOG
