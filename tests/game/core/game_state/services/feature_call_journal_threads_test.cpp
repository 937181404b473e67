// The stand-ins' call journal written from several threads at once, as item sprites are loaded on
// the view streamer's thread while the main thread plays.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "game/core/game_state/services/feature_call_journal.h"

namespace {

TEST(FeatureCallJournalThreadsTest, KeepsEveryEntryWrittenFromSeveralThreads) {
    HOG::FeatureCallJournal::clear();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                HOG::FeatureCallJournal::record("call " + std::to_string(t));
                if (i % 50 == 0) HOG::FeatureCallJournal::count("call 0");
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(HOG::FeatureCallJournal::calls().size(), static_cast<size_t>(kThreads * kEach));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(HOG::FeatureCallJournal::count("call " + std::to_string(t)), static_cast<size_t>(kEach));
    HOG::FeatureCallJournal::clear();
}

}  // namespace
