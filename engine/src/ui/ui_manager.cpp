// The UI manager's frame services.
#include "ui/ui_manager.h"

#include <algorithm>

#include "files/config_manager.h"
#include "input/input_manager_win_mac.h"
#include "render/render_system_dx8.h"
#include "script/lex_binder.h"
#include "base/timer_manager.h"

namespace QX {

namespace {

constexpr const char* kActions[] = {"hide", "hideForcibly", "show", "showForcibly"};

// Window pixels to the virtual screen through the render system's fit; without a renderer and a
// configured virtual screen there is no fit, and the pixels are taken as they are.
Vector2i toVirtual(int x, int y) {
    const ConfigManager* config = ConfigManager::instancePtr();
    if (!RenderSystem::instancePtr() || !config || !config->currentPlatform) return {x, y};
    return windowToVirtual(Vector2i{x, y});
}

}  // namespace

void UIPCController::processInput() {
    InputManager* input = InputManager::instancePtr();
    MouseDevice* mouse = input ? input->mouse() : nullptr;
    if (!mouse) return;
    mouse->virtualPosition = toVirtual(mouse->x, mouse->y);
    if (mouse->leftPressed() || mouse->rightPressed()) {
        mouse->virtualPosition = toVirtual(mouse->x, mouse->y);
        mouse->virtualPressPosition = toVirtual(mouse->pressX, mouse->pressY);
    }
}

UIManager::UIManager() : mController(std::make_unique<UIPCController>()) {
    LexBindedFunctionManager& actions = LexBindedFunctionManager::instance();
    actions.registerFunction("hide", new LexBinder1<std::string, UIManager>(this, &UIManager::hide));
    actions.registerFunction("hideForcibly", new LexBinder1<std::string, UIManager>(this, &UIManager::hideForcibly));
    actions.registerFunction("show", new LexBinder1<std::string, UIManager>(this, &UIManager::show));
    actions.registerFunction("showForcibly", new LexBinder1<std::string, UIManager>(this, &UIManager::showForcibly));
}

UIManager::~UIManager() {
    // The actions point at this manager: a later manager must not find them pointing at a dead one.
    if (LexBindedFunctionManager* actions = LexBindedFunctionManager::instancePtr()) {
        for (const char* name : kActions) {
            auto* binder = dynamic_cast<LexBinder1<std::string, UIManager>*>(actions->findFunction(name));
            auto* f = binder ? dynamic_cast<Function1<std::string, UIManager>*>(binder->function) : nullptr;
            if (f && f->object == this) actions->unregisterFunction(name);
        }
    }
}

void UIManager::update() {
    ScopedLock lock(mLock);
    mController->processInput();
    const TimerManager* timers = TimerManager::instancePtr();
    mLastStep = std::min(timers ? timers->frameTime() : 0.0f, 0.1f);
    // The widget trees advance by mLastStep here once the UI kit has them.
}

// Widgets are found by name once the UI kit builds them; until then there is nothing to show or hide.
void UIManager::hide(std::string) {}
void UIManager::hideForcibly(std::string) {}
void UIManager::show(std::string) {}
void UIManager::showForcibly(std::string) {}

}  // namespace QX
