// flock on the lock file and an abstract Unix socket for the raise request.
#include "platform/posix/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log_system.h"
#include "platform/posix/clock.h"

namespace QX::Platform {

namespace {

constexpr char kRaise[] = "raise";
constexpr long long kPeerPatienceMs = 2000;

long long nowMs() { return monotonicNanoseconds() / 1000000; }

// The abstract address: a leading zero byte, then the name; nothing is left on disk.
bool makeAddress(const std::string& name, sockaddr_un& address, socklen_t& length) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

}  // namespace

std::string SingleInstance::defaultLockPath(const std::string& mutexName) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/" + mutexName + ".lock";
    return "/tmp/" + mutexName + "-" + std::to_string(getuid()) + ".lock";
}

std::string SingleInstance::defaultSocketName(const std::string& className) {
    std::string name = className + "-" + std::to_string(getuid());
    // The copy that holds the lock of this runtime folder is the one to hear the request: copies with
    // folders of their own (sessions, sandboxes) must not take each other's.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        uint64_t hash = 1469598103934665603ull;  // FNV-1a
        for (const char* c = runtime; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        name += std::string("-") + text;
    }
    return name;
}

bool sendRaiseRequest(const std::string& socketName) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!makeAddress(socketName, address, length)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        sent = send(fd, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kRaise - 1);
    }
    close(fd);
    return sent;
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& lockPath, const std::string& socketName,
                                                        bool& otherRuns) {
    otherRuns = false;
    std::unique_ptr<SingleInstance> instance(new SingleInstance());

    // No symlinks followed, and only a file of our own counts: in a shared temporary folder another
    // user could otherwise point the name elsewhere or hold the lock to keep the game from starting.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat info {};
    if (fd < 0) {
        QX::log("WARNING: cannot open the instance lock %s: %s", lockPath.c_str(), std::strerror(errno));
    } else if (fstat(fd, &info) != 0 || info.st_uid != getuid() || !S_ISREG(info.st_mode)) {
        QX::log("WARNING: the instance lock %s is not ours; starting without it", lockPath.c_str());
        close(fd);
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            otherRuns = true;
            // The first copy may not listen (yet, or at all): this one ends either way.
            sendRaiseRequest(socketName);
            return nullptr;
        }
        QX::log("WARNING: cannot lock %s: %s", lockPath.c_str(), std::strerror(error));
    } else {
        instance->mLockFd = fd;
    }

    sockaddr_un address;
    socklen_t length = 0;
    if (makeAddress(socketName, address, length)) {
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(listener, 4) == 0) {
            instance->mListenFd = listener;
        } else if (listener >= 0) {
            close(listener);
        }
    }
    return instance;
}

SingleInstance::~SingleInstance() {
    for (Peer& p : mPeers) close(p.fd);
    if (mListenFd >= 0) close(mListenFd);
    if (mLockFd >= 0) close(mLockFd);  // closing the last descriptor drops the lock
}

bool SingleInstance::takeRaiseRequest() {
    if (mListenFd < 0) return false;
    for (;;) {
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        // The abstract namespace is shared by every user: only our own user may raise the window.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
            close(fd);
            continue;
        }
        mPeers.push_back({fd, {}, nowMs()});
    }
    bool raise = false;
    const long long now = nowMs();
    for (size_t i = 0; i < mPeers.size();) {
        Peer& p = mPeers[i];
        char buffer[16];
        bool done = false;
        for (;;) {
            const ssize_t n = recv(p.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                p.received.append(buffer, static_cast<size_t>(n));
                if (p.received.size() > 64) {
                    done = true;
                    break;
                }
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) done = true;
            break;
        }
        if (p.received.compare(0, sizeof kRaise - 1, kRaise) == 0) {
            raise = true;
            done = true;
        }
        if (done || now - p.since > kPeerPatienceMs) {
            close(p.fd);
            mPeers.erase(mPeers.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return raise;
}

}  // namespace QX::Platform
