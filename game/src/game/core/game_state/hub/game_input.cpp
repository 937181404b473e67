// The game hub's input: the frame's snapshot, and its routing to the UI, the in-game interface or
// the top view.
#include "app/main_window.h"
#include "game/core/game_application.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/saves/profile_options.h"
#include "game/core/game_state/services/game_view_access.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "input/input_manager_win_mac.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace HOG {

namespace {

QX::Vector2i toVirtual(const QX::Vector2i& windowPoint) {
    const QX::MouseDevice::VirtualMapping mapping = QX::MouseDevice::virtualMapping();
    return mapping ? mapping(windowPoint) : windowPoint;
}

// The lowest key code from 0 to 254 that matches, 0 when none does.
template <class Matches>
uint32_t lowestKey(const Matches& matches) {
    for (uint32_t code = 0; code < 255; ++code)
        if (matches(static_cast<uint8_t>(code))) return code;
    return 0;
}

}  // namespace

void Game::readInput(InputSnapshot& input) {
    input = InputSnapshot{};
    const QX::InputManager* manager = QX::InputManager::instancePtr();
    if (!manager) return;
    if (QX::MouseDevice* mouse = manager->mouse()) {
        mouse->virtualPosition = toVirtual({mouse->x, mouse->y});
        mouse->virtualPressPosition = toVirtual({mouse->pressX, mouse->pressY});
        input.x = mouse->virtualPosition.x;
        input.y = mouse->virtualPosition.y;
        input.downX = mouse->virtualPressPosition.x;
        input.downY = mouse->virtualPressPosition.y;
        input.leftDown = (mouse->leftButton & 0x80) != 0;
        input.rightDown = (mouse->rightButton & 0x80) != 0;
        input.leftPressed = mouse->leftPressed();
        input.rightPressed = mouse->rightPressed();
        input.leftReleased = mouse->leftReleased();
        input.rightReleased = mouse->rightReleased();
    }
    if (const QX::KeyboardDevice* keys = manager->keyboard()) {
        input.keyDown = lowestKey([keys](uint8_t code) { return keys->isDown(code); });
        input.keyPressed = lowestKey([keys](uint8_t code) { return keys->wasPressed(code); });
        input.keyReleased = lowestKey([keys](uint8_t code) { return keys->wasReleased(code); });
    }
    input.any = input.leftDown || input.rightDown || input.leftPressed || input.rightPressed || input.leftReleased ||
                input.rightReleased || input.keyDown || input.keyPressed || input.keyReleased;
}

void Game::processInput() {
    InputSnapshot input;
    if (!isLocked()) {
        readInput(input);
    } else if (mInGameUI->menu().isShown()) {
        // The open menu locks play itself; Escape must still close it, or the key that opened the
        // menu could never close it. Nothing else passes the lock: the frame's input stays empty.
        InputSnapshot keys;
        readInput(keys);
        if (keys.keyReleased == InGameUI::kEscapeKey) mInGameUI->menu().hideWindow();
    }

    QX::UIManager* ui = QX::UIManager::instancePtr();
    const auto* controller = ui ? dynamic_cast<const QX::UIPCController*>(&ui->controller()) : nullptr;
    bool taken = controller && controller->lastResult != 0;
    const bool boxHoldsInGameUI =
        mTutorialMessageBox->isVisible() && mTutorialMessageBox->lockMode == TutorialMessageBox::kLockInGameUI;
    // The in-game interface is asked only when the UI did not take the event.
    if (!boxHoldsInGameUI) taken = taken || mInGameUI->handleInput(input);

    // The normal cursor over the interface and off every hot spot; the top view puts its trigger's.
    setCursor(0);
    if (!taken) {
        {
            QX::ScopedLock lock(mViewStackLock);
            View* top = getActiveView();
            // An empty stack (a first view that failed to open) has nothing to route to.
            if (top && mSeams.views) {
                const bool hit = mSeams.views->containsPoint(*top, input.x, input.y);
                const QX::Vector2i screen = virtualScreenSize();
                const bool onScreen = input.x >= 0 && input.x < screen.x && input.y >= 0 && input.y < screen.y;
                if (onScreen) {
                    int32_t result = 0;
                    if (hit) {
                        result = mSeams.views->processInput(*top, input);
                    } else if (input.leftReleased && result == 0 && mSeams.views->closesOnOutsideClick(*top) &&
                               mViewChangeLock <= 0) {
                        dropTakedObject(false);
                        setSelectedInventoryItem(nullptr);
                        closeActiveView();
                    }
                }
            }
        }
        if (input.rightPressed) {
            dropTakedObject(false);
            mSelectedItem = nullptr;
            mDispatcher.sendMessage(GameMessage(GameMessageType::HeldItemReleased, this));
        }
    }
    mLastInput = input;
}

void Game::applyWindowOptions(const ProfileOptions& options) {
    QX::fullscreenRequested = options.fullscreen;
    GameApplication* application = GameApplication::instancePtr();
    if (!application || !application->windowInfo) return;
    // The system arrow goes only where the game draws a cursor of its own.
    application->windowInfo->hideSystemCursor = !options.useSystemCursor && application->cursor() ? 1 : 0;
}

}  // namespace HOG
