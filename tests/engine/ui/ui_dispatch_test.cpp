// Routing the mouse and the keyboard to widget trees: hover states, the messages of a frame, the
// capture, modal windows, clipping and the locked controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>

#include "engine/ui/ui_probe.h"
#include "input/input_manager_win_mac.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"
#include "script/lex_binder.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// Reports no new state and a cursor at 0, 0. The tests write the mouse record themselves in
// frame(), so nothing from a real device may get in.
class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

class NoKeys : public QX::Platform::KeySource {
public:
    // Clears all 256 entries instead of leaving the table alone, so the caller never reads old
    // contents as pressed keys.
    void readKeyTable(uint8_t table[256]) override { std::fill(table, table + 256, uint8_t{0}); }
};

// A clickable widget: it takes the capture on a press, gives it back on the release and then fires
// its listeners, and notes every message it hears.
class Target : public uitest::Probe {
public:
    // Both states carry the same alpha change and differ only in name, which is what state() lets
    // the tests compare. The constructor does not put the target into the parent's child list;
    // addTarget() does that.
    Target(std::string name, QX::UIWidget* parent) : Probe(std::move(name), parent) {
        for (const char* s : {"onIdle", "onSelect"}) {
            auto state = std::make_unique<QX::UIState>(s);
            state->addPropertyChange(std::make_unique<QX::UIState::PropertyChange<float>>(this, &alpha, 1.0f, 0.0f));
            addState(s, std::move(state));
        }
        // The tests read this as the hover flag, so a target starts out not hovered whatever the
        // base class set.
        selected = 0;
    }
    // Messages 1, 2 and 3 are the left button's press, hold and release; for keys the upper 16
    // bits hold the key code. The answer is whatever the test put into processMessageReturnValue,
    // which lets it follow that value into the controller's lastResult.
    int32_t processMessage(int32_t code) override {
        // Notes the whole code, key part included, before acting on it, so tests can compare with
        // key(0x41, 4) and the like.
        heard.push_back(code);
        QX::UIManager& ui = QX::UIManager::instance();
        // Keeps the message kind only: 0x00410004 gives 4, which is none of the mouse kinds below.
        const int32_t c = code & 0xFFFF;
        // A hold takes the capture as well as a press, so a button dragged onto this widget is
        // picked up once nobody holds the capture. The check for an existing capture lets the
        // first widget to hear a press keep it, so a child wins over its parent.
        if ((c == 1 || c == 2) && !ui.getCaptured()) ui.setCaptured(this);
        // Only the holder of the capture fires, so a release that began with a press elsewhere is
        // no click. The pointer's position is not checked: a release outside the widget still
        // fires.
        if (c == 3 && ui.getCaptured() == this) {
            ui.setCaptured(nullptr);
            fire();
        }
        return processMessageReturnValue;
    }
    std::string state() const { return currentState ? currentState->name : ""; }
    std::vector<int32_t> heard;
};

// Appends the target as the last child. The position is relative to the parent: an "ok" at 10, 10
// inside a dialog at 100, 100 covers 110 to 130 on the screen.
Target* addTarget(QX::UIWidget* parent, const std::string& name, QX::Vector2f position, QX::Vector2f size) {
    auto* t = new Target(name, parent);
    t->position = position;
    t->size = size;
    parent->insertChild(static_cast<int32_t>(parent->children.size()), t);
    return t;
}

// Counts through a pointer to the test's own variable, which must live as long as the listener can
// still be called.
class Counter : public QX::IFunction {
public:
    explicit Counter(int* count) : count(count) {}
    void call() override { ++*count; }
    int* count;
};

// Packs a key message the way the controller sends it: key(0x41, 4) is 0x00410004.
int32_t key(int32_t vk, int32_t kind) { return (vk << 16) | kind; }

// Drives the real UI manager and controller without a window. Tests build a tree with addRoot()
// and addTarget(), call frame() once per simulated frame and then read what the targets heard.
class UIDispatch : public ::testing::Test {
protected:
    UIDispatch() : input(nullptr) {
        // The device records are fetched only after the start, and frame() writes to them from
        // then on.
        input.startDevices(&mouseSource, &keySource);
        mouse = input.mouse();
        keyboard = input.keyboard();
    }

