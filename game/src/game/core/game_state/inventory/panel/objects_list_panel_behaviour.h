// The panel's usual content: a paged row of the held items. Items fly into it when taken, are picked
// from it onto the cursor, fly back when dropped, and leave a gap that closes with an eased slide when
// used up; the parts of a group share one slot with the group's picture and a "held/all" counter.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_set>

#include "base/vector2.h"
#include "game/core/game_state/inventory/panel/inventory_panel_behaviour.h"

namespace QX {
class Animation;
class FastSprite;
class UILabel;
class UIScrollArea;
class UISprite;
class UIWidget;
}  // namespace QX

namespace HOG {

class InventoryItem;

class ObjectsListPanelBehaviour : public InventoryPanelBehaviour {
public:
    static constexpr const char* kName = "ObjectsListPanelBehaviour";
    static constexpr int kSlotCount = 100;
    static constexpr int kWaitingListSize = 100;
    // The waiting list refuses an entry once this many wait.
    static constexpr int kWaitingListLimit = 99;

    struct Slot {
        // Widgets move from slot to slot as a gap closes.
        QX::UIWidget* widget = nullptr;
        InventoryItem* item = nullptr;
        // The group item the item is a part of, or null.
        InventoryItem* group = nullptr;
        bool used = false;
        // The item is on the cursor (or the slot is a flight's target).
        bool picked = false;
    };

    explicit ObjectsListPanelBehaviour(InventoryPanelUI* panel);
    ~ObjectsListPanelBehaviour() override;

    // 3 removes the item's slot, 4 flies the held item back, 6 flies a new item in.
    void onGameMessage(const GameMessage& message) override;
    bool loadConfig(const char* configName) override;
    void update(float dt) override;
    void onActivate() override;
    void onDeactivate() override;
    void renderAfterUI() override;
    void renderBeforeUI() override;
    int handleInput(const InputSnapshot& input) override;
    std::string getName() const override { return kName; }

    // Lists the held items that no slot shows yet and scrolls back to the start.
    void updateItems();
    // Every slot empty, nothing waiting, flying or held.
    void clearSlots();
    // The first slot whose shown item (its group, else its item) has exactly that name; index -1 and
    // null when none.
    Slot* findSlotByItemName(const char* name, int& index);
    // Scrolls to the page of the slot; the last page ends one slot past the last item.
    void scrollToSlot(int index);
    // The screen position of the centre of the slot's picture.
    QX::Vector2f getSlotItemCenter(const Slot& slot) const;
    void pageLeft();
    void pageRight();
    void putItem(int slotIndex, InventoryItem* item, InventoryItem* group, bool visible);
    void removeSlot(int index);

    const Slot& slot(int index) const { return mSlots[static_cast<size_t>(index)]; }
    Slot& slot(int index) { return mSlots[static_cast<size_t>(index)]; }
    QX::UIScrollArea* scrollArea() const { return mScrollArea; }
    // Whether the list is still gliding to its page.
    bool isScrollMoving() const;
    int selected() const { return mSelected; }
    bool isFlying() const { return mFlying; }
    QX::Vector2f flightPosition() const { return mFlightPosition; }
    const QX::Animation& flightAnimation() const { return *mFlight; }
    bool isGapClosing() const { return mGapRunning; }
    // Slots whose picture has not loaded yet.
    int waitingCount() const;
    // The picture copies the list holds (each shown by one slot's image widget).
    size_t imageCopyCount() const { return mCopies.size(); }
    float itemsDistance() const { return mItemsDistance; }
    int itemsPageCount() const { return mItemsPageCount; }

    bool canDisappear = false;

private:
    struct Waiting {
        InventoryItem* item = nullptr;
        InventoryItem* group = nullptr;
    };
    struct Parts {
        QX::UISprite* image = nullptr;
        QX::UILabel* count = nullptr;
        QX::UIWidget* captionPanel = nullptr;
        QX::UILabel* caption = nullptr;
    };

    Parts partsOf(QX::UIWidget* widget) const;
    void showImage(QX::UISprite* image, QX::FastSprite& source);
    void dropImage(QX::UISprite* image);
    void showCaption(const Parts& parts, const InventoryItem& item);
    void layoutSlot(const Parts& parts);
    void updateCounter(const Slot& slot);
    void pushWaiting(const Slot& slot);
    void processWaitingList();
    void releaseHeld();
    // The slot's widget and picture back in view and in their idle state.
    void restoreSlot(Slot& slot);
    void startFlight(QX::Vector2f start, bool intoList, bool groupImage);
    void finishFlight();
    // The running gap slide moved to its end at once.
    void finishGap();
    int leadingItemCount() const;
    float scrollTarget() const;
    void setScroll(float offset);
    // The captions of slots outside the visible part of the list are not drawn.
    void clipCaptions();
    InventoryItem* heldGroup(std::string_view name) const;
    int firstFreeSlot() const;
    int lastGroupSlotBefore(int end, const InventoryItem* group) const;

    QX::UIScrollArea* mScrollArea = nullptr;
    std::unique_ptr<QX::Animation> mGap;
    float mGapValue = 0.0f;
    float mGapPrevious = 0.0f;
    int mGapIndex = 0;
    bool mGapRunning = false;
    std::array<Slot, kSlotCount> mSlots{};
    std::array<Waiting, kWaitingListSize> mWaiting{};
    std::string mButtonLeft;
    std::string mButtonRight;
    std::string mItemWidget;
    std::string mItemSprite;
    std::string mItemCountLabel;
    std::string mItemCaptionPanel;
    std::string mItemCaption;
    float mItemsDistance = 0.0f;
    int mItemsPageCount = 0;
    int mSelected = -1;
    bool mFlying = false;
    std::unique_ptr<QX::Animation> mFlight;
    QX::Vector2f mFlightPosition;
    bool mFlyGroupImage = false;
    // Where the held item was last drawn: a flight back starts there.
    QX::Vector2f mHeldDrawnAt;
    bool mHeldDrawn = false;
    std::unordered_set<QX::FastSprite*> mCopies;
};

}  // namespace HOG
