// The UI manager's frame services: its named actions, the mouse's virtual position and the step.
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include "input/input_manager_win_mac.h"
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