    // The new root goes on top of the ones registered before it, which the modal test relies on. A
    // fresh widget already counts as shown, so no call to show() is needed.
    QX::UIWidget* addRoot(const std::string& name, QX::Vector2f size = {200, 200}) {
        auto* root = new QX::UIWidget(name, nullptr);
        root->size = size;
        ui.registerRoot(root);
        return root;
    }

    // One frame: the devices' records move on, then the UI manager's update runs.
    void frame(QX::Vector2i pointer, bool left = false, const std::vector<int>& keys = {}, bool right = false,
               int wheel = 0) {
        // The old button state must be saved before the new one is written, because a press is a
        // button that is down now and was up the frame before.
        mouse->previousLeftButton = mouse->leftButton;
        mouse->previousRightButton = mouse->rightButton;
        mouse->leftButton = left ? 0x80 : 0;
        mouse->rightButton = right ? 0x80 : 0;
        mouse->x = pointer.x;
        mouse->y = pointer.y;
        // The press position changes only on a new press. With the right button down at 20, 30 and
        // then held at 40, 10 it stays at 20, 30.
        if (mouse->leftPressed() || mouse->rightPressed()) {
            mouse->pressX = pointer.x;
            mouse->pressY = pointer.y;
        }
        // Written every frame, so a turn of the wheel lasts for one frame and is gone in the next
        // unless it is passed again.
        mouse->wheel = wheel;
        // Moves the current keys to the previous table before clearing them. In the other order
        // every held key would look newly pressed.
        std::copy(std::begin(keyboard->keys), std::end(keyboard->keys), std::begin(keyboard->previousKeys));
        std::fill(std::begin(keyboard->keys), std::end(keyboard->keys), uint8_t{0});
        for (int k : keys) keyboard->keys[k] = 0x80;
        // One update both sends the frame's messages and then runs the listeners that were fired,
        // so a click is counted by the time frame() returns.
        ui.update();
    }

    // The cast is unchecked and holds only while the manager's controller is of this type.
    QX::UIPCController& controller() { return static_cast<QX::UIPCController&>(ui.controller()); }

    // The input manager is given the addresses of these two sources. Declared before it, they are
    // built earlier and destroyed later.
    StillMouse mouseSource;
    NoKeys keySource;
    QX::LexBindedFunctionManager actions;
    QX::InputManager input;
    QX::MouseDevice* mouse = nullptr;
    QX::KeyboardDevice* keyboard = nullptr;
    // Declared last, so it is built after the devices and the action manager and goes away before
    // them.
    QX::UIManager ui;
};

TEST_F(UIDispatch, HoverFollowsThePointerWithoutInput) {
    QX::UIWidget* root = addRoot("root");
    Target* button = addTarget(root, "button", {10, 10}, {20, 20});
    frame({15, 15});
    EXPECT_EQ(button->selected, 1);
    EXPECT_EQ(button->state(), "onSelect");
    EXPECT_TRUE(button->heard.empty());  // an empty frame sends nothing
    frame({100, 100});
    EXPECT_EQ(button->selected, 0);
    EXPECT_EQ(button->state(), "onIdle");
}

TEST_F(UIDispatch, ChildrenHearAPressBeforeTheirParentAndOnlyUnderThePointer) {
    QX::UIWidget* root = addRoot("root");
    Target* outer = addTarget(root, "outer", {0, 0}, {100, 100});
    Target* inner = addTarget(outer, "inner", {10, 10}, {10, 10});
    Target* away = addTarget(outer, "away", {50, 50}, {10, 10});
    // The two answers use different bits, so the combined 0x11 below proves that both widgets were
    // asked and that a non-zero answer from the child did not stop the parent from hearing the
    // press.
    inner->processMessageReturnValue = 0x10;
    outer->processMessageReturnValue = 0x01;
    frame({15, 15}, true);
    EXPECT_EQ(inner->heard, (std::vector<int32_t>{1}));
    EXPECT_EQ(outer->heard, (std::vector<int32_t>{1}));
    EXPECT_TRUE(away->heard.empty());
    EXPECT_EQ(controller().lastResult, 0x11);
    EXPECT_EQ(controller().handled & 1, 1);
    EXPECT_EQ(ui.getCaptured(), inner);  // the first to hear the press took the capture
}

