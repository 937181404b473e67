// The player's bag.
#include "game/core/game_state/inventory/inventory.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "base/log_system.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"

namespace HOG {
namespace {

// The view streamer reads the flag on its own thread to load or release the item's sprite.
void setHeld(InventoryItem& item, bool held) {
    // The release store pairs with the acquire load in InventoryItem::isHeld: a thread that sees
    // the new flag also sees what was written to the record before it.
    std::atomic_ref<bool>(item.held).store(held, std::memory_order_release);
}

}  // namespace

// The factory is kept by reference and the list holds pointers into its pool, so the factory has
// to outlive the bag.
Inventory::Inventory(InventoryItemFactory& factory, FeatureGameLinks links)
    : mFactory(factory), mLinks(std::move(links)) {
    mItems.reserve(kCapacity);
}

// clear() still reaches the records through their pointers, so the factory's pool must exist at
// this point.
Inventory::~Inventory() { clear(); }

void Inventory::onGameMessage(const GameMessage&) {}

Inventory::ItemList::iterator Inventory::findItem(ItemList::iterator begin, ItemList::iterator end,
                                                  std::string_view name) {
    // An exact, case-sensitive comparison from the front. Stored names are cut to 63 characters,
    // so a longer search name matches nothing.
    return std::find_if(begin, end, [name](const InventoryItem* item) { return item->nameText() == name; });
}

Inventory::ItemList::const_iterator Inventory::findItem(ItemList::const_iterator begin, ItemList::const_iterator end,
                                                        std::string_view name) {
    return std::find_if(begin, end, [name](const InventoryItem* item) { return item->nameText() == name; });
}

bool Inventory::isItemPresent(std::string_view name) const {
    const bool present = findItem(mItems.begin(), mItems.end(), name) != mItems.end();
    // A string_view need not end in a zero, which %s requires, hence the copy.
    const std::string text(name);
    QX::log("Inventory::isItemPresent(%s) = %s", text.c_str(), present ? "true" : "false");
    return present;
}

// Checks come before changes: an empty name, a name already held, an undefined item or a part
// whose group is undefined all give 1 with the list as it was.
int32_t Inventory::addItem(std::string_view name, bool notify) {
    if (name.empty()) return 1;
    const std::string text(name);
    if (findItem(mItems.begin(), mItems.end(), name) != mItems.end()) {
        QX::log("Inventory::addItem(%s) ERROR: Item is already exists!", text.c_str());
        return 1;
    }
    auto& defined = mFactory.items();
    const auto found = findItem(defined.begin(), defined.end(), name);
    if (found == defined.end()) {
        QX::log("Inventory::addItem(%s) ERROR: Item is not exists!", text.c_str());
        return 1;
    }
    // The bag takes the factory's own record, not a copy, so uses and flags changed here are
    // changed in the definition's record too.
    InventoryItem* item = *found;
    if (!item->groupText().empty()) {
        if (addItemAsGroupPart(item) == 1) return 1;
    } else {
        addItemAsSingleObject(item);
    }
    // Told only after the list is updated, so a listener that asks for the item finds it held. The
    // message names the item asked for, even when its group record was appended along with it.
    if (notify) {
        GameMessage message(GameMessageType::ItemAdded, this);
        message.setName(name);
        sendMessage(message);
        if (EventSoundPlayer* sounds = EventSoundPlayer::instancePtr()) sounds->play(kItemAddedSound);
    }
    return 0;
}

// A part brings its group item with it. From an empty bag and a group count of 0, the first part
// appends the group and then itself with partsHeld 1; a second part finds the group held, raises
// partsHeld to 2 and appends only itself.
int32_t Inventory::addItemAsGroupPart(InventoryItem* item) {
    const std::string_view groupName = item->groupText();
    const auto held = findItem(mItems.begin(), mItems.end(), groupName);
    if (held != mItems.end()) {
        ++(*held)->partsHeld;
        addItemAsSingleObject(item);
        return 0;
    }
    auto& defined = mFactory.items();
    // The group is looked up before anything is changed, so a failure leaves neither the group nor
    // the part in the bag.
    const auto found = findItem(defined.begin(), defined.end(), groupName);
    if (found == defined.end()) {
        const std::string text(groupName);
        QX::log("Inventory::addItem(%s) ERROR: Item group is not exists!", text.c_str());
        return 1;
    }
    InventoryItem* group = *found;
    setHeld(*group, true);
    mItems.push_back(group);
    ++group->partsHeld;
    addItemAsSingleObject(item);
    return 0;
}

// Does not look for duplicates; addItem has done that before it gets here.
void Inventory::addItemAsSingleObject(InventoryItem* item) {
    const std::string text(item->nameText());
    QX::log("Inventory::addItemAsSingleObject(%s) Success", text.c_str());
    setHeld(*item, true);
    // The uses start afresh from the defined counter, so an item used up and added again has its
    // full number.
    item->usesLeft = item->multiUseCounter;
    mItems.push_back(item);
}

// The links are optional, so each is tested before it is called. The test is a plain function
// pointer, which takes only lambdas without captures; that is why the name is passed along as an
// argument.
void Inventory::clearSelectionIf(bool (*matches)(const InventoryItem& selected, std::string_view name),
                                 std::string_view name) {
    if (!mLinks.selectedItem) return;
    const InventoryItem* selected = mLinks.selectedItem();
    if (selected && matches(*selected, name) && mLinks.setSelectedItem) mLinks.setSelectedItem(nullptr);
}

void Inventory::takeOut(InventoryItem* item) {
    // Listeners hear of the removal while the item is still in the list and marked held.
    GameMessage message(GameMessageType::ItemRemoved, this);
    message.item = item;
    sendMessage(message);
    // The count starts from 0 when the group next enters the bag.
    if (item->isGroup) item->partsHeld = 0;
    setHeld(*item, false);
    // A listener may have changed the list meanwhile; take the record out wherever it now stands.
    const auto now = std::find(mItems.begin(), mItems.end(), item);
    if (now != mItems.end()) mItems.erase(now);
}

int32_t Inventory::removeItem(std::string_view name) {
    if (name.empty()) return 1;
    if (findItem(mItems.begin(), mItems.end(), name) == mItems.end()) {
        // A selected part of a group of that name stays selected; anything else is dropped.
        clearSelectionIf(
            [](const InventoryItem& selected, std::string_view text) {
                return selected.nameText() == text || selected.groupText() != text;
            },
            name);
        return 1;
    }
    // Parts go before the item itself. For an item that is no group nothing matches, since the
    // name is not empty here and a standalone item's group text is.
    removeGroupParts(name);
    // Searched again because removing parts erases entries and runs listeners, either of which can
    // make the earlier position stale.
    const auto position = findItem(mItems.begin(), mItems.end(), name);
    if (position == mItems.end()) return 1;
    InventoryItem* item = *position;
    --item->usesLeft;  // an item of 0 uses wraps and is never used up
    // With a counter of 3, the first two calls leave 2 and 1 and return here; the third reaches 0
    // and takes the item out.
    if (item->usesLeft >= 1) return 0;
    clearSelectionIf([](const InventoryItem& selected,
                        std::string_view text) { return selected.nameText() == text || selected.groupText() == text; },
                     name);
    takeOut(item);
    return 0;
}

// Walks by index, not iterator, because listeners may change the list while the message is sent.
// After an erase the index stays put, as the next item has moved into that place.
void Inventory::removeGroupParts(std::string_view groupName) {
    for (size_t i = 0; i < mItems.size();) {
        InventoryItem* item = mItems[i];
        if (item->groupText() != groupName) {
            ++i;
            continue;
        }
        if (mLinks.selectedItem && mLinks.selectedItem() == item && mLinks.setSelectedItem)
            mLinks.setSelectedItem(nullptr);
        GameMessage message(GameMessageType::ItemRemoved, this);
        message.item = item;
        sendMessage(message);
        setHeld(*item, false);
        // Found again by pointer; if a listener has already taken the item out, nothing is erased
        // and the loop goes on from the same index.
        const auto position = std::find(mItems.begin(), mItems.end(), item);
        if (position != mItems.end()) mItems.erase(position);
    }
}

// Sends no removal messages. The records stay in the factory's pool; only the pointers to them are
// dropped.
void Inventory::clear() {
    for (InventoryItem* item : mItems) item->releaseSprite();
    mItems.clear();
}

}  // namespace HOG
