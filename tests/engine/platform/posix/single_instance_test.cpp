// One copy per user: the lock, the raise request and the cases that must not keep the game from starting.
#include "platform/posix/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/posix/clock.h"
#include "support/test_support.h"

using QX::Platform::SingleInstance;

namespace {

std::string uniqueSocket(const char* what) { return std::string("qxtest-") + what + "-" + std::to_string(getpid()); }

bool waitForRaise(SingleInstance& instance) {
    for (int i = 0; i < 200; ++i) {
        if (instance.takeRaiseRequest()) return true;
        QX::Platform::sleepMilliseconds(5);
    }
    return false;
}

}  // namespace

TEST(SingleInstanceTest, ASecondLockIsAnotherInstanceAndRaisesTheFirst) {
    QXTest::TempDir dir;
    const std::string lock = dir.file("Mutex.lock");
    const std::string socket = uniqueSocket("raise");
    bool other = true;
    auto first = SingleInstance::acquire(lock, socket, other);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(other);
    EXPECT_TRUE(first->holdsLock());
    EXPECT_TRUE(first->listening());
    EXPECT_FALSE(first->takeRaiseRequest());

    // A second open of the same file is a second description: its lock fails as another process's would.
    auto second = SingleInstance::acquire(lock, socket, other);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(other);
    EXPECT_TRUE(waitForRaise(*first));
    EXPECT_FALSE(first->takeRaiseRequest());  // one request, one raise

    // A later request raises again.
    ASSERT_TRUE(QX::Platform::sendRaiseRequest(socket));
    EXPECT_TRUE(waitForRaise(*first));

    // Once the first ends, the lock is free again.
    first.reset();
    auto third = SingleInstance::acquire(lock, socket, other);
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(other);
}

TEST(SingleInstanceTest, NoListenerStillMeansAnotherInstance) {
    QXTest::TempDir dir;
    const std::string lock = dir.file("Mutex.lock");
    bool other = false;
    auto first = SingleInstance::acquire(lock, uniqueSocket("a"), other);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(QX::Platform::sendRaiseRequest(uniqueSocket("nobody")));
    EXPECT_EQ(SingleInstance::acquire(lock, uniqueSocket("nobody"), other), nullptr);
    EXPECT_TRUE(other);
}

TEST(SingleInstanceTest, ABrokenLockFolderOrAForeignLockDoesNotStopTheGame) {
    QXTest::LogCapture log;
    bool other = true;
    auto instance = SingleInstance::acquire("/nonexistent-folder/x/Mutex.lock", uniqueSocket("broken"), other);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(other);
    EXPECT_FALSE(instance->holdsLock());
    EXPECT_TRUE(log.contains("WARNING: cannot open the instance lock"));

    // A symbolic link in place of the lock file is not followed.
    QXTest::TempDir dir;
    { std::ofstream(dir.file("target")) << "keep"; }
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("Mutex.lock").c_str()), 0);
    auto linked = SingleInstance::acquire(dir.file("Mutex.lock"), uniqueSocket("link"), other);
    ASSERT_NE(linked, nullptr);
    EXPECT_FALSE(other);
    EXPECT_FALSE(linked->holdsLock());
}

TEST(SingleInstanceTest, DefaultNames) {
    const std::string uid = std::to_string(getuid());
    const char* saved = getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    EXPECT_EQ(SingleInstance::defaultLockPath("M"), "/run/user/77/M.lock");
    // The socket follows the lock's folder: copies with folders of their own do not hear each other.
    const std::string first = SingleInstance::defaultSocketName("Pellmora");
    setenv("XDG_RUNTIME_DIR", "/run/user/78", 1);
    const std::string second = SingleInstance::defaultSocketName("Pellmora");
    EXPECT_EQ(first.rfind("Pellmora-" + uid + "-", 0), 0u) << first;
    EXPECT_NE(first, second);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::defaultLockPath("M"), "/tmp/M-" + uid + ".lock");
    EXPECT_EQ(SingleInstance::defaultSocketName("Pellmora"), "Pellmora-" + uid);
    if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}
