// A flat hash table from names to values: open addressing over one array of (hash, index) slots and
// the entries in one vector, so a look-up touches a slot and the entry it names, not a chain of nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace QX {

template <typename Value>
class NameTable {
public:
    // The value of a name, made (default) when the name is new. The reference holds until the next
    // call that adds a name or clears the table.
    Value& operator[](const std::string& name) {
        const auto hash = static_cast<uint32_t>(std::hash<std::string>{}(name));
        if (!mSlots.empty()) {
            for (size_t i = hash & mMask;; i = (i + 1) & mMask) {
                const Slot& slot = mSlots[i];
                if (slot.index == kEmpty) break;
                if (slot.hash == hash && mEntries[slot.index].name == name) return mEntries[slot.index].value;
            }
        }
        // Kept at most half full, so a probe ends soon and always finds an empty slot.
        if ((mEntries.size() + 1) * 2 > mSlots.size()) grow();
        const auto index = static_cast<uint32_t>(mEntries.size());
        mEntries.push_back(Entry{name, Value()});
        place(hash, index);
        return mEntries.back().value;
    }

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
