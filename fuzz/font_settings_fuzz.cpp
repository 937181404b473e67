// Fuzzes the font settings document: the input is "font_settings_xml", read by a new font manager,
// and a font is then loaded from the package it names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "font_fuzz_support.h"
#include "text/ui_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QXFuzz::FontWorld& w = [] () -> QXFuzz::FontWorld& {
        QXFuzz::FontWorld& world = QXFuzz::fontWorld();
        world.base.files.registerFile("font_settings_xml", "/font_settings_xml");
        return world;
    }();
    w.base.reader->add("/font_settings_xml", std::string(reinterpret_cast<const char*>(data), size));
    // The package is read once per manager.
    w.fonts = std::make_unique<QX::UIFontManager>();
    std::string package;
    try {
        package = w.fonts->getFontPackage();
    } catch (const QXFuzz::AssertionThrown&) {
        return 0;
    }
    if (&w.fonts->getFontPackage() != &w.fonts->getFontPackage()) std::abort();
    try {
        QX::UIFont* font = w.fonts->getFont("system_font_fnt");
        (void)font->getTextWidth(std::string("A Bab"), 1.0f);
        w.fonts->releaseFont(font);
    } catch (const QXFuzz::AssertionThrown&) {
    }
    if (w.fonts->fontCount() != 0) std::abort();
    return 0;
}
