// One step of a tutorial.
#include "game/core/game_state/tutorial/tutorial_part.h"

#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"

namespace HOG {

TutorialPart::TutorialPart(Tutorial* partOwner) : owner(partOwner) {}

void TutorialPart::update(float) {}

void TutorialPart::onGameMessage(const GameMessage&) {}

void TutorialPart::show() {
    shown = true;
    FeatureCallJournal::record("TutorialPart::show");
}

void TutorialPart::finish() { finished = true; }

void TutorialPart::onBoxClosed() {
    windowClosed = true;
    FeatureCallJournal::record("TutorialPart::onBoxClosed");
}

int32_t TutorialPart::boxLockMode() const {
    switch (lockCode) {
        case kLockInGameUI:
            return TutorialMessageBox::kLockInGameUI;
        case kLockNotebook:
            return TutorialMessageBox::kLockNotebook;
        default:
            return TutorialMessageBox::kLockNothing;
    }
}

int32_t TutorialPart::buttonMask() const {
    int32_t mask = TutorialMessageBox::kButtonSkip;
    if (targetTrigger == -1 && targetItem.empty()) {
        if (appendCode == 1) mask |= TutorialMessageBox::kButtonOk;
        if (appendCode == 2) mask |= TutorialMessageBox::kButtonNext;
    }
    return mask;
}

void TutorialPart::resetState() {
    finished = false;
    windowClosed = false;
    shown = false;
}

}  // namespace HOG
