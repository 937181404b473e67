// The UI manager's frame services: its named actions, the mouse's virtual position and the step.
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include "files/config_manager.h"
#include "input/input_manager_win_mac.h"
#include "render/render_system_dx8.h"
#include "script/lex_binder.h"
#include "platform/sdl/mouse.h"
#include "base/timer_manager.h"

namespace {

class FixedMouse : public QX::Platform::MouseSource {
public:
    QX::Platform::MouseState state;
    bool read(QX::Platform::MouseState& s) override {
        s = state;
        return true;
    }
    void cursorPosition(int& x, int& y) override {
        x = state.x;
        y = state.y;
    }
};

// A window of a fixed client size for the render system's fit; no device is made.
class SizedWindow : public QX::RenderHost {
public:
    explicit SizedWindow(QX::Vector2i size) : size(size) {}
    QX::Vector2i clientSize() const override { return size; }
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override { return nullptr; }
    QX::Vector2i size;
};

QX::ConfigManager::Platform virtualScreen(int w, int h) {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    p.resolution = {w, h};
    return p;
}

}  // namespace

TEST(UIManagerTest, RegistersItsActionsAndRemovesThemWithItself) {
    QX::LexBindedFunctionManager actions;
    {
        QX::UIManager ui;
        for (const char* name : {"hide", "hideForcibly", "show", "showForcibly"}) {
            auto* binder = dynamic_cast<QX::LexBinder1<std::string, QX::UIManager>*>(actions.findFunction(name));
            ASSERT_NE(binder, nullptr) << name;
            std::unique_ptr<QX::IFunction> bound(actions.makeBoundFunction(name, {"inventory"}));
            ASSERT_NE(bound, nullptr);
            bound->call();
        }
    }
    EXPECT_EQ(actions.findFunction("show"), nullptr);
    // A second manager registers its own again (the first registration would otherwise win).
    QX::UIManager again;
    auto* binder = dynamic_cast<QX::LexBinder1<std::string, QX::UIManager>*>(actions.findFunction("hide"));
    ASSERT_NE(binder, nullptr);
    using Bound = QX::Function1<std::string, QX::UIManager>;
    EXPECT_EQ(dynamic_cast<Bound*>(binder->function)->object, &again);
}

TEST(UIManagerTest, UpdateWritesTheVirtualPositionAndLimitsTheStep) {
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    FixedMouse source;
    QX::InputManager input(nullptr);
    input.startDevices(&source);
    QX::UIManager ui;

    source.state.x = 300;
    source.state.y = 200;
    source.state.buttons[0] = 0x80;
    input.mouse()->poll();
    timers.setFrameTime(0.5f);
    ui.update();
    EXPECT_EQ(input.mouse()->virtualPosition, (QX::Vector2i{300, 200}));
    EXPECT_EQ(input.mouse()->virtualPressPosition, (QX::Vector2i{300, 200}));
    EXPECT_FLOAT_EQ(ui.lastStep(), 0.1f);

    source.state.x = 10;
    input.mouse()->poll();  // held: the press position stays
    timers.setFrameTime(0.02f);
    ui.update();
    EXPECT_EQ(input.mouse()->virtualPosition, (QX::Vector2i{10, 200}));
    EXPECT_EQ(input.mouse()->virtualPressPosition, (QX::Vector2i{300, 200}));
    EXPECT_FLOAT_EQ(ui.lastStep(), 0.02f);
}

// The virtual position is the render system's fit of the pointer, not its window pixels.
TEST(UIManagerTest, VirtualPositionsAreMappedThroughTheScreenFit) {
    struct Case {
        const char* what;
        QX::Vector2i window;
        QX::Vector2i pointer, virtualPointer;
        QX::Vector2i held, virtualHeld;
    };
    const Case cases[] = {
        {"half the virtual size", {840, 525}, {300, 200}, {600, 400}, {420, 10}, {840, 20}},
        {"the virtual size", {1680, 1050}, {300, 200}, {300, 200}, {1679, 1049}, {1679, 1049}},
        {"wider, with bars left and right", {1000, 525}, {80, 0}, {0, 0}, {30, 524}, {-100, 1048}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QX::ConfigManager config(virtualScreen(1680, 1050), "en");
        SizedWindow window(c.window);
        QX::RenderSystem renderSystem(&window);
        QX::LexBindedFunctionManager actions;
        QX::TimerManager timers;
        FixedMouse source;
        QX::InputManager input(nullptr);
        input.startDevices(&source);
        QX::UIManager ui;
        QX::MouseDevice& mouse = *input.mouse();

        source.state.x = c.pointer.x;
        source.state.y = c.pointer.y;
        source.state.buttons[0] = 0x80;
        mouse.poll();
        ui.update();
        EXPECT_EQ(mouse.virtualPosition, c.virtualPointer);
        EXPECT_EQ(mouse.virtualPressPosition, c.virtualPointer);

        source.state.x = c.held.x;  // held: only the position follows
        source.state.y = c.held.y;
        mouse.poll();
        ui.update();
        EXPECT_EQ(mouse.virtualPosition, c.virtualHeld);
        EXPECT_EQ(mouse.virtualPressPosition, c.virtualPointer);
        EXPECT_EQ(mouse.x, c.held.x);  // the window pixels stay as they were read
    }
}

// A mouse made while the render system exists starts at the mapping of (0, 0): with bars left of the
// picture that lies left of the virtual screen.
TEST(UIManagerTest, AMouseStartsAtTheMappingOfTheWindowOrigin) {
    struct Case {
        QX::Vector2i window;
        QX::Vector2i start;
    };
    const Case cases[] = {{{840, 525}, {0, 0}}, {{1000, 525}, {-160, 0}}, {{840, 725}, {0, -200}}};
    for (const Case& c : cases) {
        QX::ConfigManager config(virtualScreen(1680, 1050), "en");
        SizedWindow window(c.window);
        FixedMouse source;
        {
            QX::RenderSystem renderSystem(&window);
            QX::MouseDevice mouse(nullptr, &source);
            EXPECT_EQ(mouse.virtualPosition, c.start) << c.window.x << " x " << c.window.y;
        }
        // Gone with the render system: nothing maps, and nothing is left pointing at it.
        QX::MouseDevice later(nullptr, &source);
        EXPECT_EQ(later.virtualPosition, (QX::Vector2i{0, 0}));
        EXPECT_EQ(QX::MouseDevice::virtualMapping(), nullptr);
    }
}
