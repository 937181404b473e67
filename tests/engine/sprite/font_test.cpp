// The system font's slot table and single-line placement, and the refusal of broken code ranges.
#include "sprite/font.h"

#include <gtest/gtest.h>

#include <string>

#include "script/lua_script_2.h"
#include "support/test_support.h"

namespace {

// Checks how a font turns a Lua CharList into slots and how text becomes placed glyphs. Each test
// runs a small script in a Lua state of its own, lets readCharList read the list from that state,
// and then asks slotFor or placeText about the result. The list has to be read first, since both
// lookups work on the slots it fills. Positions are compared as plain numbers, so nothing is
// drawn.
struct Chunk {
    explicit Chunk(const std::string& source) { EXPECT_TRUE(L.runText(source, "=font")); }
    QX::LuaScript L;
};

// Puts the cell of code c at x = 10 * c, so a slot's x tells which code filled it: 'A' is 65 and
// gives 650. The width is cut to a whole number.
std::string charList(int first, int last, float w = 8) {
    std::string out = "CharList = {";
    for (int c = first; c <= last; ++c)
        out += "{" + std::to_string(c) + ", " + std::to_string(c * 10) + ", 0, " + std::to_string(int(w)) + ", 12},";
    return out + "}";
}

TEST(FontTest, SlotsRunFromTheFirstCodeToTheLast) {
    Chunk chunk(charList(32, 126));
    QX::Font font;
    font.readCharList(chunk.L);
    // Reading has to leave the Lua stack as it found it.
    EXPECT_EQ(chunk.L.stackSize(), 0);
    EXPECT_EQ(font.firstCode, 32);
    EXPECT_EQ(font.lastCode, 126);
    EXPECT_EQ(font.slotCount, 95u);
    EXPECT_EQ(font.slotFor(31), nullptr);  // 255 slots on: beyond the table
    ASSERT_NE(font.slotFor('A'), nullptr);
    EXPECT_EQ(font.slotFor('A')->index, 33);
    EXPECT_EQ(font.slotFor('A')->x, 650);
    EXPECT_EQ(font.slotFor(200), nullptr);
}

TEST(FontTest, TheScaleMovesThePenButNotTheGlyphs) {
    Chunk chunk(charList(32, 126));
    QX::Font font;
    font.readCharList(chunk.L);
    const auto placed = font.placeText({5, 7}, "AB", 2.0f);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].x, 5);
    EXPECT_EQ(placed[0].y, 7);
    // The pen starts at 5 and moves by 8 * 2, giving 21, while the slot's own width stays 8.
    EXPECT_EQ(placed[1].x, 21);
    EXPECT_EQ(placed[1].slot->w, 8);
    EXPECT_EQ(font.placeText({0, 0}, "AB", 1.0f)[1].x, 8);
}

// Cells wider than their advance carry the advance and the cell's offset from the pen: the pen
// moves by the advance and the cell is drawn from its offset.
TEST(FontTest, CellsWithAnAdvanceAndAnOffsetKeepTheFacesSpacing) {
    Chunk chunk("CharList = { {65, 0, 0, 8, 12}, {102, 10, 0, 11, 12, 6, -2}, {106, 30, 0, 7, 12, 5, -2, 99} }");
    QX::Font font;
    font.readCharList(chunk.L);
    ASSERT_NE(font.slotFor('f'), nullptr);
    EXPECT_EQ(font.slotFor('f')->w, 11);
    EXPECT_EQ(font.slotFor('f')->step(), 6);
    EXPECT_EQ(font.slotFor('A')->step(), 8);
    const auto placed = font.placeText({100, 0}, "AfjA", 1.0f);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].x, 100);
    EXPECT_EQ(placed[1].x, 108 - 2);
    EXPECT_EQ(placed[2].x, 114 - 2);
    // The pen runs 100, 108, 114, 119: A steps 8, f steps 6 and j steps 5. The offset of -2 shifts
    // only the cell drawn, not the pen.
    EXPECT_EQ(placed[3].x, 119);
    const auto scaled = font.placeText({0, 0}, "fA", 2.0f);
    // The scale applies to offset and advance alike: -2 * 2 = -4 and 6 * 2 = 12.
    EXPECT_EQ(scaled[0].x, -4);
    EXPECT_EQ(scaled[1].x, 12);
}

TEST(FontTest, GapsAndOtherValuesDrawNothing) {
    Chunk chunk("CharList = { {32, 0, 0, 4, 9}, 'skipped', {1, 2}, {34, 10, 0, 6, 9} }");
    QX::Font font;
    font.readCharList(chunk.L);
    EXPECT_EQ(font.slotCount, 3u);
    EXPECT_EQ(font.slots()[1].index, -1);
    const auto placed = font.placeText({0, 0}, " !\"", 1.0f);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].x, 4);  // the gap did not move the pen
    // The index is the code's distance from the first one, 34 - 32 = 2, not the entry's place in
    // the list, where it comes fourth.
    EXPECT_EQ(placed[1].slot->index, 2);
}

TEST(FontTest, AnEmptyListDrawsNothing) {
    Chunk chunk("CharList = {}");
    QX::Font font;
    font.readCharList(chunk.L);
    EXPECT_EQ(font.slotCount, 0u);
    EXPECT_TRUE(font.placeText({0, 0}, "abc", 1.0f).empty());
}

TEST(FontTest, BrokenCodeRangesAreRefused) {
    const char* sources[] = {
        "CharList = 3",
        "CharList = { {66, 0, 0, 1, 1}, {65, 0, 0, 1, 1} }",                    // inverted
        "CharList = { {65, 0, 0, 1, 1}, {65, 0, 0, 1, 1} }",                    // repeated
        "CharList = { {65, 0, 0, 1, 1}, {67, 0, 0, 1, 1}, {66, 0, 0, 1, 1} }",  // out of order
        "CharList = { {0, 0, 0, 1, 1}, {2000000000, 0, 0, 1, 1} }",             // absurd
        "CharList = { {0, 0, 0, 1, 1}, {1e30, 0, 0, 1, 1} }",
        "CharList = { {-3e9, 0, 0, 1, 1}, {0, 0, 0, 1, 1} }",
    };
    // A fresh state and font for each source, so one refused list cannot influence the next.
    for (const char* source : sources) {
        Chunk chunk(source);
        QX::Font font;
        EXPECT_THROW(font.readCharList(chunk.L), QXTest::AssertionFailure) << source;
    }
}

}  // namespace
