// Number text, formatting at and past the buffer, and UTF-8 / UTF-16 conversions.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "base/string_utils.h"

// Checks number text, printf-style formatting with its length limit, and the conversions between
// UTF-8 and UTF-16. Malformed text turns into U+FFFD instead of raising an error. The two
// directions differ on embedded zeros: narrowing stops there, widening keeps them.
TEST(StringUtilsTest, ToString) {
    EXPECT_EQ(QX::toString(-12), "-12");
    EXPECT_EQ(QX::toString(0), "0");
    // INT_MIN has no positive counterpart in an int, so a conversion that simply negates the value
    // would overflow.
    EXPECT_EQ(QX::toString(INT_MIN), "-2147483648");
    EXPECT_EQ(QX::toString(UINT_MAX), "4294967295");
    EXPECT_EQ(QX::toString(UINT_MAX).size(), 10u);
}

TEST(StringUtilsTest, FormatStringFormatsAndCutsAtTheBuffer) {
    EXPECT_EQ(QX::formatString("Init %s ... %d", "FileSystem", 7), "Init FileSystem ... 7");
    EXPECT_EQ(QX::formatString("%s", ""), "");

    const size_t limit = QX::kFormatBufferSize - 1;  // one character for the terminating zero
    const struct {
        size_t length;
        size_t expected;
    } cases[] = {{limit - 1, limit - 1}, {limit, limit}, {limit + 1, limit}, {5000, limit}};
    // Input one character past the limit loses just that character, and 5000 characters are cut to
    // the same limit; what remains must be the untouched beginning.
    for (const auto& c : cases) {
        const std::string input(c.length, 'x');
        const std::string out = QX::formatString("%s", input.c_str());
        EXPECT_EQ(out.size(), c.expected) << "input of " << c.length;
        EXPECT_EQ(out, input.substr(0, c.expected));
    }
}

TEST(StringUtilsTest, WideRoundTripKeepsCharactersAboveTheBasicPlane) {
    const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";  // é, €, an emoji
    const QX::WString wide = QX::toWideString(text);
    // Four units for "Café", one each for space, euro sign and space, and two for the emoji make
    // 9. The emoji is U+1F600: less 0x10000 leaves 0xF600, whose upper bits 0x3D give 0xD83D and
    // whose lower bits 0x200 give 0xDE00.
    ASSERT_EQ(wide.size(), 9u);  // the emoji takes a surrogate pair
    EXPECT_EQ(wide[3], u'\u00E9');
    EXPECT_EQ(wide[5], u'\u20AC');
    EXPECT_EQ(wide[7], 0xD83D);
    EXPECT_EQ(wide[8], 0xDE00);
    EXPECT_EQ(QX::toNarrowString(wide), text);
}

TEST(StringUtilsTest, InvalidInputIsReplacedNotThrown) {
    // The literal is split after \xFF because a hex escape would otherwise take in the following
    // b.
    const struct {
        std::string in;
        QX::WString out;
    } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},          // a byte that is never UTF-8
        {"a\xC3", u"a\uFFFD"},               // a sequence cut short
        {"\xED\xA0\x80", u"\uFFFD"},         // an encoded surrogate
        {"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(QX::toWideString(c.in), c.out);

    const QX::WString lone{u'a', static_cast<char16_t>(0xD800), u'b'};
    EXPECT_EQ(QX::toNarrowString(lone), "a\xEF\xBF\xBD" "b");
}

TEST(StringUtilsTest, NarrowStopsAtAnEmbeddedZero) {
    const QX::WString wide{u'a', u'b', 0, u'c'};
    EXPECT_EQ(QX::toNarrowString(wide), "ab");
    // The length is passed explicitly, since a std::string built from the bare literal would end
    // at the zero.
    EXPECT_EQ(QX::toWideString(std::string("ab\0c", 4)).size(), 4u);
}
