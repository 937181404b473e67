// Writes QXP packs (for the pack tool, tests and benchmarks): the table placed by the format's own
// hash and linear probing, the data stored raw after it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace QX {

class QXPWriter {
public:
    // False (with the reason in error()) for an empty name, one of 128 bytes or more, one holding a
    // zero byte, or a name given twice.
    bool add(const std::string& name, std::string bytes);
    bool addFile(const std::string& name, const std::string& path);
    // Every name starts its probing at this slot instead of its home slot (layouts for tests).
    void forceHomeSlot(uint32_t slot) { mForcedHome = slot; }

    // The pack image; empty (with error()) when there is nothing to pack or it passes 4 GB.
    std::string build();
    // Writes the image to a temporary file beside the path and renames it over the path.
    bool write(const std::string& path);

    size_t count() const { return mEntries.size(); }
    const std::string& error() const { return mError; }

private:
    struct Entry {
        std::string name;
        std::string bytes;
    };
    std::vector<Entry> mEntries;
    std::set<std::string> mNames;
    std::optional<uint32_t> mForcedHome;
    std::string mError;
};

}  // namespace QX
