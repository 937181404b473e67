// The more-games window over "cmg.xml" files of our own in a temporary program folder: the reader's
// rules, the areas offset by the window, the links a click opens (through a recording opener), the
// cursor, and the window that never opens without its picture.
#include "game/core/main_menu_state/more_games_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui_kinds_world.h"
#include "files/local_reader.h"
#include "game/core/game_cursor_manager.h"
#include "game/core/main_menu_state/promo_entry.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "platform/link_opener.h"
#include "platform/sdl/mouse.h"
#include "support/scripted_keys.h"
#include "support/test_support.h"
#include "ui/ui_sprite.h"
#include "writers/png_writer.h"

namespace {

// A mouse source that delivers no event and puts the cursor at the origin. The tests write the
// pointer into the input manager's mouse device themselves, through pointAt.
class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

// Installs itself as the program-wide link opener while it lives, so a click ends up in links and
// not in a browser. The destructor puts null back, so no pointer to a dead object stays behind.
// Two at once would not work: the second takes over, and its end leaves none installed.
class RecordingOpener : public QX::ILinkOpener {
public:
    RecordingOpener() { QX::setLinkOpener(this); }
    ~RecordingOpener() override { QX::setLinkOpener(nullptr); }
    // Reports success, so the window takes the link as opened.
    bool open(const std::string& link) override {
        links.push_back(link);
        return true;
    }
    std::vector<std::string> links;
};

// Wraps the two texts in a version 3 document without escaping them. That lets a test pass stray
// white space or foreign elements, but links has to hold whole elements such as <URL>...</URL>.
std::string list(const std::string& image, const std::string& links) {
    return "<?xml version=\"1.0\"?><CrenvikMoreGames version=\"3\"><image>" + image + "</image><links>" + links +
           "</links></CrenvikMoreGames>";
}

// The position matters to the tests: link areas are shifted by (312, 200), so an area starting at
// (100, 50) in the file starts at (412, 250) on the screen.
const char kWindow[] = R"({ id = "more_games_window", class = "UIWidget", position = { 312, 200 },
    states = { { id = "onIdle", propertyChanges = { { target = "more_games_window", property = "transparency", value = 1 } } } }, childs = {
    { id = "PromoImage", class = "UISprite" }, { id = "close", class = "UIButton" } } })";

struct PromoWorld {
    PromoWorld() : input(nullptr) {
        // The table and the file reader have to be in place before make(), because the constructor
        // already loads the window and its picture.
        kinds.addTable("more_games_window_ui", "more_games_window", kWindow);
        kinds.fonts.files.fileSystem().addReader(std::make_unique<QX::LocalReader>());
        input.startDevices(&mouseSource, &keySource);
        // 64 x 32 pixels of four bytes each, 8192 bytes in all, with one value for colour and
        // alpha alike. What the picture shows is of no interest, only that it loads.
        const std::vector<uint8_t> rgba(64 * 32 * 4, 200);
        std::ofstream(folder.file("promo.png"), std::ios::binary)
            << QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 64, 32));
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // bytes are on disk when make() reads them.
    void write(const std::string& bytes) { std::ofstream(folder.file("cmg.xml"), std::ios::binary) << bytes; }
    std::unique_ptr<HOG::MoreGamesWindow> make() {
        // The slash belongs to the argument: the folder is put in front of the picture's name as
        // it stands, as "/game/" and "promo.png" give "/game/promo.png".
        return std::make_unique<HOG::MoreGamesWindow>(folder.path() + "/");
    }
    void pointAt(int x, int y) {
        input.mouse()->x = x;
        input.mouse()->y = y;
    }

    // The order of the members counts, as they are destroyed from the last to the first. The
    // opener uninstalls itself first, and the input manager goes before the mouse and key sources
    // it was started with. A window made by a test is declared after the world and so dies before
    // it.
    QXTest::TempDir folder;
    uitest::KindsWorld kinds;
    StillMouse mouseSource;
    QXTest::ScriptedKeys keySource;
    QX::InputManager input;
    HOG::GameCursorManager cursors;
    RecordingOpener opener;
};

