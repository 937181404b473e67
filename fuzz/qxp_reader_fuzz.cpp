// A pack image of any bytes: the reader checks its table and every entry reads inside the pack.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/assertion.h"
#include "fuzz_file.h"
#include "files/qxp_reader.h"

namespace {

struct Asserted : std::runtime_error {
    Asserted() : std::runtime_error("assertion") {}
};

// Throwing carries a failed assertion out of the reader to the catch in the entry point, so the
// run goes on to the next input.
void throwOnAssert(const std::string&, const std::string&, const char*, int) { throw Asserted(); }

// Reads blocks until one returns zero or less, and traps once the sum passes the file's size: with
// size 5000, 4096 and then 904 bytes are fine, one more is not.
void readAll(QX::File& file) {
    char buffer[4096];
    int64_t total = 0;
    int32_t n;
    while ((n = file.read(buffer, sizeof buffer)) > 0) {
        total += n;
        if (total > static_cast<int64_t>(file.size())) __builtin_trap();
    }
    // Results are ignored here; a position before the start and a short read from the middle need
    // only return or assert.
    file.seek(-1);
    file.seek(static_cast<int32_t>(file.size() / 2));
    file.read(buffer, 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression makes the call an initializer, so it runs once per process.
    static const bool installed = (QX::setAssertHandler(throwOnAssert), true);
    (void)installed;
    FuzzFile input(data, size);
    if (!input.ok()) return 0;
    try {
        QX::QXPReader reader(input.path());
        const QX::QXPHashTable* table = reader.table();
        if (!table) return 0;
        // The cap of 256 bounds the work per input, whatever count the table gives.
        for (uint32_t slot = 0; slot < table->count() && slot < 256; ++slot) {
            std::unique_ptr<QX::File> file(reader.open(table->name(slot)));
            if (file) readAll(*file);
        }
        std::unique_ptr<QX::File> missing(reader.open("/not/in/the/pack"));
        if (missing) readAll(*missing);
    } catch (const Asserted&) {
        // A pack without entries is a failed assertion by design.
    }
    return 0;
}
