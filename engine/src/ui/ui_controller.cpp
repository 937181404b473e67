// Reading the mouse and the keyboard for the UI once a frame, and delivering the message.
#include "ui/ui_controller.h"

#include "files/config_manager.h"
#include "input/input_manager_win_mac.h"
#include "render/render_system_dx8.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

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

constexpr int32_t kMessageMask = 0xFFFF;

// The low 16 bits name the message; a key message carries its key code above them.
int32_t low(int32_t code) { return code & kMessageMask; }

bool isKey(int32_t c) {
    return c == static_cast<int32_t>(UIMessage::KeyPressed) || c == static_cast<int32_t>(UIMessage::KeyHeld) ||
           c == static_cast<int32_t>(UIMessage::KeyReleased);
}

// KeyReleased is left out, so it goes down the tree only where the pointer hits.
bool isPointerFree(int32_t c) {
    return c == static_cast<int32_t>(UIMessage::KeyPressed) || c == static_cast<int32_t>(UIMessage::KeyHeld);
}

// The range test relies on the mouse button messages being consecutive in the enum.
bool isPointerMessage(int32_t c) {
    return (c >= static_cast<int32_t>(UIMessage::MousePressed) &&
            c <= static_cast<int32_t>(UIMessage::MouseReleased)) ||
           c == static_cast<int32_t>(UIMessage::WheelUp) || c == static_cast<int32_t>(UIMessage::WheelDown);
}

// Key 30 gives 30 << 16 = 1966080 with the kind in the low bits, and low() recovers the kind.
int32_t keyMessage(int32_t key, UIMessage kind) { return (key << 16) | static_cast<int32_t>(kind); }

// The message of one frame; only the lowest key code counts, and keys only while the left button
// is idle.
int32_t readMessage(const MouseDevice& mouse, const KeyboardDevice* keyboard) {
    const bool left = mouse.leftButton != 0;
    const bool leftBefore = mouse.previousLeftButton != 0;
    if (left && !leftBefore) return static_cast<int32_t>(UIMessage::MousePressed);
    if (left) return static_cast<int32_t>(UIMessage::MouseHeld);
    if (leftBefore) return static_cast<int32_t>(UIMessage::MouseReleased);
    if (keyboard) {
        // Zero means none found, so key code 0 is never reported.
        int32_t justPressed = 0, justReleased = 0, held = 0;
        for (int32_t k = 0; k < 255; ++k) {
            const bool down = (keyboard->keys[k] & 0x80) != 0;
            const bool before = (keyboard->previousKeys[k] & 0x80) != 0;
            if (!justPressed && down && !before) justPressed = k;
            if (!justReleased && !down && before) justReleased = k;
            if (!held && down) held = k;
        }
        // A change outranks a held key: if 30 is held when 40 goes down, this frame reports 40
        // pressed and the next reports 30 held.
        if (justPressed) return keyMessage(justPressed, UIMessage::KeyPressed);
        if (justReleased) return keyMessage(justReleased, UIMessage::KeyReleased);
        if (held) return keyMessage(held, UIMessage::KeyHeld);
    }
    if (mouse.wheel > 0) return static_cast<int32_t>(UIMessage::WheelUp);
    if (mouse.wheel < 0) return static_cast<int32_t>(UIMessage::WheelDown);
    return static_cast<int32_t>(UIMessage::None);
}

}  // namespace

void UIPCController::processInput() {
    InputManager* input = InputManager::instancePtr();
    MouseDevice* mouse = input ? input->mouse() : nullptr;
    if (!mouse) return;
    mouse->virtualPosition = toVirtual(mouse->x, mouse->y);
    mousePos = toFloats(mouse->virtualPosition);
    if (mouse->leftPressed() || mouse->rightPressed()) {
        mouse->virtualPressPosition = toVirtual(mouse->pressX, mouse->pressY);
        // Changes only on a press, so it still tells where the press began when the release
        // arrives. It must be set before the dispatch, whose handlers read it.
        pressPos = mousePos;
    }
    dispatch(readMessage(*mouse, input->keyboard()));
}

