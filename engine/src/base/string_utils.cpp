// String helpers.
#include "base/string_utils.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <sstream>

#include <utf8.h>

namespace QX {

// Turns numbers and printf-style arguments into text and converts strings between UTF-8 and
// UTF-16. Both conversions replace malformed input before they encode it, because the unchecked
// calls they use do not test what they are given.
std::string toString(int value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string toString(unsigned int value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string formatString(const char* format, ...) {
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) return std::string();
    // vsnprintf returns the length before cutting, so it is limited to what the buffer holds: a
    // result of 2000 characters gives 1095.
    return std::string(buffer, static_cast<size_t>(written) < sizeof buffer ? written : sizeof buffer - 1);
}

WString toWideString(const std::string& text) {
    std::string valid;
    valid.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    WString out;
    // UTF-16 never needs more units than UTF-8 has bytes, so this is enough room.
    out.reserve(valid.size());
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::string toNarrowString(const WString& text) {
    const size_t end = text.find(u'\0');
    const WString head = end == WString::npos ? text : text.substr(0, end);
    std::string out;
    out.reserve(head.size());
    for (size_t i = 0; i < head.size(); ++i) {
        uint32_t cp = head[i];
        // A high surrogate in last place has no partner to read and falls to the branch below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < head.size() && head[i + 1] >= 0xDC00 && head[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (head[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        utf8::unchecked::append(cp, std::back_inserter(out));
    }
    return out;
}

}  // namespace QX
