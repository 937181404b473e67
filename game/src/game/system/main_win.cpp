// The program's entry: one copy per user, the window, the engine's frame and the message pump.
#include <memory>

#include "app/application.h"
#include "app/main_window.h"
#include "base/log_system.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "game/core/game_application.h"
#include "game/system/player_channel.h"
#include "input/input_manager_win_mac.h"
#include "memory/memory_manager.h"
#include "platform/posix/single_instance.h"
#include "platform/sdl/window.h"
#include "render/render_system_dx8.h"
#include "script/lua_limits.h"

// Leak reports of the sanitizer build from the system libraries behind the window (D-Bus, X and the
// GL driver keep allocations for the life of the process); the program's own leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libSDL2\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libGLX\n"
           "leak:libEGL\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}

// Present in the sanitizer build only.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace {

constexpr char kMutexName[] = "OstrumEngineApplicationInterprocessMutex";
constexpr char kWindowClass[] = "Pellmora";

// Kept for the life of the process: the lock and the socket that hears raise requests.
std::unique_ptr<QX::Platform::SingleInstance> gInstance;

// True when another copy runs; that copy has been asked to come forward.
bool checkSingleInstance() {
    bool otherRuns = false;
    gInstance =
        QX::Platform::SingleInstance::acquire(QX::Platform::SingleInstance::defaultLockPath(kMutexName),
                                              QX::Platform::SingleInstance::defaultSocketName(kWindowClass), otherRuns);
    return otherRuns;
}

}  // namespace

int main() {
    // 1. One copy only; a second ends before it starts anything.
    if (checkSingleInstance()) return 1;
    // 2-3. Timer resolution and the threads library need nothing here. Video starts after the check.
    // Without video there is no window to play in: that is a failed start, not a second copy.
    if (!QX::Platform::initVideo()) return 2;
    // 4. The memory manager, first of the engine's objects and last to go.
    auto memoryManager = std::make_unique<QX::MemoryManager>();
    // 5. The base folders.
    QX::initPaths();
    // 6. The application; its constructor starts every engine manager.
    auto* app = new GameApplication();
    // 7. Nothing below may reset a device that does not exist yet.
    app->running = false;
    // 8. The main window.
    const QX::ConfigManager::Platform* platform = app->configManager->currentPlatform;
    std::unique_ptr<QX::Platform::Window> window =
        QX::Platform::Window::create(app->name, platform ? platform->resolution : QX::Vector2i{1024, 768});
    if (!window) {
        app->shutdown();
        delete app;
        QX::Platform::quitVideo();
        return 2;
    }
    app->windowInfo->window = window.get();
    QX::MainWindow mainWindow(*app, *window, gInstance.get());
    mainWindow.create();
    // 9. The render device on the window.
    app->renderSystem->createDevice();
    // 10. The input devices; a scripted player (tests only, off unless asked for) stands in for the
    // mouse and the keyboard.
    std::string playerError;
    std::unique_ptr<HOG::ScriptedPlayer> player = HOG::startScriptedPlayer(*app, playerError);
    if (!playerError.empty()) {
        QX::log("Scripted player: %s", playerError.c_str());
        app->shutdown();
        delete app;
        window.reset();
        QX::Platform::quitVideo();
        return 3;
    }
    app->inputManager->startDevices(player.get(), player.get());
    app->setFrameWatcher(player.get());
    // 11. The game's own start.
    app->init();
    // 12.
    app->running = true;
    // 13. From here a termination request closes the window; before, it ends the start at once.
    QX::Platform::takeOverTerminationSignals();
    // A script that never ends hears a quit request too.
    QX::setScriptStopCheck(QX::Platform::quitRequested);
    QX::log("Message pump running");
    mainWindow.runMessageLoop();
    // A script still running on a loading thread is stopped: the shut-down waits for that thread.
    QX::Platform::notePumpEnded();
    if (player) player->programEnded();
    // 14.
    app->shutdown();
    delete app;
    // The devices that read the player went with the application.
    const bool playerFailed = player && (player->failed() || !player->finished());
    player.reset();
    // 15. The window goes after the application and its GL context; then video ends and the memory
    // manager is deleted.
    window.reset();
    // The sanitizer build looks for leaks now, while the libraries that the end of video unloads are
    // still there to be named (and their own allocations suppressed above).
    if (__lsan_do_leak_check) __lsan_do_leak_check();
    QX::setScriptStopCheck(nullptr);
    QX::Platform::quitVideo();
    memoryManager.reset();
    gInstance.reset();
    return playerFailed ? 3 : 0;
}
