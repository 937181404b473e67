// A profile's options: the 32-byte block of its options file, held as named fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace HOG {

struct ProfileOptions {
    static constexpr size_t kSize = 32;

    uint8_t fullscreen = 1;       // +0
    float musicVolume = 0.5f;     // +4, 0 to 1
    float soundVolume = 1.0f;     // +8, 0 to 1
    float ambientVolume = 0.75f;  // +12, 0 to 1
    uint8_t difficulty = 0;       // +16: 0 easy, 1 hard
    uint8_t useSystemCursor = 0;  // +17
    int32_t amuletsShown = 0;     // +20: 1 once the amulets button's show animation has run
    uint8_t firstHint = 1;        // +28: the first hint is still to come
    uint8_t gameCompleted = 0;    // +29

    // Little-endian at the offsets above; the unused bytes are zero.
    std::array<uint8_t, kSize> toBytes() const;
    // The default image overwritten by the first min(count, 32) bytes, then read into fields, so a
    // short block keeps the defaults of the bytes it lacks.
    static ProfileOptions fromBytes(const uint8_t* bytes, size_t count);

    friend bool operator==(const ProfileOptions&, const ProfileOptions&) = default;
};

}  // namespace HOG
