// The line table a text is laid out into, and the sizes and rounding its placement uses.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace QX {

struct TextLine {
    uint16_t first = 0;  // index of the first character
    uint16_t last = 0;   // index of the last character, inclusive
    float width = 0.0f;  // getTextWidth of first .. last
    bool empty = false;  // a line begun after a closing line feed at the very end holds no character
};

struct TextLayout {
    static constexpr uint32_t kMaxLines = 128;
    // Characters past this index are not laid out (the indices are 16-bit).
    static constexpr uint32_t kMaxChars = 65535;

    std::array<TextLine, kMaxLines> lines;
    uint32_t count = 0;
};

// Alignment codes; any other value acts as the first.
enum class HAlign : int32_t { Left = 0, Center = 1, Right = 2 };
enum class VAlign : int32_t { Top = 0, Center = 1, Bottom = 2 };

// Whole pixels: the integer part toward zero, plus 1 when the fraction exceeds 0.5.
inline float roundToPixel(float value) {
    float whole = std::trunc(value);
    if (value - whole > 0.5f) whole += 1.0f;
    return whole;
}

// Offset of a run of the given extent inside a box extent, by alignment code.
inline float alignOffset(int32_t align, float box, float extent) {
    if (align == 1) return (box - extent) * 0.5f;
    if (align == 2) return box - extent;
    return 0.0f;
}

}  // namespace QX
