// The UI font: loading, the glyph table, measuring, layout and drawing through the glyph sprite.
#include "text/ui_font.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/assertion.h"
#include "sprite/fast_sprite.h"
#include "script/lua_script_2.h"
#include "base/number_conversion.h"
#include "sprite/sprite_manager.h"

namespace QX {

namespace {

// Turns a Lua glyph list into a lookup table and uses it to measure, wrap and draw text. load
// obtains the glyph sprite and fills the table; layout then splits a text into lines, place turns
// those lines into glyph positions, and a callback either records or draws each one. One sprite is
// reused for all glyphs, so its size, source rectangle, clipping and colour carry over from draw
// to draw. Wide and narrow texts share the same templates through codeOf.
inline uint16_t codeOf(char16_t c) { return static_cast<uint16_t>(c); }
// A narrow character is widened as a signed byte: 0x80 .. 0xFF become 0xFF80 .. 0xFFFF.
inline uint16_t codeOf(char c) {
    // For example, byte 0xE9 is -23 as a signed value and becomes 0xFFE9.
    return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(static_cast<unsigned char>(c))));
}

// A Lua number as a glyph coordinate; values a float cannot hold read as 0.
float toCoordinate(double value) {
    // The test is made in double, before the cast, because converting a value outside float's
    // range is undefined.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return 0.0f;
    return static_cast<float>(value);
}

}  // namespace

// The new array is uninitialised, so each slot has to be marked empty before the first lookup.
UIFont::UIFont() : mIndex(new uint16_t[kIndexTableSize]) { std::fill_n(mIndex.get(), kIndexTableSize, kNoGlyph); }

UIFont::~UIFont() { setGlyphSprite(nullptr); }

void UIFont::setGlyphSprite(FastSprite* sprite) {
    // Setting the sprite already held must do nothing, or it would be released and then kept.
    if (mGlyphSprite == sprite) return;
    if (mGlyphSprite) {
        if (auto* sprites = SpriteManager<FastSprite>::instancePtr()) sprites->releaseSprite(mGlyphSprite);
    }
    mGlyphSprite = sprite;
}

void UIFont::load(const std::string& name, const std::string& package) {
    LuaScript script;
    if (!script.loadScript(name, package)) {
        QX_FAIL_AT(formatString("Failed to load %s in %s package", name.c_str(), package.c_str()), "src/ui/ui_font",
                   __LINE__);
    }
    std::string image;
    if (!script.readString("Image", image)) QX_FAIL("");
    // Metamethods a script may have set on its globals run protected.
    const bool hasList = script.openTable("CharList");
    if (hasList) script.closeTable();
    if (!hasList) QX_FAIL("");
    // The old sprite goes back first, so the pointer held is null when the new one arrives and the
    // equality test cannot skip it.
    setGlyphSprite(nullptr);
    setGlyphSprite(SpriteManager<FastSprite>::instance().createSpriteFromTexture(image, package));
    if (!mGlyphSprite) QX_FAIL("");
    readCharList(script);
}

void UIFont::clearGlyphs() {
    mGlyphs.clear();
    std::fill_n(mIndex.get(), kIndexTableSize, kNoGlyph);
    widestWidth = tallestHeight = 0.0f;
    widestChar = tallestChar = 0;
}

void UIFont::addGlyph(uint16_t code, const Glyph& glyph) {
    // 0xFFFF is the empty slot and cannot be a glyph's code or index.
    QX_ASSERT(code != kNoGlyph, "");
    QX_ASSERT(mGlyphs.size() < kNoGlyph, "");
    // A code listed twice ends up pointing at its later glyph. The earlier one stays in mGlyphs,
    // where it still counts for the extremes and, if it is the first, for the line height.
    mIndex[code] = static_cast<uint16_t>(mGlyphs.size());
    mGlyphs.push_back(glyph);
}

