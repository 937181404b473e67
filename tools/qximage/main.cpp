// qximage: draws pictures from text descriptions or rasterises SVG drawings into PNG files, and converts
// PNG files to QXT and DDS (uncompressed, palettised, DXT1, DXT3, DXT5) for the content and the tests.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "writers/dds_writer.h"
#include "writers/png_writer.h"
#include "writers/qxt_writer.h"
#include "writers/tool_assertions.h"

namespace {

// Returns 2, so a caller can tell a wrong command line from a failed job, for which fail() returns
// 1.
int usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  qximage picture DESCRIPTION OUT.png   draw a picture described line by line:\n"
                 "      size W H | type rgba|rgb|grey|palette | fill RRGGBBAA | rect X Y W H RRGGBBAA\n"
                 "      gradient X Y W H RRGGBBAA RRGGBBAA h|v | checker CELL RRGGBBAA RRGGBBAA\n"
                 "  qximage svg DRAWING.svg OUT.png|OUT.qxt|OUT.dds [rgba|dxt1|dxt3|dxt5]\n"
                 "      rasterise an SVG drawing at its own width and height\n"
                 "  qximage qxt IN.png OUT.qxt [--palette]\n"
                 "  qximage dds IN.png OUT.dds rgba|palette|dxt1|dxt3|dxt5\n");
    return 2;
}

// Returns 1 so that a command can end with "return fail(...)" and pass the exit status straight up
// through main.
int fail(const std::string& message) {
    std::fprintf(stderr, "qximage: %s\n", message.c_str());
    return 1;
}

