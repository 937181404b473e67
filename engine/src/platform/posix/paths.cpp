// The program's file name from /proc/self/exe, read with a growing buffer.
#include "platform/posix/paths.h"

#include <unistd.h>

#include <vector>

namespace QX::Platform {

std::optional<std::string> executablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace QX::Platform
