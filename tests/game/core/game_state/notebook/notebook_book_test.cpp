// The notebook's book: its sprite and animations from the settings, the position keys of the rise,
// the state machine of hovering, opening and closing, and the fixtures that must load without an
// assertion (an animation without positions, a single frame).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/support/fake_game_services.h"
#include "script/lex_binder.h"
#include "sprite/animation.h"
#include "sprite/sprite_manager.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"
#include "support/texture_fixture.h"
#include "ui/ui_widget.h"
#include "writers/png_writer.h"

using HOG::NotebookUI;

namespace {

constexpr char kBook[] = R"(
local function frames(n, withPos)
    local list = {}
    for i = 1, n do
        list[i] = withPos and { duration = 0.1, pos = { 0, 0 } } or { duration = 0.1, angle = i }
    end
    return list
end
book_open = { Image0 = 'img_png', Animation = { loop = 0, Frames = frames(3, true) } }
book_hover = { Image0 = 'img_png', Animation = { loop = 0, Frames = frames(2, true) } }
book_close = { Image0 = 'img_png', Animation = { loop = 0, Frames = frames(3, true) } }
book_nopos = { Image0 = 'img_png', Animation = { loop = 0, Frames = frames(2, false) } }
book_single = { Image0 = 'img_png', Animation = { loop = 0, Frames = frames(1, true) } }
)";

// Only the opening animation has an upping, here 60; the hover and closing animations are left out
// when their flags are false. A backwards closing is the same table with start and end exchanged,
// 0.3 to 0.
std::string config(const std::string& opening, bool hover, bool closing, bool closingBackwards = false) {
    std::string text = "<root><NotebookConfig>";
    text += "<OpeningBookAnimation><file v='book_lua'/><table v='" + opening +
            "'/><start v='0'/><end v='0.3'/><upping v='60'/></OpeningBookAnimation>";
    if (hover)
        text += "<PreOpeningBookAnimation><file v='book_lua'/><table v='book_hover'/><start v='0'/><end "
                "v='0.2'/></PreOpeningBookAnimation>";
    if (closing)
        text += closingBackwards ? "<ClosingBookAnimation><file v='book_lua'/><table v='book_close'/><start "
                                   "v='0.3'/><end v='0'/></ClosingBookAnimation>"
                                 : "<ClosingBookAnimation><file v='book_lua'/><table v='book_close'/><start "
                                   "v='0'/><end v='0.3'/></ClosingBookAnimation>";
    return text + "</NotebookConfig></root>";
}

class NotebookBookTest : public ::testing::Test {
protected:
    NotebookBookTest() {
        // All the tables in the script name img_png as their image, so it has to be in the file
        // system before a notebook loads.
        world.files.addFile("img_png", QX::encodePng(QX::PngPicture::fromRGBA(
                                           QXTest::solidRGBA(16, 8, 0xFF0000FF).data(), 16, 8)));
        world.files.addFile("book_lua", kBook);
        // The book covers x from 800 to 960 and y from 900 to 1000. The pointer positions and
        // expected keys in the tests follow from this rectangle.
        book.position = {800, 900};
        book.size = {160, 100};
    }

    // Settings and widget are both in place before load, because the position keys start from the
    // widget's position. A second call replaces the notebook, so a reference returned by an
    // earlier call must no longer be used.
    NotebookUI& make(const std::string& settings) {
        world.files.addFile(NotebookUI::kConfigName, settings);
        notebook = std::make_unique<NotebookUI>();
        services.bus.addListener(notebook.get());
        notebook->setBookWidget(&book);
        EXPECT_TRUE(notebook->load());
        return *notebook;
    }

    static HOG::InputSnapshot at(int x, int y, bool pressed = false) {
        HOG::InputSnapshot input;
        input.x = x;
        input.y = y;
        input.leftPressed = pressed;
        return input;
    }

