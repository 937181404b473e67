// Field-by-field writing and checked reading of the trigger pool and item pool images.
#include "game/core/game_state/saves/pool_images.h"

#include <cstring>

#include "game/core/game_state/triggers/animation_trigger.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/triggers/item_trigger.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "game/core/game_state/triggers/trigger_pool.h"

namespace HOG::PoolImages {

namespace {

// Copies the trigger pool and the item pool to and from flat byte images, field by field at fixed
// offsets, so struct padding and host byte order do not matter. Each image is a free-list head
// followed by equal slots, and a free slot's first four bytes link to the next free one, with -1
// as the end. The writers clear the whole image first, which leaves gaps as zero. Run
// checkTriggerPool before readTriggerPool, which takes image values untested; readItemPool walks
// the free list again itself.
void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putI32(uint8_t* p, int32_t v) { putU32(p, static_cast<uint32_t>(v)); }
void putF32(uint8_t* p, float v) {
    // The bit pattern is copied, since converting the value to an integer would drop its fraction.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    putU32(p, bits);
}
uint32_t getU32(const uint8_t* p) {
    // Each byte is widened to 32 bits before its shift; a plain uint8_t would become a signed int,
    // and a top byte of 128 or more would not fit after moving 24 places.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
int32_t getI32(const uint8_t* p) { return static_cast<int32_t>(getU32(p)); }
float getF32(const uint8_t* p) {
    const uint32_t bits = getU32(p);
    float v = 0.0f;
    std::memcpy(&v, &bits, 4);
    return v;
}
// Copies the whole array, including bytes after its terminator, then forces the last byte to zero.
// A text that fills all N characters therefore loses its last one.
template <size_t N>
void putText(uint8_t* p, const std::array<char, N>& text) {
    std::memcpy(p, text.data(), N);
    p[N - 1] = 0;
}
// The last byte is always made a terminator, whatever the file holds.
template <size_t N>
void getText(const uint8_t* p, std::array<char, N>& text) {
    std::memcpy(text.data(), p, N);
    text[N - 1] = '\0';
}

constexpr size_t kText = IBaseAreaTrigger::kTextSize;

void writeCommon(const IBaseAreaTrigger& t, uint8_t* b) {
    // The stored value is a position in kClassTypes, not the type itself, so reordering that table
    // changes what existing images mean. A type missing from the table is stored as -1, which
    // checkTriggerPool refuses.
    putI32(b + 0, classIndexOf(t.getType()));
    putI32(b + 4, t.viewId);
    putI32(b + 8, t.triggerId);
    putF32(b + 12, t.center.x);
    putF32(b + 16, t.center.y);
    putF32(b + 20, t.size.x);
    putF32(b + 24, t.size.y);
    putF32(b + 28, t.angle);
    putI32(b + 32, t.enabled);
    putI32(b + 36, t.dead);
    for (int i = 0; i < 3; ++i) putI32(b + 40 + 4 * i, t.state[i]);
    putI32(b + 52, t.cursorType);
    // The offsets leave 64 bytes for this text, 56 to 119. A longer array would run into the next
    // field at 120.
    putText(b + 56, t.backlightParticleFX);
    putI32(b + 120, t.debug);
    b[124] = t.useByHints ? 1 : 0;
}

// Leaves out the class index, view id and trigger id at 0, 4 and 8. They identify the trigger, and
// checkTriggerPool compares them with the running one instead.
void readCommon(const uint8_t* b, IBaseAreaTrigger& t) {
    t.center = {getF32(b + 12), getF32(b + 16)};
    t.size = {getF32(b + 20), getF32(b + 24)};
    t.angle = getF32(b + 28);
    t.enabled = getI32(b + 32);
    t.dead = getI32(b + 36);
    for (int i = 0; i < 3; ++i) t.state[i] = getI32(b + 40 + 4 * i);
    t.cursorType = getI32(b + 52);
    getText(b + 56, t.backlightParticleFX);
    t.debug = getI32(b + 120);
    t.useByHints = b[124] != 0;
}

// Fields of the concrete class start at 128, after the common part, whose last byte is 124. Each
// writeFields has a readFields that must use the same offsets.
void writeFields(const AreaTrigger& t, uint8_t* b) { putText(b + 128, t.applicableItemName); }
void readFields(const uint8_t* b, AreaTrigger& t) { getText(b + 128, t.applicableItemName); }

void writeFields(const TriggerObject& t, uint8_t* b) { putText(b + 128, t.sceneNode); }
void readFields(const uint8_t* b, TriggerObject& t) { getText(b + 128, t.sceneNode); }

void writeFields(const TransitionTrigger& t, uint8_t* b) {
    putText(b + 128, t.targetLocation);
    b[192] = t.singleUse ? 1 : 0;
    // An odd offset is fine because fields are moved bytewise. With 64 bytes the text ends at 256,
    // and the next integer starts at 260.
    putText(b + 193, t.itemSceneNode);
    putI32(b + 260, t.relativeTrigger);
}
void readFields(const uint8_t* b, TransitionTrigger& t) {
    getText(b + 128, t.targetLocation);
    t.singleUse = b[192] != 0;
    getText(b + 193, t.itemSceneNode);
    t.relativeTrigger = getI32(b + 260);
}

void writeFields(const ItemTrigger& t, uint8_t* b) {
    putText(b + 128, t.itemName);
    putText(b + 192, t.applicableItemName);
    putI32(b + 256, t.applicableObjectId);
    putText(b + 260, t.animation);
    putText(b + 324, t.itemSceneNode);
    putText(b + 388, t.message);
    putF32(b + 452, t.delay);
    putI32(b + 456, t.wrongItemId[0]);
    putI32(b + 460, t.wrongItemId[1]);
    putText(b + 464, t.wrongItemMessage[0]);
    // The two messages lie back to back: with 64-byte texts they fill 464 to 527 and 528 to 591,
    // just before the integer at 592.
    putText(b + 464 + kText, t.wrongItemMessage[1]);
    putI32(b + 592, t.relativeTrigger);
    b[596] = t.enableAnimationNodes ? 1 : 0;
}
void readFields(const uint8_t* b, ItemTrigger& t) {
    getText(b + 128, t.itemName);
    getText(b + 192, t.applicableItemName);
    t.applicableObjectId = getI32(b + 256);
    getText(b + 260, t.animation);
    getText(b + 324, t.itemSceneNode);
    getText(b + 388, t.message);
    t.delay = getF32(b + 452);
    t.wrongItemId[0] = getI32(b + 456);
    t.wrongItemId[1] = getI32(b + 460);
    getText(b + 464, t.wrongItemMessage[0]);
    getText(b + 464 + kText, t.wrongItemMessage[1]);
    t.relativeTrigger = getI32(b + 592);
    t.enableAnimationNodes = b[596] != 0;
}

void writeFields(const AnimationTrigger& t, uint8_t* b) {
    putText(b + 128, t.animation);
    b[192] = t.enableAnimationNodes ? 1 : 0;
    b[193] = t.playReverse ? 1 : 0;
    putI32(b + 196, t.relativeTrigger);
    putF32(b + 200, t.delay);
    b[204] = t.multipleUse ? 1 : 0;
    putText(b + 205, t.itemSceneNode);
}
void readFields(const uint8_t* b, AnimationTrigger& t) {
    getText(b + 128, t.animation);
    t.enableAnimationNodes = b[192] != 0;
    t.playReverse = b[193] != 0;
    t.relativeTrigger = getI32(b + 196);
    t.delay = getF32(b + 200);
    t.multipleUse = b[204] != 0;
    getText(b + 205, t.itemSceneNode);
}

// The text reference at 192 is run-time only: written as 0, never read.
void writeFields(const HOSItemTrigger& t, uint8_t* b) {
    putText(b + 128, t.itemSceneNode);
    b[196] = t.activatedInHOS ? 1 : 0;
    putI32(b + 200, t.partOfGroup);
    // Every entry is written, not just the first relativeTriggerCount. The space from 204 to the
    // count at 268 holds 16 four-byte entries, so a larger maximum would overwrite the count.
    for (uint32_t i = 0; i < HOSItemTrigger::kMaxRelativeTriggers; ++i) putI32(b + 204 + 4 * i, t.relativeTriggers[i]);
    putU32(b + 268, t.relativeTriggerCount);
}
void readFields(const uint8_t* b, HOSItemTrigger& t) {
    getText(b + 128, t.itemSceneNode);
    t.activatedInHOS = b[196] != 0;
    t.partOfGroup = getI32(b + 200);
    for (uint32_t i = 0; i < HOSItemTrigger::kMaxRelativeTriggers; ++i) t.relativeTriggers[i] = getI32(b + 204 + 4 * i);
    t.relativeTriggerCount = getU32(b + 268);
}

// The downcasts rely on getType naming the object's real class. A type without a case gets the
// common fields only.
void writeBlock(const IBaseAreaTrigger& t, uint8_t* b) {
    writeCommon(t, b);
    switch (static_cast<TriggerType>(t.getType())) {
        case TriggerType::Area:
            writeFields(static_cast<const AreaTrigger&>(t), b);
            break;
        case TriggerType::Object:
            writeFields(static_cast<const TriggerObject&>(t), b);
            break;
        case TriggerType::Transition:
            writeFields(static_cast<const TransitionTrigger&>(t), b);
            break;
        case TriggerType::Item:
            writeFields(static_cast<const ItemTrigger&>(t), b);
            break;
        case TriggerType::Animation:
            writeFields(static_cast<const AnimationTrigger&>(t), b);
            break;
        case TriggerType::HOSItem:
            writeFields(static_cast<const HOSItemTrigger&>(t), b);
            break;
    }
}

// The layout is chosen by the running trigger's type, not by the image's class index, so the two
// must already be known to agree.
void readBlock(const uint8_t* b, IBaseAreaTrigger& t) {
    readCommon(b, t);
    switch (static_cast<TriggerType>(t.getType())) {
        case TriggerType::Area:
            readFields(b, static_cast<AreaTrigger&>(t));
            break;
        case TriggerType::Object:
            readFields(b, static_cast<TriggerObject&>(t));
            break;
        case TriggerType::Transition:
            readFields(b, static_cast<TransitionTrigger&>(t));
            break;
        case TriggerType::Item:
            readFields(b, static_cast<ItemTrigger&>(t));
            break;
        case TriggerType::Animation:
            readFields(b, static_cast<AnimationTrigger&>(t));
            break;
        case TriggerType::HOSItem:
            readFields(b, static_cast<HOSItemTrigger&>(t));
            break;
    }
}

// The 4 skips the free-list head in front of the first slot.
const uint8_t* triggerBlock(const uint8_t* image, uint32_t index) { return image + 4 + index * kTriggerBlockSize; }
const uint8_t* itemRecord(const uint8_t* image, uint32_t index) { return image + 4 + index * kItemRecordSize; }

}  // namespace

int32_t classIndexOf(int32_t type) {
    for (size_t i = 0; i < kClassTypes.size(); ++i)
        if (static_cast<int32_t>(kClassTypes[i]) == type) return static_cast<int32_t>(i);
    return -1;
}

// Starts with every slot live and clears those reached from the head. With three slots, head 2,
// slot 2 linking to 0 and slot 0 to -1, only slot 1 stays live. A head of -1 leaves all live; a
// link out of range or a slot met twice gives no result.
std::optional<std::vector<bool>> liveSlots(int32_t head, const uint8_t* slots, uint32_t count, size_t slotSize) {
    std::vector<bool> live(count, true);
    int32_t next = head;
    for (uint32_t steps = 0; next != -1; ++steps) {
        // The range is tested before the link is used as an index, so a damaged image cannot cause
        // a read outside the slots.
        if (steps >= count || next < 0 || static_cast<uint32_t>(next) >= count) return std::nullopt;
        if (!live[static_cast<uint32_t>(next)]) return std::nullopt;  // a cycle
        live[static_cast<uint32_t>(next)] = false;
        next = getI32(slots + static_cast<size_t>(next) * slotSize);
    }
    return live;
}

void writeTriggerPool(const TriggerPool& pool, uint8_t* out) {
    std::memset(out, 0, kTriggerSectionSize);
    putI32(out, pool.freeHead());
    for (uint32_t i = 0; i < kTriggerBlockCount; ++i) {
        uint8_t* b = out + 4 + i * kTriggerBlockSize;
        // A null trigger marks a free block, whose link takes the place of the class index.
        if (const IBaseAreaTrigger* t = pool.triggerAt(i))
            writeBlock(*t, b);
        else
            putI32(b, pool.freeNext(i));
    }
}

// Accepts an image only if it describes the same triggers in the same blocks as the running pool.
// Nothing is changed, so a refusal leaves the pool as it was.
bool checkTriggerPool(const uint8_t* image, const TriggerPool& running) {
    const auto live = liveSlots(getI32(image), image + 4, kTriggerBlockCount, kTriggerBlockSize);
    if (!live) return false;
    for (uint32_t i = 0; i < kTriggerBlockCount; ++i) {
        const IBaseAreaTrigger* t = running.triggerAt(i);
        // Occupancy must match both ways, because reading fills existing triggers and neither
        // creates nor removes any. The order of the free list is not compared.
        if ((*live)[i] != (t != nullptr)) return false;
        if (!t) continue;
        const uint8_t* b = triggerBlock(image, i);
        const int32_t classIndex = getI32(b);
        // The index must be in range before it selects an entry of kClassTypes below.
        if (classIndex < 0 || classIndex >= static_cast<int32_t>(kClassTypes.size())) return false;
        if (static_cast<int32_t>(kClassTypes[static_cast<size_t>(classIndex)]) != t->getType()) return false;
        if (getI32(b + 4) != t->viewId || getI32(b + 8) != t->triggerId) return false;
        // The count is read back as it stands, so one larger than the relativeTriggers array has
        // to be refused here.
        if (t->getType() == static_cast<int32_t>(TriggerType::HOSItem) &&
            getU32(b + 268) > HOSItemTrigger::kMaxRelativeTriggers)
            return false;
    }
    return true;
}

void readTriggerPool(const uint8_t* image, TriggerPool& pool) {
    for (uint32_t i = 0; i < kTriggerBlockCount; ++i) {
        IBaseAreaTrigger* t = pool.triggerAt(i);
        if (!t) continue;
        readBlock(triggerBlock(image, i), *t);
        // Called once this trigger's fields are in place, while triggers in later blocks still
        // hold their old values.
        t->onLoaded();
    }
}

void writeItemPool(const InventoryItemFactory& factory, uint8_t* out) {
    std::memset(out, 0, kItemSectionSize);
    putI32(out, factory.freeHead());
    const InventoryItem* records = factory.poolRecords();
    std::vector<bool> defined(kItemRecordCount, false);
    for (const InventoryItem* item : factory.items()) {
        // Subtracting the array's start turns the pointer into a record index: the fifth record
        // gives 4.
        const auto index = static_cast<size_t>(item - records);
        if (index < kItemRecordCount) defined[index] = true;
    }
    for (uint32_t i = 0; i < kItemRecordCount; ++i) {
        const InventoryItem& r = records[i];
        uint8_t* b = out + 4 + i * kItemRecordSize;
        // Written for both kinds of record, since a free record holds its link in id.
        putI32(b, r.id);
        if (!defined[i]) continue;  // a free record keeps only its link
        putText(b + 4, r.name);
        putText(b + 68, r.spriteFile);
        putText(b + 132, r.spriteTable);
        b[196] = r.held ? 1 : 0;
        b[197] = r.spriteLoaded ? 1 : 0;
        b[198] = r.isGroup ? 1 : 0;
        putU32(b + 200, r.partsHeld);
        putU32(b + 204, r.maxItemsInGroupNum);
        putText(b + 208, r.partOfGroup);
        putU32(b + 272, r.usesLeft);
        putU32(b + 276, r.multiUseCounter);
    }
}

// Tests only the free list; the contents of live records are not examined.
bool checkItemPool(const uint8_t* image) {
    return liveSlots(getI32(image), image + 4, kItemRecordCount, kItemRecordSize).has_value();
}

void readItemPool(const uint8_t* image, InventoryItemFactory& factory, std::vector<InventoryItem*>& held) {
    // Liveness is settled before anything is touched, so a broken free list leaves the factory and
    // the held list unchanged.
    const auto live = liveSlots(getI32(image), image + 4, kItemRecordCount, kItemRecordSize);
    if (!live) return;
    // Has to run while the records still have their sprite pointers, because the loop below sets
    // them to null.
    factory.unloadSprites();
    InventoryItem* records = factory.poolRecords();
    std::vector<InventoryItem*>& defined = factory.items();
    // This is the factory's own list, rebuilt below in record order. The held list is refilled in
    // that order too, whatever order it had before.
    defined.clear();
    held.clear();
    uint32_t freeCount = 0;
    for (uint32_t i = 0; i < kItemRecordCount; ++i) {
        const uint8_t* b = itemRecord(image, i);
        InventoryItem& r = records[i];
        r.reset();
        r.sprite = nullptr;
        // The flag saved at 197 is not restored, because no record has a sprite after this load.
        r.spriteLoaded = false;
        // For a free record this restores the link to the next free one, so it must follow reset
        // and come before the early continue.
        r.id = getI32(b);
        if (!(*live)[i]) {
            r.name = {};
            ++freeCount;
            continue;
        }
        getText(b + 4, r.name);
        getText(b + 68, r.spriteFile);
        getText(b + 132, r.spriteTable);
        r.held = b[196] != 0;
        r.isGroup = b[198] != 0;
        r.partsHeld = getU32(b + 200);
        r.maxItemsInGroupNum = getU32(b + 204);
        getText(b + 208, r.partOfGroup);
        r.usesLeft = getU32(b + 272);
        r.multiUseCounter = getU32(b + 276);
        defined.push_back(&r);
        // Both lists point into the factory's record array and own nothing.
        if (r.held) held.push_back(&r);
    }
    // The links are already back in the ids, so the head and the count complete the free list. The
    // count equals the number of slots the walk reached.
    factory.setFreeList(getI32(image), freeCount);
}

}  // namespace HOG::PoolImages
