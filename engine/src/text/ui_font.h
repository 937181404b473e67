// A bitmap font: one image with every glyph and a table from 16-bit character code to the glyph's
// rectangle in it; lays texts out in a box (wrapping, alignment, spacing coefficients) and draws them
// glyph by glyph through one fast sprite.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/rect.h"
#include "base/string_utils.h"
#include "text/text_layout.h"
#include "base/vector2.h"

namespace QX {

class FastSprite;
class LuaScript;

class UIFont {
public:
    struct Glyph {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // top-left corner and size in the image, pixels
        // A cell wider than its glyph's advance (ink that overhangs) gives the advance and the cell's
        // offset from the pen; without them the pen moves by the cell's width.
        float advance = -1.0f;
        float left = 0.0f;
        float step() const { return advance >= 0.0f ? advance : w; }
    };
    // One glyph as placed by a layout: where its top-left corner goes.
    struct Placement {
        uint32_t index = 0;  // character index in the text
        uint16_t code = 0;
        const Glyph* glyph = nullptr;
        float x = 0.0f, y = 0.0f;
    };

    static constexpr uint16_t kNoGlyph = 0xFFFF;
    static constexpr uint32_t kIndexTableSize = 65535;  // codes 0 .. 65534

    UIFont();
    ~UIFont();
    UIFont(const UIFont&) = delete;
    UIFont& operator=(const UIFont&) = delete;

    // Runs the font file of that name in the package and makes the glyph sprite from its "Image".
    // Every defect of the file is a failed assertion.
    void load(const std::string& name, const std::string& package);
    // Reads the global "CharList" of a script that ran a font file into the glyph table (replacing
    // it): entries {code, x, y, w, h}, with the advance and the cell's offset from the pen as a sixth
    // and seventh value where the cell is wider than the advance. A missing list, an entry that is
    // not a table and the code 0xFFFF fail assertions.
    void readCharList(LuaScript& script);
    // Appends a glyph and points the code's table slot at it (a later glyph of a code takes over).
    void addGlyph(uint16_t code, const Glyph& glyph);
    void clearGlyphs();
    // The widest and tallest glyphs; ties keep the earlier glyph.
    void computeExtremes();

    const Glyph* glyphFor(uint16_t code) const;
    uint32_t glyphCount() const { return static_cast<uint32_t>(mGlyphs.size()); }
    const std::vector<Glyph>& glyphs() const { return mGlyphs; }

    // Sum over the characters with a glyph of spacing × xcoeff + glyph width; a narrow character is
    // widened as a signed byte. The ranges are inclusive and cut to the text.
    float getTextWidth(const WString& text, float xcoeff) const;
    float getTextWidth(const std::string& text, float xcoeff) const;
    float getTextWidth(const WString& text, uint32_t first, uint32_t last, float xcoeff) const;
    float getTextWidth(const std::string& text, uint32_t first, uint32_t last, float xcoeff) const;

    // The lines of a text; a text needing more lines than the table holds keeps the first ones.
    void layoutText(const WString& text, bool wordWrap, float boxWidth, float xcoeff, TextLayout& layout) const;
    void layoutText(const std::string& text, bool wordWrap, float boxWidth, float xcoeff, TextLayout& layout) const;
    float lineHeight(float ycoeff) const;
    float textHeight(uint32_t lines, float ycoeff) const;

    // Where each glyph of the text goes in a box at the position, as drawText places it.
    std::vector<Placement> placeText(const WString& text, Vector2f position, bool wordWrap, int32_t halign,
                                     int32_t valign, float xcoeff, float ycoeff, bool pixelPrecision,
                                     Vector2f boxSize) const;

    // Drawing, in the font's current colour (set `color` first). An empty text draws nothing.
    void drawText(const Rect& clipRect, Vector2f position, const WString& text, bool wordWrap, int32_t halign,
                  int32_t valign, float xcoeff, float ycoeff, bool clip, bool pixelPrecision, Vector2f boxSize);
    void drawText(const Rect& clipRect, Vector2f position, const std::string& text, bool wordWrap, int32_t halign,
                  int32_t valign, float xcoeff, float ycoeff, bool clip, Vector2f boxSize);
    // The same layout in local units, through a 3×3 affine matrix (rows; translation in m[6], m[7]);
    // stops after maxChars glyphs when maxChars > 0.
    void drawTextTransformed(Vector2f boxSize, const float transform[9], const WString& text, bool wordWrap,
                             int32_t halign, int32_t valign, float xcoeff, float ycoeff, bool clip,
                             const Rect& clipRect, bool pixelPrecision, int32_t maxChars);

    FastSprite* glyphSprite() const { return mGlyphSprite; }
    // Takes a sprite made by the fast-sprite manager; the one held before goes back to it.
    void setGlyphSprite(FastSprite* sprite);

    Color color{0};
    float spacing = 5.0f;
    float lineGap = 5.0f;
    int32_t referenceCount = 0;
    float widestWidth = 0.0f;
    float tallestHeight = 0.0f;
    uint16_t tallestChar = 0;
    uint16_t widestChar = 0;

private:
    template <typename Text>
    float widthOf(const Text& text, uint32_t first, uint32_t last, float xcoeff) const;
    template <typename Text>
    void layout(const Text& text, bool wordWrap, float boxWidth, float xcoeff, TextLayout& out) const;
    template <typename Text, typename Emit>
    void place(const Text& text, const TextLayout& layout, int32_t halign, int32_t valign, float xcoeff, float ycoeff,
               bool pixelPrecision, Vector2f origin, Vector2f boxSize, Emit&& emit) const;
    template <typename Text>
    void drawLaidOut(const Rect& clipRect, Vector2f position, const Text& text, bool wordWrap, int32_t halign,
                     int32_t valign, float xcoeff, float ycoeff, bool clip, bool pixelPrecision, Vector2f boxSize);
    // The glyph sprite set to the glyph's size, source and clipping.
    FastSprite& prepareGlyph(const Glyph& glyph, bool clip, const Rect& clipRect);
    void drawGlyph(const Glyph& glyph, float x, float y, bool clip, const Rect& clipRect);

    std::vector<Glyph> mGlyphs;
    std::unique_ptr<uint16_t[]> mIndex;  // kIndexTableSize slots, kNoGlyph when empty
    FastSprite* mGlyphSprite = nullptr;
};

}  // namespace QX
