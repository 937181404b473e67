// Presets read from the font package: every key, the defaults, failures that leave the preset as it
// was, and the font reference a reload gives back.
#include "text/font_preset.h"

#include <gtest/gtest.h>

#include "support/font_fixtures.h"
#include "text/ui_font.h"

namespace {

// The preset holds a counted font reference, so the destructor gives it back in its body, while
// the world and its font manager are still alive.
class FontPresetTest : public ::testing::Test {
protected:
    FontPresetTest() {
        world.addMonospaceFont("system_font_fnt");
        world.addMonospaceFont("big_fnt", "default", 20, 30);
        // Three tables cover three cases: every key present, no key at all, and values whose Lua
        // type differs from the one wanted.
        world.files.addFile("presets_lua", R"(
            full = { xcoeff = 0.5, ycoeff = 2, halign = 2, valign = 1, wordWrap = 1, font = "big_fnt",
                     color = { 255, 128, 0, 64 } }
            bare = {}
            luaTrue = { wordWrap = true, halign = "1" }
        )");
    }
    ~FontPresetTest() override { preset.release(); }
    QXTest::FontWorld world;
    QX::FontPreset preset;
};

TEST_F(FontPresetTest, ReadsEveryKey) {
    ASSERT_EQ(QX::FontPreset::load(&preset, "presets_lua", "full"), 0);
    EXPECT_EQ(preset.xcoeff, 0.5f);
    EXPECT_EQ(preset.ycoeff, 2.0f);
    EXPECT_EQ(preset.halign, 2u);
    EXPECT_EQ(preset.valign, 1u);
    EXPECT_TRUE(preset.wordWrap);
    ASSERT_NE(preset.font, nullptr);
    EXPECT_EQ(preset.font->glyphFor('A')->w, 20.0f);
    // The table lists red, green, blue, alpha, while the value packs alpha highest: { 255, 128, 0,
    // 64 } becomes 40 for alpha, then FF, 80, 00.
    EXPECT_EQ(preset.color.value, 0x40FF8000u);
}

TEST_F(FontPresetTest, MissingKeysTakeTheirDefaults) {
    ASSERT_EQ(QX::FontPreset::load(&preset, "presets_lua", "full"), 0);
    // Loading over a filled preset shows that missing keys are reset to their defaults and do not
    // keep the values of the load before.
    ASSERT_EQ(QX::FontPreset::load(&preset, "presets_lua", "bare"), 0);
    EXPECT_EQ(preset.xcoeff, 0.0f);
    EXPECT_EQ(preset.ycoeff, 0.0f);
    EXPECT_EQ(preset.halign, 0u);
    EXPECT_EQ(preset.valign, 0u);
    EXPECT_FALSE(preset.wordWrap);
    EXPECT_EQ(preset.color.value, 0xFFFFFFFFu);
    // The look-up takes a reference of its own on the same font, which the next line returns so
    // that the preset's reference stays the only one.
    EXPECT_EQ(preset.font, world.fonts->getFont("system_font_fnt"));
    world.fonts->releaseFont(preset.font);
    // A Lua true is not a number: it reads as false. Numeric text reads as its number.
    ASSERT_EQ(QX::FontPreset::load(&preset, "presets_lua", "luaTrue"), 0);
    EXPECT_FALSE(preset.wordWrap);
    EXPECT_EQ(preset.halign, 1u);
}

TEST_F(FontPresetTest, FailuresLeaveThePresetAsItWas) {
    // A null target, a missing table and a missing file all report 1, against 0 for success.
    EXPECT_EQ(QX::FontPreset::load(nullptr, "presets_lua", "full"), 1);
    ASSERT_EQ(QX::FontPreset::load(&preset, "presets_lua", "full"), 0);
    EXPECT_EQ(QX::FontPreset::load(&preset, "presets_lua", "absent"), 1);
    EXPECT_EQ(QX::FontPreset::load(&preset, "absent_lua", "full"), 1);
    EXPECT_EQ(preset.halign, 2u);
    // Still one reference: the failed loads neither released the held font nor took another.
    EXPECT_EQ(preset.font->referenceCount, 1);
}

TEST_F(FontPresetTest, AReloadGivesBackTheFontHeldBefore) {
    ASSERT_EQ(QX::FontPreset::load(&preset, "presets_lua", "full"), 0);
    QX::UIFont* big = preset.font;
    // The same font is taken again and the earlier reference returned, so the count ends at 1, not
    // 2.
    ASSERT_EQ(QX::FontPreset::load(&preset, "presets_lua", "full"), 0);
    EXPECT_EQ(preset.font, big);
    EXPECT_EQ(big->referenceCount, 1);
    ASSERT_EQ(QX::FontPreset::load(&preset, "presets_lua", "bare"), 0);
    // The one font left is the default system font. From here on the pointer big must not be
    // followed.
    EXPECT_EQ(world.fonts->fontCount(), 1u);  // big_fnt went with its last reference
    preset.release();
    EXPECT_EQ(preset.font, nullptr);
    EXPECT_EQ(world.fonts->fontCount(), 0u);
}

}  // namespace
