// One running copy per user: an exclusive lock on a file in the runtime folder, held for the life of
// the process, and a local socket on which the holder hears "raise" requests from later copies.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace QX::Platform {

class SingleInstance {
public:
    // The lock file "<folder>/<mutexName>.lock" with folder = $XDG_RUNTIME_DIR, else
    // "/tmp/<mutexName>-<uid>.lock"; the socket "\0<className>-<uid>" in the abstract namespace, with
    // "-<hash of the folder>" after it where $XDG_RUNTIME_DIR names the folder.
    static std::string defaultLockPath(const std::string& mutexName);
    static std::string defaultSocketName(const std::string& className);

    // Takes the lock. When another process (or another open of the file) holds it, sends "raise" to
    // the socket and returns null with otherRuns set. A lock that cannot be made at all (a broken
    // runtime folder) lets the program start without one.
    static std::unique_ptr<SingleInstance> acquire(const std::string& lockPath, const std::string& socketName,
                                                   bool& otherRuns);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Polls the socket without blocking; true once a peer of this user has asked for "raise".
    bool takeRaiseRequest();
    bool holdsLock() const { return mLockFd >= 0; }
    bool listening() const { return mListenFd >= 0; }

private:
    SingleInstance() = default;
    struct Peer {
        int fd;
        std::string received;
        long long since;  // ms
    };
    int mLockFd = -1;
    int mListenFd = -1;
    std::vector<Peer> mPeers;
};

// Sends "raise" to the socket of that name; false when nobody listens.
bool sendRaiseRequest(const std::string& socketName);

}  // namespace QX::Platform
