// Text drawn on OpenGL and read back: wrapped, centred and right-aligned lines of a generated UI font,
// and a line of the system font, land where the layout puts their glyphs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "sprite/font.h"
#include "writers/png_writer.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite_manager.h"
#include "support/font_fixtures.h"
#include "support/gl_window_host.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "render/texture_manager.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"

namespace {

constexpr int kW = 256, kH = 128;

// A font image of 10 x 20 cells, 16 to a row, whose left 8 columns are opaque white: a drawn glyph
// shows as an 8-pixel run, so the reader sees both where it landed and that its cell was cut out.
std::string cellImage() {
    const uint32_t w = 160, h = 120;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (x % 10 < 8) std::fill_n(&rgba[(size_t(y) * w + x) * 4], 4, 0xFF);
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), w, h));
}

class FontDisplayTest : public QXTest::DisplayTest {
protected:
    FontDisplayTest() : config(QXTest::platformOfSize({kW, kH}), "en"), host("font test", kW, kH) {
        allocators.init();
        files.addFile("cells_fnt", QXTest::monospaceFontFile("cells_png"));
        files.addFile("cells_png", cellImage());
        files.addFile("system_fnt", "Image = 1\n" + QXTest::monospaceFontFile("unused", 32, 126, 10, 20));
        files.addFile("font2_image", cellImage());
    }
    bool start() {
        rs = host.createRenderSystem();
        if (!rs) return false;
        textures = std::make_unique<QX::TextureManager>();
        sprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
        fastSprites = std::make_unique<QX::SpriteManager<QX::FastSprite>>();
        fonts = std::make_unique<QX::UIFontManager>();
        return true;
    }
    void TearDown() override {
        fonts.reset();
        sprites.reset();
        fastSprites.reset();
        textures.reset();
        rs.reset();
    }
    // Draws twice (the first frame uploads the image) and reads the window back.
    template <typename Draw>
    std::vector<uint32_t> frame(Draw&& draw) {
        std::vector<uint32_t> shown;
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(rs->beginScene());
            draw();
            rs->endScene();
            shown = QXTest::readWindow(*rs, 0, 0, kW, kH);
            rs->getDevice()->present();
        }
        return shown;
    }
    // The [start, end) runs of green pixels along a row.
    static std::vector<std::pair<int, int>> runs(const std::vector<uint32_t>& shown, int y) {
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < kW; ++x) {
            const bool on = (shown[y * kW + x] & 0xFFFFFF) == 0x00FF00;
            if (on && (out.empty() || out.back().second != x))
                out.push_back({x, x + 1});
            else if (on)
                out.back().second = x + 1;
        }
        return out;
    }
    static int firstLitRow(const std::vector<uint32_t>& shown, int x) {
        for (int y = 0; y < kH; ++y)
            if ((shown[y * kW + x] & 0xFFFFFF) == 0x00FF00) return y;
        return -1;
    }

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    QX::EngineAllocators allocators;
    QX::ConfigManager config;
    QXTest::GLWindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> sprites;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSprites;
    std::unique_ptr<QX::UIFontManager> fonts;
};

using Runs = std::vector<std::pair<int, int>>;

TEST_F(FontDisplayTest, WrappedCentredAndRightAlignedTextLandsWhereLaidOut) {
    ASSERT_TRUE(start());
    QX::UIFont* font = fonts->getFont("cells_fnt");
    ASSERT_NE(font, nullptr);
    font->color = QX::Color(0xFF00FF00u);
    const QX::Rect noClip;
    const auto shown = frame([&] {
        // "ab cd" in a box 50 wide: 'ab ' (45 wide) on the first line, 'cd' on the second.
        font->drawText(noClip, {10, 4}, u"ab cd", true, 0, 0, 1, 1, false, true, {50, 60});
        // "ab" (30 wide) centred in 100 and right-aligned in 100, one line of 25 centred in 30.
        font->drawText(noClip, {0, 70}, u"ab", false, 1, 1, 1, 1, false, true, {100, 30});
        font->drawText(noClip, {120, 70}, u"ab", false, 2, 0, 1, 1, false, true, {100, 30});
    });
    EXPECT_EQ(runs(shown, 10), (Runs{{10, 18}, {25, 33}, {40, 48}}));
    EXPECT_EQ(runs(shown, 35), (Runs{{10, 18}, {25, 33}}));
    EXPECT_EQ(firstLitRow(shown, 12), 4);
    EXPECT_EQ(firstLitRow(shown, 26), 4);
    EXPECT_EQ(runs(shown, 80), (Runs{{35, 43}, {50, 58}, {190, 198}, {205, 213}}));
    EXPECT_EQ(firstLitRow(shown, 36), 72);  // 70 + (30 - 25) / 2 = 72.5: a half rounds down
    EXPECT_EQ(firstLitRow(shown, 191), 70);
    fonts->releaseFont(font);
}

TEST_F(FontDisplayTest, ClippedAndTransformedTextStayInsideTheirBounds) {
    ASSERT_TRUE(start());
    QX::UIFont* font = fonts->getFont("cells_fnt");
    font->color = QX::Color(0xFF00FF00u);
    const float shift[9] = {1, 0, 0, 0, 1, 0, 100, 50, 1};
    const auto shown = frame([&] {
        font->drawText(QX::Rect(0, 0, 30, 128), {10, 4}, u"abc", false, 0, 0, 1, 1, true, true, {200, 30});
        font->drawTextTransformed({200, 30}, shift, u"hello", false, 0, 0, 1, 1, false, QX::Rect(), true, 3);
    });
    EXPECT_EQ(runs(shown, 10), (Runs{{10, 18}, {25, 30}}));                  // 'c' and half of 'b' clipped away
    EXPECT_EQ(runs(shown, 60), (Runs{{100, 108}, {115, 123}, {130, 138}}));  // 'hel' of 'hello'
    fonts->releaseFont(font);
}

TEST_F(FontDisplayTest, TheSystemFontDrawsTheLoadingLine) {
    ASSERT_TRUE(start());
    QX::Font font;
    font.load("system_fnt");
    ASSERT_NE(font.sprite, nullptr);
    const auto shown = frame([&] { font.drawText({3, 20}, "Loading...", 1.0f, QX::Color(0xFF00FF00u)); });
    // No spacing: the cells follow each other 10 apart, each 8 wide.
    const Runs row = runs(shown, 30);
    ASSERT_EQ(row.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(row[i], std::make_pair(3 + 10 * i, 11 + 10 * i)) << i;
    EXPECT_EQ(firstLitRow(shown, 4), 20);
}

}  // namespace
