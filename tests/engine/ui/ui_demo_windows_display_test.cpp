// The demo's main menu and options windows from the packed demo data, drawn on OpenGL and driven by
// scripted mouse and keyboard frames: a click opens the options, the check box shows its mark, a drag
// moves the volume bar, the wheel scrolls the profiles and a typed name shows in the name field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/timer_manager.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "input/input_manager_win_mac.h"
#include "memory/engine_allocators.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "platform/sdl/mouse.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "script/lex_binder.h"
#include "sprite/sprite_manager.h"
#include "support/gl_window_host.h"
#include "support/scripted_keys.h"
#include "support/test_support.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_text_edit.h"
#include "writers/png_writer.h"

namespace {

const std::string kMedia = std::string(QX_TEST_BINARY_DIR) + "/bin/media/";
// Half the demo's 1680 x 1050 screen: every window pixel shows two virtual ones.
constexpr int kW = 840, kH = 525;

class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

class Counter : public QX::IFunction {
public:
    explicit Counter(int* count) : count(count) {}
    void call() override { ++*count; }
    int* count;
};

class ContentFolderScope {
public:
    explicit ContentFolderScope(const std::string& folder) : mOld(QX::contentFolder()) { QX::setContentFolder(folder); }
    ~ContentFolderScope() { QX::setContentFolder(mOld); }

private:
    std::string mOld;
};

class DemoWindowsDisplayTest : public QXTest::DisplayTest {
protected:
    DemoWindowsDisplayTest() : content(kMedia), host("demo windows test", kW, kH), input(nullptr) {
        allocators.init();
        files.loadFileLists();
        input.startDevices(&mouseSource, &keys);
        mouse = input.mouse();
        timers.setFrameTime(1.0f / 60.0f);
    }
    bool start() {
        rs = host.createRenderSystem();
        if (!rs) return false;
        textures = std::make_unique<QX::TextureManager>();
        fastSprites = std::make_unique<QX::SpriteManager<QX::FastSprite>>();
        sprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
        texts = std::make_unique<QX::TextManager>();
        texts->loadStrings("strings_xml", "en");
        fonts = std::make_unique<QX::UIFontManager>();
        factory = std::make_unique<QX::ObjectFactory>();
        particles = std::make_unique<QX::ParticleSystem>(8u * 1024u * 1024u);
        ui = std::make_unique<QX::UIManager>();
        menu = ui->load("main_menu_ui", "main_menu", nullptr, "default");
        options = ui->load("options_ui", "options", nullptr, "default");
        return menu && options;
    }
    void TearDown() override {
        ui.reset();
        particles.reset();
        factory.reset();
        fonts.reset();
        texts.reset();
        sprites.reset();
        fastSprites.reset();
        textures.reset();
        rs.reset();
    }

