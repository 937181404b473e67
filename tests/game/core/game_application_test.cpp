// The game's application object as the entry drives it: title, step, closing hook and quitting; and
// the parts its init makes, its frame over the current app state and the cursor, and its shut-down.
#include "game/core/game_application.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "base/string_utils.h"
#include "base/timer_manager.h"
#include "files/config_manager.h"
#include "game/core/app_state_manager.h"
#include "game/core/authors_movie.h"
#include "game/core/game_cursor_manager.h"
#include "game/core/logo_state/logo_game_state.h"
#include "input/input_manager_win_mac.h"
#include "particles/particle_system.h"
#include "platform/recording_render_device.h"
#include "platform/sdl/keyboard.h"
#include "recording_app_state.h"
#include "render/render_system_dx8.h"
#include "script/lex_binder.h"
#include "support/fake_window_system.h"
#include "support/scripted_keys.h"
#include "text/text_manager.h"

using QXTest::ScriptedKeys;

// Checks the application object at two levels. The first tests drive the plain GameApplication
// through its timer and a fake window system: the step, the message pump and the two ways it ends.
// The later ones replace the factory methods that init calls with recording parts that write to
// one shared Journal, so the order of making, updating, drawing and deleting can be compared as a
// list of strings. The order of calls is construct, init, update and render, then shutdown, which
// also takes down the state manager.
TEST(GameApplicationTest, TitleSingletonAndClampedStep) {
    GameApplication app;
    EXPECT_EQ(app.name, "Pellmora");
    EXPECT_EQ(&GameApplication::instance(), &app);
    EXPECT_EQ(gApplication, &app);
    // The timer gives 0.75, which update cuts to 0.1. The 0.03 further down is under the limit and
    // passes unchanged.
    app.timerManager->setFrameTime(0.75f);
    app.update();
    EXPECT_FLOAT_EQ(app.lastStep(), 0.1f);
    app.timerManager->setFrameTime(0.03f);
    app.update();
    EXPECT_FLOAT_EQ(app.lastStep(), 0.03f);
    app.shutdown();
}

TEST(GameApplicationTest, ClosingTheWindowSavesOnceAndEndsThePump) {
    GameApplication app;
    QXTest::FakeWindowSystem system;
    QX::MainWindow window(app, system);
    app.running = false;
    window.create();
    app.inputManager->startDevices();
    app.init();
    app.running = true;
    // Two messages are queued to show that the closing hook runs for the first one alone:
    // windowClosings stays at 1.
    system.events.push_back({QXTest::message(QX::Platform::MessageKind::Destroy)});
    system.events.push_back({QXTest::message(QX::Platform::MessageKind::Destroy)});
    EXPECT_EQ(window.runMessageLoop(), 0);
    EXPECT_EQ(app.windowClosings(), 1);
    EXPECT_FALSE(app.running);
    app.shutdown();
}

// Escape belongs to the states (the logo skips, the credits leave, the game opens its menu); the
// way out is the main menu's Exit, which asks to quit.
TEST(GameApplicationTest, EscapeIsTheStatesAndAQuitRequestEndsThePump) {
    GameApplication app;
    QXTest::FakeWindowSystem system;
    QX::MainWindow window(app, system);
    window.create();
    ScriptedKeys keys;
    app.inputManager->startDevices(nullptr, &keys);
    // The key is down for one pass and up for the next, so both the press and the release go
    // through the application. Neither may set quitRequested.
    keys.table[QX::Platform::VK::Escape] = 0x80;
    EXPECT_TRUE(window.runPass());
    keys.table[QX::Platform::VK::Escape] = 0;
    EXPECT_TRUE(window.runPass());
    EXPECT_FALSE(app.quitRequested);
    app.quitRequested = true;
    EXPECT_EQ(window.runMessageLoop(), 0);
    // A quit request ends the pump without a destroy message, so the closing hook has not run.
    EXPECT_EQ(app.windowClosings(), 0);
    app.shutdown();
}

