// A display of a test's own: a fresh Xvfb server, optionally with the openbox window manager on it,
// so that a test can change what manages windows without touching the shared display.
#pragma once

#include <sys/types.h>

#include <string>

namespace QXTest {

class PrivateDisplay {
public:
    // Starts the server (and the window manager); ready() tells whether both came up.
    explicit PrivateDisplay(bool withWindowManager);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ready() const { return mReady; }
    const std::string& why() const { return mWhy; }    // what failed when not ready
    const std::string& name() const { return mName; }  // ":N"

    static bool haveWindowManager();

private:
    pid_t mServer = -1;
    pid_t mManager = -1;
    std::string mName;
    std::string mOldDisplay;
    bool mHadDisplay = false;
    bool mReady = false;
    std::string mWhy;
};

}  // namespace QXTest
