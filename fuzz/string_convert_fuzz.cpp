// Text from content files goes through the UTF-8 / UTF-16 conversions: any bytes must convert cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/string_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const QX::WString wide = QX::toWideString(narrow);
    (void)QX::toNarrowString(wide);
    QX::WString raw(size / 2, u'\0');
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    (void)QX::toNarrowString(raw);
    return 0;
}
