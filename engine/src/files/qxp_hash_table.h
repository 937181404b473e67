// The entry table of a QXP pack: N slots of 136 bytes, an open-addressing hash table over the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QX {

struct TableEntry {
    static constexpr size_t kNameSize = 128;
    char name[kNameSize];  // zero-ended
    uint32_t offset;       // absolute position of the data in the pack
    uint32_t size;
};
static_assert(sizeof(TableEntry) == 136, "a table entry is 136 bytes in the pack");

class QXPHashTable {
public:
    static constexpr size_t kEntryBytes = 136;
    static constexpr uint64_t kTableOffset = 12;

    // h = h * 31 + c over the bytes up to the zero (at most the name field), each taken as signed.
    static uint32_t hash(const char* name, size_t maxLength = TableEntry::kNameSize);
    static uint32_t hash(const std::string& name) { return hash(name.c_str(), name.size()); }

    // Decodes count entries from their stored bytes (little-endian, field by field). False when the
    // bytes are short, a name has no zero, or an entry's data does not lie inside packSize bytes.
    bool decode(const unsigned char* bytes, size_t byteCount, uint32_t count, uint64_t packSize);

    // Probes home, home + 1, ... for count + 1 slots; null when no slot holds exactly this name.
    // The slots probed are counted into probes when given.
    const TableEntry* find(const std::string& name, uint32_t* probes = nullptr) const;

    uint32_t count() const { return static_cast<uint32_t>(mEntries.size()); }
    const TableEntry& entry(uint32_t slot) const { return mEntries[slot]; }
    // The stored name of a slot (empty for a free slot).
    std::string name(uint32_t slot) const;

private:
    std::vector<TableEntry> mEntries;
    std::vector<uint32_t> mHashes;  // of each slot's name: a probe compares names only where these agree
};

}  // namespace QX