// Binary mode keeps the bytes as they are on disk. If the file cannot be opened, out keeps its old
// content.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Writes beside the path first, then renames over it.
bool writeFile(const std::string& path, const std::string& bytes) {
    // The temporary lies in the same folder as the target, so the rename stays within one file
    // system. A failed write returns before the rename and leaves an existing file at path as it
    // was.
    const std::string temporary = path + ".tmp";
    {
        // The inner block ends the stream's life before the rename, so its buffer is flushed and
        // the file closed by the time it gets its final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Takes eight characters that strtoul reads to the end as one hex number, and splits it from the
// top byte down: "FF800040" is 0xFF800040, and the shifts 24, 16, 8 and 0 give 255, 128, 0, 64.
bool parseColor(const std::string& text, uint8_t out[4]) {
    if (text.size() != 8) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    // strtoul stops at the first character it cannot use, so for "FF80004G" end points at the G
    // and the colour is refused.
    if (*end) return false;
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (24 - 8 * i));
    return true;
}

// A 5 x 7 block face for the "text" command: capitals, digits and a few signs, one row a byte.
struct Glyph {
    // Letters are stored as capitals; findGlyph raises a small letter before it compares.
    char c;
    // Row 0 is the top. Bit 0x10 is the leftmost of the five columns and 0x01 the rightmost, so
    // 'L' is six rows of 0x10 above a full 0x1F.
    uint8_t rows[7];
};
// The space needs its all-zero entry: without it the text command would refuse a line of several
// words. A new sign needs just a line here, since checking and drawing both look glyphs up in this
// table.
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// Gives null for a character the face lacks. The text command relies on that to refuse a line
// before it draws any of it.
const Glyph* findGlyph(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// The picture under construction: rows from the top down, four bytes R, G, B, A a pixel, no
// padding. The vector stays empty until a "size" line, which drawPicture uses as its test for a
// missing size.
struct Canvas {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Replaces the pixel, alpha included, without blending. Pixels outside the canvas are dropped,
    // so the shape commands may hang over any edge without clipping themselves.
    void put(int64_t x, int64_t y, const uint8_t* c) {
        // The coordinates are signed and 64 bits wide, so the comparison with the unsigned width
        // stays signed and positions left of or above the canvas are caught.
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        // On a canvas 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
        std::copy(c, c + 4, &rgba[(size_t(y) * width + size_t(x)) * 4]);
    }
};

// Runs the commands in file order, each painting over the earlier ones, and encodes once at the
// end. A bad line returns before anything is written, so it leaves the output file alone.
int drawPicture(const std::string& descriptionPath, const std::string& outPath) {
    std::ifstream in(descriptionPath);
    if (!in) return fail("cannot read " + descriptionPath);
    Canvas canvas;
    std::string type = "rgba", line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string command;
        // Blank lines and those starting with # are skipped after they were counted, so the number
        // in an error message matches the line in an editor.
        if (!(words >> command) || command[0] == '#') continue;
        // Captures by reference, so it reports the line being read; its result is the exit status
        // to return.
        auto bad = [&] { return fail(descriptionPath + ":" + std::to_string(lineNumber) + ": cannot read '" + line + "'"); };
        if (command == "size") {
            // Limits each side to 1 to 8192, which keeps the canvas at or below 8192 * 8192 * 4 =
            // 268435456 bytes.
            if (!(words >> canvas.width >> canvas.height) || !canvas.width || !canvas.height ||
                canvas.width > 8192 || canvas.height > 8192) {
                return bad();
            }
            // The canvas starts fully transparent black. A second "size" line throws away what was
            // drawn before it.
            canvas.rgba.assign(size_t(canvas.width) * canvas.height * 4, 0);
            continue;
        }
        if (command == "type") {
            // The type affects just the encoding after the loop, so it may stand anywhere, even
            // before "size"; the last one counts.
            if (!(words >> type) || (type != "rgba" && type != "rgb" && type != "grey" && type != "palette")) return bad();
            continue;
        }
        // Everything but "size" and "type" needs the canvas, and an unknown command on an empty
        // one also ends here.
        if (canvas.rgba.empty()) return fail(descriptionPath + ": 'size' must come first");
        std::string c1, c2, direction;
        uint8_t a[4], b[4];
        if (command == "fill") {
            if (!(words >> c1) || !parseColor(c1, a)) return bad();
            for (uint32_t y = 0; y < canvas.height; ++y)
                for (uint32_t x = 0; x < canvas.width; ++x) canvas.put(x, y, a);
        } else if (command == "rect") {
            // A width or height of zero or less makes the loops below empty, so such a rectangle
            // draws nothing and is no error.
            int64_t x0, y0, w, h;
            if (!(words >> x0 >> y0 >> w >> h >> c1) || !parseColor(c1, a)) return bad();
            for (int64_t y = y0; y < y0 + h; ++y)
                for (int64_t x = x0; x < x0 + w; ++x) canvas.put(x, y, a);
        } else if (command == "gradient") {
            int64_t x0, y0, w, h;
            if (!(words >> x0 >> y0 >> w >> h >> c1 >> c2 >> direction) || !parseColor(c1, a) || !parseColor(c2, b) ||
                w <= 0 || h <= 0) {
                return bad();
            }
            for (int64_t y = y0; y < y0 + h; ++y) {
                for (int64_t x = x0; x < x0 + w; ++x) {
                    // t goes from 0 on the first column or row to 1 on the last. A gradient one
                    // pixel long takes 0, which avoids dividing by zero, and so shows the first
                    // colour. A direction other than "v" runs horizontally.
                    const double t = direction == "v" ? (h > 1 ? double(y - y0) / double(h - 1) : 0)
                                                      : (w > 1 ? double(x - x0) / double(w - 1) : 0);
                    uint8_t c[4];
                    // Adding 0.5 makes the cast round to nearest: from 0 to 255 over 5 columns,
                    // the second has t = 0.25 and 63.75, which becomes 64. Since t stays within 0
                    // to 1, the result fits a byte.
                    for (int k = 0; k < 4; ++k) c[k] = uint8_t(a[k] + (b[k] - a[k]) * t + 0.5);
                    canvas.put(x, y, c);
                }
            }
        } else if (command == "checker") {
            uint32_t cell;
            // A cell of zero is refused here because the loop below divides by it.
            if (!(words >> cell >> c1 >> c2) || !cell || !parseColor(c1, a) || !parseColor(c2, b)) return bad();
            // An even sum of cell column and row takes the first colour. With cells of 8, pixel
            // (0, 0) gets the first colour, (8, 0) the second and (8, 8) the first again.
            for (uint32_t y = 0; y < canvas.height; ++y)
                for (uint32_t x = 0; x < canvas.width; ++x) canvas.put(x, y, (x / cell + y / cell) % 2 ? b : a);
        } else if (command == "disc" || command == "ring") {
            // disc cx cy r colour; ring cx cy r thickness colour
            int64_t cx, cy, r, thickness = 0;
            // The radius limit bounds the square scanned below to 2 * 8192 + 1 = 16385 pixels a
            // side.
            if (!(words >> cx >> cy >> r) || r <= 0 || r > 8192) return bad();
            // The thickness stands between radius and colour, so it has to be taken from the line
            // before the colour is.
            if (command == "ring" && (!(words >> thickness) || thickness <= 0)) return bad();
            if (!(words >> c1) || !parseColor(c1, a)) return bad();
            // -1 marks a disc, which has no hole. A ring of radius 10 and thickness 3 has inner 7
            // and keeps squared distances from 49 to 100; one at least as thick as its radius gets
            // inner 0 and is filled to the centre.
            const int64_t inner = command == "ring" ? std::max<int64_t>(r - thickness, 0) : -1;
            for (int64_t y = cy - r; y <= cy + r; ++y) {
                for (int64_t x = cx - r; x <= cx + r; ++x) {
                    // Comparing squared distances keeps the test in whole numbers, without a
                    // square root. Both limits belong to the shape.
                    const int64_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    if (d <= r * r && (inner < 0 || d >= inner * inner)) canvas.put(x, y, a);
                }
            }
        } else if (command == "tri") {
            // tri x0 y0 x1 y1 x2 y2 colour: every pixel whose centre lies inside
            double x[3], y[3];
            if (!(words >> x[0] >> y[0] >> x[1] >> y[1] >> x[2] >> y[2] >> c1) || !parseColor(c1, a)) return bad();
            // Twice the signed area; the sign tells which way round the corners were given. Zero
            // means the corners lie on one line, and the weights below would divide by it.
            const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
            if (area == 0) return bad();
            // The box is clamped to the canvas, so a huge triangle costs no more than the canvas
            // has pixels. The upper ends are exclusive, hence the + 1: corners from 2.7 to 5.2
            // scan pixels 2 to 5. A triangle wholly outside gives an empty range.
            const int64_t minX = int64_t(std::max(0.0, std::min({x[0], x[1], x[2]})));
            const int64_t maxX = int64_t(std::min(double(canvas.width), std::max({x[0], x[1], x[2]}) + 1));
            const int64_t minY = int64_t(std::max(0.0, std::min({y[0], y[1], y[2]})));
            const int64_t maxY = int64_t(std::min(double(canvas.height), std::max({y[0], y[1], y[2]}) + 1));
            for (int64_t py = minY; py < maxY; ++py) {
                for (int64_t px = minX; px < maxX; ++px) {
                    const double qx = double(px) + 0.5, qy = double(py) + 0.5;
                    double w[3];
                    for (int k = 0; k < 3; ++k) {
                        const int i = (k + 1) % 3, j = (k + 2) % 3;
                        // Weight k is the signed area spanned by the sample and the edge opposite
                        // corner k, as a share of the whole. Dividing by the signed area makes
                        // inside weights positive for either corner order. For (0,0) (4,0) (0,4),
                        // area is 16 and the centre of pixel (0, 0) gets 0.75, 0.125, 0.125.
                        w[k] = ((x[j] - x[i]) * (qy - y[i]) - (qx - x[i]) * (y[j] - y[i])) / area;
                    }
                    // Zero counts as inside, so a centre exactly on an edge is painted.
                    if (w[0] >= 0 && w[1] >= 0 && w[2] >= 0) canvas.put(px, py, a);
                }
            }
        } else if (command == "text") {
            // text x|center y scale colour words...: the block face, 6 x scale pixels a character
            std::string at, rest;
            int64_t y0, scale;
            if (!(words >> at >> y0 >> scale >> c1) || scale <= 0 || scale > 256 || !parseColor(c1, a)) return bad();
            // Skips the gap after the colour, then takes the rest of the line as one text, spaces
            // between the words included.
            std::getline(words >> std::ws, rest);
            // The whole text is checked before the first pixel is set, which is why the drawing
            // loop can use findGlyph's result without a null test.
            for (const char c : rest)
                if (!findGlyph(c)) return bad();
            const int64_t advance = 6 * scale;
            // A character takes five columns and one of gap, and the last gap is not counted. "GO"
            // at scale 2 has advance 12 and width 2 * 12 - 2 = 22, so centred on a canvas 64 wide
            // it starts at 21.
            const int64_t textWidth = int64_t(rest.size()) * advance - scale;
            int64_t x0 = 0;
            if (at == "center")
                x0 = (int64_t(canvas.width) - textWidth) / 2;
            else {
                std::istringstream number(at);
                if (!(number >> x0)) return bad();
            }
            for (size_t i = 0; i < rest.size(); ++i) {
                const Glyph* g = findGlyph(rest[i]);
                // The mask 0x10 >> col walks the row from left to right, and each set bit becomes
                // a square of scale by scale pixels. Text running off the canvas is cut by put.
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (g->rows[row] & (0x10 >> col))
                            for (int64_t dy = 0; dy < scale; ++dy)
                                for (int64_t dx = 0; dx < scale; ++dx)
                                    canvas.put(x0 + int64_t(i) * advance + col * scale + dx, y0 + row * scale + dy, a);
            }
        } else {
            // An unknown command ends the run instead of being skipped, so a misspelt line cannot
            // go unnoticed.
            return bad();
        }
    }
    if (canvas.rgba.empty()) return fail(descriptionPath + ": no 'size'");

    // Used as it is for "rgba"; the other types keep the picture's size and replace its samples
    // and colour type.
    QX::PngPicture picture = QX::PngPicture::fromRGBA(canvas.rgba.data(), canvas.width, canvas.height);
    if (type == "rgb" || type == "grey") {
        // PNG's own colour type numbers: 2 is RGB, 0 is greyscale, and 3 further down is palette.
        picture.colorType = type == "rgb" ? 2 : 0;
        picture.samples.clear();
        // Steps over whole pixels and leaves out the alpha byte, which neither of these two types
        // carries.
        for (size_t i = 0; i < canvas.rgba.size(); i += 4) {
            if (type == "rgb") {
                picture.samples.insert(picture.samples.end(), {canvas.rgba[i], canvas.rgba[i + 1], canvas.rgba[i + 2]});
            } else {
                // The weights add up to 1000, so white stays 255. Pure red gives 255 * 299 / 1000
                // = 76, rounded down.
                picture.samples.push_back(uint16_t((canvas.rgba[i] * 299 + canvas.rgba[i + 1] * 587 + canvas.rgba[i + 2] * 114) / 1000));
            }
        }
    } else if (type == "palette") {
        // Room for 256 colours of four bytes, R, G, B, A.
        uint8_t palette[1024];
        std::string indices;
        if (!QX::paletteFromRGBA(canvas.rgba.data(), canvas.width, canvas.height, palette, indices)) {
            return fail("more than 256 colours for a palette picture");
        }
        picture.colorType = 3;
        picture.samples.assign(indices.begin(), indices.end());
        // Where char is signed, index 200 comes out of the string as -56; cutting it back to a
        // byte makes it 200 again.
        for (auto& s : picture.samples) s = uint8_t(s);
        // PNG keeps the palette's RGB and its alpha in separate lists, so each four-byte entry is
        // split. All 256 entries are written, however few colours the picture uses.
        for (int i = 0; i < 256; ++i) {
            picture.palette.insert(picture.palette.end(), palette + i * 4, palette + i * 4 + 3);
            picture.transparency.push_back(palette[i * 4 + 3]);
        }
    }
    std::string error;
    const std::string png = QX::encodePng(picture, &error);
    // An empty result is the encoder's sign of failure, with the reason in error.
    if (png.empty()) return fail(error);
    return writeFile(outPath, png) ? 0 : fail("cannot write " + outPath);
}

// Rasterises an SVG drawing at its own size into straight-alpha RGBA; a drawing librsvg cannot read,
// or one without a usable size, fails with the file's name and librsvg's reason.
bool rasteriseSvg(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& w, uint32_t& h, std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &gerror);
    if (!handle) {
        error = path + ": not a readable SVG drawing: " + (gerror ? gerror->message : "unknown error");
        if (gerror) g_error_free(gerror);
        return false;
    }
    double width = 0, height = 0;
    // The limits are tested before rounding, so w and h end up between 1 and 8192 and the casts
    // below cannot overflow.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || width < 1 || height < 1 || width > 8192 ||
        height > 8192) {
        g_object_unref(handle);
        error = path + ": the drawing needs a width and a height in pixels (1 to 8192)";
        return false;
    }
    // Rounds to the nearest pixel: 100.4 becomes 100 and 100.5 becomes 101.
    w = uint32_t(width + 0.5);
    h = uint32_t(height + 0.5);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    cairo_t* cr = cairo_create(surface);
    // The viewport takes the rounded size, so the drawing is fitted to the surface's real pixels
    // and not to the fractional size.
    const RsvgRectangle viewport{0, 0, double(w), double(h)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    // The context and the handle are finished with whether drawing worked or not, so they are
    // released ahead of the test. The surface must live on, as it owns the pixels read below.
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        cairo_surface_destroy(surface);
        error = path + ": cannot draw the SVG: " + (gerror ? gerror->message : "unknown error");
        if (gerror) g_error_free(gerror);
        return false;
    }
    // Cairo asks for a flush before its pixel memory is read directly, so that pending drawing has
    // reached it.
    cairo_surface_flush(surface);
    // Cairo keeps premultiplied native-endian ARGB words; the writers take straight RGBA bytes.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo chooses the row length in bytes and may pad it, so rows are found through the stride
    // and not through w * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    rgba.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* out = &rgba[(size_t(y) * w + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = (p >> (16 - 8 * k)) & 0xFF;
                // Undoes the premultiplication with rounding: colour 64 at alpha 128 gives (64 *
                // 255 + 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by
                // zero, so it gives 0; the minimum keeps the value within a byte.
                out[k] = uint8_t(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0);
            }
            out[3] = uint8_t(a);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

