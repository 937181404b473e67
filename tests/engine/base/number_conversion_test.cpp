// Narrowing to the 32-bit widths the data formats were designed for, without undefined casts.
#include "base/number_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

// Pins down the edge results of the text parsers and of the double-to-integer truncations. The two
// groups treat values out of range differently: parseInt32 saturates, while truncateToInt32 gives
// 0. Unparsable text and null give 0.
TEST(NumberConversion, TextAsA32BitReaderParsesIt) {
    struct Case {
        const char* text;
        int32_t asInt;
        uint32_t asUnsigned;
    };
    // For unsigned results a negative number wraps modulo 2^32: -7 gives 4294967296 - 7 =
    // 4294967289, and -3000000000 gives 1294967296, while the signed parser stops at the minimum.
    // That minimum is written as -2147483647 - 1 because 2147483648 does not fit an int.
    for (const Case& c :
         {Case{"42", 42, 42u}, Case{"  -7x", -7, 4294967289u}, Case{"", 0, 0u}, Case{"abc", 0, 0u},
          Case{"3000000000", 2147483647, 3000000000u}, Case{"-3000000000", -2147483647 - 1, 1294967296u},
          Case{"99999999999999999999", 2147483647, 4294967295u}, Case{"-1", -1, 4294967295u}, Case{"+12", 12, 12u},
          Case{"4294967296", 2147483647, 4294967295u}}) {
        EXPECT_EQ(QX::parseInt32(c.text), c.asInt) << c.text;
        EXPECT_EQ(QX::parseUInt32(c.text), c.asUnsigned) << c.text;
    }
    EXPECT_EQ(QX::parseInt32(nullptr), 0);
    EXPECT_EQ(QX::parseDouble(" 2.5e1z"), 25.0);
}

TEST(NumberConversion, DecimalFloatsReadOnlyDecimalText) {
    const std::pair<const char*, float> cases[] = {
        {" 2.5e1x", 25.0f}, {"nan", 0.0f},       {"0x10", 0.0f}, {"inf", 0.0f},     {"-.5", -0.5f},
        {"3.", 3.0f},       {"1e", 1.0f},        {"1e+", 1.0f},  {"\t-7E-1", -0.7f}, {"", 0.0f},
        {"+", 0.0f},        {"12abc", 12.0f},    {".", 0.0f},    {"1.5e+2", 150.0f},
    };
    // Parsing stops at the first character that cannot continue a decimal number, so "0x10" reads
    // its leading 0 and "1e" drops the exponent without digits.
    for (auto [text, expected] : cases) EXPECT_EQ(QX::parseDecimalFloat(text), expected) << text;
    EXPECT_EQ(QX::parseDecimalFloat("1e999"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(QX::parseDecimalFloat("-1e39"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(QX::parseDecimalFloat(nullptr), 0.0f);
}

TEST(NumberConversion, DoublesTruncateWithoutUndefinedCasts) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(QX::truncateToInt32(1024.9), 1024);
    EXPECT_EQ(QX::truncateToInt32(-1.9), -1);
    EXPECT_EQ(QX::truncateToInt32(3e9), 0);
    EXPECT_EQ(QX::truncateToInt32(nan), 0);
    EXPECT_EQ(QX::truncateToUInt32(-1), 4294967295u);
    EXPECT_EQ(QX::truncateToUInt32(4294967296.0 + 5), 5u);
    EXPECT_EQ(QX::truncateToUInt32(inf), 0u);
    EXPECT_EQ(QX::truncateToInt64(1e30), 0);
    // Only the low eight bits remain: 300 - 256 = 44, and -1 becomes 255.
    EXPECT_EQ(QX::truncateToByte(300), 44);
    EXPECT_EQ(QX::truncateToByte(-1), 255);
    EXPECT_EQ(QX::truncateToByte(255.99), 255);
}
