// The demo content's strings, fonts and presets, read from the built pack the way the program does:
// the strings of the language, the UI font made by qxfont, a preset and the system font's loading line.
#include <gtest/gtest.h>

#include <string>

#include "files/base_paths.h"
#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "files/file_system.h"
#include "sprite/font.h"
#include "sprite/sprite_manager.h"
#include "support/sprite_fixtures.h"
#include "render/texture_manager.h"
#include "text/font_preset.h"
#include "text/text_manager.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"

TEST(DemoText, StringsFontsAndPresetsComeFromThePack) {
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
    EXPECT_EQ(texts.getText("menu_new_game"), u"New game");  // strings_xml wins over strings0_xml
    EXPECT_EQ(texts.getText("loading"), u"Loading\u2026");
    EXPECT_TRUE(texts.hasText("intro_sub1"));

    EXPECT_EQ(fonts.getFontPackage(), "default");
    QX::UIFont* ui = fonts.getFont("ui_font_fnt");
    ASSERT_NE(ui, nullptr);
    for (char16_t c : std::u16string(u"Aa\u00E9\u0416\u2026 ")) EXPECT_NE(ui->glyphFor(c), nullptr) << int(c);
    EXPECT_GT(ui->getTextWidth(texts.getText("intro_sub0"), 1.0f), 300.0f);
    QX::FontPreset preset;
    ASSERT_EQ(QX::FontPreset::load(&preset, "font_presets_lua", "subtitle"), 0);
    EXPECT_EQ(preset.font, ui);
    EXPECT_TRUE(preset.wordWrap);
    preset.release();
    fonts.releaseFont(ui);

    // The on-screen messages' font has a name of its own and the same characters.
    QX::UIFont* messages = fonts.getFont("font02_fnt");
    ASSERT_NE(messages, nullptr);
    EXPECT_NE(messages, ui);
    for (char16_t c : std::u16string(u"Aa\u00E9\u0416\u2026 ")) EXPECT_NE(messages->glyphFor(c), nullptr) << int(c);
    ASSERT_NE(messages->glyphSprite(), nullptr);
    fonts.releaseFont(messages);

    QX::Font system;
    system.load("system_font_fnt");
    EXPECT_EQ(system.slotCount, 95u);
    EXPECT_EQ(system.placeText({0, 20}, "Loading...", 1.0f).size(), 10u);
    EXPECT_EQ(system.placeText({0, 0}, QX::formatString("FPS %f", 60.0f), 1.0f).size(), 13u);
}
