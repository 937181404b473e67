// A colour packed as 0xAARRGGBB (blue, green, red, alpha in memory); channel arithmetic wraps at 256.
#pragma once

#include <cstdint>

namespace QX {

struct Color {
    uint32_t value = 0;

    constexpr Color() = default;
    constexpr explicit Color(uint32_t argb) : value(argb) {}
    // Each channel is trunc(c * 255) of which the low 8 bits count (1.5 gives 126).
    Color(float r, float g, float b, float a);

    static constexpr Color fromBytes(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        return Color(((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
    }
    static Color fromFloats(float r, float g, float b, float a) { return Color(r, g, b, a); }
    // Every channel the same: converted once (blends ask for two of these per value).
    static Color fromScalar(float v) {
        const uint32_t c = channelFromFloat(v);
        return fromBytes(c, c, c, c);
    }
    static uint8_t channelFromFloat(double c);

    constexpr uint8_t a() const { return static_cast<uint8_t>(value >> 24); }
    constexpr uint8_t r() const { return static_cast<uint8_t>(value >> 16); }
    constexpr uint8_t g() const { return static_cast<uint8_t>(value >> 8); }
    constexpr uint8_t b() const { return static_cast<uint8_t>(value); }

    Color& operator+=(const Color& o);
    Color operator+(const Color& o) const;
    Color operator-(const Color& o) const;
    // Modulation: (a * b) / 255 per channel, rounded down.
    Color operator*(const Color& o) const;
    // Integer quotient per channel; a zero divisor channel gives 0.
    Color operator/(const Color& o) const;
    constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{0xFFFFFFFFu};

}  // namespace QX
