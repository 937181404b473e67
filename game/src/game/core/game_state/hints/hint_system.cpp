// The hint button.
#include "game/core/game_state/hints/hint_system.h"

#include <string>

#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/services/game_message.h"

namespace HOG {

void HintSystem::loadConfig(const std::string& configName) {
    FeatureCallJournal::record("HintSystem::loadConfig " + configName);
}

void HintSystem::onButtonPressed(bool useCharge) {
    FeatureCallJournal::record(std::string("HintSystem::onButtonPressed ") + (useCharge ? "true" : "false"));
}

void HintSystem::update(float) {}

bool HintSystem::checkMinigameMode() { return minigameMode; }

void HintSystem::updateRibbons(float) {}

void HintSystem::render() { FeatureCallJournal::record("HintSystem::render"); }

void HintSystem::renderRibbons() {}

void HintSystem::onGameMessage(const GameMessage& message) {
    FeatureCallJournal::record("HintSystem::onGameMessage " + std::to_string(static_cast<uint32_t>(message.type)));
}

void HintSystem::reset(bool zeroProgress, bool rewind) {
    FeatureCallJournal::record(std::string("HintSystem::reset ") + (zeroProgress ? "true" : "false") + " " +
                               (rewind ? "true" : "false"));
}

}  // namespace HOG
