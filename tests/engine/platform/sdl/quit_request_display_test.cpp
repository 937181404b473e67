// A quit request seen while a script runs: a close of the window waiting in the queue (left there for
// the pump) or a termination signal stops a script that never ends, and once the pump has taken the
// request scripts run again.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window.h"
#include "platform/window_message.h"
#include "script/lua_limits.h"
#include "script/lua_script_2.h"
#include "support/test_support.h"

namespace {

// The check looks at the queue at most every 20 ms.
void letTheCheckLookAgain() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

// Takes every waiting event; true when one of them closed the window.
bool takeAll(QX::Platform::Window& window) {
    bool closed = false;
    std::vector<QX::Platform::WindowMessage> messages;
    while (window.takeEvent(messages)) {
    }
    for (const auto& m : messages) closed = closed || m.kind == QX::Platform::MessageKind::Destroy;
    return closed;
}

bool scriptRunsToItsEnd() {
    QX::LuaScript script;
    return script.runText("for i = 1, 300000 do end", "short");
}

}  // namespace

TEST(QuitRequestDisplayTest, ACloseOrATerminationSignalStopsARunningScript) {
    ASSERT_TRUE(QX::Platform::initVideo());
    std::unique_ptr<QX::Platform::Window> window = QX::Platform::Window::create("quit", {64, 64});
    ASSERT_NE(window, nullptr);
    struct sigaction previousTerm {
    }, previousInt{};
    sigaction(SIGTERM, nullptr, &previousTerm);
    sigaction(SIGINT, nullptr, &previousInt);
    QX::Platform::takeOverTerminationSignals();
    QX::setScriptStopCheck(QX::Platform::quitRequested);
    QX::setScriptInstructionBudget(0);  // only a quit request can end the loop below
    takeAll(*window);
    letTheCheckLookAgain();
    EXPECT_FALSE(QX::Platform::quitRequested());
    EXPECT_TRUE(scriptRunsToItsEnd());

    // The close waits in the queue: a script stops, and the pump still finds the close.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(QX::Platform::sdlWindow(*window));
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    letTheCheckLookAgain();
    {
        QXTest::LogCapture log;
        QX::LuaScript script;
        EXPECT_FALSE(script.runText("while true do end", "@ui/spin.lua"));
        EXPECT_TRUE(log.contains("ERROR: script ui/spin.lua stopped: the program is quitting"));
    }
    EXPECT_TRUE(takeAll(*window));
    letTheCheckLookAgain();
    EXPECT_FALSE(QX::Platform::quitRequested());
    EXPECT_TRUE(scriptRunsToItsEnd());

    // A termination signal the same way, until the pump takes it as the window's close.
    raise(SIGTERM);
    {
        QX::LuaScript script;
        EXPECT_FALSE(script.runText("while true do end", "spin"));
    }
    EXPECT_TRUE(takeAll(*window));
    EXPECT_FALSE(QX::Platform::quitRequested());
    EXPECT_TRUE(scriptRunsToItsEnd());

    QX::setScriptStopCheck(nullptr);
    QX::setScriptInstructionBudget(QX::kDefaultScriptInstructionBudget);
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    window.reset();
}