// The game's parts made by init, recorded: the states log every call, the cursor its steps and draws.
namespace {

using apptest::Journal;
using apptest::nameOf;
using apptest::RecordingState;

// Steps and scales are written with std::to_string, which gives six decimals, so expected entries
// have to be built the same way. The journal is held by reference and must outlive the cursor,
// because the destructor writes to it as well.
class RecordingCursor : public HOG::IGameCursor {
public:
    explicit RecordingCursor(Journal& journal) : mJournal(journal) {}
    ~RecordingCursor() override { mJournal.push_back("cursor delete"); }
    void update(float dt) override { mJournal.push_back("cursor update " + std::to_string(dt)); }
    void draw(float scale) override { mJournal.push_back("cursor draw " + std::to_string(scale)); }

private:
    Journal& mJournal;
};

// Stands for the sound player, of which the tests see the making and the deletion. The making is
// logged by the application's factory, the deletion here.
class RecordingPart : public HOG::IGamePart {
public:
    explicit RecordingPart(Journal& journal) : mJournal(journal) {}
    ~RecordingPart() override { mJournal.push_back("sounds delete"); }

private:
    Journal& mJournal;
};

class RecordingApplication : public GameApplication {
public:
    explicit RecordingApplication(Journal& journal) : journal(journal) {}

    // The caller owns the backend. The raw pointer kept here lets a test count presents, and it is
    // valid only while the render system holds the backend.
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override {
        auto b = std::make_unique<QX::Platform::RecordingRenderBackend>(script);
        backend = b.get();
        return b;
    }

