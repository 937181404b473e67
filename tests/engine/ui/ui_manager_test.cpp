// The UI manager: its named actions, the mouse's virtual position, the window stack, removal of
// trees, the event queue and reparenting.
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "base/timer_manager.h"
#include "engine/ui/ui_probe.h"
#include "files/config_manager.h"
#include "input/input_manager_win_mac.h"
#include "platform/sdl/mouse.h"
#include "render/render_system_dx8.h"
#include "script/lex_binder.h"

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

namespace {

using QX::UIManager;
using QX::UIWidget;
using uitest::addProbe;
using uitest::Journal;
using uitest::Probe;

// A listener running a piece of test code.
class Call : public QX::IFunction {
public:
    explicit Call(std::function<void()> f) : f(std::move(f)) {}
    void call() override { f(); }
    std::function<void()> f;
};

// The managers a UI manager needs, made and torn down per test.
struct UIWorld {
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    Journal journal;  // outlives the manager, whose trees write into it as they go
    UIManager ui;

    // A root made shown (and so raised) or hidden, handed to the manager.
    Probe* root(const std::string& name, bool shown = true) {
        auto* r = new Probe(name, nullptr, &journal);
        r->shown = shown ? 1 : 0;
        ui.registerRoot(r);
        return r;
    }
    void act(const std::string& action, const std::string& widget) {
        std::unique_ptr<QX::IFunction> f(actions.makeBoundFunction(action, {widget}));
        ASSERT_NE(f, nullptr);
        f->callBound();
    }
};

Journal deletes(const Journal& journal) {
    Journal out;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(out),
                 [](const std::string& s) { return s.rfind("delete ", 0) == 0; });
    return out;
}

std::unique_ptr<QX::UIState> idleFade(UIWidget& w, float duration) {
    auto state = std::make_unique<QX::UIState>("onIdle");
    state->addPropertyChange(std::make_unique<QX::UIState::PropertyChange<float>>(&w, &w.alpha, 1.0f, duration));
    return state;
}

}  // namespace

TEST(UIManagerWindows, RootsAndShownChildrenFormTheWindowStack) {
    UIWorld w;
    Probe* a = w.root("a");
    Probe* hidden = w.root("hidden", false);
    Probe* b = w.root("b");
    w.ui.registerRoot(a);  // listed once, raised again
    EXPECT_EQ(w.ui.roots(), (std::vector<UIWidget*>{a, hidden, b}));
    EXPECT_EQ(w.ui.windowStack(), (std::vector<UIWidget*>{b, a}));
    EXPECT_EQ(w.ui.getTopWindow(), a);

    Probe* dialog = addProbe(b, "dialog");
    w.act("show", "dialog");
    w.act("show", "dialog");
    EXPECT_EQ(w.ui.windowStack(), (std::vector<UIWidget*>{b, a, dialog}));
    w.act("show", "hidden");
    EXPECT_EQ(w.ui.windowStack(), (std::vector<UIWidget*>{b, a, dialog, hidden}));
    hidden->shown = 0;
    EXPECT_EQ(w.ui.getTopWindow(), dialog);
    w.act("hide", "nobody");  // nothing, and nothing said
    EXPECT_EQ(w.ui.windowStack().size(), 4u);
}

