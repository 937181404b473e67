// The font manager from two loading threads at once: shared fonts keep exact counts, and fonts first
// asked for on different threads are each loaded once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/font_fixtures.h"
#include "text/ui_font.h"

TEST(UIFontManagerThreadsTest, GetsAndReleasesFromSeveralThreadsKeepTheCounts) {
    QXTest::FontWorld world;
    for (const char* name : {"shared_fnt", "a_fnt", "b_fnt", "c_fnt", "d_fnt"}) world.addMonospaceFont(name);
    QX::UIFont* shared = world.fonts->getFont("shared_fnt");
    ASSERT_NE(shared, nullptr);

    const char* own[] = {"a_fnt", "b_fnt", "c_fnt", "d_fnt"};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                QX::UIFont* font = world.fonts->getFont("shared_fnt");
                if (font != shared) ++wrong;
                // Each thread also loads and drops a font of its own and one of its neighbour's.
                QX::UIFont* mine = world.fonts->getFont(own[t]);
                QX::UIFont* next = world.fonts->getFont(own[(t + 1) % 4]);
                if (!mine || !next || mine->glyphCount() != 95 || next->glyphCount() != 95) ++wrong;
                world.fonts->releaseFont(next);
                world.fonts->releaseFont(mine);
                world.fonts->releaseFont(font);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(shared->referenceCount, 1);
    EXPECT_EQ(world.fonts->fontCount(), 1u);
    EXPECT_EQ(world.fastSprites->count(), 1u);
    world.fonts->releaseFont(shared);
    EXPECT_EQ(world.fonts->fontCount(), 0u);
}