    Journal& journal;
    // Shared with the backend, so a test can queue device results after the device has been
    // created.
    std::shared_ptr<QX::Platform::RecordingScript> script = std::make_shared<QX::Platform::RecordingScript>();
    QX::Platform::RecordingRenderBackend* backend = nullptr;

protected:
    std::unique_ptr<HOG::IGameCursor> makeCursorManager() override {
        journal.push_back("make cursor");
        return std::make_unique<RecordingCursor>(journal);
    }
    std::unique_ptr<HOG::IAppState> makeMainMenu() override { return state("MainMenu"); }
    std::unique_ptr<HOG::IAppState> makeGame() override { return state("Game"); }
    std::unique_ptr<HOG::IAppState> makeAuthorsMovie() override { return state("AuthorsMovie"); }
    std::unique_ptr<HOG::IGamePart> makeEventSoundPlayer() override {
        journal.push_back("make sounds");
        return std::make_unique<RecordingPart>(journal);
    }
    std::unique_ptr<HOG::IAppState> makeLogoState() override { return state("LogoGameState"); }

private:
    // The entry is written before the state is built, so the journal shows the order in which init
    // asks for its parts.
    std::unique_ptr<HOG::IAppState> state(const char* name) {
        journal.push_back(std::string("make ") + name);
        return std::make_unique<RecordingState>(name, journal);
    }
};

TEST(GameApplicationTest, TheTitleIsTheLocalisedTitleTextAndTheSystemCursorIsHidden) {
    GameApplication app;
    // Asserted first so that a missing text fails here, by its key, and not as a puzzling mismatch
    // of titles below. No init is needed: the constructor already sets the title and the cursor
    // flag.
    ASSERT_TRUE(app.textManager->hasText("PELLMORA_TITLE"));
    EXPECT_EQ(app.name, QX::toNarrowString(app.textManager->getText("PELLMORA_TITLE")));
    EXPECT_EQ(app.windowInfo->hideSystemCursor, 1);
    app.shutdown();
}

// The game application without a cursor manager, as it is where no cursor scene loads.
class NoCursorApplication : public GameApplication {
protected:
    // Null is a valid answer: init, update and shutdown all have to work without a cursor.
    std::unique_ptr<HOG::IGameCursor> makeCursorManager() override { return nullptr; }
};

TEST(GameApplicationTest, TheSystemCursorStaysHiddenOnlyWhereTheGameDrawsItsOwn) {
    {
        NoCursorApplication app;  // no cursor manager: the player keeps the system arrow
        app.init();
        // Construction sets the flag to 1, and init has to take it back to 0 when no cursor was
        // made, or the player would see no pointer at all. The block ends this application before
        // the next one is built, as both answer to GameApplication::instance().
        EXPECT_EQ(app.windowInfo->hideSystemCursor, 0);
        app.shutdown();
    }
    Journal journal;
    RecordingApplication app(journal);
    app.init();
    EXPECT_EQ(app.windowInfo->hideSystemCursor, 1);
    app.shutdown();
}

TEST(GameApplicationTest, InitMakesThePartsInOrderAndActivatesTheLogoAtItsRegistration) {
    Journal journal;
    RecordingApplication app(journal);
    ASSERT_TRUE(app.particleSystem->autoUpdate());
    app.init();
    // The logo is made last and is the one state loaded here; previous=- records that no state was
    // active before it. Registering it earlier would activate it before the other states exist.
    EXPECT_EQ(journal, (Journal{"make cursor", "make MainMenu", "make Game", "make AuthorsMovie", "make sounds",
                                "make LogoGameState", "LogoGameState load", "LogoGameState onActivate previous=-"}));
    HOG::AppStateManager& states = HOG::AppStateManager::instance();
    EXPECT_EQ(nameOf(states.current()), "LogoGameState");
    EXPECT_EQ(states.stateCount(), 4u);
    for (const char* name : {"MainMenu", "Game", "AuthorsMovie"}) EXPECT_FALSE(states.findState(name)->loaded) << name;
    // It was on before init, as asserted above, so init is what turns it off.
    EXPECT_FALSE(app.particleSystem->autoUpdate());
    EXPECT_NE(app.lexBindedFunctionManager->findFunction("setState"), nullptr);
    // A second init makes and registers nothing more.
    journal.clear();
    app.init();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(states.stateCount(), 4u);
    app.shutdown();
}

TEST(GameApplicationTest, TheFrameStepReachesTheStateAndTheCursorClampedToATenth) {
    struct Case {
        float frame;
        std::string step;
    };
    // 0.25 is cut to 0.1, 0.05 passes, 0.1 is the limit itself, and 0.0 stays zero, so there is no
    // lower bound. The state and the cursor receive the same clamped value, the state first.
    for (const Case& c : {Case{0.25f, std::to_string(0.1f)}, Case{0.05f, std::to_string(0.05f)},
                          Case{0.1f, std::to_string(0.1f)}, Case{0.0f, std::to_string(0.0f)}}) {
        SCOPED_TRACE(c.frame);
        Journal journal;
        RecordingApplication app(journal);
        app.init();
        journal.clear();
        app.timerManager->setFrameTime(c.frame);
        app.update();
        EXPECT_EQ(journal, (Journal{"LogoGameState update " + c.step, "cursor update " + c.step}));
        app.shutdown();
    }
}

TEST(GameApplicationTest, AnUnloadedCurrentStateIsNeitherUpdatedNorDrawnButTheCursorIs) {
    Journal journal;
    RecordingApplication app(journal);
    // The window size is set before createDevice, and render needs the device for the draw entries
    // expected below.
    app.windowInfo->width = 800;
    app.windowInfo->height = 600;
    app.renderSystem->createDevice();
    ASSERT_NE(app.renderSystem->getDevice(), nullptr);
    app.init();

    journal.clear();
    app.timerManager->setFrameTime(0.02f);
    app.update();
    app.render();
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0], "LogoGameState update " + std::to_string(0.02f));
    EXPECT_EQ(journal[1], "cursor update " + std::to_string(0.02f));
    EXPECT_EQ(journal[2], "LogoGameState render");
    // The scale depends on how the scene fits the window, so only the start of the entry is
    // compared: rfind with position 0 matches at the front or not at all.
    EXPECT_EQ(journal[3].rfind("cursor draw ", 0), 0u) << journal[3];  // after the scene image, at the fit

    // The flag is cleared by hand while the state stays current, so the check is on loaded and not
    // on whether a current state exists. The frame time of 0.02 set earlier still applies.
    HOG::AppStateManager::instance().current()->loaded = false;
    journal.clear();
    app.update();
    app.render();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0], "cursor update " + std::to_string(0.02f));
    EXPECT_EQ(journal[1].rfind("cursor draw ", 0), 0u) << journal[1];
    app.shutdown();
}

TEST(GameApplicationTest, APresentThatFindsTheDeviceLostMarksItAndTheNextFrameDrawsNothing) {
    Journal journal;
    RecordingApplication app(journal);
    app.windowInfo->width = 800;
    app.windowInfo->height = 600;
    app.renderSystem->createDevice();
    app.init();
    // The first render draws and then gets this result from its present, which marks the device
    // lost. The cooperative result queued next answers the second render, which stops before
    // drawing.
    app.script->presentResults.push_back(QX::Platform::DeviceResult::DeviceLost);
    app.script->cooperativeResults.push_back(QX::Platform::DeviceResult::DeviceLost);
    journal.clear();
    app.render();
    EXPECT_EQ(journal.front(), "LogoGameState render");
    EXPECT_TRUE(app.renderSystem->isDeviceLost());
    // Read after the first frame, so an equal count later means the second frame did not present.
    const int presents = app.backend->device()->presents;
    journal.clear();
    app.render();  // still lost: no drawing, no end of scene, no present
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(app.backend->device()->presents, presents);
    app.shutdown();
}

