// Reading the mouse for the UI once a frame.
#include "ui/ui_controller.h"

#include "files/config_manager.h"
#include "input/input_manager_win_mac.h"
#include "render/render_system_dx8.h"

namespace QX {

namespace {

// Window pixels to the virtual screen through the render system's fit; without a renderer and a
// configured virtual screen there is no fit, and the pixels are taken as they are.
Vector2i toVirtual(int x, int y) {
    const ConfigManager* config = ConfigManager::instancePtr();
    if (!RenderSystem::instancePtr() || !config || !config->currentPlatform) return {x, y};
    return windowToVirtual(Vector2i{x, y});
}

Vector2f toFloats(Vector2i v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

}  // namespace

void UIPCController::processInput() {
    InputManager* input = InputManager::instancePtr();
    MouseDevice* mouse = input ? input->mouse() : nullptr;
    if (!mouse) return;
    mouse->virtualPosition = toVirtual(mouse->x, mouse->y);
    mousePos = toFloats(mouse->virtualPosition);
    if (mouse->leftPressed() || mouse->rightPressed()) {
        mouse->virtualPosition = toVirtual(mouse->x, mouse->y);
        mouse->virtualPressPosition = toVirtual(mouse->pressX, mouse->pressY);
        pressPos = toFloats(mouse->virtualPressPosition);
    }
}

}  // namespace QX
