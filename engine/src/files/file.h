// The open-file interface every loader reads through, and the reader interface of the file system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace QX {

class File {
public:
    virtual ~File() = default;
    // Bytes read into the destination; negative on an error.
    virtual int32_t read(void* destination, int32_t count) = 0;
    virtual int close() = 0;
    virtual uint32_t size() = 0;
    virtual int32_t tell() = 0;
    virtual bool open(const std::string& fileName) = 0;
    // Absolute position; files that cannot seek return -1.
    virtual int seek(int32_t position) { (void)position; return -1; }
};

class FileReader {
public:
    virtual ~FileReader() = default;
    // A new open file, or null when this reader does not have it.
    virtual std::unique_ptr<File> open(const std::string& fileName) = 0;

    // A reader whose set of files never changes once it is made (a pack) may answer the same name the
    // same way for good: the file system then remembers where a name lies and skips the search.
    virtual bool fixedContents() const { return false; }
    // Where the name lies in a fixed reader (any value of zero or more), or -1 when it is not held.
    virtual int64_t findPlace(const std::string& fileName) const {
        (void)fileName;
        return -1;
    }
    // A new open file for a place `findPlace` gave; null for any other value.
    virtual std::unique_ptr<File> openPlace(int64_t place) {
        (void)place;
        return nullptr;
    }
};

}  // namespace QX
