// Where the running program lives.
#pragma once

#include <optional>
#include <string>

namespace QX::Platform {

// The program's full, canonical file name; nothing when it cannot be read.
std::optional<std::string> executablePath();

}  // namespace QX::Platform
