// What the fuzz targets share: assertions that throw instead of ending the process (a document the
// engine makes mandatory fails one by design), and files served from memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "assertion.h"
#include "file.h"
#include "file_system.h"

namespace QXFuzz {

struct AssertionThrown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void installThrowingAsserts() {
    QX::setAssertHandler([](const std::string&, const std::string& description, const char*, int) {
        throw AssertionThrown(description);
    });
}

class BytesFile : public QX::File {
public:
    explicit BytesFile(std::shared_ptr<const std::string> bytes) : mBytes(std::move(bytes)) {}
    int32_t read(void* destination, int32_t count) override {
        if (count <= 0) return 0;
        const size_t left = mBytes->size() - mPosition;
        const size_t n = left < static_cast<size_t>(count) ? left : static_cast<size_t>(count);
        std::memcpy(destination, mBytes->data() + mPosition, n);
        mPosition += n;
        return static_cast<int32_t>(n);
    }
    int close() override { return 0; }
    uint32_t size() override { return static_cast<uint32_t>(mBytes->size()); }
    int32_t tell() override { return static_cast<int32_t>(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    std::shared_ptr<const std::string> mBytes;
    size_t mPosition = 0;
};

class BytesReader : public QX::FileReader {
public:
    void add(const std::string& fileName, std::string bytes) {
        mFiles[fileName] = std::make_shared<const std::string>(std::move(bytes));
    }
    QX::File* open(const std::string& fileName) override {
        auto it = mFiles.find(fileName);
        return it == mFiles.end() ? nullptr : new BytesFile(it->second);
    }

private:
    std::map<std::string, std::shared_ptr<const std::string>> mFiles;
};

}  // namespace QXFuzz
