// A tutorial ("tutorial0_xml") of any bytes: a refused document, or parts in document order with the
// first current; advancing walks every part once and ends with none current.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/core/game_state/tutorial/tutorial.h"
#include "game_settings_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::settingsWorld("tutorial0_xml", data, size);
    try {
        HOG::Tutorial tutorial("tutorial0_xml");
        if (!tutorial.load()) {
            if (tutorial.partCount() != 0 || !tutorial.isEnded()) std::abort();
            return 0;
        }
        if ((tutorial.partCount() == 0) != tutorial.isEnded()) std::abort();
        for (size_t i = 0; i < tutorial.partCount(); ++i) {
            if (tutorial.currentPartIndex() != static_cast<int32_t>(i)) std::abort();
            tutorial.advance();
        }
        if (!tutorial.isEnded() || tutorial.currentPartIndex() != -1) std::abort();
        tutorial.restart();
        if ((tutorial.partCount() == 0) != tutorial.isEnded()) std::abort();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
