// The credits state: where it returns to, the menu music from the game and back, a state without a
// scene, the owner-checked binding, the button through the UI manager's queue, and the settings.
#include "game/core/authors_movie.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "animationeditor/scene_node.h"
#include "game/core/app_state_manager.h"
#include "game/support/stand_in_app_state.h"
#include "input/input_manager_win_mac.h"
#include "memory/engine_allocators.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"
#include "script/lex_binder.h"
#include "support/scripted_keys.h"
#include "support/sound_world.h"
#include "support/sprite_fixtures.h"
#include "ui/ui_button.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// Runs the credits state inside a small world held in memory: CreditsWorld feeds it files, sounds,
// a mouse that reports nothing and a keyboard whose state is written by hand. The tests choose a
// state to come from, set returnToMainMenu, switch to the credits, and then leave by Escape, by
// the window's button or by a direct switch. After leaving they check what the credits took on
// entry: the scene, the window, the script binding and the music. The manager owns the credits
// state, so the tests reach it through a plain pointer.
class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

// A plain scene keyed at frames 0 and 48, so its clock runs.
const char kCreditsScene[] =
    "<?xml version=\"1.0\"?>\n<Scene><Object name=\"roll\"><Parameters Enable=\"1\" scaleX=\"1\" scaleY=\"1\"/>"
    "<frames loop=\"1\"><frame StartFrame=\"0\"><Attributes Y=\"0\" scaleX=\"1\" scaleY=\"1\"/></frame>"
    "<frame StartFrame=\"48\"><Attributes Y=\"-100\" scaleX=\"1\" scaleY=\"1\"/></frame></frames></Object></Scene>";

// The child's id is what findChild looks up, and the command is the script name the credits bind
// while they are showing. Changing either here breaks the button test.
const char kWindow[] = R"(authors_wnd = {
    id = "authors_wnd", class = "UIWidget", size = { 400, 300 },
    childs = { { id = "back", class = "UIButton", position = { 10, 10 }, size = { 100, 40 } } },
    events = { { element = "back", slot = "clicked", command = "changeState" } },
})";

// The name goes into the attribute as it stands, without escaping, so it must hold no quotes or
// markup.
std::string config(const std::string& scene) {
    return "<root><AuthorsMovieConfig><animSceneFileName v=\"" + scene + "\"/></AuthorsMovieConfig></root>";
}

// Files and sounds in memory, the recording device, the UI manager, the keyboard, and the states:
// a stand-in logo first, then the main menu, the game and the credits.
struct CreditsWorld {
    // An empty settings string adds no settings file at all, which is a different case from a file
    // without the credits' section. The files are in place before a state is switched to, because
    // the credits look for them when shown.
    explicit CreditsWorld(const std::string& settings = config("credits_xml")) : input(nullptr) {
        sound.addFile("menu_sound", QXTest::oggTone(44100));
        sound.addFile("credits_xml", kCreditsScene);
        sound.addFile("authors_ui", kWindow);
        if (!settings.empty()) sound.addFile("authors_movie_config_xml", settings);
        input.startDevices(&mouseSource, &keySource);
        states.addState(std::make_unique<HOG::StandInAppState>("LogoGameState"));
        states.addState(std::make_unique<HOG::StandInAppState>("MainMenu"));
        states.addState(std::make_unique<HOG::StandInAppState>("Game"));
        auto movie = std::make_unique<HOG::AuthorsMovie>();
        // The pointer is taken before the move, since the unique_ptr is null afterwards.
        credits = movie.get();
        states.addState(std::move(movie));
    }
    std::string current() { return states.current()->getName(); }
    // Fakes the edge of a key coming up: down in the previous table, up in the current one. The
    // next update of the credits takes that as the wish to leave.
    void releaseEscape() {
        QX::KeyboardDevice& keys = *input.keyboard();
        keys.previousKeys[QX::Platform::VK::Escape] = 0x80;
        keys.keys[QX::Platform::VK::Escape] = 0;
    }
    // Nothing in these tests polls the keyboard, so a faked release would stay in the tables and
    // end the next showing at its first update. Clearing the previous state removes the edge.
    void calmKeys() { input.keyboard()->previousKeys[QX::Platform::VK::Escape] = 0; }