TEST(GameApplicationTest, ShutDownDeactivatesWithoutUnloadAndDeletesInOrder) {
    Journal journal;
    {
        RecordingApplication app(journal);
        app.init();
        // Moves away from the logo, so the journal shows that it is the current state that gets
        // deactivated.
        HOG::AppStateManager::instance().setState("Game");
        journal.clear();
        app.shutdown();
        // The current state is told that it is itself the next one, and no unload entry appears.
        // The logo is deleted first although it was made last; the sounds follow the states, and
        // the cursor, made first, goes last.
        EXPECT_EQ(journal, (Journal{"Game onDeactivate next=Game", "LogoGameState delete", "MainMenu delete",
                                    "Game delete", "AuthorsMovie delete", "sounds delete", "cursor delete"}));
        EXPECT_EQ(HOG::AppStateManager::instancePtr(), nullptr);
        EXPECT_EQ(app.cursor(), nullptr);
        journal.clear();
    }
    // The journal was cleared after shutdown, so an entry here would mean that the application's
    // destructor repeated part of the work.
    EXPECT_TRUE(journal.empty());
}

TEST(GameApplicationTest, TheStandInStatesAreRegisteredUnderTheGameNames) {
    NoCursorApplication app;
    app.init();
    HOG::AppStateManager& states = HOG::AppStateManager::instance();
    EXPECT_EQ(nameOf(states.current()), "LogoGameState");
    for (const char* name : {"LogoGameState", "MainMenu", "Game", "AuthorsMovie"})
        EXPECT_NE(states.findState(name), nullptr) << name;
    // The argument is bound when the function is made, so call needs none. The unique_ptr frees
    // the function at the end of the test.
    std::unique_ptr<QX::IFunction> toGame(app.lexBindedFunctionManager->makeBoundFunction("setState", {"Game"}));
    toGame->call();
    EXPECT_EQ(nameOf(states.current()), "Game");
    app.timerManager->setFrameTime(0.02f);
    app.update();  // a stand-in does nothing, and there is no cursor
    EXPECT_EQ(app.cursor(), nullptr);
    app.shutdown();
    EXPECT_EQ(HOG::AppStateManager::instancePtr(), nullptr);
}

// On the demo content: the real logo and credits states and the five demo cursors, the system
// arrow hidden over them unless the player's option asks for it.
class ArrowOptionApplication : public GameApplication {
protected:
    // With the option on, update has to clear the hide flag even though the game has a cursor of
    // its own.
    bool systemCursorOption() const override { return true; }
};

TEST(GameApplicationTest, TheDemoContentGivesTheLogosTheCreditsAndTheCursors) {
    {
        GameApplication app;
        app.init();
        HOG::AppStateManager& states = HOG::AppStateManager::instance();
        auto* logo = dynamic_cast<HOG::LogoGameState*>(states.current());
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->logos().size(), 2u);
        EXPECT_NE(dynamic_cast<HOG::AuthorsMovie*>(states.findState("AuthorsMovie")), nullptr);
        auto* cursors = dynamic_cast<HOG::GameCursorManager*>(app.cursor());
        ASSERT_NE(cursors, nullptr);
        EXPECT_EQ(cursors->cursorCount(), 5u);
        EXPECT_EQ(&HOG::GameCursorManager::instance(), cursors);
        app.timerManager->setFrameTime(0.02f);
        app.update();
        EXPECT_EQ(app.windowInfo->hideSystemCursor, 1);
        app.shutdown();
        EXPECT_EQ(HOG::GameCursorManager::instancePtr(), nullptr);
    }
    ArrowOptionApplication app;
    app.init();
    // Makes sure a cursor exists, so the 0 below comes from the option and not from a missing
    // cursor manager.
    ASSERT_NE(app.cursor(), nullptr);
    app.timerManager->setFrameTime(0.02f);
    app.update();
    EXPECT_EQ(app.windowInfo->hideSystemCursor, 0);
    app.shutdown();
}

}  // namespace