    // One frame at a window point: the devices move on, the UI updates, and the shown windows are drawn
    // and read back.
    std::vector<uint32_t> frame(QX::Vector2i virtualPoint, bool left = false) {
        mouse->previousLeftButton = mouse->leftButton;
        mouse->leftButton = left ? 0x80 : 0;
        mouse->x = virtualPoint.x * kW / 1680;
        mouse->y = virtualPoint.y * kH / 1050;
        if (mouse->leftPressed()) {
            mouse->pressX = mouse->x;
            mouse->pressY = mouse->y;
        }
        input.keyboard()->update();
        ui->update();
        EXPECT_TRUE(rs->beginScene());
        ui->render();
        rs->endScene();
        std::vector<uint32_t> shown = QXTest::readWindow(*rs, 0, 0, kW, kH);
        rs->getDevice()->present();
        return shown;
    }
    std::vector<uint32_t> idle(int frames, QX::Vector2i at = {0, 0}) {
        std::vector<uint32_t> shown;
        for (int i = 0; i < frames; ++i) shown = frame(at);
        return shown;
    }
    void click(QX::Vector2i at) {
        frame(at);
        frame(at, true);
        frame(at, true);
        frame(at);
    }
    // A key press with the character it types, released the frame after.
    void type(uint8_t vk, char16_t c) {
        keys.press(vk, c);
        frame({0, 0});
        keys.table[vk] = 0;
        frame({0, 0});
    }
    // The colour at a virtual-screen point.
    static uint32_t at(const std::vector<uint32_t>& shown, int x, int y) {
        return shown[(y * kH / 1050) * kW + x * kW / 1680] & 0xFFFFFF;
    }
    static bool near(uint32_t colour, uint32_t expected, int tolerance = 24) {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int a = static_cast<int>((colour >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - b) > tolerance) return false;
        }
        return true;
    }
    // Pixels within the virtual rectangle whose colour is near `colour`.
    static int count(const std::vector<uint32_t>& shown, QX::Rect r, uint32_t colour, int tolerance = 24) {
        int n = 0;
        for (int y = static_cast<int>(r.top) * kH / 1050; y < static_cast<int>(r.bottom) * kH / 1050; ++y)
            for (int x = static_cast<int>(r.left) * kW / 1680; x < static_cast<int>(r.right) * kW / 1680; ++x)
                n += near(shown[y * kW + x] & 0xFFFFFF, colour, tolerance) ? 1 : 0;
        return n;
    }
    template <typename Kind>
    Kind* find(QX::UIWidget* root, const std::string& name) {
        return dynamic_cast<Kind*>(root->findChild(name));
    }
    // Writes the read-back as a picture when QX_DEMO_SHOTS names a folder, to look at by eye.
    static void keep(const std::vector<uint32_t>& shown, const std::string& name) {
        const char* folder = std::getenv("QX_DEMO_SHOTS");
        if (!folder) return;
        std::vector<uint8_t> rgba(shown.size() * 4);
        for (size_t i = 0; i < shown.size(); ++i) {
            rgba[i * 4 + 0] = static_cast<uint8_t>(shown[i] >> 16);
            rgba[i * 4 + 1] = static_cast<uint8_t>(shown[i] >> 8);
            rgba[i * 4 + 2] = static_cast<uint8_t>(shown[i]);
            rgba[i * 4 + 3] = 255;
        }
        const std::string bytes = QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), kW, kH));
        if (FILE* f = std::fopen((std::string(folder) + "/" + name + ".png").c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }

    ContentFolderScope content;
    QX::EngineAllocators allocators;
    QX::FileSystem files;
    QX::ConfigManager config;
    QXTest::LogCapture log;
    QX::TimerManager timers;
    QXTest::GLWindowHost host;
    StillMouse mouseSource;
    QXTest::ScriptedKeys keys;
    QX::InputManager input;
    QX::MouseDevice* mouse = nullptr;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSprites;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> sprites;
    std::unique_ptr<QX::TextManager> texts;
    std::unique_ptr<QX::UIFontManager> fonts;
    std::unique_ptr<QX::ObjectFactory> factory;
    std::unique_ptr<QX::ParticleSystem> particles;
    QX::LexBindedFunctionManager actions;
    std::unique_ptr<QX::UIManager> ui;
    QX::UIWidget* menu = nullptr;
    QX::UIWidget* options = nullptr;
};

// The panels' positions on the virtual screen.
constexpr int kPanelX = 560, kPanelY = 185;
constexpr uint32_t kGold = 0xC8A050, kMark = 0x30C040, kBar = 0xD0A848;