void UIFont::readCharList(LuaScript& script) {
    clearGlyphs();
    const bool hasList = script.openTable("CharList");
    QX_ASSERT(hasList, "");
    if (!hasList) return;
    size_t entries = 0;
    // The first pass only counts entries, so that the glyph array is allocated once.
    script.forEachEntry([&] {
        ++entries;
        return true;
    });
    mGlyphs.reserve(std::min<size_t>(entries, kNoGlyph));

    script.forEachEntry([&] {
        const bool isTable = script.enterTable();
        QX_ASSERT(isTable, "");
        if (!isTable) return true;
        // The first seven values in the entry's own order; what is not a number reads 0.
        double values[7] = {0, 0, 0, 0, 0, 0, 0};
        int taken = 0;
        script.forEachEntry([&] {
            // taken keeps counting past seven while the array is guarded, so the test below can
            // tell a full entry from a short one.
            if (taken < 7) script.readTopNumber(values[taken]);
            ++taken;
            return true;
        });
        script.closeTable();
        // The values are the code, four coordinates, then advance and left. Only the low 16 bits
        // of the code count, so 65601 is read as 65.
        const uint16_t code = static_cast<uint16_t>(truncateToInt64(values[0]) & 0xFFFF);
        Glyph glyph{toCoordinate(values[1]), toCoordinate(values[2]), toCoordinate(values[3]), toCoordinate(values[4])};
        // Advance and left are taken only as a pair: an entry with six values keeps the glyph's
        // defaults for both.
        if (taken >= 7) {
            glyph.advance = std::max(0.0f, toCoordinate(values[5]));
            glyph.left = toCoordinate(values[6]);
        }
        addGlyph(code, glyph);
        return true;
    });
    script.closeTable();
    computeExtremes();
}

void UIFont::computeExtremes() {
    // The smallest code whose slot holds each glyph.
    std::vector<uint16_t> codeOfGlyph(mGlyphs.size(), 0);
    std::vector<bool> seen(mGlyphs.size(), false);
    for (uint32_t code = 0; code < kIndexTableSize; ++code) {
        const uint16_t g = mIndex[code];
        if (g != kNoGlyph && !seen[g]) {
            seen[g] = true;
            codeOfGlyph[g] = static_cast<uint16_t>(code);
        }
    }
    widestWidth = tallestHeight = 0.0f;
    widestChar = tallestChar = 0;
    for (size_t i = 0; i < mGlyphs.size(); ++i) {
        // The comparison is strict, so among equally wide glyphs the first one listed is kept.
        if (mGlyphs[i].w > widestWidth) {
            widestWidth = mGlyphs[i].w;
            widestChar = codeOfGlyph[i];
        }
        if (mGlyphs[i].h > tallestHeight) {
            tallestHeight = mGlyphs[i].h;
            tallestChar = codeOfGlyph[i];
        }
    }
}

const UIFont::Glyph* UIFont::glyphFor(uint16_t code) const {
    if (code >= kIndexTableSize) return nullptr;
    const uint16_t g = mIndex[code];
    return g == kNoGlyph || g >= mGlyphs.size() ? nullptr : &mGlyphs[g];
}

template <typename Text>
float UIFont::widthOf(const Text& text, uint32_t first, uint32_t last, float xcoeff) const {
    float width = 0.0f;
    if (text.empty()) return width;
    // A range may run past the end of the text, and one that starts beyond its last character
    // measures 0. The empty text was handled above because size() - 1 would wrap around.
    last = std::min<uint32_t>(last, static_cast<uint32_t>(text.size() - 1));
    const float gap = spacing * xcoeff;
    for (uint32_t i = first; i <= last; ++i) {
        // The gap is added after every glyph, the last included: steps of 8 and 10 with a gap of 1
        // measure 20. A character without a glyph adds neither step nor gap.
        if (const Glyph* glyph = glyphFor(codeOf(text[i]))) width += gap + glyph->step();
    }
    return width;
}

float UIFont::getTextWidth(const WString& text, float xcoeff) const {
    return text.empty() ? 0.0f : widthOf(text, 0, static_cast<uint32_t>(text.size() - 1), xcoeff);
}
float UIFont::getTextWidth(const std::string& text, float xcoeff) const {
    return text.empty() ? 0.0f : widthOf(text, 0, static_cast<uint32_t>(text.size() - 1), xcoeff);
}
float UIFont::getTextWidth(const WString& text, uint32_t first, uint32_t last, float xcoeff) const {
    return widthOf(text, first, last, xcoeff);
}
float UIFont::getTextWidth(const std::string& text, uint32_t first, uint32_t last, float xcoeff) const {
    return widthOf(text, first, last, xcoeff);
}

