// A slider and a scrolled, clipped picture drawn on OpenGL and read back: the bar is cut at its value
// and the scroll area shows only its visible rectangle of the shifted content.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "script/lex_binder.h"
#include "sprite/sprite_manager.h"
#include "support/gl_window_host.h"
#include "support/image_fixtures.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "writers/png_writer.h"

namespace {

constexpr int kW = 256, kH = 160;

std::string png(uint32_t w, uint32_t h, uint32_t rgba) {
    const auto pixels = QXTest::solidRGBA(w, h, rgba);
    return QX::encodePng(QX::PngPicture::fromRGBA(pixels.data(), w, h));
}

class ScrollingDisplayTest : public QXTest::DisplayTest {
protected:
    ScrollingDisplayTest() : config(QXTest::platformOfSize({kW, kH}), "en"), host("scrolling test", kW, kH) {
        allocators.init();
        files.addFile("red_png", png(200, 20, 0xFF0000FF));
        files.addFile("green_png", png(100, 100, 0x00FF00FF));
        files.addFile("parts_lua", "red = { Image0 = 'red_png' }\ngreen = { Image0 = 'green_png' }");
        files.addFile("ui.lua", R"(window = {
            id = "window", class = "UIWidget",
            childs = {
                { id = "volume", class = "UIProgressBar", position = {10, 10}, bar = "fill",
                  childs = { { id = "fill", class = "UISprite", imagename = "parts_lua", tablename = "red" } } },
                { id = "area", class = "UIScrollArea", position = {20, 60}, size = {100, 40},
                  childs = { { id = "page", class = "UISprite", imagename = "parts_lua", tablename = "green" } } },
            },
        })");
    }
    bool start() {
        rs = host.createRenderSystem();
        if (!rs) return false;
        textures = std::make_unique<QX::TextureManager>();
        fastSprites = std::make_unique<QX::SpriteManager<QX::FastSprite>>();
        ui = std::make_unique<QX::UIManager>();
        return true;
    }
    void TearDown() override {
        ui.reset();
        fastSprites.reset();
        textures.reset();
        rs.reset();
    }
    // Draws the window twice (the first frame uploads the images) and reads it back.
    std::vector<uint32_t> frame(QX::UIWidget* window) {
        std::vector<uint32_t> shown;
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(rs->beginScene());
            window->resetRenderedFlag();
            window->renderTree(true);
            rs->endScene();
            shown = QXTest::readWindow(*rs, 0, 0, kW, kH);
            rs->getDevice()->present();
        }
        return shown;
    }
    static uint32_t at(const std::vector<uint32_t>& shown, int x, int y) { return shown[y * kW + x] & 0xFFFFFF; }

    QX::ConfigManager config;
    QX::EngineAllocators allocators;
    QXTest::MemoryFileSystem files;
    QXTest::LogCapture log;
    QXTest::GLWindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSprites;
    QX::LexBindedFunctionManager actions;
    std::unique_ptr<QX::UIManager> ui;
};

// Every state change finished and the tree shown at full opacity.
void showNow(QX::UIWidget* w) {
    w->shown = 1;
    w->alpha = 1.0f;
    w->currentState = nullptr;
    for (QX::UIWidget* child : w->children) showNow(child);
}

TEST_F(ScrollingDisplayTest, BarIsCutAtItsValueAndTheAreaClipsItsContent) {
    ASSERT_TRUE(start());
    QX::UIWidget* window = ui->load("ui.lua", "window", nullptr, "default");
    ASSERT_NE(window, nullptr);
    showNow(window);
    auto* volume = dynamic_cast<QX::UIProgressBar*>(window->findChild("volume"));
    auto* area = dynamic_cast<QX::UIScrollArea*>(window->findChild("area"));
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(area, nullptr);
    window->updateTree(0.0f);
    volume->setProgress(0.25f);
    area->setScroll(30);
    window->updateTree(0.0f);

    const std::vector<uint32_t> shown = frame(window);
    // The bar: red from x 10 to 60 (a quarter of 200) on its row, nothing after.
    EXPECT_EQ(at(shown, 12, 20), 0xFF0000u);
    EXPECT_EQ(at(shown, 57, 20), 0xFF0000u);
    EXPECT_EQ(at(shown, 63, 20), 0u);
    EXPECT_EQ(at(shown, 150, 20), 0u);
    // The page, moved up by 30, shows only inside 20..120 x 60..100.
    EXPECT_EQ(at(shown, 22, 62), 0x00FF00u);
    EXPECT_EQ(at(shown, 117, 97), 0x00FF00u);
    EXPECT_EQ(at(shown, 70, 103), 0u);  // the page goes on to 130 but is clipped at 100
    EXPECT_EQ(at(shown, 70, 57), 0u);
    EXPECT_EQ(at(shown, 123, 80), 0u);
}

}  // namespace