TEST_F(DemoWindowsDisplayTest, TheMenuOpensTheOptionsAndEveryControlAnswersThePlayer) {
    ASSERT_TRUE(start());
    EXPECT_EQ(menu->shown, 0);
    EXPECT_EQ(options->shown, 0);
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
    ui->show("main_menu");
    std::vector<uint32_t> shown = idle(40);
    keep(shown, "main_menu");
    // The panel's gold frame and a button's face; the options are not drawn yet.
    EXPECT_TRUE(near(at(shown, kPanelX + 2, kPanelY + 300), kGold)) << std::hex << at(shown, kPanelX + 2, kPanelY + 300);
    EXPECT_GT(count(shown, {kPanelX + 100, kPanelY + 170, kPanelX + 460, kPanelY + 234}, 0x5C3C20, 40), 500);
    EXPECT_EQ(count(shown, {kPanelX + 60, kPanelY + 100, kPanelX + 100, kPanelY + 140}, kGold, 10), 0);

    // "Options": the button's listener shows the options window over the menu.
    int opened = 0;
    find<QX::UIWidget>(menu, "options_button")->addEventListener("clicked", new Counter(&opened));
    click({kPanelX + 280, kPanelY + 350 + 32});
    EXPECT_EQ(opened, 1);
    shown = idle(40);
    EXPECT_EQ(options->shown, 1);
    keep(shown, "options");
    auto* fullscreen = find<QX::UICheckBox>(options, "fullscreen");
    ASSERT_NE(fullscreen, nullptr);
    EXPECT_EQ(fullscreen->ticked, 0);
    const QX::Rect mark{kPanelX + 68, kPanelY + 108, kPanelX + 92, kPanelY + 132};
    EXPECT_EQ(count(shown, mark, kMark), 0);

    // The check box: a click ticks it and its mark is drawn.
    click({kPanelX + 80, kPanelY + 120});
    shown = idle(2);
    EXPECT_EQ(fullscreen->ticked, 1);
    EXPECT_GT(count(shown, mark, kMark), 30);

    // The volume slider: its bar grows to where the knob is dragged.
    auto* volume = find<QX::UIProgressBar>(options, "volume");
    ASSERT_NE(volume, nullptr);
    volume->setProgressNow(0.25f);
    shown = idle(2);
    const QX::Rect track{kPanelX + 80, kPanelY + 206, kPanelX + 480, kPanelY + 218};
    const int quarter = count(shown, track, kBar, 40);
    frame({kPanelX + 80 + 100, kPanelY + 212});
    frame({kPanelX + 80 + 100, kPanelY + 212}, true);
    for (int x = 100; x <= 300; x += 50) frame({kPanelX + 80 + x, kPanelY + 212}, true);
    frame({kPanelX + 80 + 300, kPanelY + 212});
    shown = idle(2);
    keep(shown, "options_dragged");
    EXPECT_NEAR(volume->value, 0.75f, 0.02f);
    const int threeQuarters = count(shown, track, kBar, 40);
    EXPECT_GT(quarter, 0);
    EXPECT_GT(threeQuarters, quarter * 2);
    EXPECT_TRUE(near(at(shown, kPanelX + 80 + 250, kPanelY + 212), kBar, 40));
    EXPECT_FALSE(near(at(shown, kPanelX + 80 + 350, kPanelY + 212), kBar, 40));

    // The profile list: ten names fill more than the list shows; the wheel scrolls them.
    auto* profiles = find<QX::UIListView>(options, "profiles");
    ASSERT_NE(profiles, nullptr);
    ASSERT_NE(profiles->scrollArea, nullptr);
    for (int i = 0; i < 10; ++i) profiles->addLabel()->setText("Player " + std::to_string(i + 1));
    shown = idle(2);
    // The knob of the list's scroll bar: at the top of its groove until the list scrolls.
    const QX::Rect knobTop{kPanelX + 452, kPanelY + 285, kPanelX + 468, kPanelY + 320};
    const int knobBefore = count(shown, knobTop, kGold, 20);
    EXPECT_GT(knobBefore, 30);
    const std::vector<uint32_t> unscrolled = shown;
    QX::UIWidget* first = profiles->scrollArea->children.front();
    const float before = first->position.y;
    mouse->wheel = -120;
    frame({kPanelX + 200, kPanelY + 380});
    mouse->wheel = 0;
    shown = idle(30);
    keep(shown, "options_scrolled");
    EXPECT_LT(first->position.y, before);
    EXPECT_LT(count(shown, knobTop, kGold, 20), knobBefore / 2);
    // The names moved up inside the list's well.
    int changed = 0;
    for (int y = (kPanelY + 290) * kH / 1050; y < (kPanelY + 480) * kH / 1050; ++y)
        for (int x = (kPanelX + 70) * kW / 1680; x < (kPanelX + 430) * kW / 1680; ++x)
            changed += unscrolled[y * kW + x] != shown[y * kW + x] ? 1 : 0;
    EXPECT_GT(changed, 200);

    // The name field: typed characters come through the keyboard and are drawn in the field.
    auto* name = find<QX::UITextEdit>(options, "player_name");
    ASSERT_NE(name, nullptr);
    const QX::Rect field{kPanelX + 94, kPanelY + 539, kPanelX + 466, kPanelY + 579};
    const int emptyField = count(shown, field, 0xF0E2BE, 40);
    type('A', u'A');
    type('N', u'n');
    type('N', u'n');
    type('A', u'a');
    shown = idle(2);
    keep(shown, "options_named");
    EXPECT_EQ(name->getText(), u"Anna");
    EXPECT_GT(count(shown, field, 0xF0E2BE, 40), emptyField + 40);

    // "Back" hides the options again.
    click({kPanelX + 280, kPanelY + 632});
    shown = idle(40);
    EXPECT_EQ(options->shown, 0);
    EXPECT_EQ(count(shown, mark, kMark), 0);
}

}  // namespace
