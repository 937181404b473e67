// What the fuzz targets share: assertions that throw instead of ending the process (a document the
// engine makes mandatory fails one by design), and files served from memory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/assertion.h"
#include "files/file_system.h"
#include "fuzz_file.h"

namespace QXFuzz {

struct AssertionThrown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void installThrowingAsserts() {
    QX::setAssertHandler([](const std::string&, const std::string& description, const char*, int) {
        throw AssertionThrown(description);
    });
}

// Keeps the bytes alive while a reader holds the file open.
class BytesFile : public InputFile {
public:
    explicit BytesFile(std::shared_ptr<const std::string> bytes)
        : InputFile(bytes->data(), bytes->size()), mBytes(std::move(bytes)) {}

private:
    std::shared_ptr<const std::string> mBytes;
};

class BytesReader : public QX::FileReader {
public:
    void add(const std::string& fileName, std::string bytes) {
        mFiles[fileName] = std::make_shared<const std::string>(std::move(bytes));
    }
    std::unique_ptr<QX::File> open(const std::string& fileName) override {
        auto it = mFiles.find(fileName);
        if (it == mFiles.end()) return nullptr;
        return std::make_unique<BytesFile>(it->second);
    }

private:
    std::map<std::string, std::shared_ptr<const std::string>> mFiles;
};

}  // namespace QXFuzz
