// The files module's face of the platform's whole-file operations.
#include "files/user_files.h"

#include "platform/posix/user_file.h"

namespace QX {

// Hands the vector on as pointer and length; for an empty vector the length is 0 and the pointer
// may be null.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    return Platform::writeFileAtomically(path, bytes.data(), bytes.size());
}

// The optional is passed on as it comes, so callers can tell a missing result from an empty file.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, uint64_t maxSize) {
    return Platform::readWholeFile(path, maxSize);
}

bool deleteFile(const std::string& path) { return Platform::deleteFile(path); }

bool pathExists(const std::string& path) { return Platform::pathExists(path); }

std::vector<std::string> listFiles(const std::string& folder) { return Platform::listFiles(folder); }

std::string moveAside(const std::string& path, const std::string& keptFolder, const std::string& tag) {
    return Platform::moveAside(path, keptFolder, tag);
}

}  // namespace QX
