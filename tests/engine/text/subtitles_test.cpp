// Subtitle tracks: the box on the virtual screen, the end-exclusive entry search, drawing with and
// without a preset, and a track without entries.
#include "text/subtitles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/font_fixtures.h"
#include "text/ui_font.h"
#include "files/xml_data_reader.h"

namespace {

// Two fonts of different glyph size let a test tell from the drawn quads which one was used: the
// preset names big_fnt, and a track without a preset takes system_font_fnt.
class SubtitlesTest : public ::testing::Test {
protected:
    SubtitlesTest() {
        world.addMonospaceFont("system_font_fnt");
        world.addMonospaceFont("big_fnt", "default", 20, 30);
        world.files.addFile("presets_lua", "sub = { halign = 0, valign = 0, font = 'big_fnt', color = {1, 2, 3, 4} }");
        world.files.addFile("strings_xml",
                            "<root><x><text>first</text><translate>hi</translate></x>"
                            "<x><text>second</text><translate>yo</translate></x></root>",
                            "en");
        // The strings go in before any track is loaded, because the tests read an entry's text
        // straight after loading, before anything is rendered.
        world.texts->loadStrings("strings_xml", "localization");
    }
    // Loads a track from a movie element with the given children.
    void load(const std::string& children) {
        // The track reads from wherever the reader's cursor stands, so the cursor is moved from
        // the root to the Movie element first.
        const std::string document = "<root><Movie>" + children + "</Movie></root>";
        ASSERT_TRUE(reader.openBuffer(document.data(), document.size(), "movie"));
        reader.cursor = reader.cursor.child("Movie");
        track.load(reader);
    }
    // Builds numbered children v0, v1 and so on, in list order. Times are written by
    // std::to_string with six decimals, so 1 becomes 1.000000.
    static std::string entries(std::initializer_list<std::tuple<float, float, const char*>> list) {
        std::string out = "<Subtitles>";
        int i = 0;
        for (const auto& [beg, end, text] : list) {
            const std::string item = "v" + std::to_string(i++);
            out += "<" + item + "><beg v=\"" + std::to_string(beg) + "\"/><end v=\"" + std::to_string(end) +
                   "\"/><text v=\"" + text + "\"/></" + item + ">";
        }
        return out + "</Subtitles>";
    }

