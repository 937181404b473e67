// Number conversions designed as 32-bit reads: text parsed in 64 bits and narrowed the way a 32-bit
// strtol/strtoul would, and doubles brought to integers without an undefined cast.
#pragma once

#include <cstdint>

namespace QX {

// strtol(text, 0, 10) with a 32-bit long: blanks skipped, stops at the first non-digit, no number
// gives 0, values beyond the range clamp to INT32_MIN / INT32_MAX.
int32_t parseInt32(const char* text);
// strtoul(text, 0, 10) with a 32-bit long: a leading minus negates modulo 2^32, values beyond the
// range give UINT32_MAX.
uint32_t parseUInt32(const char* text);
// strtod; a text without a number gives 0.
double parseDouble(const char* text);
// A decimal number only (blanks, sign, digits, fraction, exponent), as documents write them: "nan",
// "inf" and hexadecimal text read as 0 (or as their decimal prefix); beyond the float range gives
// an infinity of that sign.
float parseDecimalFloat(const char* text);

// Truncated toward zero to 64 bits; NaN and values outside the 64-bit range give 0.
int64_t truncateToInt64(double value);
// Truncated toward zero; NaN and values outside the signed 32-bit range give 0.
int32_t truncateToInt32(double value);
// The low 32 bits of the value truncated toward zero to 64 bits (-1 gives UINT32_MAX).
uint32_t truncateToUInt32(double value);
// The low 8 bits of the value truncated toward zero (300 gives 44).
uint8_t truncateToByte(double value);

}  // namespace QX
