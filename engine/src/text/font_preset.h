// A text preset: font, colour, alignments, spacing coefficients and word wrap, read from a Lua
// table of a preset script in the font package.
#pragma once

#include <cstdint>
#include <string>

#include "base/color.h"

namespace QX {

class UIFont;

struct FontPreset {
    float xcoeff = 0.0f;
    float ycoeff = 0.0f;
    uint32_t halign = 0;
    uint32_t valign = 0;
    bool wordWrap = false;
    UIFont* font = nullptr;  // one reference held; give it back with release
    Color color = kWhite;

    // Fills the preset from table tableName of the script fileName in the font package, each key on
    // its own with its default (font "system_font_fnt", opaque white). 0 when read; 1 when the preset
    // is null, the script cannot be run or the table is missing, and then the preset is unchanged.
    // A font the preset held before is given back once the new one is taken.
    static int load(FontPreset* preset, const std::string& fileName, const std::string& tableName);

    // Gives the font reference back (when held).
    void release();
};

}  // namespace QX
