// Scene nodes drawn on OpenGL and read back: a turned sprite node, a sprite clipped by its mask
// parent, and a text node in a bitmap font.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animationeditor/scene_node.h"
#include "animationeditor/sprite_scene_node.h"
#include "animationeditor/text_scene_node.h"
#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "render/texture_manager.h"
#include "sprite/sprite_manager.h"
#include "support/font_fixtures.h"
#include "support/gl_window_host.h"
#include "support/memory_file_reader.h"
#include "support/scene_builder.h"
#include "support/test_support.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"
#include "writers/png_writer.h"

namespace {

constexpr int kSize = 64;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                   kBlack = 0xFF000000u;

// 16 x 16 in four quadrants: red, green over blue, white.
std::string quadrantsPng() {
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint32_t c = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
            uint8_t* p = &rgba[(y * 16 + x) * 4];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = 0xFF;
        }
    }
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 16, 16));
}

class SceneDisplayTest : public QXTest::DisplayTest {
protected:
    SceneDisplayTest() : config(QXTest::platformOfSize({kSize, kSize}), "en"), host("scene test", kSize, kSize) {}

    void SetUp() override {
        ASSERT_NE(host.window, nullptr);
        allocators.init();
        rs = host.createRenderSystem();
        textures = std::make_unique<QX::TextureManager>();
        sprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
        fastSprites = std::make_unique<QX::SpriteManager<QX::FastSprite>>();
        texts = std::make_unique<QX::TextManager>();
        fonts = std::make_unique<QX::UIFontManager>();
        files.addFile("quadrants_png", quadrantsPng());
        files.addFile("mono_fnt", QXTest::monospaceFontFile("mono_png", 32, 126, 8, 12));
        files.addFile("mono_png", QXTest::whitePng(128, 96));
    }
    void TearDown() override {
        fonts.reset();
        sprites.reset();
        fastSprites.reset();
        textures.reset();
        rs.reset();
    }

    // Two frames of the tree (textures made in the first are drawn from the second); the pixels.
    std::vector<uint32_t> draw(AE::ISceneNode& root) {
        root.update(0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(rs->beginScene());
            AE::renderSceneTree(&root);
            rs->endScene();
        }
        return QXTest::readWindow(*rs, 0, 0, kSize, kSize);
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * kSize + x] | kBlack; }

    QXTest::LogCapture log;
    QX::ConfigManager config;
    QXTest::GLWindowHost host;
    QX::EngineAllocators allocators;
    QXTest::MemoryFileSystem files;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> sprites;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSprites;
    std::unique_ptr<QX::TextManager> texts;
    std::unique_ptr<QX::UIFontManager> fonts;
};

TEST_F(SceneDisplayTest, ATurnedSpriteNodeShowsItsImageTurned) {
    // The image at (40, 8), turned a quarter clockwise on screen about its top-left corner: it covers
    // x 24..40 and y 8..24, its top row now its right column.
    auto root = QXTest::makeRoot("root", {.position = {40, 8}, .rotation = 90});
    auto& node = QXTest::addNode<AE::SpriteSceneNode>(*root, "sprite");
    node.setImage("quadrants_png");
    const auto p = draw(*root);
    EXPECT_EQ(at(p, 36, 12), kRed);    // the image's top left
    EXPECT_EQ(at(p, 36, 20), kGreen);  // its top right
    EXPECT_EQ(at(p, 28, 12), kBlue);   // its bottom left
    EXPECT_EQ(at(p, 28, 20), kWhite);
    EXPECT_EQ(at(p, 44, 12), kBlack);  // outside
    EXPECT_EQ(at(p, 20, 20), kBlack);
}

TEST_F(SceneDisplayTest, AMaskedSpriteShowsOnlyWhereItsMaskParentCovers) {
    auto root = QXTest::makeRoot();
    // The mask: the image's 16 x 16 at (8, 8), drawn only into the stencil.
    auto& mask = QXTest::addNode<AE::SpriteSceneNode>(*root, "mask", {.position = {8, 8}});
    mask.setImage("quadrants_png");
    mask.setStencilUse(AE::SpriteSceneNode::kMask);
    // The masked child, twice the size, covering 8..40 (its local origin is the mask's).
    auto& masked = QXTest::addNode<AE::SpriteSceneNode>(mask, "masked", {.scale = {2, 2}, .z = -1});
    masked.setImage("quadrants_png");
    masked.setStencilUse(AE::SpriteSceneNode::kMasked);
    const auto p = draw(*root);
    EXPECT_EQ(at(p, 12, 12), kRed);    // inside the mask: the child's red quadrant (8..24)
    EXPECT_EQ(at(p, 20, 20), kRed);
    EXPECT_EQ(at(p, 30, 12), kBlack);  // the child's green quadrant lies outside the mask
    EXPECT_EQ(at(p, 12, 30), kBlack);
}

TEST_F(SceneDisplayTest, ATextNodeDrawsItsGlyphsInItsArea) {
    auto root = QXTest::makeRoot("root", {.position = {10, 20}});
    auto* text = new AE::TextSceneNode("mono_fnt", u"AB");
    AE::ISceneNode::addChild(root.get(), text, true);
    text->setSize({40, 20});
    text->setColor(QX::Color(0xFF00FF00u));
    const auto p = draw(*root);
    // Two 8 x 12 cells from (10, 20), each followed by the font's spacing.
    EXPECT_EQ(at(p, 13, 25), kGreen);
    EXPECT_EQ(at(p, 30, 25), kBlack);  // past both glyphs
    EXPECT_EQ(at(p, 13, 40), kBlack);  // below the line
    EXPECT_EQ(at(p, 5, 25), kBlack);   // before the text
}

}  // namespace