    QXTest::LogCapture log;
    QXTest::TextureWorld world;
    QX::SpriteManager<QX::Sprite> sprites;
    QX::LexBindedFunctionManager actions;
    HOG::Testing::FakeGameServices services;
    QX::UIWidget book{"book", nullptr};
    // Declared last and so destroyed first, while the widget, services and files it was given
    // still exist.
    std::unique_ptr<NotebookUI> notebook;
};

TEST_F(NotebookBookTest, TheOpeningRisesByItsUppingFromTheBooksPlace) {
    NotebookUI& n = make(config("book_open", true, true));
    ASSERT_NE(n.openingAnimation(), nullptr);
    ASSERT_NE(n.hoverUpAnimation(), nullptr);
    ASSERT_NE(n.closingAnimation(), nullptr);
    // The upping of 60 is shared evenly over the two steps between three keys: 900, 900 - 30 =
    // 870, 900 - 60 = 840. Smaller y is higher on the screen. The closing has no upping of its own
    // in the settings and still gets the same keys.
    const float ys[] = {900.0f, 870.0f, 840.0f};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(n.openingAnimation()->getParameterKey<QX::Vector2f>("pos", i), QX::Vector2f(800.0f, ys[i]));
        EXPECT_EQ(n.closingAnimation()->getParameterKey<QX::Vector2f>("pos", i), QX::Vector2f(800.0f, ys[i]));
    }
    // The hover animation has no upping, so its keys stay at the book's own place.
    for (unsigned i = 0; i < 2; ++i)
        EXPECT_EQ(n.hoverUpAnimation()->getParameterKey<QX::Vector2f>("pos", i), QX::Vector2f(800.0f, 900.0f));
}

TEST_F(NotebookBookTest, StatesOfHoverOpeningAndClosing) {
    NotebookUI& n = make(config("book_open", true, true));
    const int cx = 880, cy = 950;  // the book's centre
    EXPECT_EQ(n.bookState(), NotebookUI::kResting);
    // The result tells whether the pointer was over the book: true at its centre, false at 10, 10
    // below.
    EXPECT_TRUE(n.handleInput(at(cx, cy)));
    EXPECT_EQ(n.bookState(), NotebookUI::kRising);
    // One second is longer than any of the animations, so a single update carries the book to the
    // state that follows.
    n.update(1.0f);
    EXPECT_EQ(n.bookState(), NotebookUI::kRaised);
    EXPECT_FALSE(n.handleInput(at(10, 10)));
    EXPECT_EQ(n.bookState(), NotebookUI::kSinking);
    n.update(1.0f);
    EXPECT_EQ(n.bookState(), NotebookUI::kResting);

    // A press opens from any state: here while rising.
    n.handleInput(at(cx, cy));
    EXPECT_EQ(n.bookState(), NotebookUI::kRising);
    // The rise has had no update yet, so the press has to cut it short and go straight to opening.
    n.handleInput(at(cx, cy, true));
    EXPECT_TRUE(n.isOpened());
    EXPECT_EQ(n.bookState(), NotebookUI::kOpening);
    n.update(1.0f);
    EXPECT_EQ(n.bookState(), NotebookUI::kOpen);
    n.setOpened(false);
    EXPECT_EQ(n.bookState(), NotebookUI::kClosing);
    n.update(1.0f);
    EXPECT_EQ(n.bookState(), NotebookUI::kResting);
}

TEST_F(NotebookBookTest, TheBooksPictureStaysUndrawnWhenItsWindowShowsAgain) {
    // The in-game window's show walks its children back to their idle state; the book's picture must
    // not come back beside the book drawn in its place.
    QX::UIWidget window{"ingame", nullptr};
    auto* picture = new QX::UIWidget("book", &window);
    picture->position = {800, 900};
    picture->size = {160, 100};
    picture->addDefaultIdleState();
    window.insertChild(0, picture);
    world.files.addFile(NotebookUI::kConfigName, config("book_open", true, true));
    NotebookUI n;
    n.setBookWidget(picture);
    ASSERT_TRUE(n.load());
    // Without a sprite nothing would be drawn in the picture's place, and a hidden picture would
    // prove nothing.
    ASSERT_NE(n.bookSprite(), nullptr);
    // The second round shows the window after the book has already been opened and closed once,
    // when the picture has been hidden before.
    for (int round = 0; round < 2; ++round) {
        window.hideForcibly();
        window.show();
        n.setOpened(true);
        n.update(1.0f);
        n.setOpened(false);
        n.update(1.0f);
        EXPECT_FALSE(picture->visible) << "round " << round;
    }
}

