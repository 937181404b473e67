// The input manager and its two devices: the mouse and the keyboard's virtual-key table. Both are
// polled once a frame; readers compare this frame's values with the last.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/singleton.h"
#include "input/mouse_device_win.h"
#include "platform/sdl/keyboard.h"

class Application;

namespace QX {

class KeyboardDevice {
public:
    explicit KeyboardDevice(Platform::KeySource* source = nullptr);
    virtual ~KeyboardDevice() = default;

    // previousKeys = keys, keys = the table now; entries 1 and 2 (the mouse buttons) stay clear: the
    // buttons are seen through the mouse device only.
    void update();

    bool isDown(uint8_t vk) const { return (keys[vk] & 0x80) != 0; }
    bool wasPressed(uint8_t vk) const { return (keys[vk] & 0x80) && !(previousKeys[vk] & 0x80); }
    bool wasReleased(uint8_t vk) const { return !(keys[vk] & 0x80) && (previousKeys[vk] & 0x80); }
    // The first UTF-16 unit of the text typed with that key's press in this poll, with the user's
    // layout, Shift and Caps Lock applied; 0 when the press typed nothing.
    char16_t typedChar(uint8_t vk) const { return mTyped[vk]; }
    // Every character typed in this poll, in the order typed, with the key that typed it (several
    // presses can fall into one poll; the UI hears only one of them).
    const std::vector<Platform::TypedKey>& typedKeys() const { return mTypedKeys; }
    // Counts the polls, so a reader can take a poll's typed characters once.
    uint64_t pollCount() const { return mPolls; }

    uint8_t keys[256] = {};  // indexed by virtual-key code, 0x80 = down
    uint8_t previousKeys[256] = {};

private:
    Platform::KeySource* mSource;
    char16_t mTyped[256] = {};
    std::vector<Platform::TypedKey> mTypedKeys;
    uint64_t mPolls = 0;
};

class InputManager : public Singleton<InputManager> {
public:
    explicit InputManager(Application* application);
    ~InputManager() override;

    // The input start, after the window exists: makes the mouse and the keyboard device. Sources may
    // be given for tests; null means the platform's.
    void startDevices(Platform::MouseSource* mouse = nullptr, Platform::KeySource* keys = nullptr);

    MouseDevice* mouse() const { return mMouse.get(); }
    KeyboardDevice* keyboard() const { return mKeyboard.get(); }

    Application* application;

private:
    std::unique_ptr<KeyboardDevice> mKeyboard;
    std::unique_ptr<MouseDevice> mMouse;
};

}  // namespace QX