    // Members are destroyed from the last to the first, so the states go while the UI, the
    // bindings, the input and the sounds they use still exist. Keep states below them.
    QXTest::SoundWorld sound;
    QX::EngineAllocators allocators;
    QXTest::RecordingFrame frame;
    StillMouse mouseSource;
    QXTest::ScriptedKeys keySource;
    QX::InputManager input;
    QX::LexBindedFunctionManager actions;
    QX::UIManager ui;
    HOG::AppStateManager states;
    HOG::AuthorsMovie* credits = nullptr;
};

TEST(AuthorsMovieTest, EscapeReturnsWhereTheCreditsCameFrom) {
    struct Case {
        const char* from;
        bool returnToMainMenu;
        const char* to;
    };
    // From the main menu's options, from the in-game options, and at the end of the game.
    for (const Case c :
         {Case{"MainMenu", true, "MainMenu"}, Case{"Game", false, "Game"}, Case{"Game", true, "MainMenu"}}) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        CreditsWorld w;
        w.states.setState(c.from);
        // The flag, not the state the credits came from, picks the target: Game with true goes to
        // MainMenu, Game with false goes back to Game.
        w.credits->returnToMainMenu = c.returnToMainMenu;
        w.states.setState("AuthorsMovie");
        ASSERT_TRUE(w.credits->creditsLoaded());
        ASSERT_NE(w.credits->window(), nullptr);
        w.credits->update(0.1f);
        EXPECT_EQ(w.current(), "AuthorsMovie");
        w.credits->render();
        w.releaseEscape();
        w.credits->update(0.1f);  // returns at once after the switch, which unloaded the credits
        EXPECT_EQ(w.current(), c.to);
        EXPECT_FALSE(w.credits->creditsLoaded());
        EXPECT_EQ(w.credits->window(), nullptr);
        // The script name must go with the window, or a later command would still call into a
        // state that is no longer showing.
        EXPECT_EQ(w.actions.findFunction("changeState"), nullptr);
    }
}

TEST(AuthorsMovieTest, FromTheGameTheMenuMusicStartsInGroupOneLoopedAndStopsOnlyTowardsTheGame) {
    struct Case {
        bool returnToMainMenu;
        bool playingAfter;
    };
    // Going back to the game stops the music the credits started. Going to the menu leaves the
    // same handle playing, so the menu carries on with it without a break.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.returnToMainMenu ? "back to the menu" : "back to the game");
        CreditsWorld w;
        w.states.setState("Game");
        w.credits->returnToMainMenu = c.returnToMainMenu;
        w.states.setState("AuthorsMovie");
        const unsigned int handle = w.credits->musicHandle();
        ASSERT_NE(handle, 0u);
        EXPECT_TRUE(w.sound.sounds().isPlaying(handle));
        const unsigned int id = w.sound.sounds().getSoundId("menu_sound");
        ASSERT_NE(id, 0u);
        const QX::SoundBuffer* buffer = w.sound.sounds().soundBuffer(id);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->group, 1);
        EXPECT_TRUE(buffer->looped);
        // The id taken by getSoundId is released before the switch, so the last check depends on
        // what the credits do with their own handle.
        w.sound.sounds().releaseSound(id);
        w.credits->changeState();
        EXPECT_EQ(w.sound.sounds().isPlaying(handle), c.playingAfter);
    }
    // From the main menu the music is already playing: nothing is started.
    CreditsWorld w;
    w.states.setState("MainMenu");
    w.states.setState("AuthorsMovie");
    EXPECT_EQ(w.credits->musicHandle(), 0u);
}

TEST(AuthorsMovieTest, WithoutASceneEscapeStillLeavesAndNoWindowIsLeftBehind) {
    CreditsWorld w(config("missing_xml"));
    w.states.setState("MainMenu");
    // Counted before the first showing. Each round must add one root and be back at this number
    // after ui.update, so a window left behind fails in the round that leaks it.
    const size_t roots = w.ui.roots().size();
    w.credits->returnToMainMenu = true;
    for (int i = 0; i < 10; ++i) {
        w.states.setState("AuthorsMovie");
        EXPECT_FALSE(w.credits->creditsLoaded());
        ASSERT_NE(w.credits->window(), nullptr);
        EXPECT_EQ(w.ui.roots().size(), roots + 1);
        w.credits->render();  // the window alone
        w.calmKeys();
        w.credits->update(0.1f);
        EXPECT_EQ(w.current(), "AuthorsMovie");
        w.releaseEscape();
        w.credits->update(0.1f);
        EXPECT_EQ(w.current(), "MainMenu");
        w.calmKeys();
        w.ui.update();
        EXPECT_EQ(w.ui.roots().size(), roots);
    }
}