    QXTest::FontWorld world;
    QX::XmlDataReader reader;
    QX::Subtitles track;
};

TEST_F(SubtitlesTest, TheBoxSitsCentredAtTheBottomOfTheScreen) {
    load("");
    // The numbers fit a screen of 1024 by 768: the box takes two thirds of the width, 682.67,
    // leaving 170.67 on either side, and the lowest sixth of the height, 640 to 768.
    EXPECT_NEAR(track.x, 170.67f, 0.01f);
    EXPECT_EQ(track.y, 640.0f);
    EXPECT_NEAR(track.width, 682.67f, 0.01f);
    EXPECT_EQ(track.height, 128.0f);
    EXPECT_TRUE(track.entries.empty());
    EXPECT_FALSE(track.presetLoaded);
    ASSERT_NE(track.font, nullptr);  // "system_font_fnt" without a preset
    track.time = 2.0f;
    track.render();
    EXPECT_TRUE(world.takeVertices().empty());
}

TEST_F(SubtitlesTest, EntriesEndBeforeTheirEndTime) {
    load(entries({{1, 3, "first"}, {2, 4, "second"}}));
    ASSERT_EQ(track.entries.size(), 2u);
    // Both entries cover 2.5, and the first in the list wins. At 3.0 the first has ended, so the
    // search moves on to the second, which runs until just before 4.
    EXPECT_EQ(track.findEntry(2.5f), &track.entries[0]);
    EXPECT_EQ(track.findEntry(3.0f), &track.entries[1]);
    EXPECT_EQ(track.findEntry(0.99f), nullptr);
    EXPECT_EQ(track.findEntry(4.0f), nullptr);
    // With adjoining entries the shared moment 3.0 belongs to the later one, so there is neither a
    // gap nor an overlap at the change.
    load(entries({{1, 3, "first"}, {3, 5, "second"}}));
    EXPECT_EQ(*track.findEntry(3.0f)->text, u"yo");
    EXPECT_EQ(*track.findEntry(1.0f)->text, u"hi");
    load(entries({{0, 1, "nothing"}}));
    // An id absent from the string table gives the shared error text; the entry is still kept.
    EXPECT_EQ(*track.entries[0].text, u"!ERROR!");
}

TEST_F(SubtitlesTest, WithoutAPresetTextIsCentredWhiteAndWrapped) {
    load(entries({{1, 3, "first"}}));
    QX::UIFont* font = track.font;
    // A colour unlike white is planted first, so the check after rendering proves that drawing
    // sets the font's colour and does not just find it white.
    font->color = QX::Color(0x12345678u);
    track.time = 1.5f;
    track.render();
    const auto vertices = world.takeVertices();
    ASSERT_EQ(vertices.size(), 8u);  // two glyphs
    EXPECT_EQ(font->color.value, 0xFFFFFFFFu);
    // "hi" is 20 wide and 20 high at coefficients 0, centred in the box and rounded to pixels.
    EXPECT_EQ(vertices[0].x, std::round(170.6667f + (682.6667f - 20) / 2));
    EXPECT_EQ(vertices[0].y, 640 + 54);
    // Each glyph has four vertices, so index 4 is the first corner of the second glyph, one
    // 10-wide cell further on.
    EXPECT_EQ(vertices[4].x, vertices[0].x + 10);
    EXPECT_EQ(vertices[0].color, 0xFFFFFFFFu);
    track.time = 3.0f;
    track.render();
    EXPECT_TRUE(world.takeVertices().empty());
}

TEST_F(SubtitlesTest, APresetGivesFontColourAndAlignment) {
    load("<FontProperties><FontPresetFile v=\"presets_lua\"/><FontPresetTable v=\"sub\"/></FontProperties>" +
         entries({{0, 10, "second"}}));
    EXPECT_TRUE(track.presetLoaded);
    ASSERT_NE(track.font, nullptr);
    // The track and its preset share one pointer and one reference, so clearing has to release it
    // once and null both.
    EXPECT_EQ(track.font, track.preset.font);
    EXPECT_EQ(track.font->glyphFor('y')->w, 20.0f);
    track.time = 5;
    track.render();
    const auto vertices = world.takeVertices();
    ASSERT_EQ(vertices.size(), 8u);
    // Alignment 0 on both axes puts the text at the box's top left corner, with x rounded from
    // 170.67 to 171.
    EXPECT_EQ(vertices[0].x, std::round(170.6667f));
    EXPECT_EQ(vertices[0].y, 640);
    // The preset's { 1, 2, 3, 4 } is red, green, blue, alpha, packed with alpha in the top byte.
    EXPECT_EQ(vertices[0].color, 0x04010203u);
    // Clearing gives the one font reference back.
    track.clear();
    EXPECT_EQ(track.font, nullptr);
    EXPECT_EQ(track.preset.font, nullptr);
    EXPECT_EQ(world.fonts->fontCount(), 0u);
}

// The table "none" does not exist. A named preset that fails does not fall back to the system
// font: the font stays null, and rendering must cope with that by drawing nothing even though an
// entry covers the time.
TEST_F(SubtitlesTest, APresetThatFailsLeavesAFreshTrackWithoutFont) {
    load("<FontProperties><FontPresetFile v=\"presets_lua\"/><FontPresetTable v=\"none\"/></FontProperties>" +
         entries({{0, 10, "first"}}));
    EXPECT_EQ(track.font, nullptr);
    track.time = 1;
    track.render();
    EXPECT_TRUE(world.takeVertices().empty());
}

// Each round swaps a preset track for one without a preset. A reference kept by either load would
// leave big_fnt in the manager or raise the system font's count above 1.
TEST_F(SubtitlesTest, LoadingAgainReplacesTheTrackWithoutKeepingFonts) {
    for (int i = 0; i < 3; ++i) {
        load("<FontProperties><FontPresetFile v=\"presets_lua\"/><FontPresetTable v=\"sub\"/></FontProperties>");
        load(entries({{0, 1, "first"}}));
    }
    EXPECT_EQ(world.fonts->fontCount(), 1u);
    EXPECT_EQ(track.font->referenceCount, 1);
}

}  // namespace
