// A keyboard whose key table the test sets by hand (0x80 in an entry holds that key down).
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
};

}  // namespace QXTest
