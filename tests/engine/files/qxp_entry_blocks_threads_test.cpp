// Pack entry files and the blocks they reuse across threads: entries opened on one thread and dropped
// on another, threads that end with blocks kept, and entries dropped by a thread's own objects at its end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/qxp_reader.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "writers/qxp_writer.h"

namespace {

using QXTest::readAll;

constexpr int kEntries = 40;

std::string entryName(int i) { return "/entry" + std::to_string(i); }
std::string entryBytes(int i) { return std::string(static_cast<size_t>(10 + i * 7), static_cast<char>('A' + i % 26)); }

struct Pack {
    Pack() {
        QX::QXPWriter writer;
        for (int i = 0; i < kEntries; ++i) writer.add(entryName(i), entryBytes(i));
        writer.write(dir.file("p.qxp"));
        reader = std::make_unique<QX::QXPReader>(dir.file("p.qxp"));
    }
    QXTest::TempDir dir;
    std::unique_ptr<QX::QXPReader> reader;
};

TEST(QXPEntryBlocksThreads, EntriesOpenedOnOneThreadAndDroppedOnAnotherKeepTheirBytes) {
    Pack pack;
    ASSERT_NE(pack.reader->table(), nullptr);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<QX::File>> opened;
        std::thread opener([&] {
            for (int i = 0; i < kEntries; ++i) opened.push_back(pack.reader->open(entryName(i)));
        });
        opener.join();
        // This thread reads and drops them, then opens into the blocks it now keeps.
        for (int i = 0; i < kEntries; ++i) {
            ASSERT_NE(opened[i], nullptr);
            EXPECT_EQ(readAll(opened[i].get()), entryBytes(i)) << i;
            opened[i].reset();
        }
        for (int i = 0; i < kEntries; ++i) {
            std::unique_ptr<QX::File> file = pack.reader->open(entryName(i));
            EXPECT_EQ(readAll(file.get()), entryBytes(i)) << i;
        }
    }
}

TEST(QXPEntryBlocksThreads, ThreadsOpeningAtOnceEachReadTheirOwnEntries) {
    Pack pack;
    ASSERT_NE(pack.reader->table(), nullptr);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                const int i = (round * 7 + t) % kEntries;
                std::unique_ptr<QX::File> file = pack.reader->openPlace(pack.reader->findPlace(entryName(i)));
                if (readAll(file.get()) != entryBytes(i)) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

// Made before the thread first drops an entry, so it ends after the thread's kept blocks are freed.
thread_local std::vector<std::unique_ptr<QX::File>> tHeldToTheEnd;

TEST(QXPEntryBlocksThreads, EntriesDroppedAsTheirThreadEndsAreFreed) {
    // The leak check of the sanitizer build finds blocks left kept by a thread that ended.
    Pack pack;
    ASSERT_NE(pack.reader->table(), nullptr);
    bool read = false;
    std::thread thread([&] {
        tHeldToTheEnd.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            std::unique_ptr<QX::File> file = pack.reader->open(entryName(i));
            if (i % 2 == 0) tHeldToTheEnd.push_back(std::move(file));  // the rest are dropped and kept
        }
        read = readAll(tHeldToTheEnd.front().get()) == entryBytes(0);
    });
    thread.join();
    EXPECT_TRUE(read);
}

}  // namespace