// Wrapping breaks at spaces and line feeds (and at the last character once the line holds a word). A
// word that no longer fits moves to a new line and is not counted there, so the next word always
// joins it. Widths are summed left to right from each line's first character, as getTextWidth does.
template <typename Text>
void UIFont::layout(const Text& text, bool wordWrap, float boxWidth, float xcoeff, TextLayout& out) const {
    // Only lines below count are valid; entries from an earlier layout are left as they were.
    out.count = 0;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(text.size(), TextLayout::kMaxChars));
    if (n == 0) return;
    // Without wrapping the text is one line, and line feeds in it do not break it.
    if (!wordWrap) {
        out.lines[0] = {0, static_cast<uint16_t>(n - 1), widthOf(text, 0, n - 1, xcoeff), false};
        out.count = 1;
        return;
    }
    const float gap = spacing * xcoeff;
    auto advance = [&](uint32_t i) {
        const Glyph* glyph = glyphFor(codeOf(text[i]));
        return glyph ? gap + glyph->step() : 0.0f;
    };

    uint32_t first = 0;  // the current line's first character
    int64_t last = -1;   // its last one so far
    float width = 0.0f;  // width of first .. measuredEnd - 1
    uint32_t measuredEnd = 0;
    uint32_t words = 0;
    int64_t wordStart = -1;
    bool full = false;  // the table holds no further line: the rest of the text is dropped

    auto finish = [&](uint32_t lineFirst, int64_t lineLast, float lineWidth) {
        TextLine& line = out.lines[out.count++];
        // A line with no characters gets n - 1 for both indices, because its real start lies past
        // the text and might not fit 16 bits. Readers must test empty before using them.
        line.empty = lineLast < static_cast<int64_t>(lineFirst);
        line.first = static_cast<uint16_t>(line.empty ? n - 1 : lineFirst);
        line.last = static_cast<uint16_t>(line.empty ? n - 1 : lineLast);
        line.width = line.empty ? 0.0f : lineWidth;
    };

    for (uint32_t i = 0; i < n && !full; ++i) {
        if (wordStart < 0) wordStart = i;
        const auto c = text[i];
        const bool lineFeed = c == '\n';
        // The last character counts as a break only when the line already holds a word, since only
        // then can the final word still move down.
        const bool isBreak = c == ' ' || lineFeed || (i == n - 1 && words > 0);
        if (!isBreak) continue;

        float tentative = width;
        for (uint32_t j = measuredEnd; j <= i; ++j) tentative += advance(j);
        // With characters 10 wide, no gap and a box of 50, "aaa bb cccc" breaks before bb, as 40 +
        // 30 is over 50. The lines are 0 to 3, 40 wide, and 4 to 10, 70 wide: cccc joins bb
        // although it does not fit. The first word of a line is likewise kept however wide it is.
        if (boxWidth < tentative && words >= 1) {
            // One slot stays free for the finish call after the loop, which closes the current
            // line, so the table cannot overflow.
            if (out.count + 1 >= TextLayout::kMaxLines) {
                full = true;
                break;
            }
            finish(first, last, width);
            first = static_cast<uint32_t>(wordStart);
            last = i;
            width = 0.0f;
            // The width is summed afresh from the line's first character rather than by
            // subtraction, so that rounding matches getTextWidth exactly.
            for (uint32_t j = first; j <= i; ++j) width += advance(j);
            words = 0;
        } else {
            last = i;
            width = tentative;
            ++words;
        }
        measuredEnd = i + 1;
        // words is 0 right after a wrap, so a line feed that ends the word just moved down does
        // not close the new line.
        if (lineFeed && words != 0) {
            if (out.count + 1 >= TextLayout::kMaxLines) {
                full = true;
                break;
            }
            finish(first, last, width);
            // The new line starts with last before first, which marks it as empty. If the text
            // ends here it stays so, because last is then set to n - 1, still below first.
            first = i + 1;
            last = i;
            width = 0.0f;
            words = 0;
        }
        wordStart = -1;
    }
    if (!full) {
        // The last line runs to the end of the text.
        for (uint32_t j = measuredEnd; j < n; ++j) width += advance(j);
        last = static_cast<int64_t>(n) - 1;
    }
    finish(first, last, width);
}

