// A tinted picture and a captioned button drawn on OpenGL and read back: the tint keeps the same
// colour frame after frame, and the caption's glyphs show in the label's colour inside the button.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "script/lex_binder.h"
#include "sprite/sprite_manager.h"
#include "support/font_fixtures.h"
#include "support/gl_window_host.h"
#include "support/image_fixtures.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "writers/png_writer.h"

namespace {

// The window, the read-back and the row stride in at() share this size, so they have to change
// together.
constexpr int kW = 256, kH = 160;

std::string png(uint32_t w, uint32_t h, uint32_t rgba) {
    const auto pixels = QXTest::solidRGBA(w, h, rgba);
    return QX::encodePng(QX::PngPicture::fromRGBA(pixels.data(), w, h));
}

class KindsDisplayTest : public QXTest::DisplayTest {
protected:
    KindsDisplayTest() : config(QXTest::platformOfSize({kW, kH}), "en"), host("widget kinds test", kW, kH) {
        allocators.init();
        files.addFile("white_png", png(40, 40, 0xFFFFFFFF));
        files.addFile("parts_lua", "white = { Image0 = 'white_png' }");
        // The page has room for 16 × 6 = 96 cells of 10 × 20, enough for the 95 characters from 32
        // to 126. A white page makes each glyph a solid block in the label's colour.
        files.addFile("system_font_fnt", QXTest::monospaceFontFile("system_font_fnt_png", 32, 126, 10, 20));
        files.addFile("system_font_fnt_png", QXTest::whitePng(160, 120));
        // The button lists no caption: the loader makes one from its text and color keys, and the
        // test looks it up by name.
        files.addFile("ui.lua", R"(window = {
            id = "window", class = "UIWidget",
            childs = {
                { id = "picture", class = "UISprite", imagename = "parts_lua", tablename = "white",
                  position = {10, 10}, color = {255, 200, 100, 255} },
                { id = "ok", class = "UIButton", position = {100, 10},
                  childs = { { id = "face", class = "UIWidget" } },
                  size = {100, 40}, text = "OK", color = {0, 255, 0, 255} },
            },
        })");
    }
    // Kept apart from the constructor so that a missing render system comes back as false and ends
    // the test before a manager is made.
    bool start() {
        rs = host.createRenderSystem();
        if (!rs) return false;
        textures = std::make_unique<QX::TextureManager>();
        fastSprites = std::make_unique<QX::SpriteManager<QX::FastSprite>>();
        texts = std::make_unique<QX::TextManager>();
        fonts = std::make_unique<QX::UIFontManager>();
        ui = std::make_unique<QX::UIManager>();
        return true;
    }
    // Undoes start() in reverse, with the UI first and the render system last. After a start()
    // that returned false the pointers are null and reset() does nothing.
    void TearDown() override {
        ui.reset();
        fonts.reset();
        texts.reset();
        fastSprites.reset();
        textures.reset();
        rs.reset();
    }
    std::vector<uint32_t> frame(QX::UIWidget* window) {
        // EXPECT rather than ASSERT, because the fatal form needs a function that returns void.
        EXPECT_TRUE(rs->beginScene());
        window->resetRenderedFlag();
        window->renderTree(true);
        rs->endScene();
        // Read before present(), since OpenGL leaves the back buffer undefined after a swap.
        std::vector<uint32_t> shown = QXTest::readWindow(*rs, 0, 0, kW, kH);
        rs->getDevice()->present();
        return shown;
    }
    // Rows are kW pixels long, top row first, so (20, 20) is element 20 × 256 + 20 = 5140. The
    // mask drops alpha and leaves 0xRRGGBB.
    static uint32_t at(const std::vector<uint32_t>& shown, int x, int y) { return shown[y * kW + x] & 0xFFFFFF; }

    QX::ConfigManager config;
    QX::EngineAllocators allocators;
    QXTest::MemoryFileSystem files;
    QXTest::LogCapture log;
    QXTest::GLWindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSprites;
    std::unique_ptr<QX::TextManager> texts;
    std::unique_ptr<QX::UIFontManager> fonts;
    QX::LexBindedFunctionManager actions;
    std::unique_ptr<QX::UIManager> ui;
};

// Makes the whole subtree opaque at once; clearing the current state leaves no transition to
// change the alpha afterwards.
void showNow(QX::UIWidget* w) {
    w->shown = 1;
    w->alpha = 1.0f;
    w->currentState = nullptr;
    for (QX::UIWidget* child : w->children) showNow(child);
}

TEST_F(KindsDisplayTest, ATintedPictureKeepsItsColourAndACaptionShowsInTheButton) {
    ASSERT_TRUE(start());
    QX::UIWidget* window = ui->load("ui.lua", "window", nullptr, "default");
    ASSERT_NE(window, nullptr);
    showNow(window);
    QX::UIWidget* picture = window->findChild("picture");
    ASSERT_NE(picture, nullptr);
    picture->tint = QX::Color::fromBytes(128, 255, 255, 255);
    QX::UIWidget* ok = window->findChild("ok");
    ASSERT_NE(ok, nullptr);
    // With both sizes fixed, the caption's box spans x 100 to 200 and y 10 to 50, the area counted
    // below.
    ok->size = {100, 40};
    QX::UIWidget* caption = ok->findChild("caption");
    ASSERT_NE(caption, nullptr);
    caption->size = {100, 40};

    std::vector<uint32_t> shown;
    // Ten frames expose a tint that compounds: red multiplied back into itself would go 128, 64,
    // 32 and on towards 0.
    for (int i = 0; i < 10; ++i) shown = frame(window);
    // 255 × 128/255 stays 128 however many frames go by.
    EXPECT_EQ(at(shown, 20, 20), 0x80C864u);
    // The picture is 40 pixels wide from x 10, so it ends at 50 and this point shows the black
    // background.
    EXPECT_EQ(at(shown, 55, 20), 0u);
    // "OK" centred in the 100 × 40 box at (100, 10): two 10-pixel glyphs around x 150.
    int green = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 100; x < 200; ++x) green += at(shown, x, y) == 0x00FF00u ? 1 : 0;
    // Two solid 10 × 20 glyphs cover about 400 pixels, so 200 leaves room for differences at the
    // edges.
    EXPECT_GT(green, 200);
    EXPECT_EQ(at(shown, 105, 15), 0u);
    EXPECT_EQ(at(shown, 150, 30), 0x00FF00u);
}

}  // namespace
