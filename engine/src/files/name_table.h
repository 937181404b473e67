// A flat hash table from names to values: open addressing over one array of (hash, index) slots and
// the entries in one vector, so a look-up touches a slot and the entry it names, not a chain of nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace QX {

namespace NameBytes {

// The last 0 to 7 bytes of a name as one word, by fixed-size loads the compiler keeps in registers.
inline uint64_t tail(const char* p, size_t count) {
    uint64_t word = 0;
    int shift = 0;
    if (count & 4) {
        uint32_t part;
        std::memcpy(&part, p, 4);
        word = part;
        p += 4;
        shift = 32;
    }
    if (count & 2) {
        uint16_t part;
        std::memcpy(&part, p, 2);
        word |= static_cast<uint64_t>(part) << shift;
        p += 2;
        shift += 16;
    }
    if (count & 1) word |= static_cast<uint64_t>(static_cast<unsigned char>(*p)) << shift;
    return word;
}

inline uint64_t word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Equal bytes of two names of the same length, a word at a time.
inline bool same(const char* a, const char* b, size_t count) {
    for (; count >= 8; a += 8, b += 8, count -= 8) {
        if (word(a) != word(b)) return false;
    }
    return tail(a, count) == tail(b, count);
}

}  // namespace NameBytes

// A quick hash of a short name, eight bytes a step: names are asked on every open, so the hash is on
// the open path. The length is mixed in, so "a" and "a\0" part; the low bits pick the slot.
inline uint32_t nameHash(const std::string& name) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    const char* p = name.data();
    size_t left = name.size();
    uint64_t h = left * kMultiplier;
    for (; left >= 8; p += 8, left -= 8) {
        h = (h ^ NameBytes::word(p)) * kMultiplier;
        h ^= h >> 29;
    }
    h = (h ^ NameBytes::tail(p, left)) * kMultiplier;
    h ^= h >> 29;
    h *= kMultiplier;
    return static_cast<uint32_t>(h >> 32);
}

template <typename Value>
class NameTable {
public:
    // The value of a name, made (default) when the name is new. The reference holds until the next
    // call that adds a name or clears the table.
    Value& operator[](const std::string& name) {
        const uint32_t hash = nameHash(name);
        if (Value* value = find(name, hash)) return *value;
        // Kept at most half full, so a probe ends soon and always finds an empty slot.
        if ((mEntries.size() + 1) * 2 > mSlots.size()) grow();
        const auto index = static_cast<uint32_t>(mEntries.size());
        mEntries.push_back(Entry{name, Value()});
        place(hash, index);
        return mEntries.back().value;
    }

    // The value of a name already in the table, else null; the pointer holds as the reference above.
    Value* find(const std::string& name) { return find(name, nameHash(name)); }

    size_t size() const { return mEntries.size(); }
    void clear() {
        mEntries.clear();
        mSlots.clear();
        mMask = 0;
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    // Eight bytes, so that the slots of a few thousand names stay in the nearer caches.
    struct Slot {
        uint32_t hash = 0;
        uint32_t index = kEmpty;
    };

    Value* find(const std::string& name, uint32_t hash) {
        if (mSlots.empty()) return nullptr;
        for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
            const Slot& slot = mSlots[i];
            if (slot.index == kEmpty) return nullptr;
            if (slot.hash == hash) {
                Entry& entry = mEntries[slot.index];
                if (entry.name.size() == name.size() && NameBytes::same(entry.name.data(), name.data(), name.size())) {
                    return &entry.value;
                }
            }
        }
    }

    void place(uint32_t hash, uint32_t index) {
        size_t i = hash & mMask;
        while (mSlots[i].index != kEmpty) i = (i + 1) & mMask;
        mSlots[i] = {hash, index};
    }

    void grow() {
        const size_t count = mSlots.empty() ? 16 : mSlots.size() * 2;
        std::vector<Slot> old = std::move(mSlots);
        mSlots.assign(count, Slot());
        mMask = count - 1;
        for (const Slot& slot : old) {
            if (slot.index != kEmpty) place(slot.hash, slot.index);
        }
    }

    std::vector<Slot> mSlots;
    size_t mMask = 0;
    // On a cache line of its own where it fits in one: a look-up then reads a single line.
    struct alignas(64) Entry {
        std::string name;
        Value value;
    };
    std::vector<Entry> mEntries;
};

}  // namespace QX