void UIFont::layoutText(const WString& text, bool wordWrap, float boxWidth, float xcoeff, TextLayout& out) const {
    layout(text, wordWrap, boxWidth, xcoeff, out);
}
void UIFont::layoutText(const std::string& text, bool wordWrap, float boxWidth, float xcoeff, TextLayout& out) const {
    layout(text, wordWrap, boxWidth, xcoeff, out);
}

// All lines share one height, taken from the first glyph in the list, so the order of the list
// matters.
float UIFont::lineHeight(float ycoeff) const {
    // A font without glyphs has no first glyph to take the height from.
    return lineGap * ycoeff + (mGlyphs.empty() ? 0.0f : mGlyphs[0].h);
}

float UIFont::textHeight(uint32_t lines, float ycoeff) const {
    if (lines <= 1) return lines == 1 ? lineHeight(ycoeff) : 0.0f;
    // The gap after the last line is left out: with glyphs 20 high and a gap of 4, three lines
    // take 3 * 24 - 4 = 68. A single line keeps its gap and takes 24.
    return static_cast<float>(lines) * lineHeight(ycoeff) - lineGap * ycoeff;
}

// Calls emit(index, code, glyph, x, y) for each glyph of the laid-out text: x = origin x + the line's
// horizontal offset + pen, y = origin y + vertical offset + k × line height.
template <typename Text, typename Emit>
void UIFont::place(const Text& text, const TextLayout& layout, int32_t halign, int32_t valign, float xcoeff,
                   float ycoeff, bool pixelPrecision, Vector2f origin, Vector2f boxSize, Emit&& emit) const {
    const float lh = lineHeight(ycoeff);
    const float voff = alignOffset(valign, boxSize.y, textHeight(layout.count, ycoeff));
    const float gap = spacing * xcoeff;
    for (uint32_t k = 0; k < layout.count; ++k) {
        const TextLine& line = layout.lines[k];
        // A skipped line still counts in k, so it keeps its height in the block.
        if (line.empty) continue;
        const float top = origin.y + voff + static_cast<float>(k) * lh;
        const float hoff = alignOffset(halign, boxSize.x, line.width);
        float pen = 0.0f;
        for (uint32_t i = line.first; i <= line.last; ++i) {
            const uint16_t code = codeOf(text[i]);
            const Glyph* glyph = glyphFor(code);
            if (!glyph) continue;
            // left shifts only the drawn glyph; the pen moves on by the gap and the step.
            float x = origin.x + hoff + pen + glyph->left;
            float y = top;
            pen += gap + glyph->step();
            if (pixelPrecision) {
                // Only the result is rounded while the pen keeps its fraction, so errors do not
                // add up: steps of 7.4 land on 0, 7 and 15.
                x = roundToPixel(x);
                y = roundToPixel(y);
            }
            // A false from emit ends the whole text, not just the line.
            if (!emit(i, code, *glyph, x, y)) return;
        }
    }
}

std::vector<UIFont::Placement> UIFont::placeText(const WString& text, Vector2f position, bool wordWrap, int32_t halign,
                                                 int32_t valign, float xcoeff, float ycoeff, bool pixelPrecision,
                                                 Vector2f boxSize) const {
    std::vector<Placement> out;
    if (text.empty()) return out;
    TextLayout lines;
    layout(text, wordWrap, boxSize.x, xcoeff, lines);
    place(text, lines, halign, valign, xcoeff, ycoeff, pixelPrecision, position, boxSize,
          [&](uint32_t index, uint16_t code, const Glyph& glyph, float x, float y) {
              // The placement points into mGlyphs, so it must not be used after the glyph list is
              // read again.
              out.push_back({index, code, &glyph, x, y});
              return true;
          });
    return out;
}

FastSprite& UIFont::prepareGlyph(const Glyph& glyph, bool clip, const Rect& clipRect) {
    FastSprite& sprite = *mGlyphSprite;
    sprite.size = Vector2f(glyph.w, glyph.h);
    sprite.setSourceRect(0, Rect(glyph.x, glyph.y, glyph.x + glyph.w, glyph.y + glyph.h));
    if (clip) {
        sprite.clipRect = clipRect;
        sprite.clipEnabled = true;
    } else if (sprite.clipEnabled) {
        sprite.clipEnabled = false;
        // The texture coordinates may still be cut to the old clip rectangle, so they are rebuilt
        // once when clipping goes off.
        sprite.updateTexCoords();
    }
    return sprite;
}

