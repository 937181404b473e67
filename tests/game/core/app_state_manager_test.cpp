// The app state manager: registration, switching by name (also through the "setState" action),
// what each state is told and sees, and the end of the states.
#include "game/core/app_state_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "game/support/stand_in_app_state.h"
#include "recording_app_state.h"
#include "script/lex_binder.h"
#include "support/test_support.h"

namespace {

using apptest::Journal;
using apptest::nameOf;
using apptest::RecordingState;

// Order matters: the first name registered becomes the current state at once, and tests pick
// states by position, so states[0] is LogoGameState and states[2] is Game.
constexpr const char* kNames[] = {"LogoGameState", "MainMenu", "Game", "AuthorsMovie"};

// Four recording states registered in the game's order; the journal starts empty after registration.
struct Registered {
    // The members are all built before this body runs, so the states can take the journal and the
    // manager is ready for them. The plain pointer is taken before the move, because the move
    // hands ownership to the manager and leaves the local unique_ptr empty.
    Registered() {
        for (const char* name : kNames) {
            auto state = std::make_unique<RecordingState>(name, journal);
            states.push_back(state.get());
            manager.addState(std::move(state));
        }
        // Registering the first state has already written its load and onActivate entries.
        // Dropping them lets a test compare the journal with just what its own calls caused.
        journal.clear();
    }
    // Declaration order is part of the fixture. Members are destroyed in reverse, so the manager
    // goes first, while the journal its states still write to and the table holding its setState
    // action are alive.
    QX::LexBindedFunctionManager actions;
    Journal journal;
    // Borrowed pointers in registration order. The manager owns the states, so these must not be
    // followed after clearStates().
    std::vector<RecordingState*> states;
    HOG::AppStateManager manager;
};

TEST(AppStateManagerTest, OnlyTheFirstStateRegisteredIsLoadedAndActivated) {
    QX::LexBindedFunctionManager actions;
    Journal journal;
    HOG::AppStateManager manager;
    EXPECT_EQ(manager.current(), nullptr);
    std::vector<RecordingState*> states;
    for (const char* name : kNames) {
        auto state = std::make_unique<RecordingState>(name, journal);
        states.push_back(state.get());
        // addState() hands back the plain pointer of the state it took over, so a caller can go on
        // using the state after giving up ownership.
        EXPECT_EQ(manager.addState(std::move(state)), states.back());
    }
    // A dash stands for no state. The first activation is not a switch: it leaves both previous
    // and next null, as the checks below confirm.
    EXPECT_EQ(journal, (Journal{"LogoGameState load", "LogoGameState onActivate previous=-"}));
    EXPECT_EQ(manager.current(), states[0]);
    EXPECT_EQ(manager.previous(), nullptr);
    EXPECT_EQ(manager.next(), nullptr);
    EXPECT_EQ(manager.stateCount(), 4u);
    EXPECT_TRUE(states[0]->loaded);
    for (size_t i = 1; i < states.size(); ++i) EXPECT_FALSE(states[i]->loaded) << kNames[i];
    // A null state is refused: null comes back and the count stays at 4.
    EXPECT_EQ(manager.addState(nullptr), nullptr);
    EXPECT_EQ(manager.stateCount(), 4u);
}

TEST(AppStateManagerTest, SwitchesByName) {
    // One row: the names passed to setState() in turn, the journal entries they cause together,
    // and the names expected afterwards in current, previous and next.
    struct Case {
        const char* label;
        std::vector<std::string> switches;
        Journal journal;
        const char* current;
        const char* previous;
        const char* next;
    };
    // In the row with MainMenu, MainMenu, Nowhere, the first name gives four entries, the second
    // adds one onActivate that still reports LogoGameState as previous, and the third adds none,
    // five in all. After a switch next is not reset but keeps naming the state entered, so it
    // equals current.
    const Case cases[] = {
        {"the current state's own name only reactivates it",
         {"LogoGameState"},
         {"LogoGameState onActivate previous=-"},
         "LogoGameState",
         "-",
         "-"},
        {"an unknown name changes nothing", {"Nowhere"}, {}, "LogoGameState", "-", "-"},
        {"names match in their letter case only", {"mainmenu"}, {}, "LogoGameState", "-", "-"},
        {"an empty name changes nothing", {""}, {}, "LogoGameState", "-", "-"},
        {"a switch deactivates and unloads the old state, then loads and activates the new one",
         {"MainMenu"},
         {"LogoGameState onDeactivate next=MainMenu", "LogoGameState unload", "MainMenu load",
          "MainMenu onActivate previous=LogoGameState"},
         "MainMenu",
         "LogoGameState",
         "MainMenu"},
        {"reactivating after a switch keeps previous and next",
         {"MainMenu", "MainMenu", "Nowhere"},
         {"LogoGameState onDeactivate next=MainMenu", "LogoGameState unload", "MainMenu load",
          "MainMenu onActivate previous=LogoGameState", "MainMenu onActivate previous=LogoGameState"},
         "MainMenu",
         "LogoGameState",
         "MainMenu"},
        {"a state left and entered again is loaded again",
         {"MainMenu", "LogoGameState"},
         {"LogoGameState onDeactivate next=MainMenu", "LogoGameState unload", "MainMenu load",
          "MainMenu onActivate previous=LogoGameState", "MainMenu onDeactivate next=LogoGameState", "MainMenu unload",
          "LogoGameState load", "LogoGameState onActivate previous=MainMenu"},
         "LogoGameState",
         "MainMenu",
         "LogoGameState"},
        {"the whole round: logo, menu, game, menu, credits",
         {"MainMenu", "Game", "MainMenu", "AuthorsMovie"},
         {"LogoGameState onDeactivate next=MainMenu", "LogoGameState unload", "MainMenu load",
          "MainMenu onActivate previous=LogoGameState", "MainMenu onDeactivate next=Game", "MainMenu unload",
          "Game load", "Game onActivate previous=MainMenu", "Game onDeactivate next=MainMenu", "Game unload",
          "MainMenu load", "MainMenu onActivate previous=Game", "MainMenu onDeactivate next=AuthorsMovie",
          "MainMenu unload", "AuthorsMovie load", "AuthorsMovie onActivate previous=MainMenu"},
         "AuthorsMovie",
         "MainMenu",
         "AuthorsMovie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh world for each row, since previous, next and the loaded flags would otherwise
        // carry over from the row before.
        Registered world;
        for (const std::string& name : c.switches) world.manager.setState(name);
        EXPECT_EQ(world.journal, c.journal);
        EXPECT_EQ(nameOf(world.manager.current()), c.current);
        EXPECT_EQ(nameOf(world.manager.previous()), c.previous);
        EXPECT_EQ(nameOf(world.manager.next()), c.next);
        // Only the current state is loaded.
        for (RecordingState* s : world.states) EXPECT_EQ(s->loaded, s == world.manager.current()) << s->getName();
    }
}

TEST(AppStateManagerTest, AStateLeftUnloadedIsNotUnloadedAgain) {
    Registered world;
    world.states[0]->loaded = false;  // as a state that never finished loading
    world.manager.setState("Game");
    // With the flag cleared, the old state gets neither onDeactivate nor unload, yet it is still
    // recorded as previous.
    EXPECT_EQ(world.journal, (Journal{"Game load", "Game onActivate previous=LogoGameState"}));
    EXPECT_EQ(nameOf(world.manager.previous()), "LogoGameState");
    EXPECT_EQ(nameOf(world.manager.next()), "Game");
}

TEST(AppStateManagerTest, FindsTheFirstStateOfAName) {
    Registered world;
    // The twin is registered fifth under a name already at index 2. Registration accepts it, but a
    // search by name stops at the earlier one.
    auto twin = std::make_unique<RecordingState>("Game", world.journal);
    world.manager.addState(std::move(twin));
    EXPECT_EQ(world.manager.findState("Game"), world.states[2]);
    // The whole name has to match: a prefix or a trailing space finds nothing, and a null name
    // gives null.
    EXPECT_EQ(world.manager.findState("Gam"), nullptr);
    EXPECT_EQ(world.manager.findState("Game "), nullptr);
    EXPECT_EQ(world.manager.findState(nullptr), nullptr);
}

TEST(AppStateManagerTest, TheSetStateActionSwitchesWithItsArgument) {
    Registered world;
    // makeBoundFunction() returns a function object the caller owns. Its arguments are fixed here,
    // and call() passes them on later.
    std::unique_ptr<QX::IFunction> toMenu(world.actions.makeBoundFunction("setState", {"MainMenu"}));
    std::unique_ptr<QX::IFunction> bare(world.actions.makeBoundFunction("setState", {}));
    ASSERT_TRUE(toMenu && bare);
    // Called before the real switch, so that the still empty journal proves it had no effect.
    bare->call();  // an empty name: ignored
    EXPECT_EQ(nameOf(world.manager.current()), "LogoGameState");
    EXPECT_TRUE(world.journal.empty());
    toMenu->call();
    EXPECT_EQ(nameOf(world.manager.current()), "MainMenu");
    EXPECT_EQ(nameOf(world.manager.previous()), "LogoGameState");
}

TEST(AppStateManagerTest, TheActionLeavesWithItsManagerAndTheFirstRegistrationWins) {
    QX::LexBindedFunctionManager actions;
    Journal journal;
    // Held by pointer so the test can end this manager at a chosen moment, while the action table
    // lives on.
    auto first = std::make_unique<HOG::AppStateManager>();
    first->addState(std::make_unique<RecordingState>("MainMenu", journal));
    first->addState(std::make_unique<RecordingState>("Game", journal));
    {
        // A second manager finds the name taken, and leaving takes out nothing of the first's.
        HOG::AppStateManager second;
    }
    // By now the second manager is gone. Had its destructor removed the action by name alone, this
    // lookup would give null.
    ASSERT_NE(actions.findFunction("setState"), nullptr);
    journal.clear();
    std::unique_ptr<QX::IFunction> toGame(actions.makeBoundFunction("setState", {"Game"}));
    // The switch lands in the first manager, which shows that the action is still bound to it.
    toGame->call();
    EXPECT_EQ(nameOf(first->current()), "Game");
    first.reset();
    EXPECT_EQ(actions.findFunction("setState"), nullptr);
    // A later manager binds its own.
    HOG::AppStateManager third;
    EXPECT_NE(actions.findFunction("setState"), nullptr);
}

TEST(AppStateManagerTest, ClearingDeactivatesWithoutUnloadAndDeletesInRegistrationOrder) {
    Registered world;
    world.manager.setState("Game");
    world.journal.clear();
    world.manager.clearStates();
    // The switch to Game left next pointing at Game, so its farewell reads next=Game. No unload
    // entry appears although Game was loaded.
    EXPECT_EQ(world.journal, (Journal{"Game onDeactivate next=Game", "LogoGameState delete", "MainMenu delete",
                                      "Game delete", "AuthorsMovie delete"}));
    EXPECT_EQ(world.manager.current(), nullptr);
    EXPECT_EQ(world.manager.stateCount(), 0u);
    // previous and next stay as they were (no state reads them any more).
    EXPECT_NE(world.manager.previous(), nullptr);
    // Compared with null and nothing more: the states behind both pointers were deleted above, so
    // their names must not be read here.
    EXPECT_NE(world.manager.next(), nullptr);
    world.manager.setState("Game");  // nothing left to find
    EXPECT_EQ(world.manager.current(), nullptr);
}

TEST(AppStateManagerTest, TheDestructorDeactivatesTheCurrentStateAndDeletesAll) {
    QX::LexBindedFunctionManager actions;
    Journal journal;
    {
        // The inner scope ends the manager while the journal is still there to be read. No switch
        // took place, so next is null and the farewell shows a dash, unlike after clearStates()
        // above.
        HOG::AppStateManager manager;
        for (const char* name : kNames) manager.addState(std::make_unique<RecordingState>(name, journal));
        journal.clear();
    }
    EXPECT_EQ(journal, (Journal{"LogoGameState onDeactivate next=-", "LogoGameState delete", "MainMenu delete",
                                "Game delete", "AuthorsMovie delete"}));
    EXPECT_EQ(HOG::AppStateManager::instancePtr(), nullptr);
}

TEST(AppStateManagerTest, AStateAskingForAThreadIsLoadedAtOnceWithAWarning) {
    // The capture has to start before the state is added, because the messages are logged during
    // addState().
    QXTest::LogCapture log;
    QX::LexBindedFunctionManager actions;
    Journal journal;
    HOG::AppStateManager manager;
    auto state = std::make_unique<RecordingState>("LogoGameState", journal);
    // Set before registration, since the first state added is loaded and activated inside that
    // call.
    state->loadInThread = true;
    RecordingState* logo = state.get();
    manager.addState(std::move(state));
    EXPECT_EQ(journal, (Journal{"LogoGameState load", "LogoGameState onActivate previous=-"}));
    EXPECT_TRUE(logo->loaded);
    EXPECT_TRUE(log.contains("void IAppState::activate()"));
    EXPECT_TRUE(log.contains("WARNING: IAppState::activate(): loading in a thread is not supported"));
    char address[64];
    // The cast to IAppState comes first because a base part may sit at another address than the
    // whole object, and the log prints the base pointer. The outer cast is there because %p
    // expects a void pointer.
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(static_cast<HOG::IAppState*>(logo)));
    EXPECT_TRUE(log.contains(std::string("IAppState::loadingThreadFunc, IAppState: ") + address + ", loading done"));
}

TEST(AppStateManagerTest, StandInStatesCarryTheirNamesAndDoNothing) {
    QX::LexBindedFunctionManager actions;
    HOG::AppStateManager manager;
    for (const char* name : kNames) manager.addState(std::make_unique<HOG::StandInAppState>(name));
    for (const char* name : kNames) {
        HOG::IAppState* s = manager.findState(name);
        // Stops the test on a null result, which the next line would otherwise follow.
        ASSERT_NE(s, nullptr) << name;
        EXPECT_STREQ(s->getName(), name);
    }
    manager.setState("Game");
    EXPECT_STREQ(manager.current()->getName(), "Game");
    EXPECT_TRUE(manager.current()->loaded);
    // This state was loaded when it was registered first, so a false flag here shows that the
    // switch unloaded it.
    EXPECT_FALSE(manager.findState("LogoGameState")->loaded);
}

}  // namespace
