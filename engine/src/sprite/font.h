// The system font: single-line narrow text drawn with one sprite over a table of glyph slots, from
// the first code of the font file to the last. The loading screen draws with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/vector2.h"

namespace QX {

class LuaScript;
class Sprite;

class Font {
public:
    struct Slot {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // the glyph's rectangle in the image, pixels
        int32_t index = -1;                            // the slot's own index, -1 when its code has no glyph
        // A cell wider than its glyph's advance (ink that overhangs) gives the advance and the cell's
        // offset from the pen; without them the pen moves by the cell's width.
        float advance = -1.0f;
        float left = 0.0f;
        float step() const { return advance >= 0.0f ? advance : w; }
    };
    struct Placement {
        const Slot* slot = nullptr;
        float x = 0.0f, y = 0.0f;
    };

    // More slots than this (a code range of more than 16 bits) is refused as a broken file.
    static constexpr int64_t kMaxSlots = 65536;

    Font() = default;
    // Frees the slots; the sprite stays with the sprite manager.
    ~Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Runs the font file (package "default") and makes the sprite from "font2_image". Every defect
    // of the file is a failed assertion.
    void load(const std::string& fileName);
    // The slots from the global "CharList" of a script that ran a font file: {code, x, y, w, h}
    // tables in ascending code order, optionally followed by the advance and the cell's offset from
    // the pen; other values are skipped.
    void readCharList(LuaScript& script);

    // The slot a byte draws with, or null: (byte − first code) modulo 256 must name a defined slot.
    const Slot* slotFor(unsigned char byte) const;
    // Where each glyph of the text goes: the pen advances w × scale, glyphs keep their size.
    std::vector<Placement> placeText(Vector2f position, const std::string& text, float scale) const;
    void drawText(Vector2f position, const std::string& text, float scale, Color color);

    const std::vector<Slot>& slots() const { return mSlots; }

    Sprite* sprite = nullptr;
    int32_t firstCode = 0;
    int32_t lastCode = 0;
    uint32_t slotCount = 0;

private:
    std::vector<Slot> mSlots;
};

}  // namespace QX