void UIPCController::dispatch(int32_t code) {
    if (locked) return;
    UIManager* ui = UIManager::instancePtr();
    if (!ui) return;
    ScopedLock lock(ui->lock());
    handled = 0;
    // A widget disabled or hidden while it held the capture would never see its release and would
    // keep every other widget deaf.
    if (UIWidget* held = ui->getCaptured(); held && (!held->enabled || !held->visible)) ui->setCaptured(nullptr);
    int32_t r = 0;
    // While a widget holds the capture, only it and its children get the message.
    if (UIWidget* held = ui->getCaptured()) {
        r = processWidget(code, held);
    } else {
        // A copy, so a handler that changes the manager's list does not disturb this loop.
        const std::vector<UIWidget*> roots = ui->roots();
        for (UIWidget* root : roots) {
            if (root->shown) r |= processWidget(code, root);
        }
    }
    lastResult = r;
}

void UIPCController::leave(UIWidget* w) {
    // The flag makes "onIdle" a single change on leaving instead of one in every frame.
    if (!w->selected) return;
    w->setState("onIdle");
    w->selected = 0;
}

// Lets a message through an unreachable widget to the open windows below it. Only children that
// are, or contain, a shown and reachable window are entered, and the recursion through
// processWidget repeats this at each unreachable level.
int32_t UIPCController::descendToWindows(int32_t code, UIWidget* w) {
    UIManager& ui = UIManager::instance();
    int32_t r = 0;
    const std::vector<UIWidget*> stack = ui.windowStack();
    const std::vector<UIWidget*> children = w->children;
    for (UIWidget* child : children) {
        for (UIWidget* e : stack) {
            if (e->shown && (e == child || child->hasChild(e)) && ui.isWidgetReachable(e)) {
                r |= processWidget(code, child);
                // One match is enough; a child holding two such windows would otherwise get the
                // message twice.
                break;
            }
        }
    }
    return r;
}

// Delivers a message to a widget and its subtree and merges the results by OR. Keys reach the
// widget before its children, pointer messages after them. So when nested buttons are held, the
// inner one asks for the capture first and the outer one's request is then refused.
int32_t UIPCController::processWidget(int32_t code, UIWidget* w) {
    UIManager& ui = UIManager::instance();
    const int32_t c = low(code);
    const bool captured = ui.getCaptured() == w;
    const bool reachable = ui.isWidgetReachable(w);
    int32_t r = 0;
    if (!captured && !reachable) {
        leave(w);
        return descendToWindows(code, w);
    }
    const bool inside = captured || !w->isOutsideClipRect();
    // Comes before the enabled and visible test, so a disabled or hidden widget still gets keys
    // itself, though its children do not.
    if (inside && isKey(c)) r = w->processMessage(code);
    if (!w->enabled || !w->visible) return r;
    const bool pointerFree = isPointerFree(c);
    // The capture holder counts as hit wherever the pointer is, which lets it see a release
    // outside its bounds.
    const bool hit = captured || (inside && (pointerFree || w->isPointInside(mousePos)));
    if (!hit) {
        leave(w);
        return r;
    }
    const std::vector<UIWidget*> children = w->children;
    for (UIWidget* child : children) r |= processWidget(code, child);
    // Runs for None too, so merely hovering selects the widget. It precedes the widget's own
    // pointer message, so a state set there, such as "onPress", is the one that remains.
    if (!pointerFree && !w->selected) {
        w->setState("onSelect");
        w->selected = 1;
    }
    // Key messages were delivered above and are excluded here, so none arrives twice.
    if (isPointerMessage(c)) r |= w->processMessage(code);
    handled |= 1;
    return r;
}

}  // namespace QX
