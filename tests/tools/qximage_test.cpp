// The image tool: pictures drawn from descriptions, and their conversion to QXT and DDS, read back
// through the engine's own decoders.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "render/dds_image.h"
#include "memory/engine_allocators.h"
#include "render/png_image.h"
#include "render/qxt_image.h"
#include "support/image_fixtures.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// The tests write a picture description or an SVG drawing to a temporary folder, run the qximage
// binary on it through a shell, and copy the result into an in-memory file system under a resource
// name. The engine's PNG, QXT and DDS classes then load it by that name, and the tests compare
// sizes, formats or single pixels. The fixture holds the folder, the allocators and the file
// system for one test, with the allocators initialised before an image is loaded. Refusals are
// judged by exit status, and for SVG by the error text as well.
const std::string kTool = std::string(QX_TEST_BINARY_DIR) + "/tools/qximage";

// Returns the tool's exit code, or -1 if the shell could not be started or did not exit normally.
// Stderr goes to `errors`, which the shell empties at the start of each run, so messages of an
// earlier run never linger there.
int run(const std::string& arguments, const std::string& errors = "/dev/null") {
    const int status = std::system((kTool + " " + arguments + " 2>" + errors).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that can't be opened gives an empty string, so a missing output shows up as a failed load
// or search later on.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class QXImageToolTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so `allocators` exists by now. The images are
    // locals of the tests and are gone before the fixture's members are destroyed.
    QXImageToolTest() { allocators.init(); }
    std::string describe(const std::string& name, const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is returned and the tool started.
        std::ofstream(dir.file(name)) << text;
        return dir.file(name);
    }
    QXTest::TempDir dir;
    QX::EngineAllocators allocators;
    QXTest::MemoryFileSystem files;
};

TEST_F(QXImageToolTest, DrawsDescribedPicturesInEveryType) {
    // Later lines draw over earlier ones. The checker's squares are 100 wide, more than the
    // picture, so its first colour covers all of it and hides the fill.
    const std::string text = "# a test card\nsize 16 8\nfill 000000ff\nchecker 100 102030ff 000000ff\n"
                             "rect 4 2 2 2 ff000080\ngradient 8 0 8 1 000000ff f00000ff h\n";
    for (const char* type : {"rgba", "rgb", "grey", "palette"}) {
        SCOPED_TRACE(type);
        // The type line goes in front of the shared text; the detailed picture further down leaves
        // it out and is still read as RGBA.
        const std::string description = describe(std::string(type) + ".txt", std::string("type ") + type + "\n" + text);
        ASSERT_EQ(run("picture " + description + " " + dir.file("out.png")), 0);
        files.addFile("out_png", slurp(dir.file("out.png")));
        QX::PngImage image;
        ASSERT_TRUE(image.load("out_png", "default"));
        EXPECT_EQ(image.getWidth(), 16u);
        EXPECT_EQ(image.getHeight(), 8u);
    }
    // The RGBA picture's pixels, in detail.
    ASSERT_EQ(run("picture " + describe("d.txt", text) + " " + dir.file("d.png")), 0);
    files.addFile("d_png", slurp(dir.file("d.png")));
    QX::PngImage image;
    ASSERT_TRUE(image.load("d_png", "default"));
    EXPECT_EQ(QXTest::pixelAt(image.getData(), 16, 0, 0), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF}));
    // The rectangle starts at 4,2 and is 2 by 2, so 5,3 is its last pixel. Its alpha of 0x80
    // arrives unchanged: drawing replaces the pixel beneath and does not blend with it.
    EXPECT_EQ(QXTest::pixelAt(image.getData(), 16, 5, 3), (std::vector<uint8_t>{0xFF, 0, 0, 0x80}));
    // The gradient covers x 8 to 15 of row 0, and its last pixel has the end colour exactly.
    EXPECT_EQ(QXTest::pixelAt(image.getData(), 16, 15, 0), (std::vector<uint8_t>{0xF0, 0, 0, 0xFF}));
}

