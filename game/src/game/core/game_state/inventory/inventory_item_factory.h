// The defined inventory items: a pool of 512 records chained through a free list, and the items of
// "inventory_items_xml" in document order.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "game/core/game_state/inventory/inventory_item.h"

namespace HOG {

class InventoryItemFactory {
public:
    static constexpr int32_t kPoolSize = 512;
    static constexpr const char* kItemListName = "inventory_items_xml";

    // Allocates the pool and chains it (initPool); no item is defined yet.
    InventoryItemFactory();
    // Releases every item (releaseAll).
    ~InventoryItemFactory();
    InventoryItemFactory(const InventoryItemFactory&) = delete;
    InventoryItemFactory& operator=(const InventoryItemFactory&) = delete;

    // Chains every record into the free list (record i to i + 1, the last to -1; head 0) and
    // forgets the defined items.
    void initPool();
    // Returns every record, then reads the item list into new records. Always true.
    bool load();
    // Takes the head of the free list, resets it and appends it to the defined items. An exhausted
    // pool is a failed assertion.
    InventoryItem* allocateItem();
    // Releases the sprites and puts every defined record back at the head of the free list.
    void releaseAll();
    // Releases every defined item's sprite and clears its loaded flag.
    void unloadSprites();

    // The first defined item of the name, or null.
    InventoryItem* findItem(std::string_view name) const;

    std::vector<InventoryItem*>& items() { return mItems; }
    const std::vector<InventoryItem*>& items() const { return mItems; }
    int32_t freeHead() const { return mFreeHead; }
    uint32_t freeCount() const { return mFreeCount; }
    // The pool's records, by index (the saved game copies them).
    InventoryItem* poolRecords() { return mPool.get(); }
    const InventoryItem* poolRecords() const { return mPool.get(); }
    // Sets the free-list head and free count after the saved game copied records in.
    void setFreeList(int32_t head, uint32_t count);

private:
    std::unique_ptr<InventoryItem[]> mPool;
    int32_t mFreeHead = 0;
    uint32_t mFreeCount = kPoolSize;
    std::vector<InventoryItem*> mItems;
};

}  // namespace HOG