TEST(UIManagerWindows, ModalWindowsBlockTheWindowsBelow) {
    UIWorld w;
    Probe* lower = w.root("lower");
    Probe* button = addProbe(lower, "button");
    Probe* deep = addProbe(button, "deep");
    Probe* upper = w.root("upper");
    Probe* child = addProbe(upper, "child");
    Probe* never = new Probe("never", nullptr);
    never->shown = 0;
    w.ui.registerRoot(never);

    struct Case {
        const char* what;
        uint8_t upperModal, upperShown;
        bool lower, deep, child;
    };
    const Case cases[] = {
        {"a shown modal window on top", 1, 1, false, false, true},
        {"a modeless window on top", 0, 1, true, true, true},
        {"a hidden window on top", 1, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        upper->modal = c.upperModal;
        upper->shown = c.upperShown;
        EXPECT_EQ(w.ui.isWidgetReachable(lower), c.lower);
        EXPECT_EQ(w.ui.isWidgetReachable(deep), c.deep);
        EXPECT_EQ(w.ui.isWidgetReachable(child), c.child);
        EXPECT_FALSE(w.ui.isWidgetReachable(never));
    }
    // A child shown by name is a modal window above its own root.
    upper->modal = 0;
    upper->shown = 1;
    Probe* dialog = addProbe(lower, "dialog");
    w.ui.show("dialog");
    EXPECT_TRUE(w.ui.isWidgetReachable(dialog));
    EXPECT_FALSE(w.ui.isWidgetReachable(button));
    EXPECT_FALSE(w.ui.isWidgetReachable(child));
}

TEST(UIManagerFrame, RenderDrawsTheStackOnceAndUpdateCapsTheStep) {
    UIWorld w;
    Probe* a = w.root("a");
    Probe* inner = addProbe(a, "inner", &w.journal);
    w.root("never", false);
    w.ui.raiseWindow(inner);  // on the stack and inside a lower window
    w.journal.clear();
    w.ui.render();
    EXPECT_EQ(w.journal, (Journal{"render a", "render inner", "overlay inner", "overlay a"}));
    EXPECT_FALSE(a->rendered);
    EXPECT_FALSE(inner->rendered);

    // A 0.5 s frame advances the states by 0.1 s.
    a->addState("onIdle", idleFade(*a, 0.4f));
    a->alpha = 0.0f;
    a->setState("onIdle");
    w.timers.setFrameTime(0.5f);
    w.journal.clear();
    w.ui.update();
    EXPECT_NEAR(a->alpha, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(w.journal, (Journal{"update a", "update inner", "update never"}));
}

TEST(UIManagerRemoval, RemovingDetachesAtOnceAndFreesAtTheNextUpdate) {
    UIWorld w;
    EXPECT_EQ(w.ui.removeWidget(nullptr), 1);
    Probe* a = w.root("a");
    Probe* dialog = addProbe(a, "dialog", &w.journal);
    Probe* b = w.root("b");
    Probe* held = addProbe(b, "held", &w.journal);
    w.ui.raiseWindow(dialog);
    w.ui.setCaptured(held);
    w.journal.clear();

    EXPECT_EQ(w.ui.removeWidget(a), 0);
    EXPECT_EQ(w.ui.getCaptured(), nullptr);                      // whoever held it
    EXPECT_EQ(w.ui.windowStack(), (std::vector<UIWidget*>{b}));  // the shown child went too
    EXPECT_EQ(w.ui.roots(), (std::vector<UIWidget*>{b}));
    EXPECT_TRUE(w.journal.empty());      // still alive until the next update
    EXPECT_EQ(w.ui.removeWidget(a), 1);  // a second removal changes nothing
    w.ui.update();
    EXPECT_EQ(deletes(w.journal), (Journal{"delete a", "delete dialog"}));

    // A widget that is no root leaves its parent's list.
    EXPECT_EQ(w.ui.removeWidget(held), 1);
    EXPECT_TRUE(b->children.empty());
    w.ui.update();
    EXPECT_EQ(deletes(w.journal), (Journal{"delete a", "delete dialog", "delete held"}));
}

TEST(UIManagerRemoval, DeletingAWidgetLeavesNothingPointingAtIt) {
    UIWorld w;
    Probe* a = w.root("a");
    Probe* dialog = addProbe(a, "dialog");
    w.ui.raiseWindow(dialog);
    w.ui.setCaptured(dialog);
    int ran = 0;
    dialog->listeners.push_back(new Call([&] { ++ran; }));
    dialog->fire();
    delete dialog;
    EXPECT_EQ(w.ui.getCaptured(), nullptr);
    EXPECT_EQ(w.ui.windowStack(), (std::vector<UIWidget*>{a}));
    EXPECT_TRUE(a->children.empty());
    w.ui.update();  // its queued list went with it
    EXPECT_EQ(ran, 0);

    // Children deleted wholesale, as a list view drops its items.
    Probe* item = addProbe(a, "item");
    w.ui.raiseWindow(item);
    w.ui.setCaptured(item);
    a->deleteChildren();
    EXPECT_EQ(w.ui.getCaptured(), nullptr);
    EXPECT_EQ(w.ui.windowStack(), (std::vector<UIWidget*>{a}));

    // A root deleted by hand leaves the roots.
    delete a;
    EXPECT_TRUE(w.ui.roots().empty());
    EXPECT_TRUE(w.ui.windowStack().empty());
}

// The credits pattern: the button's own listener removes the window it sits in.
TEST(UIManagerRemoval, AListenerMayRemoveTheTreeItRunsIn) {
    UIWorld w;
    Probe* window = w.root("window");
    Probe* button = addProbe(window, "button", &w.journal);
    std::vector<std::string> ran;
    button->listeners.push_back(new Call([&] {
        ran.push_back("remove");
        button->fire();  // still waiting when the tree goes: dropped with it
        EXPECT_EQ(w.ui.removeWidget(window), 0);
    }));
    button->listeners.push_back(new Call([&] { ran.push_back("after " + button->name); }));
    Probe* other = w.root("other");
    other->listeners.push_back(new Call([&] { ran.push_back("other"); }));
    button->fire();
    other->fire();
    w.journal.clear();
    w.ui.update();
    // The list taken for this pass runs in full; the tree lives until the next update.
    EXPECT_EQ(ran, (std::vector<std::string>{"remove", "after button", "other"}));
    EXPECT_TRUE(deletes(w.journal).empty());
    w.ui.update();
    EXPECT_EQ(deletes(w.journal), (Journal{"delete window", "delete button"}));
    EXPECT_EQ(w.ui.roots(), (std::vector<UIWidget*>{other}));
}

TEST(UIManagerEvents, ListenersRunInOrderWithTheLockReleased) {
    UIWorld w;
    Probe* a = w.root("a");
    std::vector<int> order;
    bool lockFree = false;
    std::unique_ptr<QX::IFunction> replaced;
    a->listeners.push_back(new Call([&] {
        order.push_back(1);
        // Another thread can take the UI lock while a listener runs.
        std::thread other([&] {
            std::unique_lock<QX::RecursiveMutex> lock(w.ui.lock(), std::try_to_lock);
            lockFree = lock.owns_lock();
        });
        other.join();
        // A list changed while it runs: the pass reads the list as it is now.
        if (!replaced) {
            replaced.reset(a->listeners.back());
            a->listeners.back() = new Call([&] { order.push_back(3); });
        }
    }));
    a->listeners.push_back(new Call([&] { order.push_back(2); }));
    Probe* later = addProbe(a, "later");
    later->listeners.push_back(new Call([&] {
        order.push_back(4);
        a->fire();  // queued by a listener: run in the same pass
    }));
    a->fire();
    later->fire();
    w.ui.update();
    EXPECT_TRUE(lockFree);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 1, 3}));
}

