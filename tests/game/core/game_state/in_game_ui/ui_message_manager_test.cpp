// The on-screen messages: the text's fade and the band's half opacity over a message's life, the box
// as the window's fit moves it, the drawing of the band and the text, the pool of records, and the
// texts as they are given (keys, plain UTF-8, keys without a text).
#include "game/core/game_state/in_game_ui/ui_message_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/font_fixtures.h"
#include "support/test_support.h"
#include "text/ui_font.h"

namespace {

using HOG::UIMessageManager;

uint32_t alphaOf(const QX::Vertex& vertex) { return vertex.color >> 24; }

TEST(UIMessageAlpha, FadesInAndOutOverAQuarterSecondAndTheBandStaysHalfDark) {
    struct Case {
        float elapsed;
        float duration;
        float alpha;
    };
    const Case cases[] = {
        {0.0f, 3.0f, 0.0f},  {0.1f, 3.0f, 0.4f}, {0.25f, 3.0f, 1.0f}, {1.5f, 3.0f, 1.0f}, {2.75f, 3.0f, 1.0f},
        {2.9f, 3.0f, 0.4f},  {3.0f, 3.0f, 0.0f}, {3.2f, 3.0f, 0.0f},  // past its time (drawn once before it goes)
        {0.2f, 0.4f, 0.64f},                                          // shorter than half a second: never opaque
    };
    for (const Case& c : cases) {
        const float a = UIMessageManager::alphaAt(c.elapsed, c.duration);
        EXPECT_NEAR(a, c.alpha, 1e-5f) << c.elapsed << " of " << c.duration;
        EXPECT_LE(std::min(a, UIMessageManager::kBandAlpha), 0.5f);
    }
    // A duration from a script that is not a number shows nothing rather than a wrapped colour.
    EXPECT_EQ(UIMessageManager::alphaAt(1.0f, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(UIMessageBox, StartsInsideTheVisiblePartOfTheScreen) {
    struct Case {
        const char* fit;
        QX::Vector2f offset;
        float scale;
        float left;
    };
    const Case cases[] = {
        {"exact", {0, 0}, 1.0f, 64.0f},
        {"cropped sides", {-80, 0}, 1.25f, 128.0f},
        // Side bars show the whole virtual screen: the box keeps to it.
        {"side bars", {448, 0}, 1.0286f, 64.0f},
        {"no fit", {-80, 0}, 0.0f, 64.0f},
    };
    for (const Case& c : cases) {
        const UIMessageManager::Box box = UIMessageManager::boxFor(1680.0f, c.offset, c.scale);
        EXPECT_FLOAT_EQ(box.left, c.left) << c.fit;
        EXPECT_FLOAT_EQ(box.top, 0.0f) << c.fit;
        EXPECT_FLOAT_EQ(box.width, 1680.0f - 2.0f * c.left) << c.fit;
        EXPECT_FLOAT_EQ(box.height, 96.0f) << c.fit;
    }
}

class UIMessageManagerDrawing : public ::testing::Test {
protected:
    UIMessageManagerDrawing() {
        world.addMonospaceFont(UIMessageManager::kFontName);
        messages.init();
    }

    QXTest::LogCapture log;
    QXTest::FontWorld world;
    UIMessageManager messages;
};

TEST_F(UIMessageManagerDrawing, DrawsTheBandThenTheTextOfTheFirstMessage) {
    ASSERT_NE(messages.font(), nullptr);
    ASSERT_NE(messages.band(), nullptr);
    // The world's window shows the virtual screen exactly.
    EXPECT_FLOAT_EQ(messages.box().left, 64.0f);
    EXPECT_FLOAT_EQ(messages.box().width, 1024.0f - 128.0f);
    EXPECT_EQ(messages.band()->size, QX::Vector2f(1024.0f, 96.0f));

    world.takeVertices();
    messages.render();  // nothing to show
    EXPECT_TRUE(world.takeVertices().empty());

    messages.showNonLocalizedMessage("Hello", 3.0f);
    messages.update(1.0f);
    messages.render();
    const std::vector<QX::Vertex> drawn = world.takeVertices();
    ASSERT_GE(drawn.size(), 4u + 5u * 4u);
    const size_t bandVertices = drawn.size() - 5u * 4u;
    for (size_t i = 0; i < bandVertices; ++i) {
        EXPECT_EQ(alphaOf(drawn[i]), 127u) << i;
        EXPECT_EQ(drawn[i].color & 0xFFFFFFu, 0u) << i;
    }
    for (size_t i = bandVertices; i < drawn.size(); ++i) EXPECT_EQ(drawn[i].color, 0xFFFFFFFFu) << i;
    // The text lies in the box.
    for (size_t i = bandVertices; i < drawn.size(); ++i) {
        EXPECT_GE(drawn[i].x, 64.0f);
        EXPECT_LE(drawn[i].x, 64.0f + 896.0f);
        EXPECT_LE(drawn[i].y, 96.0f);
    }

    // Fading out: the text and the band together.
    messages.update(1.9f);
    messages.render();
    const std::vector<QX::Vertex> fading = world.takeVertices();
    ASSERT_FALSE(fading.empty());
    EXPECT_NEAR(alphaOf(fading.front()), 102u, 1u);  // 0.4
    EXPECT_NEAR(alphaOf(fading.back()), 102u, 1u);
}

TEST_F(UIMessageManagerDrawing, OneMessageAtATimeFromAPoolOfThirtyTwo) {
    for (int i = 0; i < 40; ++i) messages.showMessage("BAD_OBJECT_APPLIED_0", 3.0f);
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.freeCount(), UIMessageManager::kPoolSize - 1);
    // A key without a text shows what the text tables give for it.
    EXPECT_EQ(messages.messages()[0]->shown, u"!ERROR!");
    EXPECT_EQ(messages.messages()[0]->text, "BAD_OBJECT_APPLIED_0");

    // Plain text comes as UTF-8 and is drawn as one character per letter.
    messages.showNonLocalizedMessage("caf\xC3\xA9", 2.0f);
    EXPECT_EQ(messages.messages()[0]->shown, u"caf\u00E9");
    EXPECT_FALSE(messages.messages()[0]->localized);

    messages.hideAllMessages();
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(messages.freeCount(), UIMessageManager::kPoolSize);

    // A message whose duration is not a number goes at the next update.
    messages.showNonLocalizedMessage("never", std::numeric_limits<float>::quiet_NaN());
    messages.update(0.0f);
    EXPECT_TRUE(messages.messages().empty());

    messages.showNonLocalizedMessage("bye", 2.0f);
    messages.shutdown();
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(messages.band(), nullptr);
    EXPECT_EQ(messages.font(), nullptr);
    EXPECT_EQ(world.fonts->fontCount(), 0u);
    // Shut down, nothing is shown.
    messages.showNonLocalizedMessage("after", 2.0f);
    EXPECT_TRUE(messages.messages().empty());
}

TEST(UIMessageManagerWithoutFont, SkipsTheTextAndStillAges) {
    QXTest::LogCapture log;
    QXTest::FontWorld world;
    UIMessageManager messages;
    messages.init();
    EXPECT_EQ(messages.font(), nullptr);
    messages.showNonLocalizedMessage("quiet", 1.0f);
    messages.update(0.5f);
    messages.render();
    EXPECT_EQ(world.takeVertices().size() % 4u, 0u);
    messages.update(0.6f);
    EXPECT_TRUE(messages.messages().empty());
}

}  // namespace
