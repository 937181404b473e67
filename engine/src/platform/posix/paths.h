// Where the running program lives, and the folders it makes.
#pragma once

#include <optional>
#include <string>

namespace QX::Platform {

// The program's full, canonical file name; nothing when it cannot be read.
std::optional<std::string> executablePath();

// A folder with these permission bits (before the umask), made when missing; also true when the path is
// a folder already (a link to one counts), false when it is anything else or cannot be made.
bool makeFolder(const std::string& path, unsigned mode);

}  // namespace QX::Platform