TEST(PromoListTest, TheReaderTrimsTextsAndKeepsThePictureInsideTheFolder) {
    struct Case {
        const char* label;
        std::string document;
        std::string image;
        std::vector<std::string> links;
        // Set where the reader has to log its refusal. It is compared for equality below, so a
        // document that simply names no picture must not log one.
        bool refusedPicture = false;
    };
    // The check on ".." looks at whole path parts, so "promo..png" passes while
    // "art/../../promo.png" does not. In the case with three link elements <Link> counts because
    // it comes first, <Other> is skipped and <URL> counts by name, which leaves two. The file link
    // among them is kept here, since the reader does not judge schemes; that happens on the click.
    const Case cases[] = {
        {"pretty-printed texts lose their white space",
         list("\n   promo.png \t\n", "<URL>\n  https://a.example.org/one\n</URL>"), "/game/promo.png",
         {"https://a.example.org/one"}},
        {"a picture in a subfolder", list("art/promo.png", ""), "/game/art/promo.png", {}},
        {"an absolute picture is refused", list("/etc/passwd", ""), "", {}, true},
        {"a picture through .. is refused", list("art/../../promo.png", ""), "", {}, true},
        {"a picture named .. is refused", list("..", ""), "", {}, true},
        {"a name with dots only inside is kept", list("promo..png", ""), "/game/promo..png", {}},
        {"no picture", list("", "<URL>https://b.example.org</URL>"), "", {"https://b.example.org"}},
        {"the first child counts whatever its name, then only URL",
         list("p.png", "<Link>https://a.example.org</Link><Other>https://x.example.org</Other><URL>file:///etc</URL>"),
         "/game/p.png", {"https://a.example.org", "file:///etc"}},
        {"another document element", "<Other><image>p.png</image></Other>", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case, so a refusal logged earlier can't satisfy a later one.
        QXTest::LogCapture log;
        const HOG::PromoList parsed =
            HOG::parsePromoList(reinterpret_cast<const uint8_t*>(c.document.data()), c.document.size(), "/game/");
        EXPECT_EQ(parsed.imagePath, c.image);
        std::vector<std::string> links;
        for (const HOG::PromoEntry& e : parsed.entries) links.push_back(e.link);
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(log.contains("is not a name inside the program's folder"), c.refusedPicture);
    }
}

TEST(PromoListTest, AreasComeFromTheAttributesAndAMissingOneCountsAsZero) {
    const std::string doc = list("p.png",
                                 "<URL x=\"100\" y=\"50\" width=\"200\" height=\"80\">https://a.example.org</URL>"
                                 "<URL y=\"7.5\" width=\"nan\" height=\"oops\">https://b.example.org</URL>");
    const HOG::PromoList parsed = HOG::parsePromoList(reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), "/");
    ASSERT_EQ(parsed.entries.size(), 2u);
    // Position and size become edges: 100 + 200 = 300 on the right and 50 + 80 = 130 at the
    // bottom.
    EXPECT_EQ(parsed.entries[0].rect, QX::Rect(100, 50, 300, 130));
    // The missing x, the width "nan" and the height "oops" all read as 0, so the area shrinks to
    // the point (0, 7.5). Letting the NaN through would make this comparison fail.
    EXPECT_EQ(parsed.entries[1].rect, QX::Rect(0, 7.5f, 0, 7.5f));
}

TEST(PromoListTest, ABrokenDocumentLogsAndGivesNothing) {
    // The first text breaks off inside an attribute, after a complete image element. Its picture
    // must not survive, as the result is either the whole document or nothing. An empty text
    // counts as broken too.
    for (const std::string& doc : {std::string("<CrenvikMoreGames><image>p.png</image><links><URL x=\"1"),
                                  std::string("\xff\xfe\x00<"), std::string()}) {
        QXTest::LogCapture log;
        const HOG::PromoList parsed =
            HOG::parsePromoList(reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), "/game/");
        EXPECT_TRUE(parsed.imagePath.empty());
        EXPECT_TRUE(parsed.entries.empty());
        EXPECT_TRUE(log.contains("Failed to parse XML"));
    }
}

