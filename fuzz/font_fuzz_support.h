// Shared by the font, preset and movie fuzz targets: the image world with the sprite managers, the
// string table and a font manager, bounded Lua states, and a well-formed font ("system_font_fnt" over
// the image "font_png", also the loading screen's "font2_image") with a preset script beside it.
#pragma once

#include <memory>
#include <string>

#include "image_fuzz_support.h"
#include "lua_sandbox_fuzz_support.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"

namespace QXFuzz {

// A 16 x 16 grey PNG.
inline const std::string kFontImage(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00\x10\x08\x00"
    "\x00\x00\x00\x3a\x98\xa0\xbd\x00\x00\x00\x0f\x49\x44\x41\x54\x78\xda\x63\xf8\x8f\x06\x18\x46\xb6\x00\x00"
    "\x80\xf9\xff\x01\x91\xeb\x20\x1a\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    72);

inline const char* kFontFile =
    "Image = 'font_png'\n"
    "CharList = { {32, 0, 0, 4, 8}, {65, 4, 0, 4, 8}, {66, 8, 0, 4, 8}, {97, 12, 0, 4, 8}, {75, 0, 8, 4, 8},\n"
    "             {83, 4, 8, 4, 8}, {73, 8, 8, 4, 8}, {80, 12, 8, 4, 8} }\n";

inline const char* kPresetFile =
    "Skip = { font = 'system_font_fnt', color = { 200, 100, 50, 255 }, halign = 2, valign = 1, xcoeff = 1 }\n"
    "Sub = { font = 'system_font_fnt', halign = 1, wordWrap = true, ycoeff = 2 }\n";

struct FontWorld {
    FontWorld() {
        installLuaSandbox();
        addFile("font_png", kFontImage);
        addFile("font2_image", kFontImage);
        addFile("system_font_fnt", kFontFile);
        addFile("font_presets_lua", kPresetFile);
        const std::string strings =
            "<root><x><text>SKIP</text><translate>SKIP</translate></x>"
            "<x><text>SUB1</text><translate>A Bab KIP</translate></x></root>";
        texts.addStrings(strings.data(), strings.size());
    }
    // A logical name of the package "default" with its bytes.
    void addFile(const std::string& name, std::string bytes) {
        base.files.registerFile(name, "/" + name);
        base.reader->add("/" + name, std::move(bytes));
    }
    World& base = world();
    QX::SpriteManager<QX::FastSprite> fastSprites;
    QX::SpriteManager<QX::Sprite> sprites;
    QX::TextManager texts;
    // Replaced by targets that need the font package read again.
    std::unique_ptr<QX::UIFontManager> fonts = std::make_unique<QX::UIFontManager>();
};

inline FontWorld& fontWorld() {
    static FontWorld* w = new FontWorld();  // kept for the whole run
    return *w;
}

}  // namespace QXFuzz
