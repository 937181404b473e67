// The options block's byte layout.
#include "game/core/game_state/saves/profile_options.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace HOG {

namespace {

// Maps the option fields to fixed offsets in a 32-byte block and back. Both directions must use
// the same offsets, since reading starts from the image that toBytes makes of the defaults.
void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(at[i]) << (8 * i);
    return value;
}

}  // namespace

std::array<uint8_t, ProfileOptions::kSize> ProfileOptions::toBytes() const {
    std::array<uint8_t, kSize> bytes{};
    bytes[0] = fullscreen;
    // The float's bit pattern is stored, so a volume comes back exactly: 0.5f is 0x3F000000,
    // written 00 00 00 3F.
    putU32(&bytes[4], std::bit_cast<uint32_t>(musicVolume));
    putU32(&bytes[8], std::bit_cast<uint32_t>(soundVolume));
    putU32(&bytes[12], std::bit_cast<uint32_t>(ambientVolume));
    bytes[16] = difficulty;
    bytes[17] = useSystemCursor;
    putU32(&bytes[20], static_cast<uint32_t>(amuletsShown));
    bytes[28] = firstHint;
    bytes[29] = gameCompleted;
    return bytes;
}

ProfileOptions ProfileOptions::fromBytes(const uint8_t* bytes, size_t count) {
    std::array<uint8_t, kSize> image = ProfileOptions().toBytes();
    // Bytes past 32 are ignored. A block that ends inside a field mixes its bytes with the
    // default's: 6 bytes replace only the low half of musicVolume. Values are not range-checked
    // here.
    if (bytes) std::memcpy(image.data(), bytes, std::min(count, kSize));
    ProfileOptions options;
    options.fullscreen = image[0];
    options.musicVolume = std::bit_cast<float>(getU32(&image[4]));
    options.soundVolume = std::bit_cast<float>(getU32(&image[8]));
    options.ambientVolume = std::bit_cast<float>(getU32(&image[12]));
    options.difficulty = image[16];
    options.useSystemCursor = image[17];
    options.amuletsShown = static_cast<int32_t>(getU32(&image[20]));
    options.firstHint = image[28];
    options.gameCompleted = image[29];
    return options;
}

}  // namespace HOG