TEST_F(QXImageToolTest, DrawsDiscsRingsTrianglesAndBlockText) {
    // The disc has its centre at 5,5 and radius 3, so x 8 is still red and 9 is not. The ring of
    // radius 4 and thickness 1 around 15,5 passes through 19,5 and 15,1. The triangle's slope runs
    // where (x - 20) + y = 10: 21,1 gives 2 and is inside, 29,8 gives 17 and is outside.
    const std::string text =
        "size 40 20\nfill 000000ff\ndisc 5 5 3 ff0000ff\nring 15 5 4 1 00ff00ff\n"
        "tri 20 0 30 0 20 10 0000ffff\ntext 0 12 1 ffffffff AB\n";
    ASSERT_EQ(run("picture " + describe("s.txt", text) + " " + dir.file("s.png")), 0);
    files.addFile("s_png", slurp(dir.file("s.png")));
    QX::PngImage image;
    ASSERT_TRUE(image.load("s_png", "default"));
    const std::vector<uint8_t> black{0, 0, 0, 0xFF}, red{0xFF, 0, 0, 0xFF}, green{0, 0xFF, 0, 0xFF},
        blue{0, 0, 0xFF, 0xFF}, white{0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        uint32_t x, y;
        // A reference to one of the colour vectors above, which must outlive the table.
        const std::vector<uint8_t>& rgba;
    };
    const Case cases[] = {
        {5, 5, red},    {8, 5, red},     {9, 5, black},                   // the disc: centre, edge, outside
        {15, 5, black}, {19, 5, green},  {15, 1, green},                  // the ring: hollow, on it
        {21, 1, blue},  {29, 8, black},                                   // the triangle: inside, beyond the slope
        {0, 12, black}, {1, 12, white},  {2, 13, black}, {0, 15, white},  // "A": top, sides, bar
        {6, 12, white}, {10, 12, black},                                  // "B" starts at 6: its top row stops at 4
    };
    for (const Case& c : cases) EXPECT_EQ(QXTest::pixelAt(image.getData(), 40, c.x, c.y), c.rgba) << c.x << "," << c.y;
    // A sign the block face lacks, or a flat triangle, is refused.
    EXPECT_EQ(run("picture " + describe("t.txt", "size 8 8\ntext 0 0 1 ffffffff a~\n") + " " + dir.file("t.png")), 1);
    // The points 0,0, 4,4 and 8,8 lie on one line, so the triangle has no area.
    EXPECT_EQ(run("picture " + describe("f.txt", "size 8 8\ntri 0 0 4 4 8 8 ffffffff\n") + " " + dir.file("f.png")), 1);
}

TEST_F(QXImageToolTest, ConvertsToQxtAndDds) {
    // The gradient runs down 8 rows, which gives few enough colours for a palette to hold them
    // without loss. That is why the --palette round below can demand equal pixels.
    ASSERT_EQ(run("picture " + describe("c.txt", "size 16 8\ngradient 0 0 16 8 000000ff ffffffff v\n") + " " +
                  dir.file("c.png")),
              0);
    files.addFile("c_png", slurp(dir.file("c.png")));
    QX::PngImage source;
    ASSERT_TRUE(source.load("c_png", "default"));
    // A copy of the decoded PNG, the yardstick for both QXT variants.
    const std::vector<uint8_t> pixels(source.getData(), source.getData() + source.getSize());

    for (const char* option : {"", "--palette"}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(run("qxt " + dir.file("c.png") + " " + dir.file("c.qxt") + " " + option), 0);
        files.addFile("c_qxt", slurp(dir.file("c.qxt")));
        QX::QXTImage image;
        ASSERT_TRUE(image.load("c_qxt", "default"));
        EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getSize()), pixels);
    }
    const std::pair<const char*, uint32_t> kinds[] = {{"rgba", QX::IMAGE_FORMAT_RAW},
                                                      {"palette", QX::IMAGE_FORMAT_PALETTE},
                                                      {"dxt1", QX::IMAGE_FORMAT_DXT1},
                                                      {"dxt3", QX::IMAGE_FORMAT_DXT3},
                                                      {"dxt5", QX::IMAGE_FORMAT_DXT5}};
    for (const auto& [kind, format] : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(run("dds " + dir.file("c.png") + " " + dir.file("c.dds") + " " + kind), 0);
        // The rounds share one resource name, so the format check below also relies on addFile
        // replacing the bytes of the round before.
        files.addFile("c_dds", slurp(dir.file("c.dds")));
        QX::DDSImage image;
        ASSERT_TRUE(image.load("c_dds", "default"));
        // Format and width are compared but not the pixels, since DXT compression is lossy.
        EXPECT_EQ(image.getFormat(), format);
        EXPECT_EQ(image.getWidth(), 16u);
    }
}

TEST_F(QXImageToolTest, RefusesWhatItCannotWrite) {
    // A description without a size line is refused, and so is the next one, whose rect stops after
    // two numbers.
    EXPECT_EQ(run("picture " + describe("bad.txt", "fill 000000ff\n") + " " + dir.file("x.png")), 1);
    EXPECT_EQ(run("picture " + describe("bad2.txt", "size 4 4\nrect 1 1\n") + " " + dir.file("x.png")), 1);
    // A 6 by 6 picture is fine as a PNG, so this step must succeed; it is the conversion to QXT
    // that refuses the size.
    ASSERT_EQ(run("picture " + describe("odd.txt", "size 6 6\nfill ffffffff\n") + " " + dir.file("odd.png")), 0);
    EXPECT_EQ(run("qxt " + dir.file("odd.png") + " " + dir.file("odd.qxt")), 1);
    EXPECT_EQ(run("qxt " + dir.file("missing.png") + " " + dir.file("odd.qxt")), 1);
    // An unknown kind is an error of usage and gives 2, where a failed job gives 1.
    EXPECT_EQ(run("dds " + dir.file("odd.png") + " " + dir.file("odd.dds") + " dxt9"), 2);
    // Both refused qxt runs above named this output, and neither may leave a file behind.
    EXPECT_FALSE(std::ifstream(dir.file("odd.qxt")).good());
}