// The length is compared first, because the subtraction would wrap for a text shorter than the
// tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The ending of the output name picks the format. The option is looked at just for .dds, where
// leaving it out means uncompressed.
int drawSvg(const std::string& in, const std::string& out, const std::string& option) {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    std::string error;
    if (!rasteriseSvg(in, rgba, w, h, error)) return fail(error);
    std::string bytes;
    if (endsWith(out, ".png")) {
        bytes = QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), w, h), &error);
        if (bytes.empty()) return fail(in + ": " + error);
    } else if (endsWith(out, ".qxt")) {
        if (w % 4 || h % 8) return fail(in + ": a QXT needs a width of a multiple of 4 and a height of 8");
        bytes = QX::encodeQxtRGBA(rgba.data(), w, h);
    } else if (endsWith(out, ".dds")) {
        QX::DdsKind kind = QX::DdsKind::RGBA;
        if (option == "dxt1")
            kind = QX::DdsKind::DXT1;
        else if (option == "dxt3")
            kind = QX::DdsKind::DXT3;
        else if (option == "dxt5")
            kind = QX::DdsKind::DXT5;
        else if (!option.empty() && option != "rgba")
            return usage();
        bytes = QX::encodeDds(kind, rgba.data(), w, h);
    } else {
        return fail(out + ": the output must end in .png, .qxt or .dds");
    }
    // Catches an empty result from the QXT and DDS encoders; the PNG branch has already reported
    // its own.
    if (bytes.empty()) return fail(in + ": nothing to write");
    return writeFile(out, bytes) ? 0 : fail("cannot write " + out);
}