TEST_F(UIDispatch, ACaptureHearsTheReleaseAnywhereAndNobodyElseDoes) {
    QX::UIWidget* root = addRoot("root");
    Target* button = addTarget(root, "button", {10, 10}, {20, 20});
    Target* other = addTarget(root, "other", {100, 100}, {20, 20});
    int clicks = 0;
    button->listeners.push_back(new Counter(&clicks));
    frame({15, 15}, true);
    ASSERT_EQ(ui.getCaptured(), button);
    // The pointer is now inside "other", which covers 100 to 120, yet the hold goes to "button"
    // because that has the capture.
    frame({110, 110}, true);
    frame({110, 110}, false);
    EXPECT_EQ(button->heard, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(other->heard.empty());
    EXPECT_EQ(other->selected, 0);
    EXPECT_EQ(ui.getCaptured(), nullptr);
    EXPECT_EQ(clicks, 1);  // the update ran the queue once, after the dispatch
}

// Runs scripts of frames against one widget and checks that each frame brings at most one message.
// A step lists the input of its frame and the single code expected from it.
TEST_F(UIDispatch, FrameMessages) {
    struct Step {
        bool left;
        std::vector<int> keys;
        int wheel;
        int32_t expected;  // what a widget under the pointer hears, 0 for nothing
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The kinds in the table are 1, 2, 3 for the left button pressed, held and released, 4, 5, 6
    // for a key in the same order, and 7 and 8 for the wheel forward and back. The size of a turn
    // does not matter: -240 still gives one 8. In the second case the key stays down while the
    // button is held, so it comes back as a hold, 5, and not as a new press.
    const std::vector<Case> cases = {
        {"a key pressed, held, released",
         {{false, {0x41}, 0, key(0x41, 4)},
          {false, {0x41}, 0, key(0x41, 5)},
          {false, {0x41}, 0, key(0x41, 5)},
          {false, {}, 0, key(0x41, 6)}}},
        {"no key while the left button is held",
         {{false, {0x41}, 0, key(0x41, 4)},
          {true, {0x41}, 0, 1},
          {true, {0x41}, 0, 2},
          {false, {0x41}, 0, 3},
          {false, {0x41}, 0, key(0x41, 5)}}},
        {"the lower of two keys", {{false, {0x51, 0x20}, 0, key(0x20, 4)}, {false, {0x51, 0x20}, 0, key(0x20, 5)}}},
        {"the wheel", {{false, {}, 120, 7}, {false, {}, -240, 8}, {false, {}, 0, 0}}},
        {"a press beats the wheel and keys", {{true, {0x41}, 120, 1}}},
        {"code zero is never a key", {{false, {0}, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QX::UIWidget* root = addRoot(c.what);
        Target* t = addTarget(root, "t", {0, 0}, {50, 50});
        for (const Step& s : c.steps) {
            // Emptied before each frame, so the comparison covers the messages of this step alone.
            t->heard.clear();
            frame({10, 10}, s.left, s.keys, false, s.wheel);
            if (s.expected) {
                EXPECT_EQ(t->heard, (std::vector<int32_t>{s.expected}));
            } else {
                EXPECT_TRUE(t->heard.empty());
            }
        }
        // Some scripts end with a button or key still down. This frame lets everything go, so the
        // next case starts from released devices, and the capture is dropped before its widget is
        // removed.
        frame({10, 10});
        ui.setCaptured(nullptr);
        ui.removeWidget(root);
        frame({10, 10});
    }
}

// The pointer stays over "a" while "b" sits far away inside "box" and is invisible as well. Press
// and hold of a key still reach "b", but the release does not.
TEST_F(UIDispatch, HeldKeysReachEveryReachableWidgetAndReleasesOnlyUnderThePointer) {
    QX::UIWidget* root = addRoot("root");
    Target* a = addTarget(root, "a", {0, 0}, {10, 10});
    Target* box = addTarget(root, "box", {100, 100}, {10, 10});
    Target* b = addTarget(box, "b", {0, 0}, {10, 10});
    b->visible = 0;  // told of keys by its parent all the same
    frame({5, 5}, false, {0x41});
    frame({5, 5}, false, {0x41});
    EXPECT_EQ(a->heard, (std::vector<int32_t>{key(0x41, 4), key(0x41, 5)}));
    EXPECT_EQ(b->heard, (std::vector<int32_t>{key(0x41, 4), key(0x41, 5)}));
    EXPECT_EQ(b->selected, 0);
    // The release is heard by "a" under the pointer and by "box", a child of the hit root. "b" is
    // one level deeper, so its count stays at 2.
    frame({5, 5}, false, {});
    EXPECT_EQ(a->heard.back(), key(0x41, 6));
    // A release goes only one level past the widgets under the pointer.
    EXPECT_EQ(b->heard.size(), 2u);
    EXPECT_EQ(box->heard.back(), key(0x41, 6));  // handed on by its hit parent
}

TEST_F(UIDispatch, RightPressMovesThePressPositionOnly) {
    QX::UIWidget* root = addRoot("root");
    Target* t = addTarget(root, "t", {0, 0}, {50, 50});
    // The fourth argument is the right button. It moves pressPos but sends no message to the
    // widget under it.
    frame({20, 30}, false, {}, true);
    EXPECT_EQ(controller().pressPos, (QX::Vector2f{20, 30}));
    EXPECT_TRUE(t->heard.empty());
    frame({40, 10}, false, {}, true);  // still held: no new press
    EXPECT_EQ(controller().pressPos, (QX::Vector2f{20, 30}));
    EXPECT_EQ(controller().mousePos, (QX::Vector2f{40, 10}));
}

// Each case puts a second window over one with a button and checks whether the button still gets
// the press and the hover. Blocking needs the top window to be both modal and shown.
TEST_F(UIDispatch, ModalWindowsHideTheWindowsBelow) {
    struct Case {
        const char* what;
        uint8_t modal;
        uint8_t shown;
        bool lowerHears;
    };
    const Case cases[] = {
        {"a modal top window blocks", 1, 1, false},
        {"a non-modal top window does not", 0, 1, true},
        {"a hidden top window does not", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QX::UIWidget* lower = addRoot("lower");
        Target* button = addTarget(lower, "button", {10, 10}, {20, 20});
        QX::UIWidget* top = addRoot("top", {5, 5});  // far from the button: only the stack blocks
        top->modal = c.modal;
        // Sets the flag directly instead of hiding by name, so no state has to run before the
        // window counts as hidden.
        if (!c.shown) top->shown = 0;
        frame({15, 15}, true);
        EXPECT_EQ(!button->heard.empty(), c.lowerHears);
        EXPECT_EQ(button->selected != 0, c.lowerHears);
        // Releases the button and then drops both windows, so the next case starts with a fresh
        // press and a stack without these two.
        frame({15, 15});
        ui.setCaptured(nullptr);
        ui.removeWidget(lower);
        ui.removeWidget(top);
        frame({15, 15});
    }
}

TEST_F(UIDispatch, NotSelectingIsNeverHoveredButHearsKeys) {
    QX::UIWidget* root = addRoot("root");
    Target* t = addTarget(root, "t", {0, 0}, {50, 50});
    // Keeps the widget out of the pointer's search only. The press and release below pass it by,
    // while the key frames reach it as usual.
    t->notSelecting = 1;
    frame({10, 10}, true);
    frame({10, 10});
    EXPECT_EQ(t->selected, 0);
    EXPECT_TRUE(t->heard.empty());
    frame({10, 10}, false, {0x42});
    frame({10, 10}, false, {0x42});
    EXPECT_EQ(t->heard, (std::vector<int32_t>{key(0x42, 4), key(0x42, 5)}));
}

TEST_F(UIDispatch, ALockedControllerReadsButDeliversNothing) {
    QX::UIWidget* root = addRoot("root");
    Target* t = addTarget(root, "t", {0, 0}, {50, 50});
    // Any non-zero answer would do; it ends up in lastResult, where it must still be 4 after the
    // locked frame.
    t->processMessageReturnValue = 4;
    int clicks = 0;
    t->listeners.push_back(new Counter(&clicks));
    frame({10, 10}, true);
    EXPECT_EQ(controller().lastResult, 4);
    frame({10, 10}, false);
    EXPECT_EQ(clicks, 1);
    controller().locked = 1;
    // Fired while locked, the listener is queued but not called. The count stays at 1 until the
    // first update after unlocking.
    t->fire();
    frame({300, 300}, true);
    EXPECT_EQ(mouse->virtualPosition, (QX::Vector2i{300, 300}));
    EXPECT_EQ(t->selected, 1);  // hover kept
    EXPECT_EQ(t->heard.size(), 2u);
    EXPECT_EQ(clicks, 1);  // the queue waits
    EXPECT_EQ(controller().lastResult, 4);
    controller().locked = 0;
    // The left button goes up here, but its press fell into the locked frame and nothing holds the
    // capture. The second click therefore comes from the fire() above and not from this release.
    frame({150, 150}, false);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(t->selected, 0);
}

// Takes the capture with a press and then makes the holder unusable in one of two ways while the
// button stays down. Either way the next update must free the capture and go on with normal
// dispatch.
TEST_F(UIDispatch, AWidgetDisabledOrHiddenWhileCapturedLetsGo) {
    for (const bool disable : {true, false}) {
        SCOPED_TRACE(disable ? "disabled" : "hidden");
        QX::UIWidget* root = addRoot("root");
        Target* button = addTarget(root, "button", {10, 10}, {20, 20});
        Target* other = addTarget(root, "other", {100, 100}, {20, 20});
        frame({15, 15}, true);
        ASSERT_EQ(ui.getCaptured(), button);
        if (disable) {
            button->disable();
        } else {
            button->visible = 0;
        }
        frame({110, 110}, true);
        // Input flows again: the held button now reaches the widget under the pointer.
        EXPECT_EQ(other->selected, 1);
        // A 2 and not a 1, since the button was already down when the pointer came to this widget.
        // The hold is enough for it to take the capture.
        EXPECT_EQ(other->heard, (std::vector<int32_t>{2}));
        EXPECT_EQ(ui.getCaptured(), other);
        EXPECT_EQ(button->heard, (std::vector<int32_t>{1}));
        ui.setCaptured(nullptr);
        ui.removeWidget(root);
        // With the button up again, the first frame of the next round counts as a new press.
        frame({0, 0});
    }
}

// The dialog is an ordinary child of the root and becomes a window only through show(), which puts
// it on top of the stack. From then on "below", in the same tree but outside the dialog, must hear
// neither mouse nor keys.
TEST_F(UIDispatch, AModalChildShownByNameReceivesInput) {
    QX::UIWidget* root = addRoot("root");
    Target* below = addTarget(root, "below", {10, 10}, {20, 20});
    QX::UIWidget* dialog = new QX::UIWidget("dialog", root);
    dialog->position = {100, 100};
    dialog->size = {50, 50};
    root->insertChild(1, dialog);
    Target* ok = addTarget(dialog, "ok", {10, 10}, {20, 20});
    auto idle = std::make_unique<QX::UIState>("onIdle");
    // An empty state is enough. As the glow in the save dialog fixture shows, a widget without
    // "onIdle" stays hidden when its window is shown.
    dialog->addState("onIdle", std::move(idle));
    ui.show("dialog");
    ASSERT_EQ(ui.getTopWindow(), dialog);
    frame({115, 115}, true);
    frame({115, 115}, false);
    EXPECT_EQ(ok->heard, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ok->selected, 1);
    frame({15, 15}, true);
    frame({15, 15}, false);
    EXPECT_TRUE(below->heard.empty());
    EXPECT_EQ(below->selected, 0);
    // The pointer is still over "below", yet the key goes to "ok" in the top window, because key
    // presses are not tied to the pointer.
    frame({15, 15}, false, {0x43});
    EXPECT_EQ(ok->heard.back(), key(0x43, 4));
    EXPECT_TRUE(below->heard.empty());
}

TEST_F(UIDispatch, ClippedOutWidgetsHearNothing) {
    QX::UIWidget* root = addRoot("root");
    Target* t = addTarget(root, "t", {100, 100}, {20, 20});
    // The target covers 100 to 120 and the clip rectangle ends at 50, so no part of it is left. It
    // then misses the key as well as the press, unlike a widget that is merely invisible.
    t->setClipRect({0, 0, 50, 50});
    frame({110, 110}, false, {0x41});
    frame({110, 110}, true);
    EXPECT_TRUE(t->heard.empty());
    EXPECT_EQ(t->selected, 0);
}

// A tree counts only once it is registered: "loose" is in no window stack, while the new root is
// reachable at once.
TEST_F(UIDispatch, UnregisteredTreesAreUnreachable) {
    QX::UIWidget loose("loose", nullptr);
    EXPECT_FALSE(ui.isWidgetReachable(&loose));
    QX::UIWidget* root = addRoot("root");
    EXPECT_TRUE(ui.isWidgetReachable(root));
}

}  // namespace

namespace {

// What reachability means, written out as a search of every shown window's subtree.
bool reachableBySearch(QX::UIManager& ui, QX::UIWidget* w) {
    // The top window is the last entry, so the walk goes backwards.
    const auto stack = ui.windowStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        QX::UIWidget* e = *it;
        // Skipped before its modal flag is looked at, so a hidden modal window blocks nothing.
        if (!e->shown) continue;
        // Asked before the modal check, because a modal window cuts off what lies below it but not
        // its own widgets.
        if (e == w || e->hasChild(w)) return true;
        if (e->modal) return false;
    }
    return false;
}

// Builds random trees and stacks and asks the manager and the plain search about every widget. The
// seed is fixed, so each run makes the same trees and a failure can be repeated.
TEST(UIReachability, TheAncestorWalkAgreesWithASearchOfTheStack) {
    QX::LexBindedFunctionManager actions;
    QX::UIManager ui;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        // The multiplication may overflow; unsigned arithmetic wraps, which is intended. The shift
        // drops the low bits, which vary least in such a generator. The first call gives a seed of
        // 87628868, shifted 342300, and with three roots to choose from a remainder of 0, so "w0"
        // goes under "r0". n must not be zero.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int reachable = 0, unreachable = 0;
    for (int round = 0; round < 20; ++round) {
        std::vector<QX::UIWidget*> all;
        for (int r = 0; r < 3; ++r) {
            auto* root = new QX::UIWidget("r" + std::to_string(r), nullptr);
            ui.registerRoot(root);
            all.push_back(root);
        }
        for (int i = 0; i < 30; ++i) {
            // Any widget made so far can be the parent, so the trees get branches of uneven depth
            // but never a cycle.
            QX::UIWidget* parent = all[next(static_cast<uint32_t>(all.size()))];
            auto* w = new QX::UIWidget("w" + std::to_string(i), parent);
            parent->insertChild(static_cast<int32_t>(parent->children.size()), w);
            all.push_back(w);
        }
        for (QX::UIWidget* w : all) {
            // About half of the widgets become modal, a quarter are raised and a sixth hidden.
            // Raising is not limited to roots, so a window and one of its own descendants can both
            // be on the stack.
            w->modal = next(2) ? 1 : 0;
            if (next(4) == 0) ui.raiseWindow(w);
            if (next(6) == 0) w->shown = 0;
        }
        // A separate loop, because each answer depends on the flags and the stack as a whole and
        // is valid only after all changes are made.
        for (QX::UIWidget* w : all) {
            const bool expected = reachableBySearch(ui, w);
            EXPECT_EQ(ui.isWidgetReachable(w), expected) << w->name;
            // The conditional picks one of the two counters itself and not a copy, so the
            // increment lands in the right one.
            ++(expected ? reachable : unreachable);
        }
        for (QX::UIWidget* root : ui.roots()) ui.removeWidget(root);
        // Lets the manager update with the old roots gone before the next round registers new ones
        // under the same names.
        ui.update();
    }
    // Both answers were put to the test.
    EXPECT_GT(reachable, 20);
    // Over 20 rounds of 33 widgets there are 660 answers. If nearly all were the same, the two
    // methods could agree without the comparison meaning much.
    EXPECT_GT(unreachable, 20);
}

}  // namespace