TEST(MoreGamesWindowTest, AreasFollowTheWindowAndAClickOpensEveryLinkUnderThePointer) {
    PromoWorld w;
    w.write(list("promo.png",
                 "<URL x=\"100\" y=\"50\" width=\"200\" height=\"80\">https://a.example.org/first</URL>"
                 "<URL x=\"250\" y=\"100\" width=\"100\" height=\"100\">\n https://b.example.org/second \n</URL>"
                 "<URL x=\"0\" y=\"0\" width=\"50\" height=\"30\">file:///etc/passwd</URL>"));
    // The file has to be written first, as the constructor reads it.
    auto window = w.make();
    ASSERT_TRUE(window->promoReady);
    // The file link has an area like the others; it is turned down only when clicked.
    ASSERT_EQ(window->entries.size(), 3u);
    // The area from the file moved by the window's position: 100 + 312 = 412, 50 + 200 = 250, 300
    // + 312 = 612, 130 + 200 = 330.
    EXPECT_EQ(window->entries[0].rect, QX::Rect(412, 250, 612, 330));
    auto* picture = dynamic_cast<QX::UISprite*>(window->window->findChild("PromoImage"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sprite(), window->promoSprite);
    // The widget only borrows the sprite. The window owns it, and two owners would release it
    // twice.
    EXPECT_FALSE(picture->ownsSprite());

    struct Case {
        int x, y;
        std::vector<std::string> opened;
        int cursor;
    };
    const std::vector<std::string> first = {"https://a.example.org/first"};
    const std::vector<std::string> both = {"https://a.example.org/first", "https://b.example.org/second"};
    // On the screen the first area spans 412 to 612 by 250 to 330, the second 562 to 662 by 300 to
    // 400. Edges belong to the area, so (612, 330) still lies in both, while 411, 331 and 663 fall
    // just outside. Where areas overlap, the links open in the order of the document.
    const Case cases[] = {
        {412, 250, first, 1}, {612, 250, first, 1}, {412, 330, first, 1}, {411, 250, {}, 0}, {413, 331, {}, 0},
        {580, 310, both, 1},  {612, 330, both, 1}, {662, 400, {"https://b.example.org/second"}, 1},
        {663, 400, {}, 0},    {1000, 900, {}, 0},
        // The file link is refused: only the log sees it.
        {320, 210, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // One opener serves the whole loop, so the links of the case before have to go first.
        w.opener.links.clear();
        w.pointAt(c.x, c.y);
        window->onButtonClick();
        EXPECT_EQ(w.opener.links, c.opened);
        // The cursor follows in the same frame.
        window->updateCursor();
        EXPECT_EQ(w.cursors.currentCursor(), c.cursor);
    }
}

TEST(MoreGamesWindowTest, OpensOnlyWithItsPictureAndCloseRestoresTheArrow) {
    struct Case {
        const char* label;
        std::string document;  // empty: no file
        bool ready;
        // Null means that the case makes no claim about the log.
        const char* logged;
    };
    const Case cases[] = {
        {"the picture is there", list("promo.png", ""), true, nullptr},
        {"no file", "", false, "Failed to load cmg.xml"},
        {"a document that does not parse", "<CrenvikMoreGames><image>promo.png", false, "Failed to parse XML"},
        {"a missing picture", list("absent.png", ""), false, nullptr},
        {"no picture named", list("", "<URL>https://a.example.org</URL>"), false, nullptr},
        {"a picture outside the folder", list("../promo.png", ""), false, "is not a name inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new world for each case gives an empty folder and an empty log, so neither a file nor
        // a message carries over.
        PromoWorld w;
        if (!c.document.empty()) w.write(c.document);
        auto window = w.make();
        EXPECT_EQ(window->promoReady, c.ready);
        if (c.logged) {
            EXPECT_TRUE(w.kinds.log.contains(c.logged));
        }
        // Without its picture the window takes the call and stays hidden.
        window->open();
        EXPECT_EQ(window->isShown(), c.ready);
        if (!c.ready) continue;
        // The cursor is set to the hand's number first. Otherwise the 0 found after closing could
        // simply be the starting value.
        w.cursors.setCursor(1);
        window->onCloseClick();
        EXPECT_EQ(w.cursors.currentCursor(), 0);
        EXPECT_FALSE(window->isShown());
    }
}

TEST(MoreGamesWindowTest, TheWindowGoesBeforeItsPictureAndBindsItsActionsOnlyOnce) {
    PromoWorld w;
    w.write(list("promo.png", ""));
    auto window = w.make();
    EXPECT_NE(w.kinds.actions.findFunction("onButtonClick"), nullptr);
    EXPECT_NE(w.kinds.actions.findFunction("onCloseClick"), nullptr);
    // Kept as a bare address. After the window is gone it is only looked up in the sprite manager,
    // never followed.
    const QX::FastSprite* picture = window->promoSprite;
    ASSERT_TRUE(QX::SpriteManager<QX::FastSprite>::instance().contains(picture));
    window.reset();
    // The update comes before the check, so a removal that waits for the manager's next round is
    // done by then.
    w.kinds.ui.update();
    EXPECT_FALSE(QX::SpriteManager<QX::FastSprite>::instance().contains(picture));
    EXPECT_EQ(w.kinds.actions.findFunction("onButtonClick"), nullptr);
}

}  // namespace
