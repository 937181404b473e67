// The menu music on OpenAL's loopback device: it starts a second after entering, in group 1 and
// looped, keeps playing into the credits and back, and stops on the way into the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/app_state_manager.h"
#include "game/support/stand_in_app_state.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/main_menu_state/main_menu.h"
#include "main_menu_world.h"
#include "script/lex_binder.h"
#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_oal.h"
#include "support/sound_world.h"

namespace {

// No UI manager: the menu runs with its sound and states only.
struct MusicWorld {
    MusicWorld() {
        sound.addFile("menu_sound", QXTest::oggTone(44100 * 4));
        auto created = std::make_unique<HOG::MainMenu>();
        menu = created.get();
        states.addState(std::make_unique<HOG::StandInAppState>("LogoGameState"));
        states.addState(std::move(created));
        states.addState(std::make_unique<HOG::StandInAppState>("Game"));
        states.addState(std::make_unique<HOG::StandInAppState>("AuthorsMovie"));
        states.setState("LogoGameState");
    }
    // The handles of the menu music playing now.
    size_t musicPlaying() {
        size_t n = 0;
        for (unsigned int handle = 1; handle < unsigned(QX::SoundManager::kHandleSlots); ++handle) {
            const QX::Sound* s = sound.sounds().sound(handle);
            if (s && s->buffer && s->buffer->name == "menu_sound" && sound.sounds().isPlaying(handle)) ++n;
        }
        return n;
    }
    void step(float dt) {
        menu->update(dt);
        sound.sounds().update();
    }

    QXTest::TempDir dataDir;
    QXTest::ScopedEnv dataHome{"XDG_DATA_HOME", dataDir.path().c_str()};
    QXTest::SoundWorld sound;
    QX::LexBindedFunctionManager actions;
    HOG::ProfileSystem profiles;
    HOG::AppStateManager states;
    HOG::MainMenu* menu = nullptr;
};

TEST(MainMenuMusicTest, StartsASecondAfterEnteringInGroupOneLooped) {
    MusicWorld w;
    w.states.setState("MainMenu");
    w.step(0.6f);
    EXPECT_EQ(w.sound.sounds().getSoundId("menu_sound"), 0u);
    EXPECT_EQ(w.musicPlaying(), 0u);
    w.step(0.4f);
    EXPECT_TRUE(w.menu->musicStarted);
    EXPECT_EQ(w.musicPlaying(), 1u);
    const unsigned int id = w.sound.sounds().getSoundId("menu_sound");
    ASSERT_NE(id, 0u);
    const QX::SoundBuffer* buffer = w.sound.sounds().soundBuffer(id);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->group, 1);
    EXPECT_TRUE(buffer->looped);
    EXPECT_EQ(buffer->priority, 1u);
    EXPECT_FLOAT_EQ(buffer->volume, 1.0f);
    // Only once.
    w.step(2.0f);
    EXPECT_EQ(w.musicPlaying(), 1u);
}

TEST(MainMenuMusicTest, TheCreditsKeepItAndTheGameStopsIt) {
    MusicWorld w;
    w.states.setState("MainMenu");
    w.step(1.0f);
    ASSERT_EQ(w.musicPlaying(), 1u);

    // Into the credits and back: the music goes on and is not started again.
    w.states.setState("AuthorsMovie");
    w.sound.sounds().update();
    EXPECT_EQ(w.musicPlaying(), 1u);
    w.states.setState("MainMenu");
    EXPECT_TRUE(w.menu->musicStarted);
    w.step(1.5f);
    EXPECT_EQ(w.musicPlaying(), 1u);

    // Into the game: group 1 stops; back from the game it starts again a second later.
    w.states.setState("Game");
    w.sound.sounds().update();
    EXPECT_EQ(w.musicPlaying(), 0u);
    w.states.setState("MainMenu");
    EXPECT_FALSE(w.menu->musicStarted);
    w.step(0.5f);
    EXPECT_EQ(w.musicPlaying(), 0u);
    w.step(0.5f);
    EXPECT_EQ(w.musicPlaying(), 1u);
}

}  // namespace
