// The main-thread check: true where the program started, false on any other thread.
#include <gtest/gtest.h>

#include <thread>

#include "base/main_thread.h"

TEST(MainThread, TrueOnlyOnTheThreadThatStartedTheProgram) {
    EXPECT_TRUE(QX::isMainThread());
    bool onWorker = true;
    std::thread worker([&] { onWorker = QX::isMainThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}
