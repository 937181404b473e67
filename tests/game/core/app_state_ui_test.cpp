// A UI listener that switches app states: the state left removes the interface that runs the
// listener, and the listener, its list and its widget must stay alive until the run is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/timer_manager.h"
#include "engine/ui/ui_probe.h"
#include "game/core/app_state_manager.h"
#include "recording_app_state.h"
#include "script/lex_binder.h"
#include "ui/ui_manager.h"

namespace {

using apptest::Journal;
using apptest::nameOf;
using apptest::RecordingState;
using uitest::Probe;

struct World {
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    Journal journal;  // outlives the manager and the states, which write into it as they go
    QX::UIManager ui;
    HOG::AppStateManager states;

    Probe* root(const std::string& name) {
        auto* r = new Probe(name, nullptr, &journal);
        r->shown = 1;
        ui.registerRoot(r);
        return r;
    }
    void listen(Probe* p, const std::string& action, const std::string& argument) {
        p->addEventListener("clicked", actions.makeBoundFunction(action, {argument}));
    }
};

TEST(AppStateUITest, AListenerMayLeaveTheStateWhoseInterfaceRunsIt) {
    enum class Clicked { MenuRoot, MenuButton, OptionsButton };
    struct Case {
        const char* label;
        Clicked clicked;
    };
    const Case cases[] = {
        {"the menu's own root switches (play)", Clicked::MenuRoot},
        {"a button inside the menu switches", Clicked::MenuButton},
        {"a button of a second window the menu closes switches (authors)", Clicked::OptionsButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World w;
        Probe* menu = nullptr;
        Probe* options = nullptr;
        auto mainMenu = std::make_unique<RecordingState>("MainMenu", w.journal);
        RecordingState* menuState = mainMenu.get();
        menuState->onLoad = [&] {
            menu = w.root("menu");
            Probe* play = uitest::addProbe(menu, "play", &w.journal);
            options = w.root("options");
            Probe* authors = uitest::addProbe(options, "authors", &w.journal);
            Probe* source = c.clicked == Clicked::MenuRoot ? menu : c.clicked == Clicked::MenuButton ? play : authors;
            w.listen(source, "setState", c.clicked == Clicked::OptionsButton ? "AuthorsMovie" : "Game");
            // A listener after the switch in the same list: it may run or not, but must not crash.
            w.listen(source, "show", "menu");
            source->fireOnUpdate = true;
        };
        menuState->onUnload = [&] {
            w.ui.removeWidget(options);
            w.ui.removeWidget(menu);
            menu = options = nullptr;
        };
        w.states.addState(std::move(mainMenu));
        w.states.addState(std::make_unique<RecordingState>("Game", w.journal));
        w.states.addState(std::make_unique<RecordingState>("AuthorsMovie", w.journal));
        ASSERT_EQ(w.ui.roots().size(), 2u);
        w.journal.clear();

        w.ui.update();  // the click is queued in the tree walk of this frame ...
        EXPECT_EQ(nameOf(w.states.current()), "MainMenu");
        w.ui.update();  // ... and its listeners run at the start of the next
        const std::string target = c.clicked == Clicked::OptionsButton ? "AuthorsMovie" : "Game";
        EXPECT_EQ(nameOf(w.states.current()), target);
        EXPECT_EQ(nameOf(w.states.previous()), "MainMenu");
        EXPECT_TRUE(w.ui.roots().empty());
        EXPECT_TRUE(w.ui.windowStack().empty());
        // Detached in the run, freed only at the start of the next frame.
        for (const char* gone : {"delete menu", "delete options"})
            EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), std::string(gone)), 0) << gone;
        EXPECT_NE(std::find(w.journal.begin(), w.journal.end(), "MainMenu unload"), w.journal.end());
        EXPECT_NE(std::find(w.journal.begin(), w.journal.end(), target + " onActivate previous=MainMenu"),
                  w.journal.end());

        w.journal.clear();
        w.ui.update();
        for (const char* gone : {"delete menu", "delete options"})
            EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), std::string(gone)), 1) << gone;
    }
}

TEST(AppStateUITest, AListenerMayEnterAStateThatLoadsItsInterfaceDuringTheRun) {
    World w;
    Probe* credits = nullptr;
    Probe* menu = nullptr;
    auto authors = std::make_unique<RecordingState>("AuthorsMovie", w.journal);
    authors->onLoad = [&] {
        credits = w.root("credits");
        w.listen(credits, "setState", "MainMenu");
        credits->fireOnUpdate = true;
    };
    authors->onUnload = [&] {
        w.ui.removeWidget(credits);
        credits = nullptr;
    };
    auto mainMenu = std::make_unique<RecordingState>("MainMenu", w.journal);
    mainMenu->onLoad = [&] { menu = w.root("menu"); };
    w.states.addState(std::move(authors));
    w.states.addState(std::move(mainMenu));

    w.ui.update();  // the click is queued
    w.ui.update();  // the listener runs
    EXPECT_EQ(nameOf(w.states.current()), "MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(w.ui.roots(), (std::vector<QX::UIWidget*>{menu}));
    w.journal.clear();
    w.ui.update();  // the new interface is updated, the old one freed
    EXPECT_NE(std::find(w.journal.begin(), w.journal.end(), "delete credits"), w.journal.end());
    EXPECT_NE(std::find(w.journal.begin(), w.journal.end(), "update menu"), w.journal.end());
}

}  // namespace
