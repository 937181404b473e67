// The player's bag: the held item records in the order they were added. Scripts add and remove
// items by name; what happens is told to the rest of the game through game messages.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/core/game_state/services/feature_game_links.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace HOG {

class InventoryItem;
class InventoryItemFactory;

class Inventory : public GameMessageListener {
public:
    using ItemList = std::vector<InventoryItem*>;
    static constexpr size_t kCapacity = 512;
    // The event sound of an added item.
    static constexpr uint32_t kItemAddedSound = 8;

    // The game registers it with its dispatcher, in its place among the listeners.
    Inventory(InventoryItemFactory& factory, FeatureGameLinks links);
    // Empties the list (releasing sprites); the listener base leaves the dispatcher.
    ~Inventory() override;

    void onGameMessage(const GameMessage& message) override;

    bool isItemPresent(std::string_view name) const;
    // 0 when the item was added, 1 when nothing was.
    int32_t addItem(std::string_view name, bool notify);
    int32_t addItemAsGroupPart(InventoryItem* item);
    void addItemAsSingleObject(InventoryItem* item);
    // Uses the item once: 0 when it was used or removed, 1 when the name is empty or not held.
    int32_t removeItem(std::string_view name);
    void removeGroupParts(std::string_view groupName);
    // Releases the held items' sprites and empties the list.
    void clear();

    // The first position in [begin, end) whose item has exactly the name, or end.
    static ItemList::iterator findItem(ItemList::iterator begin, ItemList::iterator end, std::string_view name);
    static ItemList::const_iterator findItem(ItemList::const_iterator begin, ItemList::const_iterator end,
                                             std::string_view name);

    ItemList& items() { return mItems; }
    const ItemList& items() const { return mItems; }

private:
    void clearSelectionIf(bool (*matches)(const InventoryItem& selected, std::string_view name), std::string_view name);
    void takeOut(InventoryItem* item);

    InventoryItemFactory& mFactory;
    FeatureGameLinks mLinks;
    ItemList mItems;
};

}  // namespace HOG
