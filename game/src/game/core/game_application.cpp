// The game's application object.
#include "game/core/game_application.h"

#include <algorithm>

#include "input/input_manager_win_mac.h"
#include "platform/posix/clock.h"
#include "platform/sdl/keyboard.h"
#include "render/render_system_dx8.h"
#include "base/timer_manager.h"

GameApplication::GameApplication() {
    // The localised title text replaces this once the text manager reads the string tables.
    name = "Pellmora";
}

GameApplication::~GameApplication() = default;

void GameApplication::init() {
    // The app states and the game's singletons are made here, and the first state is activated.
}

void GameApplication::onShutdown() {
    // The current state is deactivated and the app states and game singletons are deleted here.
}

void GameApplication::update() {
    const QX::TimerManager* timers = QX::TimerManager::instancePtr();
    mLastStep = std::min(timers ? timers->frameTime() : 0.0f, 0.1f);
    // The current app state's update (when it is active), then the game cursor's animation.

    // Until the main menu offers a way out, Escape ends the game, as leaving from the menu would.
    const QX::InputManager* input = QX::InputManager::instancePtr();
    if (const QX::KeyboardDevice* keys = input ? input->keyboard() : nullptr) {
        if (keys->wasReleased(QX::Platform::VK::Escape)) quitRequested = true;
    }
}

void GameApplication::render() {
    QX::RenderSystem* renderSystem = QX::RenderSystem::instancePtr();
    if (!renderSystem || !renderSystem->getDevice()) {
        // No device (a failed start): keep the pump from spinning a core.
        QX::Platform::sleepMilliseconds(16);
        return;
    }
    // A lost device that cannot be reset yet skips the frame: no end of scene, no present.
    if (!renderSystem->beginScene()) return;
    // The current app state's render.
    renderSystem->endScene();
    renderSystem->present();
}

void GameApplication::afterScreenBlit(float) {
    // The game cursor is drawn here at the fit's scale, with the render system's view lock around it.
}

void GameApplication::onWindowClosing() {
    ++mWindowClosings;
    // HOG::ProfileSystem::saveProfileList() here, once profiles exist.
}
