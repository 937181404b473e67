// The one place where outside numbers are narrowed to the widths the data formats were designed for.
#include "base/number_conversion.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace QX {

// Brings text and doubles to fixed-width numbers, with a defined result for input that does not
// fit. The text functions give 0 for null, read the number at the start and ignore what follows
// it. Integer text out of range clamps, while a double out of range of the signed conversions
// gives 0. The unsigned and byte conversions go through the 64-bit one and keep its low bits.
int32_t parseInt32(const char* text) {
    if (!text) return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    // strtoll itself stops at the 64-bit limits, so even longer digit strings still clamp
    // correctly: "3000000000" gives 2147483647.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

uint32_t parseUInt32(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        // Tested after each digit, so the 64-bit magnitude cannot wrap: it is at most 4294967295
        // before a step and so at most 42949672959 after it.
        if (magnitude > std::numeric_limits<uint32_t>::max()) {
            overflow = true;
            break;
        }
    }
    // Overflow is decided before the sign, so "-4294967296" also gives the maximum.
    if (overflow) return std::numeric_limits<uint32_t>::max();
    const uint32_t value = static_cast<uint32_t>(magnitude);
    // Unsigned subtraction wraps modulo 2^32: "-1" gives 4294967295 and "-0" gives 0.
    return negative ? 0u - value : value;
}

double parseDouble(const char* text) {
    if (!text) return 0.0;
    return std::strtod(text, nullptr);
}

float parseDecimalFloat(const char* text) {
    if (!text) return 0.0f;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // Only accepted characters are copied, so strtod never sees the forms this function refuses:
    // "0x10" copies just "0".
    std::string number;
    if (*p == '+' || *p == '-') number += *p++;
    bool any = false;
    while (digit(*p)) number += *p++, any = true;
    if (*p == '.') {
        number += *p++;
        while (digit(*p)) number += *p++, any = true;
    }
    // A sign or a point without digits, such as "-" or ".", ends here.
    if (!any) return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        // The exponent is copied only when a digit follows, so "2e+" reads as 2.
        if (digit(*e)) {
            while (p < e) number += *p++;
            while (digit(*p)) number += *p++;
        }
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // Compared as a double before the cast, because casting a value beyond the float range is
    // undefined.
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

int64_t truncateToInt64(double value) {
    // 2^63 is exact in a double; anything at or above it (or NaN) does not fit.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) {
        // -2^63 fits in 64 bits but fails the strict lower test above, so it is answered here.
        return value == -9223372036854775808.0 ? std::numeric_limits<int64_t>::min() : 0;
    }
    return static_cast<int64_t>(value);
}

int32_t truncateToInt32(double value) {
    // The bounds lie one past the range because the fraction is dropped: -2147483648.5 still
    // truncates to the lowest value.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
    return static_cast<int32_t>(value);
}

uint32_t truncateToUInt32(double value) { return static_cast<uint32_t>(static_cast<uint64_t>(truncateToInt64(value))); }

uint8_t truncateToByte(double value) {
    // The unsigned step keeps the low bits of negative values, so -1 gives 255.
    return static_cast<uint8_t>(static_cast<uint64_t>(truncateToInt64(value)) & 0xFF);
}

}  // namespace QX
