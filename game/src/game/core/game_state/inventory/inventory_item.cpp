// The inventory item record.
#include "game/core/game_state/inventory/inventory_item.h"

#include <algorithm>
#include <cstring>

#include <atomic>

#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"

namespace HOG {

// Filling with zeros first leaves the terminator in place whatever the length: a text of 70
// characters is stored as its first 63 and a zero.
void InventoryItem::setText(Text& field, std::string_view text) {
    field.fill('\0');
    const size_t length = std::min(text.size(), kTextSize - 1);
    std::memcpy(field.data(), text.data(), length);
}

// The view points into the field itself, so it changes with the field and must not outlive the
// record.
std::string_view InventoryItem::textOf(const Text& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string_view(field.data(), static_cast<size_t>(end - field.begin()));
}

// Drops the sprite pointer without giving the sprite back, so releaseSprite has to run first on a
// record that had one, as the factory's releaseAll does.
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

bool InventoryItem::isHeld() const {
    // atomic_ref needs a non-const object; the cast only serves a load, so the record is not
    // modified.
    return std::atomic_ref<bool>(const_cast<bool&>(held)).load(std::memory_order_acquire);
}

void InventoryItem::setHeld(bool value) { std::atomic_ref<bool>(held).store(value, std::memory_order_release); }

bool InventoryItem::isSpriteLoaded() const {
    return std::atomic_ref<bool>(const_cast<bool&>(spriteLoaded)).load(std::memory_order_acquire);
}

QX::FastSprite* InventoryItem::currentSprite() const {
    return std::atomic_ref<QX::FastSprite*>(const_cast<QX::FastSprite*&>(sprite)).load(std::memory_order_acquire);
}

void InventoryItem::loadSprite() {
    if (isSpriteLoaded() || textOf(spriteFile).empty() || textOf(spriteTable).empty()) return;
    auto* sprites = QX::SpriteManager<QX::FastSprite>::instancePtr();
    if (!sprites) return;
    QX::FastSprite* made =
        sprites->createSprite(std::string(textOf(spriteFile)), std::string(textOf(spriteTable)), "default");
    // The pointer is stored before the flag, so a thread that sees the flag set finds the sprite
    // in place. A failed creation leaves the flag false and a later call tries again.
    std::atomic_ref<QX::FastSprite*>(sprite).store(made, std::memory_order_release);
    std::atomic_ref<bool>(spriteLoaded).store(made != nullptr, std::memory_order_release);
}

void InventoryItem::releaseSprite() {
    // The reverse of loading: the flag falls before the pointer goes.
    std::atomic_ref<bool>(spriteLoaded).store(false, std::memory_order_release);
    // The exchange hands the old pointer to one caller only, so two calls cannot give the same
    // sprite back twice.
    QX::FastSprite* old = std::atomic_ref<QX::FastSprite*>(sprite).exchange(nullptr, std::memory_order_acq_rel);
    if (!old) return;
    if (auto* sprites = QX::SpriteManager<QX::FastSprite>::instancePtr()) sprites->releaseSprite(old);
}

}  // namespace HOG
