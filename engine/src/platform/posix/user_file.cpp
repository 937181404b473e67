// Whole-file writes through mkstemp, fsync and rename; whole-file reads through the read-only file.
#include "platform/posix/user_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>

#include "platform/posix/read_only_file.h"

namespace QX::Platform {

namespace {

// Guards gBeforeRename, which one thread may replace while another is writing a file.
std::mutex gHookLock;
std::function<bool(const std::string&)> gBeforeRename;

bool writeAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may accept only part of the bytes, so the loop goes on from the first one not yet
        // taken.
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Works on the text alone: "a/b.sav" gives "a", "/b.sav" gives "/", and "b.sav" gives ".".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable; a folder that cannot be opened or synced is not a failed write.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void setBeforeRenameHook(std::function<bool(const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(gHookLock);
    gBeforeRename = std::move(hook);
}

bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t count) {
    if (path.empty() || path.back() == '/') return false;
    // Being in the same folder keeps the later rename within one file system. mkstemp replaces the
    // six X's in this string, so it then holds the real name.
    std::string temporary = path + ".tmpXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // The contents must be on disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    bool ok = writeAll(fd, bytes, count) && ::fsync(fd) == 0;
    // The descriptor is closed even after a failed write, and an error reported only at closing
    // also fails the whole write.
    if (::close(fd) != 0) ok = false;
    if (ok) {
        std::function<bool(const std::string&)> hook;
        {
            std::lock_guard<std::mutex> lock(gHookLock);
            // The hook is copied under the lock and called after its release, so it may call
            // setBeforeRenameHook without a deadlock.
            hook = gBeforeRename;
        }
        if (hook && !hook(temporary)) ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, uint64_t maxSize) {
    ReadOnlyFile file;
    if (!file.openRegular(path)) return std::nullopt;
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (file.size() > maxSize) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(file.size()));
    const int64_t n = bytes.empty() ? 0 : file.read(bytes.data(), bytes.size());
    // A file that shrank after it was measured yields fewer bytes and is refused rather than
    // returned in part. Bytes appended since then are not read.
    if (n < 0 || static_cast<uint64_t>(n) != bytes.size()) return std::nullopt;
    return bytes;
}

bool deleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool pathExists(const std::string& path) {
    struct stat info {};
    // lstat looks at the entry itself, so a link whose target is missing still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> listFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        // lstat does not follow links, so a link to a regular file is left out, as are folders,
        // "." and "..".
        if (::lstat((base + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, so sorting gives callers the same list for the same folder
    // contents.
    std::sort(names.begin(), names.end());
    return names;
}

std::string moveAside(const std::string& path, const std::string& keptFolder, const std::string& tag) {
    if (path.empty() || keptFolder.empty()) return std::string();
    // Makes one level only; the parent must exist. EEXIST passes for any kind of entry, and if it
    // is no folder, the moves below fail.
    if (::mkdir(keptFolder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = keptFolder.back() == '/' ? keptFolder : keptFolder + "/";
    const std::string stem = folder + name + "." + tag + "-" + stamp;
    // The first try has no number, later ones run from "-2" to "-999", and then the move is given
    // up.
    for (int n = 1; n < 1000; ++n) {
        const std::string target = n == 1 ? stem : stem + "-" + std::to_string(n);
        // A hard link never replaces a file; where the file system has none, a rename onto a name
        // just seen free.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            syncFolder(folderOf(path));
            return target;
        }
        // Only a taken name leads to the next number; any other link error goes on to the rename.
        if (errno == EEXIST) continue;
        // rename would replace an existing target, so the name is looked up first.
        if (pathExists(target)) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) {
            syncFolder(folderOf(path));
            return target;
        }
        // This failure does not come from a taken name, so further numbers are not tried.
        return std::string();
    }
    return std::string();
}

}  // namespace QX::Platform
