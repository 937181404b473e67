// An archive image of any bytes: every entry the archive lists opens and reads without harm. The
// entries' CRCs and sizes are repaired after each mutation, so reads get past the checksum check.
#include <minizip/unzip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checksum_repair.h"
#include "files/zip_reader.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFile input(data, size);
    if (!input.ok()) return 0;

    // The names the archive lists, as a caller would ask for them.
    std::vector<std::string> names = {"/a.txt", "/missing"};
    if (unzFile listing = unzOpen64(input.path().c_str())) {
        int more = unzGoToFirstFile(listing);
        for (int i = 0; more == UNZ_OK && i < 32; ++i) {
            char name[300];
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(listing, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
                names.push_back("/" + std::string(name));
            }
            more = unzGoToNextFile(listing);
        }
        unzClose(listing);
    }

    QX::ZipReader reader(input.path());
    for (const std::string& name : names) {
        std::unique_ptr<QX::File> file(reader.open(name));
        if (!file) continue;
        char buffer[4096];
        int64_t total = 0;
        int32_t n;
        // Bounded: a small archive may claim a large entry.
        while (total < (1 << 20) && (n = file->read(buffer, sizeof buffer)) > 0) total += n;
    }
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return QXFuzz::mutateAndRepair(data, size, maxSize, seed);
}