TEST(AuthorsMovieTest, MissingSettingsLeaveTheStateWithoutAScene) {
    // The first settings leave the file out, the second give a document without the
    // AuthorsMovieConfig element. Both must still let the state be entered and left.
    for (const std::string& settings : {std::string(), std::string("<root><Other/></root>")}) {
        CreditsWorld w(settings);
        w.states.setState("AuthorsMovie");
        EXPECT_FALSE(w.credits->creditsLoaded());
        EXPECT_EQ(w.credits->animSceneFileName(), "");
        EXPECT_EQ(w.credits->scene(), nullptr);
        w.states.setState("MainMenu");
    }
    // A long name is cut to its first 127 characters.
    CreditsWorld w(config(std::string(200, 'c')));
    w.states.setState("AuthorsMovie");
    EXPECT_EQ(w.credits->animSceneFileName(), std::string(127, 'c'));
    w.states.setState("MainMenu");
}

TEST(AuthorsMovieTest, AnotherObjectsBindingOfTheNameIsLeftAlone) {
    struct Other {
        int calls = 0;
        void hit() { ++calls; }
    } other;
    // The world is declared after other, so it is destroyed first and the binder never outlives
    // the object it points to.
    CreditsWorld w;
    auto* foreign = new QX::LexBinder<Other>(&other, &Other::hit);
    // The name is taken before the credits are shown. They must neither replace this binding on
    // entry nor remove it on leaving, so both lookups return the same pointer.
    ASSERT_TRUE(w.actions.registerFunction("changeState", foreign));
    w.states.setState("AuthorsMovie");
    EXPECT_EQ(w.actions.findFunction("changeState"), foreign);
    w.states.setState("MainMenu");
    EXPECT_EQ(w.actions.findFunction("changeState"), foreign);
    w.actions.findFunction("changeState")->invoke();
    EXPECT_EQ(other.calls, 1);
}

TEST(AuthorsMovieTest, TheWindowsButtonLeavesThroughTheUIManagersQueue) {
    CreditsWorld w;
    w.states.setState("MainMenu");
    w.credits->returnToMainMenu = true;
    // The second round shows that the window and its listener are built anew after the first tree
    // was freed.
    for (int round = 0; round < 2; ++round) {
        w.states.setState("AuthorsMovie");
        ASSERT_NE(w.credits->window(), nullptr);
        auto* back = dynamic_cast<QX::UIButton*>(w.credits->window()->findChild("back"));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->listeners().size(), 1u);
        // The listener switches states, which removes the very window whose list the queue walks.
        w.ui.queueEvent(back, const_cast<std::vector<QX::IFunction*>*>(&back->listeners()));
        w.ui.runQueuedEvents();
        EXPECT_EQ(w.current(), "MainMenu");
        EXPECT_EQ(w.credits->window(), nullptr);
        w.ui.update();  // the removed tree is freed here
    }
}

TEST(AuthorsMovieTest, EachShowingPlaysTheSceneFromItsStart) {
    CreditsWorld w;
    w.states.setState("MainMenu");
    w.credits->returnToMainMenu = true;
    w.states.setState("AuthorsMovie");
    ASSERT_NE(w.credits->scene(), nullptr);
    w.credits->update(1.0f);
    // The clock is read from the scene's child, the object that carries the key frames. One update
    // of 1.0 puts it at 1.0, and a new showing has to begin at 0 again.
    EXPECT_FLOAT_EQ(w.credits->scene()->getChildren().at(0)->getTrack().time, 1.0f);
    w.states.setState("MainMenu");
    w.states.setState("AuthorsMovie");
    ASSERT_NE(w.credits->scene(), nullptr);
    EXPECT_TRUE(w.credits->scene()->isPlaying());
    EXPECT_FLOAT_EQ(w.credits->scene()->getChildren().at(0)->getTrack().time, 0.0f);
    w.states.setState("MainMenu");
}

}  // namespace
