// The demo's cut scene, read from the built pack as the program reads it: its own scene with the two
// animated nodes, three stages that add up to its duration, a subtitle for each, and the SKIP label.
#include <gtest/gtest.h>

#include <string>

#include "animationeditor/scene_node.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "memory/engine_allocators.h"
#include "render/texture_manager.h"
#include "sprite/sprite_manager.h"
#include "support/sprite_fixtures.h"
#include "text/text_manager.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"

TEST(DemoCutScene, TheCupboardOpensInThreeSubtitledStages) {
    QX::setContentFolder(std::string(QX_TEST_BINARY_DIR) + "/bin/media/");
    QX::FileSystem fileSystem;
    QX::ConfigManager config;
    fileSystem.loadFileLists();
    QX::EngineAllocators allocators;
    allocators.init();
    QXTest::RecordingFrame frame;
    QX::TextureManager textures;
    QX::SpriteManager<QX::Sprite> sprites;
    QX::SpriteManager<QX::FastSprite> fastSprites;
    QX::TextManager texts;
    QX::UIFontManager fonts;
    texts.loadLocale();
    {
        HOG::CutScene cut;
        ASSERT_EQ(cut.init("cutscene_cupboard_xml", 2), 0);
        ASSERT_TRUE(cut.ownsScene()) << "the cut scene has a scene of its own";
        ASSERT_EQ(cut.targetCount(), 2u);
        EXPECT_EQ(cut.target(0)->getName(), "cupboard_door");
        EXPECT_EQ(cut.target(1)->getName(), "cupboard_light");
        ASSERT_EQ(cut.stages().size(), 3u);
        float total = 0.0f;
        for (const float stage : cut.stages()) total += stage;
        EXPECT_FLOAT_EQ(total, cut.duration());
        EXPECT_TRUE(cut.stopMusicOnPlay());

        // Each stage has its own subtitle, a text of the language.
        ASSERT_EQ(cut.subtitles().entries.size(), 3u);
        float start = 0.0f;
        for (const float stage : cut.stages()) {
            const QX::Subtitles::Entry* entry = cut.subtitles().findEntry(start + stage / 2.0f);
            ASSERT_NE(entry, nullptr) << "at " << start + stage / 2.0f << " s";
            EXPECT_NE(*entry->text, u"!ERROR!");
            start += stage;
        }
        ASSERT_NE(cut.skipPreset().font, nullptr);
        EXPECT_GT(cut.skipSize().x, 20.0f);
        EXPECT_GT(cut.skipSize().y, 10.0f);

        // The door swings open over the first stage.
        cut.play();
        const float closed = cut.target(0)->getScale().x;
        cut.update(cut.stages()[0]);
        EXPECT_LT(cut.target(0)->getScale().x, closed / 2.0f);
        cut.render();
        cut.stop();
        EXPECT_FALSE(cut.isActive());
    }
}
