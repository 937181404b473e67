// The UI font without drawing: the glyph table read from a font file, measuring, the line table of
// word wrapping, and where each glyph of a text is placed.
#include "text/ui_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/lua_script_2.h"
#include "support/test_support.h"

namespace {

using QX::UIFont;
using QX::Vector2f;

// Every printable ASCII code as a glyph of the given size, the space and the line feed included.
void fillMonospace(UIFont& font, float w = 10, float h = 20) {
    font.clearGlyphs();
    font.addGlyph('\n', {0, 0, w, h});
    for (uint16_t c = 32; c < 127; ++c) font.addGlyph(c, {float(c) * w, 0, w, h});
}

struct LuaFontFile {
    explicit LuaFontFile(const std::string& source) { EXPECT_TRUE(L.runText(source, "=font")); }
    QX::LuaScript L;
};

std::string lineText(const std::u16string& text, const QX::TextLine& line) {
    if (line.empty) return "";
    std::string out;
    for (uint32_t i = line.first; i <= line.last; ++i) out += char(text[i]);
    return out;
}

std::vector<std::string> wrap(const UIFont& font, const std::u16string& text, float box, bool wordWrap = true) {
    QX::TextLayout layout;
    font.layoutText(text, wordWrap, box, 1.0f, layout);
    std::vector<std::string> lines;
    for (uint32_t k = 0; k < layout.count; ++k) lines.push_back(lineText(text, layout.lines[k]));
    return lines;
}

TEST(UIFontTest, ReadsTheCharListInTraversalOrder) {
    LuaFontFile file(R"(
        Image = "img"
        CharList = {
            { 65, 1, 2, 10, 20 },
            { "66", 11, 2, 12, 21, 99 },  -- numeric text, an extra value ignored
            { 67 },                       -- missing values stay 0
            { 65601, 0, 0, 3, 3 },        -- truncated to 16 bits: 65
        })");
    UIFont font;
    font.readCharList(file.L);
    EXPECT_EQ(file.L.stackSize(), 0);
    ASSERT_EQ(font.glyphCount(), 4u);
    ASSERT_NE(font.glyphFor('B'), nullptr);
    EXPECT_EQ(font.glyphFor('B')->x, 11);
    EXPECT_EQ(font.glyphFor('B')->h, 21);
    EXPECT_EQ(font.glyphFor('C')->w, 0);
    EXPECT_EQ(font.glyphFor('A')->w, 3);  // the later entry of a code takes the slot
    EXPECT_EQ(font.glyphFor('D'), nullptr);
    EXPECT_EQ(font.widestWidth, 12);
    EXPECT_EQ(font.widestChar, 'B');
    EXPECT_EQ(font.tallestHeight, 21);
    EXPECT_EQ(font.tallestChar, 'B');
}

// Cells wider than their advance carry the advance and the cell's offset from the pen: widths and
// wrapping count the advance, placement draws the cell from its offset.
TEST(UIFontTest, CellsWithAnAdvanceAndAnOffsetKeepTheFacesSpacing) {
    LuaFontFile file(R"(
        Image = "img"
        CharList = {
            { 97, 0, 0, 10, 20 },
            { 102, 10, 0, 13, 20, 7, -3 },
            { 32, 30, 0, 6, 20, 6, 0 },
        })");
    UIFont font;
    font.readCharList(file.L);
    ASSERT_NE(font.glyphFor('f'), nullptr);
    EXPECT_EQ(font.glyphFor('f')->w, 13);
    EXPECT_EQ(font.glyphFor('f')->step(), 7);
    EXPECT_EQ(font.glyphFor('f')->left, -3);
    EXPECT_EQ(font.glyphFor('a')->step(), 10);
    EXPECT_EQ(font.widestWidth, 13);  // the widest cell
    EXPECT_EQ(font.getTextWidth(u"afa", 0.0f), 27.0f);
    EXPECT_EQ(font.getTextWidth(u"afa", 1.0f), 42.0f);  // and a gap of 5 before each
    const auto placed = font.placeText(u"afa", {100, 0}, false, 0, 0, 1, 1, false, {1000, 100});
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].x, 100);
    EXPECT_EQ(placed[1].x, 115 - 3);
    EXPECT_EQ(placed[2].x, 127);
    // Wrapping measures the same advances: "af af" is 10 + 7 + 6 + 10 + 7 and five gaps, 65.
    EXPECT_EQ(wrap(font, u"af af", 65.0f), (std::vector<std::string>{"af af"}));
}

