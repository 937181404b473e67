// One step of a tutorial.
#include "game/core/game_state/tutorial_part.h"

#include "game/core/game_state/feature_call_journal.h"

namespace HOG {

TutorialPart::TutorialPart(Tutorial* partOwner) : owner(partOwner) {}

void TutorialPart::update(float) {}

void TutorialPart::onGameMessage(const GameMessage&) {}

void TutorialPart::show() {
    shown = true;
    FeatureCallJournal::record("TutorialPart::show");
}

// Leaves shown as it was; resetState clears it.
void TutorialPart::finish() { finished = true; }

// Notes the closing and nothing more: finished and shown keep their values, so a caller that wants
// the part over must call finish as well.
void TutorialPart::onBoxClosed() {
    windowClosed = true;
    FeatureCallJournal::record("TutorialPart::onBoxClosed");
}

void TutorialPart::resetState() {
    finished = false;
    windowClosed = false;
    shown = false;
}

}  // namespace HOG
