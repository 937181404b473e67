// Pack, zip and loose files read from two threads at once through one file system, as the view
// streamer and the main thread do: every file must give its own bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/base_paths.h"
#include "files/file_system.h"
#include "writers/qxp_writer.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"
#include "files/zip_reader.h"

namespace {

// The byte at i mixes a step of 13, an offset of 101 per seed and one more for each 128 bytes
// passed. With seed 1, bytes 0 and 1 are 101 and 114, and byte 256 is 103, not 101 again, so a
// read from the wrong block of 256 shows as well as one from the wrong file.
std::string pattern(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 13 + seed * 101 + (i >> 7)) & 0xFF);
    return s;
}

// The three lists run in parallel: index i means the same file in each, so they must grow
// together.
struct Content {
    std::vector<std::string> names;  // logical names
    std::vector<std::string> fileNames;
    std::vector<std::string> expected;  // their bytes
};

// Deals 24 files out by i % 3, eight each to the pack, the zip and the loose files. Sizes run from
// 1000 bytes at i = 0 to 70023 at i = 23. The pack and the zip are written only after the loop,
// once each has all its entries.
Content makeContent(const QXTest::TempDir& dir) {
    Content content;
    QX::QXPWriter writer;
    std::vector<QXTest::ZipEntry> zipped;
    for (int i = 0; i < 24; ++i) {
        const std::string bytes = pattern(1000 + i * 3001, i);
        const std::string name = "file" + std::to_string(i);
        std::string fileName;
        if (i % 3 == 0) {
            fileName = "/packed/" + name;
            writer.add(fileName, bytes);
        } else if (i % 3 == 1) {
            fileName = "/zipped/" + name;
            // The entry is stored without the leading slash that the map's file name has. The last
            // field alternates inside this branch: true for 4, 10, 16 and 22, false for the other
            // four.
            zipped.push_back({fileName.substr(1), bytes, i % 2 == 0});
        } else {
            fileName = "/" + name;
            // The temporary stream closes at the end of the statement, so the bytes are on disk
            // before anything reads them.
            std::ofstream(dir.path() + fileName, std::ios::binary) << bytes;
        }
        content.names.push_back(name);
        content.fileNames.push_back(fileName);
        content.expected.push_back(bytes);
    }
    writer.write(dir.file("data.qxp"));
    QXTest::writeZip(dir.file("data.zip"), zipped);
    return content;
}

