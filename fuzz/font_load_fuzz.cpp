// Fuzzes whole font files: the input is run as a font file and read by both font kinds (the image it
// names, the sprite made of it, the character list), then a text is laid out and drawn.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "font_fuzz_support.h"
#include "sprite/font.h"
#include "text/ui_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::FontWorld& w = QXFuzz::fontWorld();
    w.base.setInput(std::string(reinterpret_cast<const char*>(data), size));
    try {
        QX::UIFont* font = w.fonts->getFont("input");
        (void)font->placeText(u"A Bab\nKIP and more", {0, 0}, true, 1, 1, 1, 1, true, {32, 64});
        if (w.base.render.beginScene()) {
            font->drawText(QX::Rect(), {0, 0}, u"A Bab KIP", true, 1, 1, 0, 0, false, true, {64, 64});
            w.base.render.endScene();
        }
        w.fonts->releaseFont(font);
    } catch (const QXFuzz::AssertionThrown&) {
    }
    if (w.fonts->fontCount() != 0) std::abort();
    QX::Font font;
    try {
        font.load("input");
        (void)font.placeText({0, 0}, "FPS 60.0 Loading...", 2.0f);
        if (w.base.render.beginScene()) {
            font.drawText({0, 0}, "A Bab KIP", 1.0f, QX::kWhite);
            w.base.render.endScene();
        }
    } catch (const QXFuzz::AssertionThrown&) {
    }
    if (font.sprite) w.sprites.releaseSprite(font.sprite);
    w.base.textures.processPending();
    return 0;
}
