// The demo's scenes, made by scene_make and read from the built pack: each loads with the nodes its
// description names, plays and draws on OpenGL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animationeditor/particle_scene_node.h"
#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "animationeditor/sprite_scene_node.h"
#include "animationeditor/text_scene_node.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "memory/engine_allocators.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "render/texture_manager.h"
#include "sprite/sprite_manager.h"
#include "support/gl_window_host.h"
#include "support/test_support.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"

namespace {

// Puts the demo's three scenes through the real loader and renderer and judges them by their node
// trees and by pixels read back from the window. The fixture's constructor prepares files,
// configuration and allocators, then start() adds the render system and the managers the scene
// nodes draw with. A test loads its scene only after start() has succeeded, looks nodes up by
// name, and then calls play() for one second of frames. The pixel checks index that last frame as
// y * kW + x and mask off the alpha byte, so they compare colour alone.
constexpr int kW = 1024, kH = 768;

QX::ConfigManager::Platform screen() {
    QX::ConfigManager::Platform platform = QXTest::platformOfSize({kW, kH});
    platform.directories = {"data", "languages"};
    return platform;
}

// Ownership runs through the members below: a test's scene is a local of its body, so it is
// destroyed before TearDown() drops the managers it uses, and the window host outlives the render
// system made from it.
class DemoScenesDisplayTest : public QXTest::DisplayTest {
protected:
    // The content folder has to be set before the file lists are loaded, since they are looked for
    // under it. The allocators are initialised here so that they are ready before start() builds
    // any manager.
    DemoScenesDisplayTest() : config(screen(), "en"), host("scene test", kW, kH) {
        QX::setContentFolder(std::string(QX_TEST_BINARY_DIR) + "/bin/media/");
        files.loadFileLists();
        allocators.init();
    }
    // Returns false when the host gives no render system. The managers then stay null, and each
    // test stops at its ASSERT_TRUE before loading anything.
    bool start() {
        rs = host.createRenderSystem();
        if (!rs) return false;
        textures = std::make_unique<QX::TextureManager>();
        sprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
        fastSprites = std::make_unique<QX::SpriteManager<QX::FastSprite>>();
        texts = std::make_unique<QX::TextManager>();
        fonts = std::make_unique<QX::UIFontManager>();
        factory = std::make_unique<QX::ObjectFactory>();
        particles = std::make_unique<QX::ParticleSystem>(8u * 1024u * 1024u);
        return true;
    }
    // Runs even when an assertion ended the test early, and resetting a pointer that start() never
    // filled does nothing. The render system goes last, after everything that was created on top
    // of it.
    void TearDown() override {
        particles.reset();
        factory.reset();
        fonts.reset();
        texts.reset();
        sprites.reset();
        fastSprites.reset();
        textures.reset();
        rs.reset();
    }
    // Plays the scene for a second, drawing each frame, and reads the last one back.
    std::vector<uint32_t> play(AE::ISceneNode& root) {
        std::vector<uint32_t> shown;
        root.play();
        for (int i = 0; i < 24; ++i) {
            // 24 updates of 1/24 second add up to the one second played.
            root.update(1.0f / 24.0f);
            // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
            // function that returns the pixels.
            EXPECT_TRUE(rs->beginScene());
            AE::renderSceneTree(&root);
            rs->endScene();
            // Read before present(), as the back buffer's contents are not guaranteed once it has
            // been presented.
            if (i == 23) shown = QXTest::readWindow(*rs, 0, 0, kW, kH);
            rs->getDevice()->present();
        }
        return shown;
    }
    static AE::ISceneNode* find(AE::ISceneNode& root, const char* name) { return AE::findSceneNode(name, &root); }

