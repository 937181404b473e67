// The inventory item pool and the defined items.
#include "game/core/game_state/inventory/inventory_item_factory.h"

#include <string>

#include "base/assertion.h"
#include "files/xml_data_reader.h"

namespace HOG {

// The pool is one array allocated once, so a record's address holds for the factory's whole life
// and others may keep pointers to it.
InventoryItemFactory::InventoryItemFactory() : mPool(std::make_unique<InventoryItem[]>(kPoolSize)) {
    mItems.reserve(kPoolSize);
    initPool();
}

InventoryItemFactory::~InventoryItemFactory() { releaseAll(); }

void InventoryItemFactory::initPool() {
    // While a record is free its id is the link to the next one: record 0 holds 1, record 510
    // holds 511, and record 511 holds -1 to end the chain.
    for (int32_t i = 0; i < kPoolSize; ++i) mPool[i].id = i + 1 < kPoolSize ? i + 1 : -1;
    mFreeHead = 0;
    mFreeCount = kPoolSize;
    mItems.clear();
}

// A missing document or a missing "items" node is not an error here: the list is simply left
// empty.
bool InventoryItemFactory::load() {
    // The old records are reused for the new items, so a pointer kept from before a load may
    // afterwards stand for a different item.
    releaseAll();
    QX::XmlDataReader reader;
    if (!reader.open(kItemListName, "default")) return true;
    const pugi::xml_node list = reader.cursor.child("items");
    if (!list) return true;
    reader.cursor = list;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        // Declared inside the loop so that no value carries over from one item to the next.
        std::string name, spriteFile, spriteTable, partOfGroup;
        int32_t id = 0, groupSize = 0, uses = 1;
        bool isGroup = false;
        reader.readString("name", &name);
        reader.readInt("id", &id);
        reader.readString("spriteFile", &spriteFile);
        reader.readString("spriteTable", &spriteTable);
        reader.readBool("isGroup", &isGroup);
        reader.readInt("maxItemsInGroupNum", &groupSize);
        reader.readString("partOfGroup", &partOfGroup);
        // A missing counter gives one use; one present without a value reads 0.
        if (!reader.readInt("multiUseCounter", &uses)) uses = 1;

        InventoryItem* item = allocateItem();
        // When the pool runs out, the items read so far stay defined and the rest of the document
        // is skipped.
        if (!item) break;
        InventoryItem::setText(item->name, name);
        InventoryItem::setText(item->spriteFile, spriteFile);
        InventoryItem::setText(item->spriteTable, spriteTable);
        InventoryItem::setText(item->partOfGroup, partOfGroup);
        // The id can take the item's number now: allocateItem has already moved the list head past
        // this record.
        item->id = id;
        item->isGroup = isGroup;
        item->maxItemsInGroupNum = static_cast<uint32_t>(groupSize);
        // Both counts start equal; the first is used up in play, the second is what the bag
        // refills it from.
        item->usesLeft = static_cast<uint32_t>(uses);
        item->multiUseCounter = static_cast<uint32_t>(uses);
    }
    return true;
}

InventoryItem* InventoryItemFactory::allocateItem() {
    // Covers the -1 that ends the chain and also a head out of range, which setFreeList would
    // accept unchecked.
    if (mFreeHead < 0 || mFreeHead >= kPoolSize) {
        QX_FAIL("ERROR: Failed to allocate memory on pool for inventory item");
        return nullptr;
    }
    InventoryItem* item = &mPool[mFreeHead];
    // The link must be read before the id is overwritten below; reset() leaves the id alone, so it
    // is cleared separately.
    mFreeHead = item->id;
    --mFreeCount;
    item->reset();
    item->id = 0;
    mItems.push_back(item);
    return item;
}

// Each record is pushed on the head in turn, so the last one is reused first. With records 0, 1
// and 2 defined and the head at 3, the chain becomes 2, 1, 0, 3.
void InventoryItemFactory::releaseAll() {
    for (InventoryItem* item : mItems) {
        item->releaseSprite();
        item->id = mFreeHead;
        mFreeHead = static_cast<int32_t>(item - mPool.get());
        ++mFreeCount;
    }
    mItems.clear();
}

// The items stay defined with their file and table names, so loadSprite can create the sprites
// again.
void InventoryItemFactory::unloadSprites() {
    for (InventoryItem* item : mItems) item->releaseSprite();
}

InventoryItem* InventoryItemFactory::findItem(std::string_view name) const {
    for (InventoryItem* item : mItems)
        if (item->nameText() == name) return item;
    return nullptr;
}

// Sets just the two numbers: the links in the records' ids must already fit them, and the list of
// defined items is not touched.
void InventoryItemFactory::setFreeList(int32_t head, uint32_t count) {
    mFreeHead = head;
    mFreeCount = count;
}

}  // namespace HOG
