// The base folders from the program's location.
#include "files/base_paths.h"

#include <mutex>

#include "base/assertion.h"
#include "platform/posix/paths.h"

namespace QX {

namespace {
// Readers on the view streamer thread read the content folder while tests may set it.
std::mutex gLock;
// Guarded by gLock, like the two globals below. It ends in a slash because readers append file
// names to it directly.
std::string gContentFolder;
std::string gProgramFolder;
bool gSet = false;

// The caller holds gLock. A folder "/opt/game" gives "/opt/game/media/" and "/opt/game/".
void setLocked(const std::string& folder) {
    gContentFolder = folder + "/media/";
    gProgramFolder = folder + "/";
    gSet = true;
}

void initLocked() {
    const auto path = Platform::executablePath();
    if (!path) QX_FAIL("cannot read the path");
    const size_t slash = path->rfind('/');
    // "/opt/game/run" is cut to "/opt/game"; a bare name without a slash falls back to ".".
    setLocked(slash == std::string::npos ? std::string(".") : path->substr(0, slash));
}

}  // namespace

std::string contentFolder() {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gSet) initLocked();
    return gContentFolder;
}

std::string programFolder() {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gSet) initLocked();
    return gProgramFolder;
}

void setBasePaths(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gLock);
    setLocked(folder);
}

void setContentFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gLock);
    // Filled first because gSet would otherwise stay false, and the next getter would overwrite
    // the folder set here.
    if (!gSet) initLocked();
    gContentFolder = folder;
}

void initPaths() {
    std::lock_guard<std::mutex> lock(gLock);
    // Runs even when gSet is true, so it replaces folders set earlier.
    initLocked();
}

}  // namespace QX
