// Labels built on the view streamer's thread while the main thread builds and drops its own: the
// shared font's count stays one reference per label, and the font goes with the last one.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/ui/ui_kinds_world.h"
#include "text/ui_font.h"
#include "ui/ui_label.h"

namespace {

TEST(UILabelThreads, FontReferencesStayCountedAcrossThreads) {
    uitest::KindsWorld world;
    world.fonts.files.addFile("presets_lua", "title = { halign = 1, font = \"system_font_fnt\" }");
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget",
        childs = {
            { id = "a", class = "UILabel", fontPreset = "presets_lua:title", text = "A" },
            { id = "b", class = "UILabel", font = "system_font_fnt", text = "B" },
            { id = "c", class = "UILabel", fontPreset = "presets_lua:title", font = "system_font_fnt" },
        },
    })");
    QX::UIFont* font = world.fonts.fonts->getFont("system_font_fnt");  // kept alive throughout
    auto build = [&](std::vector<QX::UIWidget*>& out) {
        for (int i = 0; i < 20; ++i) {
            if (QX::UIWidget* w = world.load("ui.lua", "panel")) out.push_back(w);
        }
    };
    std::vector<QX::UIWidget*> second;
    std::vector<QX::UIWidget*> first;
    std::thread streamer([&] { build(second); });
    build(first);
    streamer.join();
    ASSERT_EQ(first.size(), 20u);
    ASSERT_EQ(second.size(), 20u);
    EXPECT_EQ(font->referenceCount, 1 + 40 * 3);
    for (QX::UIWidget* w : first) world.ui.removeWidget(w);
    for (QX::UIWidget* w : second) world.ui.removeWidget(w);
    world.ui.update();
    EXPECT_EQ(font->referenceCount, 1);
    world.fonts.fonts->releaseFont(font);
    EXPECT_EQ(world.fonts.fonts->fontCount(), 0u);
}

}  // namespace