TEST(UIManagerEvents, ALockedControllerHoldsTheQueueBack) {
    UIWorld w;
    Probe* a = w.root("a");
    int ran = 0;
    a->listeners.push_back(new Call([&] { ++ran; }));
    a->fire();
    auto& controller = static_cast<QX::UIPCController&>(w.ui.controller());
    controller.locked = 1;
    w.ui.update();
    EXPECT_EQ(ran, 0);
    controller.locked = 0;
    w.ui.update();
    EXPECT_EQ(ran, 1);
}

TEST(UIManagerTrees, ReparentingMovesTreesAndRefusesLoops) {
    UIWorld w;
    Probe* a = w.root("a");
    Probe* panel = addProbe(a, "panel");
    Probe* slot = addProbe(panel, "slot");
    Probe* b = w.root("b");

    w.ui.reparentWidget(panel, a);  // already there: nothing moves
    EXPECT_EQ(a->children, (std::vector<UIWidget*>{panel}));
    EXPECT_EQ(panel->parent, a);

    w.ui.reparentWidget(slot, a);  // from deeper in the tree: listed once
    EXPECT_EQ(a->children, (std::vector<UIWidget*>{panel, slot}));
    EXPECT_TRUE(panel->children.empty());

    w.ui.reparentWidget(b, panel);  // a root hung in a tree
    EXPECT_EQ(w.ui.roots(), (std::vector<UIWidget*>{a}));
    EXPECT_EQ(w.ui.windowStack(), (std::vector<UIWidget*>{a}));
    EXPECT_EQ(b->parent, panel);

    w.ui.reparentWidget(a, b);  // under its own grandchild: refused
    EXPECT_EQ(w.ui.roots(), (std::vector<UIWidget*>{a}));
    EXPECT_EQ(a->parent, nullptr);

    w.ui.reparentWidget(panel, nullptr);  // no new parent: a root of its own, not lost
    EXPECT_EQ(w.ui.roots(), (std::vector<UIWidget*>{a, panel}));
    EXPECT_EQ(panel->parent, nullptr);
    EXPECT_EQ(a->children, (std::vector<UIWidget*>{slot}));

    // insertChild takes a root off the roots too.
    EXPECT_EQ(slot->insertChild(0, panel), 0);
    EXPECT_EQ(w.ui.roots(), (std::vector<UIWidget*>{a}));

    // A removed tree hung back into a live one is no longer freed with the removed ones.
    Probe* gone = w.root("gone", false);
    Probe* kept = addProbe(gone, "kept", &w.journal);
    EXPECT_EQ(w.ui.removeWidget(gone), 0);
    EXPECT_EQ(a->insertChild(0, gone), 0);
    w.ui.update();
    EXPECT_EQ(a->findChild("kept"), kept);
    EXPECT_TRUE(deletes(w.journal).empty());
}

