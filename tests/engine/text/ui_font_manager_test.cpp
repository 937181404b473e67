// Fonts shared by name: loading from the font package, reference counts, reloading, the font
// settings document, and fonts that fail to load leaving nothing behind.
#include <gtest/gtest.h>

#include "sprite/fast_sprite.h"
#include "support/font_fixtures.h"
#include "support/test_support.h"
#include "text/ui_font.h"

namespace {

// Checks that a font fetched by name is loaded once, shared under a reference count, and deleted
// with its glyph sprite at the last release. Tests put font files into the world first, call
// getFont, then compare the font's referenceCount, the manager's fontCount and the number of fast
// sprites. The reader's count of opens tells a shared font from one read again. A failed load
// throws QXTest::AssertionFailure, so a test can go on to look at what is left.
class UIFontManagerTest : public ::testing::Test {
protected:
    QXTest::FontWorld world;
    QX::UIFontManager& fonts() { return *world.fonts; }
};

TEST_F(UIFontManagerTest, LoadsAFontFileWithItsImage) {
    world.addMonospaceFont("mono_fnt");
    QX::UIFont* font = fonts().getFont("mono_fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount(), 95u);
    EXPECT_EQ(font->referenceCount, 1);
    ASSERT_NE(font->glyphSprite(), nullptr);
    EXPECT_TRUE(world.fastSprites->contains(font->glyphSprite()));
    EXPECT_EQ(font->spacing, 5.0f);
    EXPECT_EQ(font->lineGap, 5.0f);
    EXPECT_EQ(font->widestWidth, 10.0f);
    EXPECT_EQ(font->widestChar, ' ');
    // Three glyphs of 10, each with a gap of 5 scaled by 1: 3 * (10 + 5) = 45.
    EXPECT_EQ(font->getTextWidth(u"abc", 1.0f), 45.0f);
    fonts().releaseFont(font);
}

TEST_F(UIFontManagerTest, SharesFontsByNameAndDeletesWithTheLastRelease) {
    EXPECT_EQ(fonts().getFont(""), nullptr);
    world.addMonospaceFont("mono_fnt");
    QX::UIFont* first = fonts().getFont("mono_fnt");
    // Taken after the first load: an unchanged count below proves the second getFont read no file,
    // and a higher one later proves a new load.
    const int opens = world.files.reader().opens();
    QX::UIFont* second = fonts().getFont("mono_fnt");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->referenceCount, 2);
    EXPECT_EQ(world.files.reader().opens(), opens);  // not read again
    // Both pointers are the same font, so this only lowers the count from 2 to 1, and the font and
    // its sprite must survive.
    fonts().releaseFont(first);
    EXPECT_EQ(fonts().fontCount(), 1u);
    EXPECT_EQ(world.fastSprites->count(), 1u);
    fonts().releaseFont(second);
    EXPECT_EQ(fonts().fontCount(), 0u);
    EXPECT_EQ(world.fastSprites->count(), 0u);  // the glyph sprite went back with it

    QX::UIFont* again = fonts().getFont("mono_fnt");
    ASSERT_NE(again, nullptr);
    EXPECT_GT(world.files.reader().opens(), opens);  // loaded anew
    EXPECT_EQ(again->referenceCount, 1);
    // The manager never handed out this font, so releasing it must leave the held font's count
    // alone.
    QX::UIFont stranger;
    fonts().releaseFont(&stranger);  // not held: ignored
    fonts().releaseFont(nullptr);
    EXPECT_EQ(again->referenceCount, 1);
    // Fonts still held at the end are deleted by the manager.
}

TEST_F(UIFontManagerTest, AddedReferencesCountLikeFetchedOnes) {
    world.addMonospaceFont("mono_fnt");
    QX::UIFont* font = fonts().getFont("mono_fnt");
    // A held font is returned and its count goes from 1 to 2, so two releases are needed below;
    // for the other pointers the result is null.
    EXPECT_EQ(fonts().addReference(font), font);
    EXPECT_EQ(font->referenceCount, 2);
    QX::UIFont stranger;
    EXPECT_EQ(fonts().addReference(&stranger), nullptr);
    EXPECT_EQ(stranger.referenceCount, 0);
    EXPECT_EQ(fonts().addReference(nullptr), nullptr);
    fonts().releaseFont(font);
    EXPECT_EQ(fonts().fontCount(), 1u);
    fonts().releaseFont(font);
    EXPECT_EQ(fonts().fontCount(), 0u);
}

TEST_F(UIFontManagerTest, TheFontPackageComesFromTheSettingsOfTheLanguage) {
    world.files.addFile("font_settings_xml", "<root><package value=\"fonts\"/></root>", "en");
    // The font is put only in the package the settings name, so looking in another package would
    // not find it.
    world.addMonospaceFont("mono_fnt", "fonts");
    EXPECT_EQ(fonts().getFontPackage(), "fonts");
    QX::UIFont* font = fonts().getFont("mono_fnt");
    ASSERT_NE(font, nullptr);
    fonts().releaseFont(font);
    world.files.addFile("font_settings_xml", "<root><package value=\"other\"/></root>", "en");
    EXPECT_EQ(fonts().getFontPackage(), "fonts");  // read once
}

// Each block builds its own FontWorld because a manager reads the package name once and would keep
// the first answer.
TEST(UIFontManagerPackageTest, MissingSettingsGiveDefaultAndAMissingElementTheEmptyName) {
    {
        QXTest::FontWorld world;
        EXPECT_EQ(world.fonts->getFontPackage(), "default");
    }
    {
        QXTest::FontWorld world;
        world.files.addFile("font_settings_xml", "<root><other value=\"x\"/></root>", "en");
        EXPECT_EQ(world.fonts->getFontPackage(), "");
    }
    {
        QXTest::FontWorld world;
        world.files.addFile("font_settings_xml", "<root><package", "en");
        try {
            world.fonts->getFontPackage();
            ADD_FAILURE() << "no assertion";
        } catch (const QXTest::AssertionFailure& failure) {
            EXPECT_EQ(failure.description, "Failed to parse XML");
        }
    }
}

TEST_F(UIFontManagerTest, FontsThatFailToLoadLeaveNothingBehind) {
    try {
        fonts().getFont("absent_fnt");
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to load absent_fnt in default package");
        EXPECT_NE(failure.file.find("ui_font"), std::string::npos);
    }
    world.files.addFile("noimage_fnt", "CharList = {}");
    world.files.addFile("nolist_fnt", "Image = 'x_png'");
    world.files.addFile("missingimage_fnt", "Image = 'x_png' CharList = {}");
    world.files.addFile("x_png", QXTest::whitePng(4, 4));
    // The first entry is well formed and the second is not a table, so the failure comes with a
    // glyph already listed.
    world.files.addFile("badentry_fnt", "Image = 'x_png' CharList = { {65, 0, 0, 1, 1}, 7 }");
    world.files.addFile("reserved_fnt", "Image = 'x_png' CharList = { {65535, 0, 0, 1, 1} }");
    world.files.addFile("missingimage2_fnt", "Image = 'nothing_png' CharList = {}");
    for (const char* name : {"noimage_fnt", "nolist_fnt", "badentry_fnt", "reserved_fnt", "missingimage2_fnt"}) {
        EXPECT_THROW(fonts().getFont(name), QXTest::AssertionFailure) << name;
        EXPECT_EQ(fonts().fontCount(), 0u) << name;
        // Some of these files name an image that exists, so a sprite made from it would stay
        // behind if the failed load did not return it.
        EXPECT_EQ(world.fastSprites->count(), 0u) << name;
    }
}

}  // namespace
