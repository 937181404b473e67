// The keyboard as a 256-entry table indexed by Windows virtual-key codes (0x80 = down, 0x01 = toggled
// for the lock keys), and the characters typed this frame. Fed by the window's SDL events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QX::Platform {

// The virtual-key codes the engine's own logic names.
namespace VK {
inline constexpr uint8_t LButton = 0x01, RButton = 0x02, Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10,
                         Control = 0x11, Menu = 0x12, Escape = 0x1B, Space = 0x20, LShift = 0xA0, RShift = 0xA1,
                         LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5;
// Text that came with no key of its own (an input method's, a key with no code, text that came a
// poll after its press) is typed by this code's tap.
inline constexpr uint8_t ProcessKey = 0xE5;
}  // namespace VK

// One typed character and the key whose press typed it.
struct TypedKey {
    uint8_t vk = 0;
    char16_t c = 0;
};

class KeySource {
public:
    virtual ~KeySource() = default;
    // Fills the whole table; ends the frame for typed text (see translateKey).
    virtual void readKeyTable(uint8_t table[256]) = 0;
    // After readKeyTable: by virtual-key code, the character that key's press in the frame just read
    // typed, or 0. A source without typed text leaves the table clear.
    virtual void readTypedChars(char16_t chars[256]) {
        for (int i = 0; i < 256; ++i) chars[i] = 0;
    }
    // After readTypedChars, given what it read: every character typed for the frame just read, in the
    // order typed. A source that knows no order lists those characters by key code.
    virtual void readTypedKeys(const char16_t chars[256], std::vector<TypedKey>& typed) {
        typed.clear();
        for (int i = 0; i < 256; ++i) {
            if (chars[i]) typed.push_back({static_cast<uint8_t>(i), chars[i]});
        }
    }
};

KeySource& keyboard();

// The virtual-key code of a key, or 0 for a key with none. `numLock` picks the keypad's meaning.
uint8_t virtualKeyFromScancode(int scancode, int keycode, bool numLock);

// The first UTF-16 unit of the text the press of that key typed in the frame just read, or 0 (also for
// a character outside the BMP).
char16_t translateKey(uint8_t vk);
// Everything typed in the frame just read.
const std::u16string& frameText();
// No key down, nothing typed (tests).
void resetKeyboard();

}  // namespace QX::Platform
