// The saved images of the two fixed pools: every trigger block of the trigger pool with its class
// index, and every inventory item record, written and read field by field at fixed offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/core/game_state/triggers/base_area_trigger.h"

namespace HOG {

class InventoryItem;
class InventoryItemFactory;
class TriggerPool;

namespace PoolImages {

constexpr size_t kTriggerBlockSize = 768;
constexpr uint32_t kTriggerBlockCount = 2048;
constexpr size_t kTriggerSectionSize = 4 + kTriggerBlockCount * kTriggerBlockSize;
constexpr size_t kItemRecordSize = 284;
constexpr uint32_t kItemRecordCount = 512;
constexpr size_t kItemSectionSize = 4 + kItemRecordCount * kItemRecordSize;

// The class index stored in a block, by number, gives the kind of trigger.
constexpr std::array<TriggerType, 6> kClassTypes = {TriggerType::Animation,  TriggerType::Area,
                                                    TriggerType::HOSItem,    TriggerType::Item,
                                                    TriggerType::Transition, TriggerType::Object};
// The class index of a kind, -1 for none.
int32_t classIndexOf(int32_t type);

// Which of count slots are live: the ones not on the free chain that starts at head. Nothing when
// the chain leaves the range, revisits a slot or runs longer than count steps.
std::optional<std::vector<bool>> liveSlots(int32_t head, const uint8_t* slots, uint32_t count, size_t slotSize);

// Writes kTriggerSectionSize bytes: the free head, then every block, zeros where no field is.
void writeTriggerPool(const TriggerPool& pool, uint8_t* out);
// True when the image (kTriggerSectionSize bytes) can be poured into the running pool: a sound
// free chain, the same live blocks, and each live block of the running trigger's class, view id
// and trigger id, with a hidden-object count of at most 16.
bool checkTriggerPool(const uint8_t* image, const TriggerPool& running);
// Reads the fields of every live block into the trigger already there (checked image only) and
// calls its onLoaded.
void readTriggerPool(const uint8_t* image, TriggerPool& pool);

// Writes kItemSectionSize bytes: the free head, then every record.
void writeItemPool(const InventoryItemFactory& factory, uint8_t* out);
// True when the image's free chain is sound.
bool checkItemPool(const uint8_t* image);
// Replaces every record (sprites released first, sprite fields cleared), the factory's free list
// and defined items, and fills held with the live records that are held, in pool order.
void readItemPool(const uint8_t* image, InventoryItemFactory& factory, std::vector<InventoryItem*>& held);

}  // namespace PoolImages
}  // namespace HOG
