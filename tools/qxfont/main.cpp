// qxfont: rasterises a TrueType font into a bitmap font: an RGBA atlas image (white glyphs, coverage
// in alpha) and the Lua font file ("Image" and a "CharList" of {code, x, y, w, h, advance, left})
// that the UI fonts and the system font read. Codes are written in ascending order, as the system
// font requires.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include "writers/tool_assertions.h"

namespace {

// Turns the arguments into an atlas and its font file in stages: parse the codes, measure the
// glyphs, place their cells, draw them, write both files. Glyphs are rendered twice, because the
// shared row height is known only after all of them are measured. The same cell list drives the
// drawing and the font file, which keeps the two in step, and the sorted set of codes gives the
// output its order. The exit status is 2 for bad usage, 1 for a failure and 0 for success.
int usage() {
    std::fprintf(stderr,
                 "usage: qxfont --font FILE.ttf --size PIXELS --image OUT.png --out OUT.fnt --image-name NAME\n"
                 "              [--codes 32-126,1024-1103] [--atlas-width 512] [--padding 1] [--tracking 0]\n"
                 "  Every code of the ranges that the font has becomes one glyph cell of the atlas, large enough\n"
                 "  for all of its ink: as tall as the face's full height (the line, and any accent or descent\n"
                 "  beyond it) and as wide as the advance plus the glyph's overhang on either side. The advance\n"
                 "  and the cell's offset from the pen are written beside it, so the spacing stays the face's.\n"
                 "  --tracking adds that many pixels (0 to 32) to every advance, for text drawn closer than the\n"
                 "  face's own spacing.\n");
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "qxfont: %s\n", message.c_str());
    return 1;
}

// Takes single codes and inclusive ranges: "32-34,65" gives 32, 33, 34 and 65. Overlapping ranges
// merge in the set. On false, codes from earlier items may already have been added.
bool parseCodes(const std::string& text, std::set<unsigned>& codes) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        char* rest = nullptr;
        // Base 0 accepts "0x41" as well as "65", but also reads a leading zero as octal, so "010"
        // is 8.
        const unsigned long first = std::strtoul(item.c_str(), &rest, 0);
        unsigned long last = first;
        if (*rest == '-') last = std::strtoul(rest + 1, &rest, 0);
        // Refuses trailing text ("65a"), an empty item ("65,,66"), a reversed range and codes from
        // 0xFFFF up. An open range such as "32-" fails too, since its end reads as 0.
        if (*rest != '\0' || item.empty() || last < first || last >= 0xFFFF) return false;
        for (unsigned long c = first; c <= last; ++c) codes.insert(static_cast<unsigned>(c));
        at = end + 1;
    }
    return !codes.empty();
}

// x and y are the cell's top left corner in the atlas, and h is the same for all cells of a font.
// The advance already includes the tracking.
struct Cell {
    unsigned code = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int advance = 0;
    int left = 0;  // the cell's left edge from the pen; negative where ink reaches behind it
};

// One glyph's ink box around the pen on the baseline, in pixels (y up).
struct Ink {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool any = false;
};

// The right and bottom edges are exclusive: a left of -1 with width 8 gives right 7, and a top of
// 10 with 13 rows gives bottom -3. A glyph without a bitmap, such as a space, keeps any false so
// its zero box is not taken for ink.
Ink inkOf(const FT_GlyphSlot slot) {
    Ink ink;
    if (slot->bitmap.width == 0 || slot->bitmap.rows == 0) return ink;
    ink.left = slot->bitmap_left;
    ink.right = slot->bitmap_left + static_cast<int>(slot->bitmap.width);
    ink.top = slot->bitmap_top;
    ink.bottom = slot->bitmap_top - static_cast<int>(slot->bitmap.rows);
    ink.any = true;
    return ink;
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    png_image image;
    // libpng's simplified API expects a zeroed structure with the version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 means tightly packed rows, so the buffer must hold width * height * 4
    // bytes.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

}  // namespace