    QX::FileSystem files;
    QX::ConfigManager config;
    QX::EngineAllocators allocators;
    QXTest::GLWindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> sprites;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSprites;
    std::unique_ptr<QX::TextManager> texts;
    std::unique_ptr<QX::UIFontManager> fonts;
    std::unique_ptr<QX::ObjectFactory> factory;
    std::unique_ptr<QX::ParticleSystem> particles;
};

TEST_F(DemoScenesDisplayTest, MainMenuBackgroundDrawsItsBackdropGlowAndTitle) {
    ASSERT_TRUE(start());
    std::unique_ptr<AE::ISceneNode> root(AE::loadScene("main_menu_scene_xml"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 3u);
    // dynamic_cast passes null through, so the one assertion after it catches both a missing node
    // and a node of the wrong type.
    auto* backdrop = dynamic_cast<AE::SpriteSceneNode*>(find(*root, "backdrop"));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_NE(backdrop->getSprite(), nullptr);
    // 16 by 12 takes a 64 pixel square to 1024 by 768, exactly the window.
    EXPECT_EQ(backdrop->getScale(), (QX::Vector2f{16, 12}));
    auto* glow = dynamic_cast<AE::ParticleSceneNode*>(find(*root, "glow"));
    ASSERT_NE(glow, nullptr);
    EXPECT_NE(glow->getEffect(), nullptr);
    EXPECT_TRUE(glow->getLoop());
    auto* title = dynamic_cast<AE::TextSceneNode*>(find(*root, "title"));
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->getFont(), nullptr);
    EXPECT_EQ(title->getText(), u"Main menu");
    const std::vector<uint32_t> shown = play(*root);
    // The backdrop covers the screen: no pixel is left black.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {1000, 20}, {40, 740}, {1010, 750}})
        EXPECT_NE(shown[size_t(y) * kW + x] & 0xFFFFFF, 0u) << x << "," << y;
}

TEST_F(DemoScenesDisplayTest, LocationHasItsMarkedHiddenItems) {
    ASSERT_TRUE(start());
    std::unique_ptr<AE::ISceneNode> root(AE::loadScene("location_scene_xml"));
    ASSERT_NE(root, nullptr);
    AE::ISceneNode* shelf = find(*root, "shelf");
    ASSERT_NE(shelf, nullptr);
    ASSERT_EQ(shelf->getChildren().size(), 2u);
    ASSERT_EQ(shelf->getMarkers().size(), 1u);
    EXPECT_EQ(shelf->getMarkers()[0]->name, "hidden_items");
    // Compares the node pointers in order: the marker must list the shelf's own children, not
    // copies or a subset of them.
    EXPECT_EQ(shelf->getMarkers()[0]->nodes, shelf->getChildren());
    auto* box = dynamic_cast<AE::SpriteSceneNode*>(find(*root, "box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTableName(), "hall_box");
    // The pixel sampled below, at x 632, is 32 to the right of this.
    EXPECT_EQ(box->getWorldMatrix().translationRow().x, 600.0f);
    // The cupboard's open doors wait, switched off, for the story to open it.
    AE::ISceneNode* open = find(*root, "cupboard_open");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isEnabled());
    const std::vector<uint32_t> shown = play(*root);
    // The box is drawn where its hot spot is; nothing is drawn where the shut cupboard is.
    EXPECT_NE(shown[size_t(240) * kW + 632] & 0xFFFFFF, 0u);
    // Index 520 * 1024 + 1020 = 533500, four columns in from the right edge. A non-black pixel
    // here would mean that the disabled doors, or something else, had been drawn.
    EXPECT_EQ(shown[size_t(520) * kW + 1020] & 0xFFFFFF, 0u);
}

TEST_F(DemoScenesDisplayTest, CloseUpSwellsItsLightThroughTheCamera) {
    ASSERT_TRUE(start());
    std::unique_ptr<AE::ISceneNode> root(AE::loadScene("closeup_scene_xml"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 3u);
    AE::ISceneNode* panel = find(*root, "lamplight");
    ASSERT_NE(panel, nullptr);
    // The second key is at frame 24 and play() lasts one second, so the position and colour
    // checked afterwards are those at the end of the movement.
    EXPECT_EQ(panel->getKeyFrames(), (std::vector<uint32_t>{0, 24}));
    // Key index 1 is the key at frame 24, not frame 1.
    EXPECT_EQ(panel->getTrack().getKeyBezier("posX", 1), 1);
    EXPECT_EQ(panel->getTrack().getKeyCoefficient("posX", 1), 0.5f);
    // The sample below is on the middle row, 384, and 48 pixels right of the middle column, 512. A
    // light 384 pixels wide reaches about 192 to each side, which leaves room for it to be off
    // centre.
    const std::vector<uint32_t> shown = play(*root);
    EXPECT_EQ(panel->getPosition().x, 362.0f);
    EXPECT_EQ(panel->getColor().a(), 255);
    // The light (six times 64 pixels) lies around the screen's middle.
    EXPECT_NE(shown[size_t(384) * kW + 560] & 0xFFFFFF, 0u);
}

}  // namespace
