// The item list ("inventory_items_xml") of any bytes: a refused document (or more items than the pool
// holds, a failed assertion by design), or items in pool records with ended texts, each found by its
// name; released, every record is free again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game_settings_fuzz_support.h"

namespace {

bool ended(const HOG::InventoryItem::Text& text) { return std::memchr(text.data(), 0, text.size()) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::settingsWorld(HOG::InventoryItemFactory::kItemListName, data, size);
    HOG::InventoryItemFactory factory;
    try {
        factory.load();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    const auto& items = factory.items();
    if (items.size() + factory.freeCount() != static_cast<size_t>(HOG::InventoryItemFactory::kPoolSize)) std::abort();
    const HOG::InventoryItem* first = factory.poolRecords();
    for (const HOG::InventoryItem* item : items) {
        if (item < first || item >= first + HOG::InventoryItemFactory::kPoolSize) std::abort();
        if (!ended(item->name) || !ended(item->spriteFile) || !ended(item->spriteTable) || !ended(item->partOfGroup))
            std::abort();
        const HOG::InventoryItem* found = factory.findItem(item->nameText());
        if (!found || found->nameText() != item->nameText()) std::abort();
    }
    factory.releaseAll();
    if (!factory.items().empty() || factory.freeCount() != static_cast<uint32_t>(HOG::InventoryItemFactory::kPoolSize))
        std::abort();
    return 0;
}
