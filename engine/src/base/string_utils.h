// Number-to-text, printf-style formatting and the narrow (UTF-8) / wide (UTF-16) string conversions.
#pragma once

#include <string>

namespace QX {

// Player-visible text: 16-bit UTF-16 units, as the glyph tables and stored files expect.
using WString = std::u16string;

inline constexpr size_t kFormatBufferSize = 1096;

std::string toString(int value);
std::string toString(unsigned int value);

// Formats into a buffer of kFormatBufferSize characters; longer output is cut, never overflowed.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// UTF-8 to UTF-16; invalid sequences become U+FFFD instead of failing.
WString toWideString(const std::string& text);
// UTF-16 to UTF-8, ending at the first zero unit; unpaired surrogates become U+FFFD.
std::string toNarrowString(const WString& text);

}  // namespace QX