int main(int argc, char** argv) {
    QX::installToolAssertHandler("qxfont");
    std::string fontPath, imagePath, outPath, imageName, codesText = "32-126";
    int size = 0, atlasWidth = 512, padding = 1, tracking = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so an argument left alone at the end leads to the usage
        // text.
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--font")
            fontPath = value;
        else if (arg == "--size")
            size = std::atoi(value.c_str());
        else if (arg == "--image")
            imagePath = value;
        else if (arg == "--out")
            outPath = value;
        else if (arg == "--image-name")
            imageName = value;
        else if (arg == "--codes")
            codesText = value;
        else if (arg == "--atlas-width")
            atlasWidth = std::atoi(value.c_str());
        else if (arg == "--padding")
            padding = std::atoi(value.c_str());
        else if (arg == "--tracking")
            tracking = std::atoi(value.c_str());
        else
            return usage();
    }
    if (fontPath.empty() || imagePath.empty() || outPath.empty() || imageName.empty() || size < 4 || size > 256 ||
        atlasWidth < 16 || atlasWidth > 8192 || padding < 0 || padding > 16 || tracking < 0 || tracking > 32)
        return usage();
    // The name is written unescaped between quotes in the Lua file, where these characters would
    // break the string.
    if (imageName.find_first_of("\"\\\n") != std::string::npos) return fail("the image name must be a plain name");
    std::set<unsigned> codes;
    if (!parseCodes(codesText, codes)) return fail("bad code ranges: " + codesText);

    FT_Library library;
    if (FT_Init_FreeType(&library)) return fail("FreeType does not start");
    FT_Face face;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face)) return fail("cannot open " + fontPath);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)))
        return fail("the font has no size " + std::to_string(size));

    // The face's full height over the glyphs made: the line, and whatever ink rises or falls beyond.
    int top = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
    // FreeType gives these metrics in 1/64 pixel, with the descender normally negative. Rounding
    // outwards keeps partial pixels: -250 / 64 is about -3.9 and becomes -4.
    int bottom = static_cast<int>(std::floor(face->size->metrics.descender / 64.0));
    struct Measured {
        unsigned code;
        int advance;
        Ink ink;
    };
    std::vector<Measured> measured;
    for (unsigned code : codes) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 means the font has no glyph for the code, so it gets no cell instead of the
        // placeholder shape.
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
        const Ink ink = inkOf(face->glyph);
        // The advance is also in 1/64 pixel: 650 becomes 10. The minimum of 1 applies before
        // tracking, so even a glyph with no advance gets a cell with some width.
        const int advance = std::max(1, static_cast<int>(std::lround(face->glyph->advance.x / 64.0))) + tracking;
        if (ink.any) {
            top = std::max(top, ink.top);
            bottom = std::min(bottom, ink.bottom);
        }
        measured.push_back({code, advance, ink});
    }
    // Subtracting a negative bottom adds the descent: top 15 and bottom -4 give 19 rows.
    const int lineHeight = top - bottom;

    // Place the cells row by row; each spans the advance and the ink on either side of it.
    std::vector<Cell> cells;
    int penX = padding, penY = padding;
    for (const Measured& m : measured) {
        // The cell starts at the pen unless ink reaches behind it. With an advance of 10, ink from
        // -2 to 11 gives left -2 and width 13, while ink from 1 to 8 gives left 0 and width 10.
        const int left = m.ink.any ? std::min(0, m.ink.left) : 0;
        const int right = m.ink.any ? std::max(m.advance, m.ink.right) : m.advance;
        const int width = right - left;
        // Such a glyph would not fit on an empty row either, so wrapping could not help.
        if (width + 2 * padding > atlasWidth) return fail("a glyph is wider than the atlas");
        // At width 512 and padding 1, a 20 pixel cell at 492 would need 513 and moves to the next
        // row.
        if (penX + width + padding > atlasWidth) {
            penX = padding;
            penY += lineHeight + padding;
        }
        cells.push_back({m.code, penX, penY, width, lineHeight, m.advance, left});
        penX += width + padding;
    }
    if (cells.empty()) return fail("the font has none of the codes");
    // penY is the top of the last row. The height doubles from 16 until that row and its padding
    // fit, so a need of 300 gives 512.
    int atlasHeight = 16;
    while (atlasHeight < penY + lineHeight + padding) atlasHeight *= 2;

    std::vector<unsigned char> rgba(static_cast<size_t>(atlasWidth) * atlasHeight * 4, 0);
    // Colour is white even where alpha stays 0, so filtering at glyph edges does not blend in
    // black.
    for (size_t p = 0; p < rgba.size(); p += 4) rgba[p] = rgba[p + 1] = rgba[p + 2] = 255;
    for (const Cell& cell : cells) {
        // A face has one glyph slot that each load overwrites, so the bitmaps of the measuring
        // pass are gone and must be rendered again.
        if (FT_Load_Char(face, cell.code, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                // The pen sits at cell.x - cell.left. With cell.x 100 and both left values -2, the
                // first column lands at 100.
                const int x = cell.x - cell.left + slot->bitmap_left + static_cast<int>(col);
                // The baseline lies top rows below the cell's upper edge. With top 15 and
                // bitmap_top 10, the first bitmap row is 5 rows down.
                const int y = cell.y + top - slot->bitmap_top + static_cast<int>(row);
                // The cell holds all of the glyph's ink; this only guards a neighbour's cell.
                if (x < cell.x || x >= cell.x + cell.w || y < cell.y || y >= cell.y + cell.h) continue;
                // Rows are stepped by pitch, not width, because FreeType may pad them.
                const unsigned char value = bitmap.buffer[row * bitmap.pitch + col];
                rgba[(static_cast<size_t>(y) * atlasWidth + x) * 4 + 3] = value;
            }
        }
    }
    // The face must go first: closing the library also destroys the faces it still owns.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // The image is written before the font file is opened, so a failure here leaves an existing
    // font file untouched.
    if (!writePng(imagePath, atlasWidth, atlasHeight, rgba)) return fail("cannot write " + imagePath);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + outPath);
    out << "-- A bitmap font made by qxfont: " << cells.size() << " glyphs, " << size << " pixels.\n";
    out << "Image = \"" << imageName << "\"\n";
    out << "CharList = {\n";
    for (const Cell& cell : cells)
        out << "    { " << cell.code << ", " << cell.x << ", " << cell.y << ", " << cell.w << ", " << cell.h << ", "
            << cell.advance << ", " << cell.left << " },\n";
    out << "}\n";
    // Closing flushes the buffer, so the test after it also catches errors that appear only then,
    // such as a full disk.
    out.close();
    if (!out) return fail("cannot write " + outPath);
    return 0;
}
