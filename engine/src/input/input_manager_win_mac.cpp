// The input manager and the keyboard step.
#include "input/input_manager_win_mac.h"

#include <cstring>

#include "platform/sdl/keyboard.h"

namespace QX {

// Takes a snapshot of the key table at each update and keeps the one before, so presses and
// releases show as differences, while InputManager owns this device and the mouse.
KeyboardDevice::KeyboardDevice(Platform::KeySource* source) : mSource(source ? source : &Platform::keyboard()) {}

void KeyboardDevice::update() {
    // Must come before the new table is read, or both would be equal and no press would show.
    std::memcpy(previousKeys, keys, sizeof keys);
    mSource->readKeyTable(keys);
    mSource->readTypedChars(mTyped);
    mSource->readTypedKeys(mTyped, mTypedKeys);
    ++mPolls;
    keys[Platform::VK::LButton] = 0;
    keys[Platform::VK::RButton] = 0;
}

InputManager::InputManager(Application* app) : application(app) {}

InputManager::~InputManager() = default;

void InputManager::startDevices(Platform::MouseSource* mouse, Platform::KeySource* keys) {
    mMouse = std::make_unique<MouseDevice>(application, mouse);
    mKeyboard = std::make_unique<KeyboardDevice>(keys);
}

}  // namespace QX
