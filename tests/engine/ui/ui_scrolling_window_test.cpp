// A window built from tables with a slider over image widgets and a list scrolled by a progress bar,
// advanced by the tree walk: the kinds found each other by name and work together.
#include <gtest/gtest.h>

#include "engine/ui/scrolling_world.h"
#include "support/image_fixtures.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "writers/png_writer.h"

namespace {

// Gives an opaque white picture of the given size, encoded as PNG. The tests below depend on its
// width and height, not on its look.
std::string png(uint32_t w, uint32_t h) {
    const auto rgba = QXTest::solidRGBA(w, h, 0xFFFFFFFF);
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), w, h));
}

class ScrollingWindowTest : public ::testing::Test {
protected:
    ScrollingWindowTest() {
        // The slider test's numbers rest on these sizes: a bar 200 wide and a knob 20 wide.
        // Changing them changes its expected cut, track length and knob position.
        world.fonts.files.addFile("bar_png", png(200, 20));
        world.fonts.files.addFile("knob_png", png(20, 20));
        world.fonts.files.addFile("parts_lua", "bar = { Image0 = 'bar_png' }\nknob = { Image0 = 'knob_png' }");
        // "profiles" names its bar by id, and "scroller" stands after it in childs, so the link
        // has to reach a sibling listed later.
        world.addTable("ui.lua", "options", R"({
            id = "options", class = "UIWidget", position = {100, 100},
            childs = {
                { id = "volume", class = "UIProgressBar", position = {0, 0}, bar = "fill", thumb = "knob",
                  lrOffsets = {10, 10},
                  childs = {
                      { id = "fill", class = "UISprite", imagename = "parts_lua", tablename = "bar" },
                      { id = "knob", class = "UISprite", imagename = "parts_lua", tablename = "knob" },
                  } },
                { id = "profiles", class = "UIListView", position = {0, 50}, size = {300, 96}, lineHeight = 32,
                  progressBar = "scroller" },
                { id = "scroller", class = "UIProgressBar", position = {320, 50}, step = 0.25 },
            },
        })");
        // A fatal assertion cannot stop a test from a constructor, so each test checks window
        // itself before using it.
        window = world.load("ui.lua", "options");
    }
    template <typename Kind>
    Kind* find(const std::string& name) {
        // A child of another class gives null too, so a null check on the result also tests which
        // class the loader built.
        return dynamic_cast<Kind*>(window->findChild(name));
    }

    uitest::ScrollingWorld world;
    QX::UIWidget* window = nullptr;
};

TEST_F(ScrollingWindowTest, SliderCutsItsImageAndFollowsADrag) {
    ASSERT_NE(window, nullptr);
    auto* volume = find<QX::UIProgressBar>("volume");
    ASSERT_NE(volume, nullptr);
    window->updateTree(1.0f / 60.0f);
    ASSERT_NE(volume->bar, nullptr);
    EXPECT_EQ(volume->barSourceRect, QX::Rect(0, 0, 200, 20));
    EXPECT_FLOAT_EQ(volume->trackLength, 180.0f);
    volume->setProgress(0.5f);
    window->updateTree(1.0f / 60.0f);
    auto* fill = find<QX::UISprite>("fill");
    // Half of 200 is 100, in the drawn size and in the source rectangle alike. Cutting only the
    // size would squeeze the whole picture into half the width.
    EXPECT_FLOAT_EQ(fill->sprite()->size.x, 100.0f);
    EXPECT_FLOAT_EQ(fill->sprite()->getSourceRect().right, 100.0f);
    // The knob stands at value times track length: 0.5 * 180 = 90.
    EXPECT_FLOAT_EQ(find<QX::UISprite>("knob")->position.x, 90.0f);
    // A drag to 45 px along the track.
    world.moveMouse({100 + 45, 110});
    volume->processMessage(2);
    window->updateTree(1.0f / 60.0f);
    // The same scale read backwards: 45 / 180 = 0.25.
    EXPECT_FLOAT_EQ(volume->value, 0.25f);
    volume->processMessage(3);
}

TEST_F(ScrollingWindowTest, ListScrollsByTheBarItFindsBesideIt) {
    ASSERT_NE(window, nullptr);
    auto* list = find<QX::UIListView>("profiles");
    ASSERT_NE(list, nullptr);
    window->updateTree(1.0f / 60.0f);
    QX::UIScrollArea* area = list->scrollArea;
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->bar, nullptr);
    EXPECT_EQ(area->bar->name, "scroller");
    for (int i = 0; i < 10; ++i) list->addLabel()->setText("Player " + std::to_string(i + 1));
    EXPECT_EQ(list->selectedIndex, 9);
    // Ten lines of 32 make 320. The area shows 96 of them, which leaves 224 to scroll.
    EXPECT_FLOAT_EQ(area->contentHeight, 320.0f);
    // One notch of the wheel: a quarter of the 224 px that do not fit.
    EXPECT_EQ(area->processMessage(8), 1);
    window->updateTree(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(area->children[0]->position.y, -56.0f);
    EXPECT_FLOAT_EQ(area->children[9]->position.y, 9 * 32.0f - 56.0f);
    // Item 2 now lies at 8 .. 40 below the list's top (at y 150 on screen).
    world.moveMouse({150, 150 + 20});
    // Adding labels left the last one selected, so the selection is set to a row other than the
    // expected one. The mouse is 20 below the list's top; with 56 scrolled away that is 76 into
    // the content, and 76 / 32 falls in row 2.
    list->selectedIndex = 0;
    list->processMessage(3);
    EXPECT_EQ(list->selectedIndex, 2);
}

}  // namespace
