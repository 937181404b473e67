// Opening an entry near the end of an archive of 6,447 entries: the zip reader's indexed open against
// the same open by hand on bare minizip (a name index built once, then the entry's own handle), and,
// as the cost the index saves, minizip locating the name by walking the central directory.
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "files/file.h"
#include "files/zip_reader.h"

namespace {

constexpr int kEntries = 6447;

struct ZipFixture {
    ZipFixture() {
        std::string templ = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        folder = templ;
        path = folder + "/data.zip";
        zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        if (!archive) std::abort();
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "media/scenes/scene" + std::to_string(i) + ".xml";
            const std::string bytes = "<scene id='" + std::to_string(i) + "'/>";
            zip_fileinfo info{};
            if (zipOpenNewFileInZip64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
                zipWriteInFileInZip(archive, bytes.data(), unsigned(bytes.size())) != ZIP_OK ||
                zipCloseFileInZip(archive) != ZIP_OK)
                std::abort();
        }
        if (zipClose(archive, nullptr) != ZIP_OK) std::abort();
        last = "media/scenes/scene" + std::to_string(kEntries - 3) + ".xml";
    }
    ~ZipFixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder, path, last;
};

ZipFixture& fixture() {
    static ZipFixture f;
    return f;
}

void Ours_ZipOpenNearTheEnd(benchmark::State& state) {
    ZipFixture& f = fixture();
    QX::ZipReader reader(f.path);
    char byte;
    for (auto _ : state) {
        std::unique_ptr<QX::File> file(reader.open("/" + f.last));
        if (!file || file->read(&byte, 1) != 1) std::abort();
        benchmark::DoNotOptimize(byte);
    }
}
BENCHMARK(Ours_ZipOpenNearTheEnd);

// The same work by hand: every entry's position noted once by name, then each open looks the name up
// and reads through a handle of its own.
void Base_ZipOpenNearTheEnd(benchmark::State& state) {
    ZipFixture& f = fixture();
    std::unordered_map<std::string, unz64_file_pos> index;
    {
        unzFile archive = unzOpen64(f.path.c_str());
        if (!archive) std::abort();
        char name[256];
        for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
            unz_file_info64 info{};
            unz64_file_pos position{};
            if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
                unzGetFilePos64(archive, &position) != UNZ_OK)
                std::abort();
            index.emplace(name, position);
        }
        unzClose(archive);
    }
    char byte;
    for (auto _ : state) {
        const auto found = index.find(f.last);
        if (found == index.end()) std::abort();
        unz64_file_pos position = found->second;
        unzFile own = unzOpen64(f.path.c_str());
        if (!own || unzGoToFilePos64(own, &position) != UNZ_OK || unzOpenCurrentFile(own) != UNZ_OK ||
            unzReadCurrentFile(own, &byte, 1) != 1)
            std::abort();
        unzCloseCurrentFile(own);
        unzClose(own);
        benchmark::DoNotOptimize(byte);
    }
}
BENCHMARK(Base_ZipOpenNearTheEnd);

// What every open did before the index, the cost the index saves (not a like-for-like base): a walk of
// the directory on a shared handle, then a handle of the file's own.
void Walk_MinizipLocateNearTheEnd(benchmark::State& state) {
    ZipFixture& f = fixture();
    unzFile shared = unzOpen64(f.path.c_str());
    if (!shared) std::abort();
    char byte;
    for (auto _ : state) {
        if (unzLocateFile(shared, f.last.c_str(), 2) != UNZ_OK) std::abort();
        unz64_file_pos position{};
        unzGetFilePos64(shared, &position);
        unzFile own = unzOpen64(f.path.c_str());
        if (!own || unzGoToFilePos64(own, &position) != UNZ_OK || unzOpenCurrentFile(own) != UNZ_OK ||
            unzReadCurrentFile(own, &byte, 1) != 1)
            std::abort();
        unzCloseCurrentFile(own);
        unzClose(own);
        benchmark::DoNotOptimize(byte);
    }
    unzClose(shared);
}
BENCHMARK(Walk_MinizipLocateNearTheEnd);

}  // namespace
