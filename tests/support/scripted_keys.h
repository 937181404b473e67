// A keyboard whose key table the test sets by hand (0x80 in an entry holds that key down), with the
// characters the presses of the next read type.
#pragma once

#include <cstdint>

#include "platform/sdl/keyboard.h"

namespace QXTest {

class ScriptedKeys : public QX::Platform::KeySource {
public:
    uint8_t table[256] = {};
    void readKeyTable(uint8_t out[256]) override {
        for (int i = 0; i < 256; ++i) out[i] = table[i];
    }
    // The typed characters last one read, as a real poll's do.
    void readTypedChars(char16_t out[256]) override {
        for (int i = 0; i < 256; ++i) {
            out[i] = typed[i];
            typed[i] = 0;
        }
    }
    // Holds the key down and has its press type `c` in the next read.
    void press(uint8_t vk, char16_t c) {
        table[vk] = 0x80;
        typed[vk] = c;
    }
    char16_t typed[256] = {};
};

}  // namespace QXTest
