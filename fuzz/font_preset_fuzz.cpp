// Fuzzes the text presets: the input is run as a preset script, each of its tables read into a preset
// (font, colour, alignments, coefficients, wrap), and a text laid out with what was read.
#include <cstdint>
#include <string>

#include "font_fuzz_support.h"
#include "text/font_preset.h"
#include "text/ui_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::FontWorld& w = QXFuzz::fontWorld();
    w.base.setInput(std::string(reinterpret_cast<const char*>(data), size));
    QX::FontPreset preset;
    for (const char* table : {"Skip", "Sub", "t", "missing"}) {
        try {
            QX::FontPreset::load(&preset, "input", table);
        } catch (const QXFuzz::AssertionThrown&) {
            continue;
        }
        if (preset.font) {
            (void)preset.font->placeText(u"A Bab\nKIP", {0, 0}, preset.wordWrap, int32_t(preset.halign),
                                         int32_t(preset.valign), preset.xcoeff, preset.ycoeff, true, {64, 64});
        }
    }
    preset.release();
    // Fonts a preset named are all given back: none may stay loaded.
    if (QX::UIFontManager::instance().fontCount() != 0) std::abort();
    return 0;
}
