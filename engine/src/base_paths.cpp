// The base folders from the program's location.
#include "base_paths.h"

#include "assertion.h"
#include "platform/paths.h"

namespace QX {

namespace {
// Keeps the content and program folders, both ending in a slash so that a file name can be
// appended directly. They are empty until the paths are set.
std::string gContentFolder;
std::string gProgramFolder;
}  // namespace

const std::string& contentFolder() { return gContentFolder; }
const std::string& programFolder() { return gProgramFolder; }

void setBasePaths(const std::string& folder) {
    gContentFolder = folder + "/media/";
    gProgramFolder = folder + "/";
}

void initPaths() {
    const auto path = Platform::executablePath();
    if (!path) QX_FAIL("cannot read the path");
    const size_t slash = path->rfind('/');
    // "/opt/game/run" gives "/opt/game"; a path without a slash gives the working folder.
    setBasePaths(slash == std::string::npos ? std::string(".") : path->substr(0, slash));
}

}  // namespace QX
