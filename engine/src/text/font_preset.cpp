// Preset tables: "xcoeff", "ycoeff", "halign", "valign", "wordWrap", "font" and "color".
#include "text/font_preset.h"

#include "script/lua_script_2.h"
#include "text/ui_font_manager.h"

namespace QX {

// Fills a preset from a Lua table and manages the one font reference it holds. Both script checks
// come before the first write, which is what keeps a preset intact on failure; after them a
// missing key can no longer make the load fail.
int FontPreset::load(FontPreset* preset, const std::string& fileName, const std::string& tableName) {
    if (!preset) return 1;
    UIFontManager& fonts = UIFontManager::instance();
    LuaScript script;
    if (!script.loadScript(fileName, fonts.getFontPackage())) return 1;
    if (!script.openTable(tableName)) return 1;

    auto readFloat = [&](const char* key) {
        float value = 0.0f;
        script.readFloat(key, value);
        return value;
    };
    auto readUnsigned = [&](const char* key) {
        uint32_t value = 0;
        script.readUnsigned(key, value);
        return value;
    };
    preset->xcoeff = readFloat("xcoeff");
    preset->ycoeff = readFloat("ycoeff");
    preset->halign = readUnsigned("halign");
    preset->valign = readUnsigned("valign");
    bool wrap = false;
    script.readBool("wordWrap", wrap);
    preset->wordWrap = wrap;
    Color color;
    preset->color = script.readColor("color", color) ? color : kWhite;
    std::string fontName;
    if (!script.readString("font", fontName)) fontName = "system_font_fnt";
    script.closeTable();
    script.close();

    // The new font is taken before the old one is released, so reloading a preset with the same
    // font keeps it referenced throughout.
    UIFont* previous = preset->font;
    preset->font = fonts.getFont(fontName);
    fonts.releaseFont(previous);
    return 0;
}

void FontPreset::release() {
    if (!font) return;
    // If the manager is already gone, the pointer is just dropped.
    if (UIFontManager* fonts = UIFontManager::instancePtr()) fonts->releaseFont(font);
    font = nullptr;
}

}  // namespace QX