TEST(UIFontTest, BadCharListsAreFailedAssertions) {
    for (const char* source : {"Image = 'x'", "CharList = 5", "CharList = { 5 }", "CharList = { { -1, 0, 0, 1, 1 } }",
                               "CharList = { { 65535, 0, 0, 1, 1 } }"}) {
        LuaFontFile file(source);
        UIFont font;
        EXPECT_THROW(font.readCharList(file.L), QXTest::AssertionFailure) << source;
    }
}

TEST(UIFontTest, WidthTiesKeepTheFirstGlyph) {
    UIFont font;
    font.addGlyph('b', {0, 0, 20, 5});
    font.addGlyph('a', {0, 0, 20, 5});
    font.computeExtremes();
    EXPECT_EQ(font.widestChar, 'b');
    EXPECT_EQ(font.tallestChar, 'b');
}

TEST(UIFontTest, MeasuresGlyphsAndScaledSpacingOnly) {
    UIFont font;
    font.addGlyph('a', {0, 0, 10, 20});
    font.addGlyph('b', {0, 0, 12, 20});
    font.addGlyph('c', {0, 0, 14, 20});
    EXPECT_EQ(font.getTextWidth(u"abc", 1.0f), 51.0f);
    EXPECT_EQ(font.getTextWidth(u"abc", 0.0f), 36.0f);
    EXPECT_EQ(font.getTextWidth(std::string("abc"), 2.0f), 66.0f);
    EXPECT_EQ(font.getTextWidth(u"xyz", 1.0f), 0.0f);
    EXPECT_EQ(font.getTextWidth(u"a?c", 1.0f), 34.0f);
    EXPECT_EQ(font.getTextWidth(u"abc", 1, 1, 1.0f), 17.0f);
    EXPECT_EQ(font.getTextWidth(u"abc", 1, 99, 1.0f), 36.0f);  // cut to the text
    EXPECT_EQ(font.getTextWidth(u"", 1.0f), 0.0f);
}

TEST(UIFontTest, NarrowCharactersWidenAsSignedBytes) {
    UIFont font;
    font.addGlyph(0xFFE9, {0, 0, 7, 7});  // what byte 0xE9 becomes
    font.addGlyph(0x00E9, {0, 0, 100, 7});
    EXPECT_EQ(font.getTextWidth(std::string("\xE9"), 0.0f), 7.0f);
    EXPECT_EQ(font.getTextWidth(std::string("\xFF"), 0.0f), 0.0f);  // 0xFFFF never has a glyph
}

