// The inventory item pool and the defined items.
#include "game/core/game_state/inventory_item_factory.h"

#include "base/assertion.h"
#include "game/core/game_state/feature_call_journal.h"

namespace HOG {

// Hands out inventory items from a fixed array and takes them all back at once. Free slots form a
// linked list held in the items themselves: while a slot is free, its id is the index of the next
// free one, or -1 at the end. Items in use are listed in mItems, and after load() or releaseAll()
// the pointers given out before refer to free slots.
InventoryItemFactory::InventoryItemFactory() : mPool(std::make_unique<InventoryItem[]>(kPoolSize)) {
    mItems.reserve(kPoolSize);
    initPool();
}

InventoryItemFactory::~InventoryItemFactory() { releaseAll(); }

void InventoryItemFactory::initPool() {
    for (int32_t i = 0; i < kPoolSize; ++i) mPool[i].id = i + 1 < kPoolSize ? i + 1 : -1;
    mFreeHead = 0;
    mFreeCount = kPoolSize;
    mItems.clear();
}

bool InventoryItemFactory::load() {
    releaseAll();
    FeatureCallJournal::record("InventoryItemFactory::load");
    return true;
}

InventoryItem* InventoryItemFactory::allocateItem() {
    if (mFreeHead < 0 || mFreeHead >= kPoolSize) {
        QX_FAIL("ERROR: Failed to allocate memory on pool for inventory item");
        return nullptr;
    }
    InventoryItem* item = &mPool[mFreeHead];
    // The link has to be read before id is set to 0 for use, or the rest of the free list would be
    // lost.
    mFreeHead = item->id;
    --mFreeCount;
    item->reset();
    item->id = 0;
    mItems.push_back(item);
    return item;
}

void InventoryItemFactory::releaseAll() {
    for (InventoryItem* item : mItems) {
        item->releaseSprite();
        // Each item goes on the front of the list, so slots come back in reverse: with 0, 1 and 2
        // in use and 3 the next free, the list becomes 2, 1, 0, 3.
        item->id = mFreeHead;
        mFreeHead = static_cast<int32_t>(item - mPool.get());
        ++mFreeCount;
    }
    mItems.clear();
}

void InventoryItemFactory::unloadSprites() {
    for (InventoryItem* item : mItems) item->releaseSprite();
}

InventoryItem* InventoryItemFactory::findItem(std::string_view name) const {
    for (InventoryItem* item : mItems)
        if (item->nameText() == name) return item;
    return nullptr;
}

void InventoryItemFactory::setFreeList(int32_t head, uint32_t count) {
    mFreeHead = head;
    mFreeCount = count;
}

}  // namespace HOG