TEST(FileReadersThreads, TwoThreadsReadPackZipAndLooseFilesAtOnce) {
    QXTest::TempDir dir;
    QX::setContentFolder(dir.path() + "/");
    const Content content = makeContent(dir);
    // Built once the files exist: the pack is read when its reader is made.
    QX::FileSystem standard;
    for (size_t i = 0; i < content.names.size(); ++i) standard.registerFile(content.names[i], content.fileNames[i]);

    std::atomic<int> mismatches{0};
    // Runs on both threads, sharing the file system and the expected bytes; only the atomic
    // counter is written by both.
    auto worker = [&](int seed) {
        for (int round = 0; round < 12; ++round) {
            // Keep several files open and read them interleaved, in small pieces.
            std::vector<std::unique_ptr<QX::File>> files;
            std::vector<size_t> which;
            std::vector<std::string> got;
            for (int k = 0; k < 4; ++k) {
                // Steps of 3 in a list of 24 keep i % 3 the same, so the four open files share one
                // storage kind. Seed 1 in round 0 takes 7, 10, 13 and 16, all zipped, while seed 2
                // takes 14, 17, 20 and 23, all loose. The step of 5 per round moves on to another
                // kind.
                const size_t index = static_cast<size_t>((seed * 7 + round * 5 + k * 3) % content.names.size());
                files.emplace_back(standard.openFile(content.names[index]));
                which.push_back(index);
                got.emplace_back();
            }
            bool busy = true;
            char buffer[333];
            // Ends after a pass in which no file gave bytes. A short file is therefore asked again
            // past its end while longer ones go on, and must keep giving nothing.
            while (busy) {
                busy = false;
                for (size_t k = 0; k < files.size(); ++k) {
                    if (!files[k]) continue;
                    const int32_t n = files[k]->read(buffer, sizeof buffer);
                    if (n > 0) {
                        got[k].append(buffer, static_cast<size_t>(n));
                        busy = true;
                    }
                }
            }
            for (size_t k = 0; k < files.size(); ++k) {
                // A file that did not open was skipped by the read loop and is counted here.
                if (!files[k] || got[k] != content.expected[which[k]]) ++mismatches;
            }
        }
    };
    std::thread a(worker, 1);
    std::thread b(worker, 2);
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// Names opened on two threads while a third keeps registering them anew (to the same files or to a
// name of its own): every open gives a file, and always the one the map held at some moment.
TEST(FileReadersThreads, OpensWhileTheMapChangesGiveTheRightFiles) {
    QXTest::MemoryFileSystem mem;
    QX::FileSystem& fs = mem.fileSystem();
    constexpr int kNames = 16;
    for (int i = 0; i < kNames; ++i) {
        mem.reader().add("/f" + std::to_string(i), "file " + std::to_string(i));
        fs.registerFile("n" + std::to_string(i), "/f" + std::to_string(i));
    }
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    auto opener = [&](int seed) {
        // 7 shares no factor with 16, so 16 rounds in a row visit all the names: seed 1 goes 5,
        // 12, 3, 10 and so on.
        for (int round = 0; round < 2000; ++round) {
            const int i = (seed * 5 + round * 7) % kNames;
            // The names are registered without a package, so asking in "level" goes through the
            // fall-back, even once the registrar has put names of its own there.
            std::unique_ptr<QX::File> file = fs.openFile("n" + std::to_string(i), "level");
            if (!file || QXTest::readAll(file.get()) != "file " + std::to_string(i)) ++wrong;
        }
    };
    std::thread registrar([&] {
        for (int round = 0; !done.load(); ++round) {
            const int i = round % kNames;
            // The same path is written again, so the right answer stays the same while the map is
            // being changed.
            fs.registerFile("n" + std::to_string(i), "/f" + std::to_string(i));
            fs.registerFile("other" + std::to_string(round % 50), "/f0", "level");
        }
    });
    std::thread a(opener, 1);
    std::thread b(opener, 2);
    a.join();
    b.join();
    // Set only after both openers end: the map keeps changing for as long as they run, and without
    // it the registrar's join would never return.
    done = true;
    registrar.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(FileReadersThreads, TwoThreadsReadOneZipArchiveAtOnce) {
    QXTest::TempDir dir;
    std::vector<QXTest::ZipEntry> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back({"movie" + std::to_string(i) + ".ogv", pattern(60000, i), i % 2 == 0});
    ASSERT_TRUE(QXTest::writeZip(dir.file("data.zip"), entries));
    QX::ZipReader reader(dir.file("data.zip"));

    std::atomic<int> mismatches{0};
    auto worker = [&](int first) {
        for (int round = 0; round < 6; ++round) {
            // The threads start three entries apart, so in equal rounds they read entries whose
            // last field differs; each thread reads all six once.
            const int i = (first + round) % 6;
            // Entries are stored in lower case without a slash, so the reader has to match names
            // across both differences.
            std::unique_ptr<QX::File> file(reader.open("/MOVIE" + std::to_string(i) + ".OGV"));
            std::string got;
            char buffer[4096];
            int32_t n;
            while (file && (n = file->read(buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
            // A null file leaves this empty, which differs from the 60000 bytes expected and so
            // counts too.
            if (got != entries[i].bytes) ++mismatches;
        }
    };
    std::thread a(worker, 0);
    std::thread b(worker, 3);
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