TEST(UIManagerActions, ActOnTheFirstRootThatHoldsTheName) {
    UIWorld w;
    Probe* first = w.root("first");
    Probe* second = w.root("second");
    UIWidget* one = addProbe(first, "item");
    UIWidget* two = addProbe(second, "item");
    for (UIWidget* item : {one, two}) {
        auto hide = std::make_unique<QX::UIState>("onHide");
        hide->addPropertyChange(std::make_unique<QX::UIState::PropertyChange<float>>(item, &item->alpha, 0.0f, 0.5f));
        item->addState("onHide", std::move(hide));
        item->addState("onIdle", idleFade(*item, 0.5f));
    }
    w.act("hideForcibly", "item");
    EXPECT_EQ(one->shown, 0);
    EXPECT_EQ(two->shown, 1);
    w.act("showForcibly", "item");
    EXPECT_EQ(one->shown, 1);
    EXPECT_EQ(one->alpha, 1.0f);
    EXPECT_EQ(w.ui.getTopWindow(), one);
    w.act("hide", "item");  // timed: still opaque, no longer shown
    EXPECT_EQ(one->shown, 0);
    EXPECT_EQ(one->alpha, 1.0f);
    EXPECT_EQ(w.ui.getTopWindow(), second);
    w.act("show", "item");
    EXPECT_EQ(one->shown, 1);
    EXPECT_EQ(two->shown, 1);
    EXPECT_EQ(two->currentState->name, "onIdle");
}

TEST(UIManagerActions, ARecreatedManagerStillAnswersShow) {
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    { UIManager first; }
    UIManager second;
    auto* w = new Probe("window", nullptr);
    w->shown = 0;
    second.registerRoot(w);
    std::unique_ptr<QX::IFunction> show(actions.makeBoundFunction("show", {"window"}));
    ASSERT_NE(show, nullptr);
    show->callBound();
    EXPECT_EQ(second.windowStack(), (std::vector<UIWidget*>{w}));
}

TEST(UIManagerLife, TheManagerDeletesItsTreesAndDropsWaitingListeners) {
    Journal journal;
    int ran = 0;
    {
        UIWorld w;
        Probe* a = w.root("a");
        addProbe(a, "child", &journal);
        Probe* gone = w.root("gone");
        addProbe(gone, "buried", &journal);
        w.ui.removeWidget(gone);
        a->listeners.push_back(new Call([&] { ++ran; }));
        a->fire();
    }
    EXPECT_EQ(ran, 0);
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (Journal{"delete buried", "delete child"}));
}