// SVG drawings are rasterised at their own size, with straight alpha, into PNG, QXT and DDS.
TEST_F(QXImageToolTest, RasterisesSvgDrawings) {
    // Red fills the left half, half-opaque blue the upper right quarter (rows 0 to 3), and a green
    // circle sits in the clear quarter below. Pixel 12,6 is wholly green: its farthest corner,
    // 13,7, is about 1.41 from the centre, within the radius of 1.5.
    const std::string svg = describe("d.svg",
                                     "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='8'>\n"
                                     "<rect width='8' height='8' fill='#ff0000'/>\n"
                                     "<rect x='8' width='8' height='4' fill='#0000ff' fill-opacity='0.5'/>\n"
                                     "<circle cx='12' cy='6' r='1.5' fill='#00ff00'/></svg>\n");
    ASSERT_EQ(run("svg " + svg + " " + dir.file("d.png")), 0);
    files.addFile("d_png", slurp(dir.file("d.png")));
    QX::PngImage image;
    ASSERT_TRUE(image.load("d_png", "default"));
    ASSERT_EQ(image.getWidth(), 16u);
    ASSERT_EQ(image.getHeight(), 8u);
    EXPECT_EQ(QXTest::pixelAt(image.getData(), 16, 3, 3), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    // Half-covered blue stays blue at half alpha (the premultiplied surface is undone).
    const std::vector<uint8_t> half = QXTest::pixelAt(image.getData(), 16, 10, 1);
    EXPECT_EQ(half[2], 0xFF);
    // Half of 255 is 127.5, so either rounding is accepted.
    EXPECT_NEAR(half[3], 0x80, 1);
    EXPECT_EQ(QXTest::pixelAt(image.getData(), 16, 12, 6), (std::vector<uint8_t>{0, 0xFF, 0, 0xFF}));
    EXPECT_EQ(QXTest::pixelAt(image.getData(), 16, 9, 6)[3], 0);  // nothing drawn: clear

    ASSERT_EQ(run("svg " + svg + " " + dir.file("d.qxt")), 0);
    files.addFile("d_qxt", slurp(dir.file("d.qxt")));
    QX::QXTImage qxt;
    ASSERT_TRUE(qxt.load("d_qxt", "default"));
    // The QXT must match the PNG byte for byte, the half-clear and empty pixels included.
    EXPECT_EQ(std::vector<uint8_t>(qxt.getData(), qxt.getData() + qxt.getSize()),
              std::vector<uint8_t>(image.getData(), image.getData() + image.getSize()));
    ASSERT_EQ(run("svg " + svg + " " + dir.file("d.dds") + " dxt5"), 0);
    files.addFile("d_dds", slurp(dir.file("d.dds")));
    QX::DDSImage dds;
    ASSERT_TRUE(dds.load("d_dds", "default"));
    EXPECT_EQ(dds.getFormat(), QX::IMAGE_FORMAT_DXT5);
}

// A broken or sizeless drawing fails with its file's name and writes nothing.
TEST_F(QXImageToolTest, RefusesBrokenSvgDrawingsByName) {
    const struct {
        const char* name;
        const char* text;
        // The reason expected after the tool's name and the drawing's path.
        const char* says;
    } cases[] = {
        {"broken.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8'",
         "not a readable SVG"},
        {"empty.svg", "", "not a readable SVG"},
        {"sizeless.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='8'/>",
         "the drawing needs a width and a height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = describe(c.name, c.text);
        EXPECT_EQ(run("svg " + path + " " + dir.file("x.png"), dir.file("errors.txt")), 1);
        const std::string errors = slurp(dir.file("errors.txt"));
        EXPECT_NE(errors.find("qximage: " + path + ": " + c.says), std::string::npos) << errors;
        // All cases aim at the same x.png, so a file written by any of them would be noticed here
        // or in a later round.
        EXPECT_FALSE(std::ifstream(dir.file("x.png")).good());
    }
    EXPECT_EQ(run("svg " + dir.file("absent.svg") + " " + dir.file("x.png"), dir.file("errors.txt")), 1);
    EXPECT_NE(slurp(dir.file("errors.txt")).find(dir.file("absent.svg")), std::string::npos);
    // The drawing is sound and has a size, which leaves the .bmp ending of the output as the
    // ground for refusal.
    EXPECT_EQ(run("svg " + describe("ok.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='8'/>") + " " +
                  dir.file("x.bmp")),
              1);
}

}  // namespace
