// The tutorial's message box.
#include "game/core/game_state/tutorial/tutorial_message_box.h"

#include <utility>

#include "animationeditor/scene_node.h"
#include "base/function.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/feature_call_journal.h"

namespace HOG {

TutorialMessageBox::TutorialMessageBox(FeatureGameLinks links) : mLinks(std::move(links)) {}

TutorialMessageBox::~TutorialMessageBox() = default;

bool TutorialMessageBox::load(const std::string& configName) {
    QX::XmlDataReader reader;
    if (!reader.open(configName, "default")) return false;
    // The window and the arrow scene are made once the game features are built.
    FeatureCallJournal::record("TutorialMessageBox::load " + configName);
    return true;
}

void TutorialMessageBox::show(int32_t mask, QX::IFunction* onClosed) {
    buttonMask = mask;
    callback = onClosed;
    FeatureCallJournal::record("TutorialMessageBox::show");
    if (mVisible) return;
    mVisible = true;
    if (mLinks.fillTargetTriggers) mLinks.fillTargetTriggers(targetTrigger);
    mLinks.raiseViewChangeLock();
}

void TutorialMessageBox::hide() {
    FeatureCallJournal::record("TutorialMessageBox::hide");
    if (!mVisible) return;
    mVisible = false;
    if (mLinks.clearTargetTriggers) mLinks.clearTargetTriggers();
    mLinks.lowerViewChangeLock();
}

void TutorialMessageBox::btnOkClicked() { press(kButtonOk); }
void TutorialMessageBox::btnSkipClicked() { press(kButtonSkip); }
void TutorialMessageBox::btnNextClicked() { press(kButtonNext); }

void TutorialMessageBox::press(int32_t button) {
    result = button;
    hide();
    if (callback) callback->call();
}

}  // namespace HOG
