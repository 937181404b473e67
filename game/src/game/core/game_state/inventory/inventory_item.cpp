// The inventory item record.
#include "game/core/game_state/inventory/inventory_item.h"

#include <algorithm>
#include <cstring>

#include "game/core/game_state/services/feature_call_journal.h"

namespace HOG {

void InventoryItem::setText(Text& field, std::string_view text) {
    field.fill('\0');
    const size_t length = std::min(text.size(), kTextSize - 1);
    std::memcpy(field.data(), text.data(), length);
}

std::string_view InventoryItem::textOf(const Text& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string_view(field.data(), static_cast<size_t>(end - field.begin()));
}

void InventoryItem::reset() {
    sprite = nullptr;
    name.fill('\0');
    spriteFile.fill('\0');
    spriteTable.fill('\0');
    partOfGroup.fill('\0');
    held = false;
    spriteLoaded = false;
    isGroup = false;
    partsHeld = 0;
    maxItemsInGroupNum = 0;
    usesLeft = 1;
    multiUseCounter = 1;
}

void InventoryItem::loadSprite() {
    if (spriteLoaded || textOf(spriteFile).empty() || textOf(spriteTable).empty()) return;
    // The sprite itself is made once the game features are built.
    FeatureCallJournal::record("InventoryItem::loadSprite " + std::string(nameText()));
    spriteLoaded = true;
}

void InventoryItem::releaseSprite() {
    if (spriteLoaded) FeatureCallJournal::record("InventoryItem::releaseSprite " + std::string(nameText()));
    sprite = nullptr;
    spriteLoaded = false;
}

}  // namespace HOG
