// Colour channel arithmetic.
#include "base/color.h"

#include <cmath>

namespace QX {
namespace {

// The operation works on 32-bit values and fromBytes keeps the low 8 bits of each result, so sums
// wrap instead of saturating: 200 + 100 = 300 gives 44.
template <typename Op>
Color perChannel(const Color& x, const Color& y, Op op) {
    return Color::fromBytes(op(x.r(), y.r()), op(x.g(), y.g()), op(x.b(), y.b()), op(x.a(), y.a()));
}

}  // namespace

uint8_t Color::channelFromFloat(double c) {
    const double scaled = std::trunc(c * 255.0);
    // NaN and values outside int64 would be undefined to convert; data files can hold them.
    if (!(std::fabs(scaled) < 9.2233720368547758e18)) return 0;
    // Going through int64 keeps negative input defined and wraps it: -0.5 scales to -127.5,
    // truncates to -127 and gives 129.
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(scaled)) & 0xFF);
}

Color::Color(float r, float g, float b, float a)
    : value(fromBytes(channelFromFloat(r), channelFromFloat(g), channelFromFloat(b), channelFromFloat(a)).value) {}

Color& Color::operator+=(const Color& o) { return *this = *this + o; }

Color Color::operator+(const Color& o) const {
    return perChannel(*this, o, [](uint32_t p, uint32_t q) { return p + q; });
}

Color Color::operator-(const Color& o) const {
    // A negative difference wraps as well: 10 - 20 gives 246.
    return perChannel(*this, o, [](uint32_t p, uint32_t q) { return p - q; });
}

Color Color::operator*(const Color& o) const {
    return perChannel(*this, o, [](uint32_t p, uint32_t q) { return p * q / 255; });
}

Color Color::operator/(const Color& o) const {
    // The quotient is not scaled back to 255: 200 / 100 gives 2, and equal non-zero channels give
    // 1.
    return perChannel(*this, o, [](uint32_t p, uint32_t q) { return q == 0 ? 0u : p / q; });
}

}  // namespace QX
