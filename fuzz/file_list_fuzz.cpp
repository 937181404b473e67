// Fuzzes the file list and the package lists: the input is run as "filelist.lua" and as every package
// list it names (one script can hold both tables), then the map it filled is looked up.
#include <cstdint>
#include <memory>
#include <string>

#include "files/file_system.h"
#include "fuzz_support.h"
#include "lua_sandbox_fuzz_support.h"

namespace {

// Serves the input under every file name, so the package lists a file list names are found.
class EveryNameReader : public QX::FileReader {
public:
    explicit EveryNameReader(std::shared_ptr<const std::string> bytes) : mBytes(std::move(bytes)) {}
    std::unique_ptr<QX::File> open(const std::string&) override { return std::make_unique<QXFuzz::BytesFile>(mBytes); }

private:
    std::shared_ptr<const std::string> mBytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        QXFuzz::installThrowingAsserts();
        QXFuzz::installLuaSandbox();
        return true;
    }();
    (void)ready;
    auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);

    QX::FileSystem files(QX::FileSystem::Chain::Empty);
    files.addReader(std::make_unique<EveryNameReader>(bytes));
    files.registerFile("input", "/input");
    for (const char* directory : {"pc", "data"}) {
        try {
            files.loadFileList(directory);
        } catch (const QXFuzz::AssertionThrown&) {
        }
    }
    try {
        files.loadPackageList("input");
    } catch (const QXFuzz::AssertionThrown&) {
    }
    // What the lists registered opens through the chain.
    for (const char* package : {"default", "p", "localization_en"}) {
        for (const char* name : {"a", "b", "input", "x"}) {
            if (files.hasFile(package, name)) {
                std::unique_ptr<QX::File> file(files.openFile(name, package));
                if (!file) std::abort();
                file->close();
            }
            (void)files.fileName(package, name);
        }
    }
    return 0;
}