void UIFont::drawGlyph(const Glyph& glyph, float x, float y, bool clip, const Rect& clipRect) {
    FastSprite& sprite = prepareGlyph(glyph, clip, clipRect);
    sprite.position = Vector2f(x, y);
    sprite.draw();
}

template <typename Text>
void UIFont::drawLaidOut(const Rect& clipRect, Vector2f position, const Text& text, bool wordWrap, int32_t halign,
                         int32_t valign, float xcoeff, float ycoeff, bool clip, bool pixelPrecision, Vector2f boxSize) {
    // There is no sprite until load has run, and then nothing is drawn.
    if (text.empty() || !mGlyphSprite) return;
    TextLayout lines;
    layout(text, wordWrap, boxSize.x, xcoeff, lines);
    mGlyphSprite->setColor(color);
    place(text, lines, halign, valign, xcoeff, ycoeff, pixelPrecision, position, boxSize,
          [&](uint32_t, uint16_t, const Glyph& glyph, float x, float y) {
              drawGlyph(glyph, x, y, clip, clipRect);
              return true;
          });
}

void UIFont::drawText(const Rect& clipRect, Vector2f position, const WString& text, bool wordWrap, int32_t halign,
                      int32_t valign, float xcoeff, float ycoeff, bool clip, bool pixelPrecision, Vector2f boxSize) {
    drawLaidOut(clipRect, position, text, wordWrap, halign, valign, xcoeff, ycoeff, clip, pixelPrecision, boxSize);
}

void UIFont::drawText(const Rect& clipRect, Vector2f position, const std::string& text, bool wordWrap, int32_t halign,
                      int32_t valign, float xcoeff, float ycoeff, bool clip, Vector2f boxSize) {
    // Narrow text has no choice of precision: it is placed on whole pixels.
    drawLaidOut(clipRect, position, text, wordWrap, halign, valign, xcoeff, ycoeff, clip, true, boxSize);
}

void UIFont::drawTextTransformed(Vector2f boxSize, const float m[9], const WString& text, bool wordWrap, int32_t halign,
                                 int32_t valign, float xcoeff, float ycoeff, bool clip, const Rect& clipRect,
                                 bool pixelPrecision, int32_t maxChars) {
    if (text.empty() || !mGlyphSprite) return;
    TextLayout lines;
    layout(text, wordWrap, boxSize.x, xcoeff, lines);
    FastSprite& sprite = *mGlyphSprite;
    sprite.setColor(color);
    // The sprite still holds the position of the last plain draw, so it is cleared here to leave
    // placement to the matrix alone.
    sprite.position = Vector2f(0, 0);
    sprite.rotationCenter = Vector2f(0, 0);
    sprite.angle = 0.0f;
    int32_t drawn = 0;
    // Local positions (box origin at 0, 0) through the linear part; the translation moves with them.
    place(text, lines, halign, valign, xcoeff, ycoeff, false, Vector2f(0, 0), boxSize,
          [&](uint32_t, uint16_t, const Glyph& glyph, float lx, float ly) {
              // A limit of 0 or less draws everything. Only drawn glyphs count towards it, and the
              // layout covers the full text, so raising the limit step by step reveals characters
              // without moving those already shown.
              if (maxChars > 0 && drawn >= maxChars) return false;
              float X = lx * m[0] + ly * m[3];
              float Y = lx * m[1] + ly * m[4];
              // place was told not to round, because rounding before the matrix would be scaled
              // along with the position. At scale 2 a local x of 3.3 becomes 6.6 and then 7. The
              // matrix's own translation is not rounded.
              if (pixelPrecision) {
                  X = roundToPixel(X);
                  Y = roundToPixel(Y);
              }
              const float local[9] = {m[0], m[1], m[2], m[3], m[4], m[5], m[6] + X, m[7] + Y, m[8]};
              prepareGlyph(glyph, clip, clipRect).drawTransformed(local);
              ++drawn;
              return true;
          });
}

}  // namespace QX