TEST(UIFontTest, WrapsAtSpacesAndLineFeeds) {
    UIFont font;
    fillMonospace(font);  // every glyph advances 15
    struct Case {
        std::u16string text;
        float box;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {u"ab cd", 50, {"ab ", "cd"}},                 // 'ab ' is 45, the whole 75
        {u"ab cd", 45, {"ab ", "cd"}},                 // exactly the width still fits
        {u"ab cd", 75, {"ab cd"}},                     // at the width: one line
        {u"ab cd", 74.9f, {"ab ", "cd"}},              // just past it
        {u"aaa bbb\nccc", 100, {"aaa ", "bbb\nccc"}},  // the moved word is not counted
        {u"a\nb", 1000, {"a\n", "b"}},
        {u"a b c", 1, {"a ", "b c"}},     // a moved word always takes the next one
        {u"abcdefgh", 20, {"abcdefgh"}},  // a long word stays whole
        {u"a\n", 1000, {"a\n", ""}},      // a closing line feed opens an empty line
        {u"\n\nx", 1000, {"\n", "\n", "x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap(font, c.text, c.box), c.lines) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(wrap(font, u"a\nb", 1000, false), std::vector<std::string>{"a\nb"});
    EXPECT_TRUE(wrap(font, u"", 100).empty());
}

TEST(UIFontTest, LineWidthsFollowTheMeasuredCharacters) {
    UIFont font;
    fillMonospace(font);
    QX::TextLayout layout;
    font.layoutText(u"ab cd", true, 50, 1.0f, layout);
    ASSERT_EQ(layout.count, 2u);
    EXPECT_EQ(layout.lines[0].width, 45.0f);
    EXPECT_EQ(layout.lines[1].width, 30.0f);
    font.layoutText(u"ab cd", true, 50, 0.0f, layout);  // spacing scaled away
    EXPECT_EQ(layout.count, 1u);
    EXPECT_EQ(layout.lines[0].width, 50.0f);
}

TEST(UIFontTest, TextsOfMoreLinesThanTheTableHoldKeepTheFirst128) {
    UIFont font;
    fillMonospace(font);
    std::u16string text;
    for (int i = 0; i < 200; ++i) text += u"line" + std::u16string(1, char16_t('0' + i % 10)) + u"\n";
    QX::TextLayout layout;
    font.layoutText(text, true, 1000, 1.0f, layout);
    ASSERT_EQ(layout.count, QX::TextLayout::kMaxLines);
    EXPECT_EQ(lineText(text, layout.lines[127]), "line7\n");
    // Wrapping alone also fills the table.
    std::u16string words;
    for (int i = 0; i < 300; ++i) words += u"w ";
    font.layoutText(words, true, 10, 1.0f, layout);
    EXPECT_EQ(layout.count, QX::TextLayout::kMaxLines);
    const auto placed = font.placeText(text, {0, 0}, true, 0, 0, 1, 1, false, {1000, 100000});
    EXPECT_EQ(placed.size(), 128u * 6u);
    EXPECT_EQ(placed.back().y, 127 * 25.0f);
}

TEST(UIFontTest, TextsPastTheIndexRangeAreCutNotWrapped) {
    UIFont font;
    fillMonospace(font, 1, 1);
    std::u16string text(70000, u'x');
    QX::TextLayout layout;
    font.layoutText(text, false, 10, 0.0f, layout);
    ASSERT_EQ(layout.count, 1u);
    EXPECT_EQ(layout.lines[0].first, 0);
    EXPECT_EQ(layout.lines[0].last, 65534);
    font.layoutText(text, true, 10, 0.0f, layout);
    EXPECT_EQ(layout.lines[0].last, 65534);
}

TEST(UIFontTest, PlacesLinesByAlignment) {
    UIFont font;
    fillMonospace(font);  // line height 5 + 20 = 25 at ycoeff 1
    struct Case {
        int32_t halign, valign;
        float x, y;  // of the first glyph of "ab" in a 100 x 100 box at (10, 20)
    };
    const Case cases[] = {
        {0, 0, 10, 20}, {1, 0, 45, 20}, {2, 0, 80, 20}, {0, 1, 10, 57.5f}, {0, 2, 10, 95}, {7, -3, 10, 20},
    };
    for (const Case& c : cases) {
        const auto placed = font.placeText(u"ab", {10, 20}, false, c.halign, c.valign, 1, 1, false, {100, 100});
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_EQ(placed[0].x, c.x) << c.halign << "," << c.valign;
        EXPECT_EQ(placed[0].y, c.y) << c.halign << "," << c.valign;
        EXPECT_EQ(placed[1].x, c.x + 15);
    }
    // A line exactly as wide as the box, right-aligned, starts at the position.
    EXPECT_EQ(font.placeText(u"ab", {10, 20}, false, 2, 0, 1, 1, false, {30, 100})[0].x, 10);
    // Line height 30 (gap 5 × 2 + 20) in a box 100 high: centred at +35.
    EXPECT_EQ(font.placeText(u"a", {0, 0}, false, 0, 1, 1, 2, false, {100, 100})[0].y, 35);
    // Two lines: the text height leaves out the last gap.
    const auto two = font.placeText(u"a\nb", {0, 0}, true, 0, 2, 1, 1, false, {100, 100});
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[0].y, 100 - 45);
    EXPECT_EQ(two[2].y, 100 - 20);
    // Characters without a glyph take no room.
    const auto gaps = font.placeText(u"a\x1Fz", {0, 0}, false, 0, 0, 0, 0, false, {100, 100});
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[1].x, 10);
}

TEST(UIFontTest, PixelPrecisionRoundsHalvesDown) {
    UIFont font;
    fillMonospace(font);
    for (auto [in, out] : {std::pair{10.5f, 10.0f}, {10.51f, 11.0f}, {-0.7f, 0.0f}, {-1.6f, -1.0f}, {3.0f, 3.0f}}) {
        EXPECT_EQ(font.placeText(u"a", {in, in}, false, 0, 0, 1, 1, true, {0, 0})[0].x, out) << in;
        EXPECT_EQ(font.placeText(u"a", {in, in}, false, 0, 0, 1, 1, true, {0, 0})[0].y, out) << in;
        EXPECT_EQ(font.placeText(u"a", {in, in}, false, 0, 0, 1, 1, false, {0, 0})[0].x, in);
    }
}

TEST(UIFontTest, AFontWithoutGlyphsHasNoLineHeightFromThem) {
    UIFont font;
    EXPECT_EQ(font.lineHeight(1.0f), 5.0f);
    EXPECT_TRUE(font.placeText(u"abc", {0, 0}, true, 1, 1, 1, 1, true, {10, 10}).empty());
}

}  // namespace
