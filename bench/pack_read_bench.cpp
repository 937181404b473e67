// Opening and reading every entry of a pack of 2,000 small files through the file system, against
// pread of the same byte ranges from one open file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/base_paths.h"
#include "files/file_system.h"
#include "files/qxp_reader.h"
#include "writers/qxp_writer.h"

namespace {

constexpr int kFiles = 2000;

// Both benchmarks share this one pack: the constructor writes it, registers each entry under a
// short name, then notes where its bytes lie for the bare reads.
struct PackFixture {
    PackFixture() {
        // mkdtemp writes the unique name over the six X's in place, so the path has to be a
        // mutable string.
        std::string templ = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        folder = templ;
        QX::QXPWriter writer;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "/media/file" + std::to_string(i) + ".xml";
            // Sizes run from 64 to 1023 bytes, so each entry fits the 1024-byte buffers below;
            // file 26 gets 64 + 962 % 960 = 66 bytes of 'a'.
            writer.add(name, std::string(64 + (i * 37) % 960, static_cast<char>('a' + i % 26)));
            names.push_back(name);
        }
        if (!writer.write(folder + "/data.qxp")) std::abort();
        // The folder must be set before the file system is made, since the pack is looked for
        // there.
        QX::setContentFolder(folder + "/");
        fileSystem = std::make_unique<QX::FileSystem>();
        for (int i = 0; i < kFiles; ++i) fileSystem->registerFile("file" + std::to_string(i), names[i]);
        // The byte ranges, taken from the pack's own table.
        QX::QXPReader reader(folder + "/data.qxp");
        // Ranges follow the order of names, so both sides read the same entries in the same
        // sequence.
        for (const std::string& name : names) {
            const QX::TableEntry* e = reader.table()->find(name);
            ranges.push_back({e->offset, e->size});
        }
    }
    ~PackFixture() {
        // The file system goes first, before its pack is deleted; the error_code overload reports
        // a failed removal without throwing from the destructor.
        fileSystem.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::vector<std::string> names;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::unique_ptr<QX::FileSystem> fileSystem;
};

PackFixture& fixture() {
    // Built on the first call, which both benchmarks make ahead of their timed loops.
    static PackFixture f;
    return f;
}

}  // namespace

static void Ours_PackRead(benchmark::State& state) {
    PackFixture& f = fixture();
    std::vector<std::string> logical;
    // Names are built up front to keep string formatting out of the timing.
    for (int i = 0; i < kFiles; ++i) logical.push_back("file" + std::to_string(i));
    char buffer[1024];
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::string& name : logical) {
            std::unique_ptr<QX::File> file(f.fileSystem->openFile(name));
            total += file->read(buffer, static_cast<int32_t>(file->size()));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(Ours_PackRead);

static void Base_PackRead(benchmark::State& state) {
    PackFixture& f = fixture();
    const int fd = ::open((f.folder + "/data.qxp").c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[1024];
    for (auto _ : state) {
        int64_t total = 0;
        // pread takes its offset directly, so one descriptor serves all ranges without seeking.
        for (const auto& [offset, size] : f.ranges) total += ::pread(fd, buffer, size, offset);
        benchmark::DoNotOptimize(total);
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(Base_PackRead);
