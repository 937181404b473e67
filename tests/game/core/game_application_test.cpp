// The game's application object as the entry drives it: title, step, closing hook and quitting.
#include "game/core/game_application.h"

#include <gtest/gtest.h>

#include "files/config_manager.h"
#include "input/input_manager_win_mac.h"
#include "app/main_window.h"
#include "platform/sdl/keyboard.h"
#include "support/fake_window_system.h"
#include "support/scripted_keys.h"
#include "base/timer_manager.h"

using QXTest::ScriptedKeys;

TEST(GameApplicationTest, TitleSingletonAndClampedStep) {
    GameApplication app;
    EXPECT_EQ(app.name, "Pellmora");
    EXPECT_EQ(&GameApplication::instance(), &app);
    EXPECT_EQ(gApplication, &app);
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
    system.events.push_back({QXTest::message(QX::Platform::MessageKind::Destroy)});
    system.events.push_back({QXTest::message(QX::Platform::MessageKind::Destroy)});
    EXPECT_EQ(window.runMessageLoop(), 0);
    EXPECT_EQ(app.windowClosings(), 1);
    EXPECT_FALSE(app.running);
    app.shutdown();
}

TEST(GameApplicationTest, ReleasingEscapeAsksToQuitAndThePumpEnds) {
    GameApplication app;
    QXTest::FakeWindowSystem system;
    QX::MainWindow window(app, system);
    window.create();
    ScriptedKeys keys;
    app.inputManager->startDevices(nullptr, &keys);
    keys.table[QX::Platform::VK::Escape] = 0x80;
    EXPECT_TRUE(window.runPass());
    EXPECT_FALSE(app.quitRequested);  // held, not released
    keys.table[QX::Platform::VK::Escape] = 0;
    EXPECT_TRUE(window.runPass());
    EXPECT_TRUE(app.quitRequested);
    EXPECT_EQ(window.runMessageLoop(), 0);
    EXPECT_EQ(app.windowClosings(), 0);
    app.shutdown();
}
