// Decoding and searching the QXP entry table.
#include "files/qxp_hash_table.h"

#include <cstring>

namespace QX {

namespace {

// Builds the value from single bytes, so neither the host's byte order nor the alignment of p
// matters. The bytes 88 00 00 00 (hex) give 136. Widening before the shift keeps a top byte of
// 0x80 or more out of the sign bit of an int.
uint32_t readU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Unsigned arithmetic wraps modulo 2^32. For "ab": 97, then 97 * 31 + 98 = 3105.
uint32_t QXPHashTable::hash(const char* name, size_t maxLength) {
    uint32_t h = 0;
    for (size_t i = 0; i < maxLength && name[i] != '\0'; ++i) {
        // Byte 0xE9 counts as -23, which adds 4294967273; read as unsigned it would give another
        // hash and another home slot.
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
    }
    return h;
}

// Works in local vectors and moves them into the members after the last check, so a failed decode
// leaves an empty table.
bool QXPHashTable::decode(const unsigned char* bytes, size_t byteCount, uint32_t count, uint64_t packSize) {
    mEntries.clear();
    mHashes.clear();
    if (static_cast<uint64_t>(count) * kEntryBytes > byteCount) return false;
    std::vector<TableEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes + static_cast<size_t>(i) * kEntryBytes;
        TableEntry& e = entries[i];
        std::memcpy(e.name, p, TableEntry::kNameSize);
        e.offset = readU32(p + 128);
        e.size = readU32(p + 132);
        if (std::memchr(e.name, '\0', TableEntry::kNameSize) == nullptr) return false;
        // Summed in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and
        // pass.
        if (static_cast<uint64_t>(e.offset) + e.size > packSize) return false;
    }
    std::vector<uint32_t> hashes(count);
    for (uint32_t i = 0; i < count; ++i) hashes[i] = hash(entries[i].name);
    mEntries = std::move(entries);
    mHashes = std::move(hashes);
    return true;
}

const TableEntry* QXPHashTable::find(const std::string& name, uint32_t* probes) const {
    if (probes) *probes = 0;
    const uint32_t n = count();
    // Also guards the modulo below against a zero divisor.
    if (n == 0) return nullptr;
    // Stored names are at most 127 bytes and end at their zero: anything else cannot match.
    if (name.empty() || name.size() >= TableEntry::kNameSize || name.find('\0') != std::string::npos) return nullptr;
    const uint32_t wanted = hash(name);
    uint32_t slot = wanted % n;
    // A free slot does not end the search. With 5 slots and home 3 a miss visits 3, 4, 0, 1, 2, 3.
    for (uint64_t probe = 0; probe <= n; ++probe) {
        const TableEntry& e = mEntries[slot];
        if (probes) ++*probes;
        if (mHashes[slot] == wanted && std::strncmp(e.name, name.c_str(), TableEntry::kNameSize) == 0) return &e;
        slot = slot + 1 == n ? 0 : slot + 1;
    }
    return nullptr;
}

std::string QXPHashTable::name(uint32_t slot) const {
    const TableEntry& e = mEntries[slot];
    return std::string(e.name, strnlen(e.name, TableEntry::kNameSize));
}

}  // namespace QX
