// Two threads loading sounds at once, as the main thread and the view streamer do: every load gets a
// slot of its own and every name one id.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/sound_world.h"

namespace {

using QXTest::SoundWorld;

// Each thread loads 200 names of its own, 400 in all. The checks wait until both threads have
// joined, so reading the results needs no lock.
TEST(SoundManagerThreadsTest, TwoThreadsLoadingDifferentNamesGetDistinctCorrectIds) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const std::string tone = QXTest::oggTone(100);
    // The files are added before any thread starts, so the threads never change the file system
    // while loading.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 200; ++i) world.addFile("t" + std::to_string(t) + "_" + std::to_string(i), tone);

    // One vector per thread, so the two push_back calls never touch the same object.
    std::vector<unsigned int> ids[2];
    // A start gate: both threads spin on it, so neither gets through its loads while the other is
    // still being created.
    std::atomic<bool> go{false};
    auto loader = [&](int t) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) {
            QX::SoundDesc desc;
            desc.name = "t" + std::to_string(t) + "_" + std::to_string(i);
            ids[t].push_back(sounds.loadSound(desc));
        }
    };
    std::thread a(loader, 0), b(loader, 1);
    go = true;
    a.join();
    b.join();

    std::set<unsigned int> all;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 200; ++i) {
            const unsigned int id = ids[t][size_t(i)];
            ASSERT_NE(id, 0u);
            // The set drops duplicates, so its final size of 400 (2 * 200) proves that no two
            // loads shared an id.
            all.insert(id);
            const QX::SoundBuffer* buffer = sounds.soundBuffer(id);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->name, "t" + std::to_string(t) + "_" + std::to_string(i));
            EXPECT_EQ(buffer->chunkCount(), 1);
            EXPECT_FALSE(buffer->loading);
        }
    }
    EXPECT_EQ(all.size(), 400u);
}

// Both threads load s0 to s99 in the same order, so they race for the same names. For each name
// one loadSound call gets the id and the other gets 0.
TEST(SoundManagerThreadsTest, TwoThreadsLoadingTheSameNamesLoadEachOnce) {
    SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    const std::string tone = QXTest::oggTone(100);
    for (int i = 0; i < 100; ++i) world.addFile("s" + std::to_string(i), tone);

    std::vector<unsigned int> ids[2];
    std::vector<unsigned int> handles[2];
    std::atomic<bool> go{false};
    auto loader = [&](int t) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 100; ++i) {
            QX::SoundDesc desc;
            desc.name = "s" + std::to_string(i);
            desc.group = 1;
            ids[t].push_back(sounds.loadSound(desc));
            // Counts a reference even while the other thread still reads the file.
            const unsigned int id = sounds.getSoundId(desc.name);
            EXPECT_NE(id, 0u);
            handles[t].push_back(sounds.playSound(id));
            // Runs on both threads, so updating overlaps with the other thread's loading and
            // starting of sounds.
            sounds.update();
        }
    };
    std::thread a(loader, 0), b(loader, 1);
    go = true;
    a.join();
    b.join();

    // 200 load calls for 100 names may open 100 files, one per name.
    EXPECT_EQ(world.files().reader().opens(), 100);
    for (int i = 0; i < 100; ++i) {
        const unsigned int first = ids[0][size_t(i)], second = ids[1][size_t(i)];
        // Exactly one of the two may be 0: two zeros would be a lost load, two ids a double one.
        EXPECT_TRUE((first == 0) != (second == 0)) << "name " << i << ": " << first << ", " << second;
        const unsigned int id = first ? first : second;
        const QX::SoundBuffer* buffer = sounds.soundBuffer(id);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->name, "s" + std::to_string(i));
        EXPECT_EQ(buffer->refCount, 3);  // the load and both look-ups
    }
}

}  // namespace
