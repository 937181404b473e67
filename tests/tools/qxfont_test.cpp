// The font tool: every glyph's cell holds all of its ink (accents above capitals, italic overhangs,
// descents behind the pen), and the advance the engine moves the pen by stays the face's own.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

const std::string kTool = std::string(QX_TEST_BINARY_DIR) + "/tools/qxfont";
const std::string kFonts = "/usr/share/fonts/truetype/dejavu/";

struct Cell {
    int x = 0, y = 0, w = 0, h = 0, advance = 0, left = 0;
};

struct Atlas {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    std::map<unsigned, Cell> cells;
    int alpha(int x, int y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

bool readAtlas(const std::string& png, const std::string& fnt, Atlas& atlas) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    atlas.width = int(image.width);
    atlas.height = int(image.height);
    atlas.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, atlas.rgba.data(), 0, nullptr)) return false;
    std::ifstream in(fnt);
    std::string line;
    while (std::getline(in, line)) {
        unsigned code;
        Cell c;
        if (std::sscanf(line.c_str(), " { %u, %d, %d, %d, %d, %d, %d }", &code, &c.x, &c.y, &c.w, &c.h, &c.advance,
                        &c.left) == 7)
            atlas.cells[code] = c;
    }
    return !atlas.cells.empty();
}

// What FreeType renders for a glyph: its total coverage and its advance.
struct Reference {
    long ink = 0;
    int advance = 0;
};

Reference reference(const std::string& font, int size, unsigned code) {
    Reference r;
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library)) return r;
    if (FT_New_Face(library, font.c_str(), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& b = face->glyph->bitmap;
            for (unsigned row = 0; row < b.rows; ++row)
                for (unsigned col = 0; col < b.width; ++col) r.ink += b.buffer[row * b.pitch + col];
            r.advance = int(std::lround(face->glyph->advance.x / 64.0));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return r;
}

class QXFontToolTest : public ::testing::Test {
protected:
    bool make(const std::string& font, int size, const std::string& codes, Atlas& atlas,
              const std::string& more = "") {
        const std::string png = dir.file("font.png"), fnt = dir.file("font.fnt");
        const std::string command = kTool + " --font " + font + " --size " + std::to_string(size) + " --codes " + codes +
                                    " --image " + png + " --out " + fnt + " --image-name font_png " + more +
                                    " 2>/dev/null";
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        return readAtlas(png, fnt, atlas);
    }
    QXTest::TempDir dir;
};

TEST_F(QXFontToolTest, EveryCellHoldsItsGlyphsWholeInkAndKeepsTheAdvance) {
    const struct {
        const char* font;
        int size;
        const char* codes;
        std::vector<unsigned> glyphs;
    } cases[] = {
        // Capitals with accents or a breve rise above the ascender.
        {"DejaVuSans.ttf", 24, "32-126,192,201,1049", {192, 201, 1049, 'A', 'j', 'g'}},
        // Italic "f" and "j" reach past their advance on either side.
        {"DejaVuSans-Oblique.ttf", 24, "32-126", {'f', 'j', '\'', 'T', 'y'}},
        {"DejaVuSansMono.ttf", 14, "32-126,192,201", {192, 201, 'f', 'j', 'W'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string font = kFonts + c.font;
        Atlas atlas;
        ASSERT_TRUE(make(font, c.size, c.codes, atlas));
        int height = -1;
        for (unsigned code : c.glyphs) {
            SCOPED_TRACE(code);
            ASSERT_EQ(atlas.cells.count(code), 1u);
            const Cell& cell = atlas.cells[code];
            ASSERT_LE(cell.x + cell.w, atlas.width);
            ASSERT_LE(cell.y + cell.h, atlas.height);
            long ink = 0;
            for (int y = cell.y; y < cell.y + cell.h; ++y)
                for (int x = cell.x; x < cell.x + cell.w; ++x) ink += atlas.alpha(x, y);
            const Reference expected = reference(font, c.size, code);
            EXPECT_GT(expected.ink, 0);
            EXPECT_EQ(ink, expected.ink);
            EXPECT_EQ(cell.advance, expected.advance);
            // The cell covers the pen's whole step and reaches behind the pen only where ink does.
            EXPECT_LE(cell.left, 0);
            EXPECT_GE(cell.left + cell.w, cell.advance);
            if (height == -1) height = cell.h;
            EXPECT_EQ(cell.h, height);  // one line height for the whole face
        }
    }
}

// Glyphs whose ink stays inside their advance keep cells exactly as wide as it, so text of them
// is spaced as before.
TEST_F(QXFontToolTest, GlyphsInsideTheirAdvanceKeepCellsOfTheAdvance) {
    Atlas atlas;
    ASSERT_TRUE(make(kFonts + "DejaVuSans.ttf", 24, "32-126", atlas));
    for (unsigned code : {unsigned(' '), unsigned('a'), unsigned('m'), unsigned('0'), unsigned('H')}) {
        const Cell& cell = atlas.cells[code];
        EXPECT_EQ(cell.left, 0) << code;
        EXPECT_EQ(cell.w, cell.advance) << code;
        EXPECT_EQ(cell.advance, reference(kFonts + "DejaVuSans.ttf", 24, code).advance) << code;
    }
}

// Tracking widens every advance by the same pixels and leaves the ink where it was; a tracking out of
// its range is refused.
TEST_F(QXFontToolTest, TrackingWidensEveryAdvanceAndKeepsTheInk) {
    const std::string font = kFonts + "DejaVuSerif-Bold.ttf";
    Atlas plain, tracked;
    ASSERT_TRUE(make(font, 26, "32-126", plain));
    ASSERT_TRUE(make(font, 26, "32-126", tracked, "--tracking 5"));
    for (unsigned code : {unsigned(' '), unsigned('a'), unsigned('W'), unsigned('f')}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(tracked.cells[code].advance, plain.cells[code].advance + 5);
        EXPECT_EQ(tracked.cells[code].left, plain.cells[code].left);
        EXPECT_GE(tracked.cells[code].left + tracked.cells[code].w, tracked.cells[code].advance);
        long ink = 0;
        const Cell& cell = tracked.cells[code];
        for (int y = cell.y; y < cell.y + cell.h; ++y)
            for (int x = cell.x; x < cell.x + cell.w; ++x) ink += tracked.alpha(x, y);
        EXPECT_EQ(ink, reference(font, 26, code).ink);
    }
    Atlas refused;
    for (const char* bad : {"--tracking 40", "--tracking -1"})
        EXPECT_FALSE(make(font, 26, "32-126", refused, bad)) << bad;
}

}  // namespace
