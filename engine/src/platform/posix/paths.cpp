// The program's file name from /proc/self/exe, read with a growing buffer; folders made with mkdir.
#include "platform/posix/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace QX::Platform {

std::optional<std::string> executablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        // readlink adds no terminator and does not report a cut name, so a result that fills the
        // buffer counts as possibly cut: 256 bytes into 256 tries again with 512, while 255 are
        // accepted.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

bool makeFolder(const std::string& path, unsigned mode) {
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return true;
    // EEXIST only says that the name is taken, so stat, which follows links, decides whether a
    // folder is there.
    if (errno != EEXIST) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace QX::Platform
