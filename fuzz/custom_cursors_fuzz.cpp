// The cursor list ("custom_cursors_xml") of any bytes: a refused document, or cursors that each hold a
// loaded scene, at most one for each entry, which update and are chosen by index, a bad index
// finding no scene.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/core/game_cursor_manager.h"
#include "game_settings_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (QXFuzz::addWorldFile("cursor_scene_xml", QXFuzz::kPlainScene), true);
    (void)ready;
    QXFuzz::settingsWorld("custom_cursors_xml", data, size);
    try {
        HOG::GameCursorManager cursors;
        for (size_t i = 0; i < cursors.cursorCount(); ++i)
            if (!cursors.cursorScene(i)) std::abort();
        for (int32_t index : {-1, 0, 1, static_cast<int32_t>(cursors.cursorCount())}) {
            cursors.setCursor(index);
            const bool inRange = index >= 0 && static_cast<size_t>(index) < cursors.cursorCount();
            if (cursors.currentCursor() != index) std::abort();
            if (index >= 0 && (cursors.cursorScene(static_cast<size_t>(index)) != nullptr) != inRange) std::abort();
            cursors.update(0.25f);
        }
    } catch (const QXFuzz::AssertionThrown&) {
        // A document that does not parse.
    }
    return 0;
}