// Gives one answer for a file that cannot be opened and one that cannot be decoded, so the
// caller's message covers both.
bool loadPng(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& w, uint32_t& h) {
    std::string bytes;
    return readFile(path, bytes) && QX::decodePngToRGBA(bytes, rgba, w, h);
}

}  // namespace

// Text in a drawing loads fontconfig's caches, which it keeps to the end of the process by design; an
// address-checked build of the tool must not count them as leaks. Unused elsewhere.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    QX::installToolAssertHandler("qximage");
    // Each command takes an input and an output, so the count can be tested before the command is
    // known.
    if (argc < 4) return usage();
    const std::string command = argv[1], in = argv[2], out = argv[3];
    // These two read something other than a PNG, so they must branch off before the PNG is loaded
    // below.
    if (command == "picture") return drawPicture(in, out);
    if (command == "svg") return drawSvg(in, out, argc > 4 ? argv[4] : "");

    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    if (!loadPng(in, rgba, w, h)) return fail("cannot read the PNG file " + in);
    const std::string option = argc > 4 ? argv[4] : "";
    std::string bytes;
    uint8_t palette[1024];
    std::string indices;
    if (command == "qxt") {
        if (option == "--palette") {
            // The palette form is stricter in width: 24 x 16 passes the test for a plain QXT but
            // fails here, as 24 % 16 is 8.
            if (w % 16 || h % 8) return fail("a palette QXT needs a width of a multiple of 16 and a height of 8");
            if (!QX::paletteFromRGBA(rgba.data(), w, h, palette, indices)) return fail("more than 256 colours");
            // The indices are one byte a pixel held in a string, hence the cast to unsigned bytes.
            bytes = QX::encodeQxtPalette(palette, reinterpret_cast<const uint8_t*>(indices.data()), w, h);
        } else {
            if (w % 4 || h % 8) return fail("a QXT needs a width of a multiple of 4 and a height of 8");
            bytes = QX::encodeQxtRGBA(rgba.data(), w, h);
        }
    } else if (command == "dds") {
        // The kind must be named here: an empty option ends in usage(), unlike the svg command's
        // .dds output.
        if (option == "rgba") bytes = QX::encodeDds(QX::DdsKind::RGBA, rgba.data(), w, h);
        else if (option == "dxt1") bytes = QX::encodeDds(QX::DdsKind::DXT1, rgba.data(), w, h);
        else if (option == "dxt3") bytes = QX::encodeDds(QX::DdsKind::DXT3, rgba.data(), w, h);
        else if (option == "dxt5") bytes = QX::encodeDds(QX::DdsKind::DXT5, rgba.data(), w, h);
        else if (option == "palette") {
            if (!QX::paletteFromRGBA(rgba.data(), w, h, palette, indices)) return fail("more than 256 colours");
            bytes = QX::encodeDdsPalette(palette, reinterpret_cast<const uint8_t*>(indices.data()), w, h);
        } else {
            return usage();
        }
    } else {
        return usage();
    }
    if (bytes.empty()) return fail("nothing to write");
    return writeFile(out, bytes) ? 0 : fail("cannot write " + out);
}
