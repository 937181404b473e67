// The tutorial box's settings ("message_box_config_xml") of any bytes: a refused document, a box whose
// window did not load and that shows nothing and takes no lock, or a box that shows and hides with the
// view-change lock back where it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game_settings_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::settingsWorld(HOG::TutorialMessageBox::kConfigName, data, size);
    int32_t lock = 0;
    HOG::FeatureGameLinks links;
    links.viewChangeLock = &lock;
    try {
        HOG::TutorialMessageBox box(links);
        if (!box.load(HOG::TutorialMessageBox::kConfigName)) return 0;
        box.show(HOG::TutorialMessageBox::kButtonOk, nullptr);
        if (!box.window) {
            if (box.isVisible() || lock != 0) std::abort();
            return 0;
        }
        if (!box.isVisible() || lock != 1) std::abort();
        box.btnOkClicked();
        if (box.isVisible() || lock != 0 || box.result != HOG::TutorialMessageBox::kButtonOk) std::abort();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