TEST_F(NotebookBookTest, AClosingPlayedBackwardsSettlesTheBookAtItsPlace) {
    // The closing keys rise as the opening's; played from its end to its start it brings the book down.
    NotebookUI& n = make(config("book_open", true, true, true));
    ASSERT_NE(n.bookSprite(), nullptr);
    n.setOpened(true);
    n.update(1.0f);
    // The top of the rise: 900 - 60 = 840.
    EXPECT_EQ(n.bookSprite()->position, QX::Vector2f(800.0f, 840.0f));
    n.setOpened(false);
    // A very short step shows from which end the closing starts. Played backwards it is still near
    // 840; played forwards it would begin at 900 and fail the check below.
    n.update(0.01f);
    EXPECT_LT(n.bookSprite()->position.y, 850.0f);
    n.update(1.0f);
    EXPECT_EQ(n.bookState(), NotebookUI::kResting);
    EXPECT_EQ(n.bookSprite()->position, QX::Vector2f(800.0f, 900.0f));
}

TEST_F(NotebookBookTest, WithoutAClosingAnimationTheBookStaysOpenInState) {
    // With no closing animation there is nothing to play on the way back to rest, so the state
    // remains kOpen after setOpened(false).
    NotebookUI& n = make(config("book_open", true, false));
    n.setOpened(true);
    n.update(1.0f);
    n.setOpened(false);
    EXPECT_EQ(n.bookState(), NotebookUI::kOpen);
    // It no longer rises on hover.
    n.handleInput(at(880, 950));
    EXPECT_EQ(n.bookState(), NotebookUI::kOpen);
}

TEST_F(NotebookBookTest, ImmediateRecordsStartTheArrivalAndAPressStopsIt) {
    NotebookUI& n = make(config("book_open", true, true));
    auto section = std::make_unique<HOG::NotebookSection>();
    section->name = "notes";
    section->pageSize = {400.0f, 500.0f};
    // An empty node stands for the record's scene, so the test needs no scene file.
    section->makeScene = [](const std::string&) { return new AE::ISceneNode(); };
    // The record is declared before the push, which refers to it by its name and that of the
    // section.
    section->declareRecord("scene", "clue", false);
    n.setSection(std::move(section));
    n.pushRecordImmediately("notes", "clue");
    EXPECT_TRUE(n.arrivalRunning());
    n.update(0.5f);
    n.handleInput(at(880, 950, true));
    EXPECT_FALSE(n.arrivalRunning());
}

TEST_F(NotebookBookTest, FixturesWithoutPositionsOrWithOneFrameLoad) {
    {
        SCOPED_TRACE("no positions in the first frame");
        // Its frames hold angles only. The load must still succeed, as make checks, and the
        // missing keys show up as a log line.
        NotebookUI& n = make(config("book_nopos", false, false));
        ASSERT_NE(n.openingAnimation(), nullptr);
        EXPECT_TRUE(log.contains("no position keys"));
    }
    {
        SCOPED_TRACE("a single frame stands at the top of the rise");
        NotebookUI& n = make(config("book_single", false, false));
        ASSERT_NE(n.openingAnimation(), nullptr);
        // With one key there are no steps to share the 60 over, and dividing by the number of
        // steps would divide by zero. The key takes the full rise, 900 - 60 = 840.
        EXPECT_EQ(n.openingAnimation()->getParameterKey<QX::Vector2f>("pos", 0), QX::Vector2f(800.0f, 840.0f));
    }
}

}  // namespace
