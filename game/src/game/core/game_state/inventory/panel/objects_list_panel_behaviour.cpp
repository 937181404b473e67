// The items list: its settings and slots, listing and putting items, the waiting pictures, picking and
// swapping, flights in and back, removal with the closing slide, paging and drawing.
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/function.h"
#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "sprite/animation.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"
#include "text/text_manager.h"
#include "text/ui_font.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// May be null, so callers test it before use.
GameServices* game() { return IBaseAreaTrigger::services(); }

void setHeldItem(InventoryItem* item) {
    if (GameServices* services = game()) services->setSelectedInventoryItem(item);
}

// Without a text manager the key itself is shown, widened character by character.
QX::WString localized(const InventoryItem& item) {
    const std::string key(item.nameText());
    if (const QX::TextManager* texts = QX::TextManager::instancePtr()) return texts->getText(key);
    return QX::WString(key.begin(), key.end());
}

void toIdle(QX::UIWidget* widget) {
    if (!widget) return;
    widget->setVisible(true);
    widget->setStateForcibly("onIdle");
}

// The truncations of the page arithmetic, safe for any float the settings give.
int truncated(float value) {
    // Converting a float outside the int range is undefined in C++, hence the clamp, and NaN or
    // infinity becomes 0. Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -1.0e9f, 1.0e9f));
}

}  // namespace

ObjectsListPanelBehaviour::ObjectsListPanelBehaviour(InventoryPanelUI* panel)
    : InventoryPanelBehaviour(panel),
      mGap(std::make_unique<QX::Animation>()),
      mFlight(std::make_unique<QX::Animation>()) {
    // mGapValue runs from 0 to 1 as a share of one slot's width. Four frames of 0.175 s make 0.7
    // s, and the keys cover 67% of the way in the first of them, so the gap closes fast and then
    // settles.
    mGap->bindParameter<float>("v", &mGapValue);
    static constexpr float kGapKeys[] = {0.0f, 0.67f, 0.89f, 0.96f, 1.0f};
    for (int i = 0; i < 5; ++i) mGap->addFrame(i < 4 ? 0.25f * 0.7f : 0.0f);
    for (int i = 0; i < 5; ++i) mGap->getParameterKey<float>("v", static_cast<unsigned>(i)) = kGapKeys[i];
    mGap->setSmooth(false);
    mGap->loop = false;
    mGap->playing = false;

    mFlight->bindParameter<QX::Vector2f>("pos", &mFlightPosition);
    // Only the timing is fixed here, 1.35 s in all before speedCoef; startFlight() writes the five
    // places for each flight.
    for (float duration : {0.6f, 0.4f, 0.2f, 0.15f, 0.0f}) mFlight->addFrame(duration);
    mFlight->setSmooth(true);
    mFlight->loop = false;
    mFlight->playing = false;
}

ObjectsListPanelBehaviour::~ObjectsListPanelBehaviour() {
    // The window may be gone already: the copies go back without touching its widgets.
    if (auto* sprites = QX::SpriteManager<QX::FastSprite>::instancePtr())
        for (QX::FastSprite* copy : mCopies) sprites->releaseSprite(copy);
    mCopies.clear();
    mGap->clear();
    mFlight->clear();
}

// Needs the panel's window to be loaded. If the scroll area is not found, mElement is null as
// well, and the later drawing and activation code tests for that and does nothing.
bool ObjectsListPanelBehaviour::loadConfig(const char* configName) {
    QX::XmlDataReader reader;
    if (!configName || !reader.open(configName, "default")) return false;
    const pugi::xml_node section = reader.cursor.child("Behaviour");
    if (!section) return false;
    reader.cursor = section;
    std::string elementName;
    std::string areaName;
    reader.readString("UIElement", &elementName);
    reader.readBool("canDisappear", &canDisappear);
    reader.readString("UIItemWidget", &mItemWidget);
    reader.readString("UIItemWidgetSprite", &mItemSprite);
    reader.readString("UIItemWidgetCountLabel", &mItemCountLabel);
    reader.readString("UIItemWidgetCaptionPanel", &mItemCaptionPanel);
    reader.readString("UIItemWidgetCaption", &mItemCaption);
    reader.readString("UIScrollAreaId", &areaName);
    reader.readFloat("itemsDistance", &mItemsDistance);
    reader.readInt("itemsPageCount", &mItemsPageCount);
    reader.readString("btnListLeft", &mButtonLeft);
    reader.readString("btnListRight", &mButtonRight);
    reader.close();
    // The page arithmetic divides by the page.
    if (mItemsPageCount < 1) {
        QX::log("WARNING: objects list itemsPageCount %d raised to 1", mItemsPageCount);
        mItemsPageCount = 1;
    }

    QX::UIWidget* window = mPanel ? mPanel->window() : nullptr;
    mElement = window ? window->findChild(elementName) : nullptr;
    mScrollArea = mElement ? dynamic_cast<QX::UIScrollArea*>(mElement->findChild(areaName)) : nullptr;
    if (!mScrollArea) {
        QX::log("ERROR: objects list scroll area %s not found in %s", areaName.c_str(), elementName.c_str());
        mElement = nullptr;
        return false;
    }
    QX::UIManager* ui = QX::UIManager::instancePtr();
    // The widgets are numbered from 1 and the slots from 0, so the widget whose name ends in 1
    // belongs to slot 0. A missing widget leaves a slot that can still hold an item, which is why
    // the widget pointer is tested throughout.
    for (int n = 1; n <= kSlotCount; ++n) {
        QX::UIWidget* widget = mScrollArea->findChild(mItemWidget + std::to_string(n));
        Slot& record = mSlots[static_cast<size_t>(n - 1)];
        record = Slot{};
        record.widget = widget;
        if (!widget) continue;
        // The slots must be direct children of the scroll area, because their positions are
        // reckoned and shifted in its space.
        if (widget->parent != mScrollArea) {
            if (ui)
                ui->reparentWidget(widget, mScrollArea);
            else
                mScrollArea->insertChild(static_cast<int32_t>(mScrollArea->children.size()), widget);
            widget->parent = mScrollArea;
        }
        widget->setVisible(false);
        const Parts parts = partsOf(widget);
        // A caption may be wider than its slot, so it is not clipped; clipCaptions() hides it as a
        // whole once its slot leaves the visible part.
        if (parts.captionPanel) parts.captionPanel->clipEnabled = 0;
        if (parts.caption) parts.caption->clipEnabled = 0;
    }
    if (QX::UIWidget* left = mElement->findChild(mButtonLeft); left && !mButtonLeft.empty())
        left->addEventListener("clicked",
                               new QX::Function<ObjectsListPanelBehaviour>(this, &ObjectsListPanelBehaviour::pageLeft));
    if (QX::UIWidget* right = mElement->findChild(mButtonRight); right && !mButtonRight.empty())
        right->addEventListener(
            "clicked", new QX::Function<ObjectsListPanelBehaviour>(this, &ObjectsListPanelBehaviour::pageRight));
    // Stays hidden until onActivate() or renderAfterUI() shows it.
    mElement->setVisible(false);
    return true;
}

// Looked up by name on each call and never stored, since widgets change slots when a gap closes or
// two items are swapped. Each part may be null: its name is empty, the child is missing or it has
// another type.
ObjectsListPanelBehaviour::Parts ObjectsListPanelBehaviour::partsOf(QX::UIWidget* widget) const {
    Parts parts;
    if (!widget) return parts;
    const auto find = [widget](const std::string& name) { return name.empty() ? nullptr : widget->findChild(name); };
    parts.image = dynamic_cast<QX::UISprite*>(find(mItemSprite));
    parts.count = dynamic_cast<QX::UILabel*>(find(mItemCountLabel));
    parts.captionPanel = find(mItemCaptionPanel);
    parts.caption = dynamic_cast<QX::UILabel*>(find(mItemCaption));
    return parts;
}

// ---- pictures and captions ----

void ObjectsListPanelBehaviour::showImage(QX::UISprite* image, QX::FastSprite& source) {
    if (!image) return;
    auto* sprites = QX::SpriteManager<QX::FastSprite>::instancePtr();
    if (!sprites) return;
    // The slot gets its own copy because renderAfterUI() moves and draws the item's sprite itself
    // at the cursor or along a flight.
    QX::FastSprite* copy = sprites->createSprite(source);
    copy->position = {0.0f, 0.0f};
    // mCopies records which sprites this class must release. The old picture is dropped before the
    // new one is set; otherwise the widget would lose its only link to the old copy, which would
    // stay until the destructor.
    mCopies.insert(copy);
    dropImage(image);
    image->setSprite(copy);
    image->size = copy->size;
}

void ObjectsListPanelBehaviour::dropImage(QX::UISprite* image) {
    if (!image) return;
    QX::FastSprite* old = image->sprite();
    image->setSprite(nullptr);
    // A sprite that came with the UI description is not in mCopies, so it is only detached.
    // Detaching comes first so that the widget never points to a released sprite.
    if (old && mCopies.erase(old) != 0) {
        if (auto* sprites = QX::SpriteManager<QX::FastSprite>::instancePtr()) sprites->releaseSprite(old);
    }
}

void ObjectsListPanelBehaviour::showCaption(const Parts& parts, const InventoryItem& item) {
    if (parts.captionPanel) {
        parts.captionPanel->setVisible(true);
        parts.captionPanel->clipEnabled = 0;
    }
    if (parts.caption) {
        parts.caption->setText(localized(item));
        parts.caption->setVisible(true);
        parts.caption->clipEnabled = 0;
    }
}

// Must follow showImage() and showCaption(), because it measures the picture and the text they
// set.
void ObjectsListPanelBehaviour::layoutSlot(const Parts& parts) {
    if (parts.image) {
        const QX::Vector2f size = parts.image->sprite() ? parts.image->sprite()->size : parts.image->size;
        const float areaHeight = mScrollArea ? mScrollArea->visibleSize.y : 0.0f;
        // Centres the picture in a cell one itemsDistance wide, 7 pixels above the middle. With a
        // distance and an area height of 100, a 64 by 64 picture goes to (18, 11).
        parts.image->position = {mItemsDistance * 0.5f - size.x * 0.5f, areaHeight * 0.5f - size.y * 0.5f - 7.0f};
    }
    if (parts.captionPanel && parts.caption) {
        float textWidth = 0.0f;
        if (const QX::UIFont* font = parts.caption->font())
            textWidth = font->getTextWidth(parts.caption->text(), parts.caption->xcoeff);
        // The panel is the text plus 40 pixels, centred and shifted 7 left: at a distance of 100,
        // a text 60 wide gives a width of 100 and x = -7. Without a font the width is 40.
        const float width = textWidth + 40.0f;
        parts.captionPanel->size.x = width;
        if (auto* back = dynamic_cast<QX::UISprite*>(parts.captionPanel); back && back->sprite())
            back->sprite()->size.x = width;
        parts.captionPanel->position.x = mItemsDistance * 0.5f - width * 0.5f - 7.0f;
    }
}

void ObjectsListPanelBehaviour::updateCounter(const Slot& record) {
    QX::UILabel* count = partsOf(record.widget).count;
    if (!count) return;
    if (!record.group) {
        count->setVisible(false);
        return;
    }
    char text[32];
    // Shows parts held out of the group's total, such as 2/5.
    std::snprintf(text, sizeof text, "%i/%i", static_cast<int>(record.group->partsHeld),
                  static_cast<int>(record.group->maxItemsInGroupNum));
    count->setText(std::string(text));
    count->setVisible(true);
}

// ---- listing ----

InventoryItem* ObjectsListPanelBehaviour::heldGroup(std::string_view name) const {
    Inventory* inventory = mPanel ? mPanel->inventory() : nullptr;
    if (!inventory) return nullptr;
    const auto& held = inventory->items();
    const auto found = Inventory::findItem(held.begin(), held.end(), name);
    return found == held.end() ? nullptr : *found;
}

// Returns -1 when the list is full.
int ObjectsListPanelBehaviour::firstFreeSlot() const {
    for (int i = 0; i < kSlotCount; ++i)
        if (!mSlots[static_cast<size_t>(i)].used) return i;
    return -1;
}

// Finds the slot where a group already stands, so a new part joins it and does not take another.
// With -1 the group is not listed yet and the caller uses the free slot.
int ObjectsListPanelBehaviour::lastGroupSlotBefore(int end, const InventoryItem* group) const {
    int found = -1;
    for (int i = 0; i < end; ++i) {
        const Slot& record = mSlots[static_cast<size_t>(i)];
        if (record.used && record.group == group) found = i;
    }
    return found;
}

void ObjectsListPanelBehaviour::updateItems() {
    if (mPanel) {
        mPanel->setShown(true);
        mPanel->canDisappear = canDisappear;
    }
    Inventory* inventory = mPanel ? mPanel->inventory() : nullptr;
    if (inventory) {
        // A copy: putting an item may release the held one, whose message reaches the inventory.
        const Inventory::ItemList held = inventory->items();
        for (InventoryItem* item : held) {
            // A group entry in the inventory is not listed by itself; it appears through its
            // parts, which put its picture into their slot.
            if (!item || item->isGroup) continue;
            // Makes repeated calls harmless for listed items. A group's slot remembers only the
            // last part put there, so an earlier part passes this test again and is put into the
            // same slot.
            const bool listed =
                std::any_of(mSlots.begin(), mSlots.end(), [item](const Slot& s) { return s.used && s.item == item; });
            if (listed) continue;
            const int free = firstFreeSlot();
            if (free < 0) continue;
            if (item->groupText().empty()) {
                putItem(free, item, nullptr, true);
            } else {
                InventoryItem* group = heldGroup(item->groupText());
                if (!group) {
                    QX::log("WARNING: BAD GROUP SPECIFIED! %s", std::string(item->groupText()).c_str());
                    continue;
                }
                const int target = lastGroupSlotBefore(free, group);
                putItem(target >= 0 ? target : free, item, group, true);
            }
            // putItem() selects the slot it fills for the sake of a flight; here nothing flies, so
            // the selection is undone.
            mSelected = -1;
        }
    }
    mSelected = -1;
    setScroll(0.0f);
}

// Fills a slot and leaves it selected, which startFlight() relies on to know its target. Callers
// that start no flight must clear mSelected themselves. With visible false the widget stays out of
// sight until finishFlight() restores it.
void ObjectsListPanelBehaviour::putItem(int slotIndex, InventoryItem* item, InventoryItem* group, bool visible) {
    if (slotIndex < 0 || slotIndex >= kSlotCount || !item) return;
    Slot& record = mSlots[static_cast<size_t>(slotIndex)];
    record.used = true;
    record.picked = false;
    record.item = item;
    record.group = group;
    InventoryItem* shown = group && group->isGroup ? group : item;
    const Parts parts = partsOf(record.widget);
    // While the picture is not loaded, the slot is listed without it and processWaitingList() adds
    // picture, caption and layout later.
    QX::FastSprite* picture = shown->isSpriteLoaded() ? shown->currentSprite() : nullptr;
    if (!picture) {
        pushWaiting(record);
    } else {
        showImage(parts.image, *picture);
        showCaption(parts, *shown);
        layoutSlot(parts);
    }
    if (record.widget) record.widget->setVisible(visible);
    updateCounter(record);
    if (mPanel) mPanel->setShown(true);
    // Runs while mSelected still names the previously held slot, so that slot is the one shown
    // again; only then does the new slot take its place.
    releaseHeld();
    mSelected = slotIndex;
}

void ObjectsListPanelBehaviour::clearSlots() {
    for (Slot& record : mSlots) {
        record.item = nullptr;
        record.group = nullptr;
        record.used = false;
        record.picked = false;
        // Returns the picture copy before the slot is emptied for good; the widget itself stays
        // with its slot for the next item.
        dropImage(partsOf(record.widget).image);
        if (record.widget) record.widget->setVisible(false);
    }
    mWaiting.fill(Waiting{});
    mFlying = false;
    mFlight->playing = false;
    mSelected = -1;
}

// ---- the waiting list ----

void ObjectsListPanelBehaviour::pushWaiting(const Slot& record) {
    // Keyed by item: slot records move as gaps close.
    const int inUse = waitingCount();
    if (inUse >= kWaitingListLimit) {
        QX::log("ERROR: Can't push item to waiting list!");
        return;
    }
    mWaiting[static_cast<size_t>(inUse)] = Waiting{record.item, record.group};
}

int ObjectsListPanelBehaviour::waitingCount() const {
    // Entries stand without holes from the front, so the first one without an item ends the list.
    // removeAt() in processWaitingList() keeps it so.
    int n = 0;
    while (n < kWaitingListSize && mWaiting[static_cast<size_t>(n)].item) ++n;
    return n;
}

void ObjectsListPanelBehaviour::processWaitingList() {
    // Shifts the later entries down by one and empties the last place.
    const auto removeAt = [this](int i) {
        for (int k = i; k + 1 < kWaitingListSize; ++k)
            mWaiting[static_cast<size_t>(k)] = mWaiting[static_cast<size_t>(k + 1)];
        mWaiting[kWaitingListSize - 1] = Waiting{};
    };
    for (int i = 0; i < kWaitingListSize && mWaiting[static_cast<size_t>(i)].item; ++i) {
        const Waiting entry = mWaiting[static_cast<size_t>(i)];
        Slot* record = nullptr;
        // The slot is searched by item and group each time, since its index may have changed while
        // the picture was loading.
        for (Slot& candidate : mSlots) {
            if (candidate.used && candidate.item == entry.item && candidate.group == entry.group) {
                record = &candidate;
                break;
            }
        }
        if (!record) {
            // No longer listed: nothing waits for it.
            removeAt(i);
            continue;
        }
        InventoryItem* source = record->group ? record->group : record->item;
        QX::FastSprite* picture = source->isSpriteLoaded() ? source->currentSprite() : nullptr;
        // Still loading: the entry stays and is tried again in the next frame.
        if (!picture) continue;
        const Parts parts = partsOf(record->widget);
        showImage(parts.image, *picture);
        showCaption(parts, *record->item);
        layoutSlot(parts);
        // The entry moved into this place waits for the next frame.
        removeAt(i);
    }
}

// ---- holding and flights ----

void ObjectsListPanelBehaviour::restoreSlot(Slot& record) {
    // Undoes what picking in handleInput() did: the flag, the hidden widget and the hidden
    // picture.
    record.picked = false;
    toIdle(record.widget);
    toIdle(partsOf(record.widget).image);
}

void ObjectsListPanelBehaviour::releaseHeld() {
    // Leaves mSelected as it is; the caller decides what is selected next.
    if (mSelected < 0) return;
    Slot& record = mSlots[static_cast<size_t>(mSelected)];
    record.picked = false;
    if (record.widget) record.widget->setVisible(true);
    // The game clears it and sends 4.
    setHeldItem(nullptr);
}

// Flies the selected slot's picture from start to the slot. intoList is true for a new item, whose
// page is scrolled into view, and false for a held one going back. The slot itself reappears only
// in finishFlight().
void ObjectsListPanelBehaviour::startFlight(QX::Vector2f start, bool intoList, bool groupImage) {
    if (mSelected < 0) return;
    mFlying = true;
    if (intoList) scrollToSlot(mSelected);
    mFlyGroupImage = groupImage;
    // The panel may still be sliding in, so it is put at its shown place before the target is
    // measured.
    if (mPanel) mPanel->standShown();
    const Slot& record = mSlots[static_cast<size_t>(mSelected)];
    const Parts parts = partsOf(record.widget);
    QX::Vector2f target = parts.image ? parts.image->getAbsolutePosition()
                                      : (record.widget ? record.widget->getAbsolutePosition() : start);
    // The scroll may still be on its way, so the rest of it is taken off now. With scroll 0 and
    // targetScroll 300, a slot measured at x = 700 will end at 400.
    if (intoList && mScrollArea) target.x -= mScrollArea->targetScroll - mScrollArea->scroll;
    // Points from the target to the side the flight comes from, so the last keys approach the slot
    // from there.
    const float dir = target.x <= start.x ? 1.0f : -1.0f;
    const float d = mItemsDistance;
    const float dx = target.x - start.x;
    const float dy = target.y - start.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // Longer ways fly at a lower speed: 500 pixels give k = 0.5 and a coefficient of 1.75, and
    // from about 895 pixels on the lower limit of 1.2 holds.
    const float k = dist * 0.001f;
    mFlight->speedCoef = std::clamp(2.0f - k * k, 1.2f, 2.2f);
    // With d = 100, a flight from (800, 300) to (500, 600) passes (900, 450), (600, 600) and (550,
    // 650): it first swings down and away, then comes up into the slot.
    const QX::Vector2f keys[5] = {start,
                                  {start.x + dir * d, start.y + 1.5f * d},
                                  {target.x + dir * d, target.y},
                                  {target.x + dir * 0.5f * d, target.y + 0.5f * d},
                                  target};
    for (unsigned i = 0; i < 5; ++i) mFlight->getParameterKey<QX::Vector2f>("pos", i) = keys[i];
    mFlight->time = 0.0f;
    mFlight->playing = true;
    // Writes the start into mFlightPosition at once, so a draw before the next update() does not
    // use the end of the previous flight.
    mFlight->update(0.0f);
}

void ObjectsListPanelBehaviour::finishFlight() {
    mFlying = false;
    if (mSelected >= 0) {
        Slot& record = mSlots[static_cast<size_t>(mSelected)];
        restoreSlot(record);
        updateCounter(record);
    }
    mSelected = -1;
    // update() keeps the panel from hiding itself during a flight; the configured setting returns
    // here.
    if (mPanel) mPanel->canDisappear = canDisappear;
}

// ---- the frame ----

void ObjectsListPanelBehaviour::update(float dt) {
    mGap->update(dt);
    if (mGapRunning) {
        // The step that ends the slide moves too, so the widgets land exactly one slot on.
        if (mPanel) mPanel->setShown(true);
        // Widgets move by the change since the last frame, not to fixed places. At a distance of
        // 100, a value going from 0 to 0.67 moves them 67 pixels, and all steps together make
        // exactly 100.
        const float step = (mGapValue - mGapPrevious) * mItemsDistance;
        // The last slot is left out: it holds the freed widget, which removeSlot() has already put
        // in its final place.
        for (int i = mGapIndex; i < kSlotCount - 1; ++i)
            if (QX::UIWidget* widget = mSlots[static_cast<size_t>(i)].widget) widget->position.x -= step;
        mGapPrevious = mGapValue;
        if (!mGap->isPlaying()) mGapRunning = false;
    }
    if (mFlying && mSelected >= 0) {
        if (mPanel) mPanel->canDisappear = false;
        if (!mFlight->isFinished()) mFlight->update(dt);
        if (mFlight->isFinished()) finishFlight();
    } else if (mFlying) {
        // A flight whose target went away ends where it is.
        mFlying = false;
        if (mPanel) mPanel->canDisappear = canDisappear;
    }
    processWaitingList();
}

// ---- removal ----

void ObjectsListPanelBehaviour::finishGap() {
    if (!mGapRunning) return;
    // Moves the widgets the rest of the way in one step: after 0.67 at a distance of 100, that is
    // 33 pixels. One set of mGap fields serves one slide only, so a second removal has to end the
    // first.
    const float step = (1.0f - mGapPrevious) * mItemsDistance;
    for (int i = mGapIndex; i < kSlotCount - 1; ++i)
        if (QX::UIWidget* widget = mSlots[static_cast<size_t>(i)].widget) widget->position.x -= step;
    mGapValue = mGapPrevious = 1.0f;
    mGapRunning = false;
    mGap->playing = false;
}

void ObjectsListPanelBehaviour::removeSlot(int index) {
    if (index < 0 || index >= kSlotCount) return;
    // A flight lands first, and a running slide ends, so nothing is left half-way.
    if (mFlying && mSelected >= 0) finishFlight();
    mFlying = false;
    finishGap();
    Slot& removed = mSlots[static_cast<size_t>(index)];
    if (removed.picked || mSelected == index) mSelected = -1;
    // The item pointer is left in place on purpose: unused but with an item is how the search
    // below recognises the gap.
    removed.used = false;
    removed.picked = false;
    QX::UIWidget* freed = removed.widget;
    if (freed) {
        // The freed widget is reused at the end of the row. If there were 10 slots at a distance
        // of 100, removing slot 2 would move it 700 pixels to the right.
        freed->position.x += static_cast<float>(kSlotCount - 1 - index) * mItemsDistance;
        dropImage(partsOf(freed).image);
        freed->setVisible(false);
    }

    int gap = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& record = mSlots[static_cast<size_t>(i)];
        if (!record.used && record.item) {
            gap = i;
            break;
        }
    }
    if (gap >= 0) {
        QX::UIWidget* gapWidget = mSlots[static_cast<size_t>(gap)].widget;
        // Records move down at once, widgets included, but the widgets keep their screen places;
        // update() then slides them left by one slot.
        for (int i = gap; i < kSlotCount - 1; ++i) {
            Slot& to = mSlots[static_cast<size_t>(i)];
            const Slot& from = mSlots[static_cast<size_t>(i + 1)];
            to.widget = from.widget;
            to.item = from.item;
            to.used = from.used;
            to.group = from.group;
            // The held item stays held where its record goes.
            to.picked = from.picked;
        }
        mSlots[kSlotCount - 1] = Slot{gapWidget, nullptr, nullptr, false, false};
        // Follows the selected record, which has just moved down by one.
        if (mSelected > gap) --mSelected;
        mGapValue = mGapPrevious = 0.0f;
        mGapIndex = gap;
        mGap->time = 0.0f;
        mGap->playing = true;
        mGapRunning = true;
    }

    const int P = truncated(static_cast<float>(mItemsPageCount) * mItemsDistance);
    // Guards the divisions by P below, for instance when itemsDistance is 0.
    if (P < 1) return;
    const int n = leadingItemCount();
    // Adding one slot less than a page makes a partly scrolled page count as the next. With 5
    // slots of 100, offset 0 gives 400 / 500 = 0 and offset 200 gives 600 / 500 = 1.
    const int currentPage = ((mItemsPageCount - 1) * truncated(mItemsDistance) + truncated(scrollTarget())) / P;
    const int last = truncated(static_cast<float>(n - 2) * mItemsDistance / static_cast<float>(P));
    // Standing on the last page, the view is set again for the shorter list. With 12 items left
    // and pages of 5 at 100, offset 600 gives page 2 of 2 and the new offset is (12 - 5 - 1) * 100
    // = 600.
    if (currentPage >= last)
        setScroll(static_cast<float>(truncated((static_cast<float>(n - mItemsPageCount) - 1.0f) * mItemsDistance)));
}

// ---- scrolling ----

int ObjectsListPanelBehaviour::leadingItemCount() const {
    // Counts up to the first slot without an item, so it relies on removeSlot() leaving no holes.
    int n = 0;
    while (n < kSlotCount && mSlots[static_cast<size_t>(n)].item) ++n;
    return n;
}

float ObjectsListPanelBehaviour::scrollTarget() const {
    if (!mScrollArea) return 0.0f;
    // While the area still glides, its goal counts and not its present place, so quick presses on
    // a paging button add up.
    return mScrollArea->kinetic ? mScrollArea->targetScroll : mScrollArea->scroll;
}

void ObjectsListPanelBehaviour::setScroll(float offset) {
    if (mScrollArea) mScrollArea->setScroll(offset);
}

bool ObjectsListPanelBehaviour::isScrollMoving() const { return mScrollArea && mScrollArea->isMoving(); }

// Goes to the start of the slot's page, except on the last page, which is aligned to the end. With
// 12 items and pages of 5 at 100, slot 7 gives 500, and slot 11 on page 2 gives 600 instead of
// 1000.
void ObjectsListPanelBehaviour::scrollToSlot(int index) {
    const float pageWidth = static_cast<float>(mItemsPageCount) * mItemsDistance;
    const int P = truncated(pageWidth);
    if (P < 1 || index < 0) return;
    const int n = leadingItemCount();
    const int page = index / mItemsPageCount;
    int offset = P * page;
    if (page == truncated(static_cast<float>(n - 1) * mItemsDistance / pageWidth))
        offset = truncated((static_cast<float>(n - mItemsPageCount) - 1.0f) * mItemsDistance);
    setScroll(static_cast<float>(offset));
}

void ObjectsListPanelBehaviour::pageLeft() {
    // No paging while an item is held or flying, since its slot is the place it has to return to.
    if (mSelected >= 0) return;
    const float pageWidth = static_cast<float>(mItemsPageCount) * mItemsDistance;
    const int P = truncated(pageWidth);
    if (P < 1) return;
    // From offset 600 with pages of 5 at 100 this is 1000 / 500 - 1 = 1, so the view goes to 500.
    const int newPage = ((mItemsPageCount - 1) * truncated(mItemsDistance) + truncated(scrollTarget())) / P - 1;
    setScroll(pageWidth * static_cast<float>(newPage));
}

void ObjectsListPanelBehaviour::pageRight() {
    if (mSelected >= 0) return;
    const float pageWidth = static_cast<float>(mItemsPageCount) * mItemsDistance;
    const int P = truncated(pageWidth);
    if (P < 1) return;
    const int n = leadingItemCount();
    const int last = truncated(static_cast<float>(n - 1) * mItemsDistance / pageWidth);
    // With 12 items and pages of 5 at 100, last is 2. Offset 0 leads to 500, then 500 leads to 600
    // as the aligned last page, and at 600 the page is already 2, so nothing moves.
    const int page = (truncated(scrollTarget()) + (mItemsPageCount - 1) * truncated(mItemsDistance)) / P;
    int next = (page + 1) * P;
    if (page + 1 == last) next = truncated((static_cast<float>(n - mItemsPageCount) - 1.0f) * mItemsDistance);
    if (page < last) setScroll(static_cast<float>(next));
}

// ---- look-ups for the hints ----

ObjectsListPanelBehaviour::Slot* ObjectsListPanelBehaviour::findSlotByItemName(const char* name, int& index) {
    // The caller reads -1 here when nothing matches or name is null. The returned pointer goes
    // into mSlots, whose records move on a removal or swap, so it should not be kept.
    index = -1;
    if (!name) return nullptr;
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& record = mSlots[static_cast<size_t>(i)];
        if (!record.item) continue;
        // A group's slot is found by the name of the group it shows, not by the name of a part.
        const InventoryItem* shown = record.group ? record.group : record.item;
        if (shown->nameText() == name) {
            index = i;
            return &record;
        }
    }
    return nullptr;
}

QX::Vector2f ObjectsListPanelBehaviour::getSlotItemCenter(const Slot& record) const {
    const Parts parts = partsOf(record.widget);
    // Without a picture widget the slot's own corner stands in, and without any widget (0, 0).
    if (!parts.image) return record.widget ? record.widget->getAbsolutePosition() : QX::Vector2f{};
    QX::Vector2f at = parts.image->getAbsolutePosition();
    if (const QX::FastSprite* picture = parts.image->sprite())
        at += picture->position + QX::Vector2f(picture->size.x * 0.5f, picture->size.y * 0.5f);
    return at;
}

// ---- input ----

int ObjectsListPanelBehaviour::handleInput(const InputSnapshot& input) {
    const QX::Vector2f at(static_cast<float>(input.x), static_cast<float>(input.y));
    const bool overList = mScrollArea && mScrollArea->isPointInside(at);
    if (overList) {
        if (GameServices* services = game()) services->setCursor(0);
    }
    // While an item flies or the panel is hidden nothing can be picked, but the list still takes
    // the mouse when it is over it.
    if (mFlying || !mPanel || !mPanel->isShown() || !input.leftPressed) return overList ? 1 : 0;
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& record = mSlots[static_cast<size_t>(i)];
        if (!record.used || !record.widget || !record.item || !record.widget->isPointInside(at)) continue;
        if (record.picked) {
            // Back into its place at once, no flight: the game's 4 finds nothing selected.
            mSelected = -1;
            restoreSlot(record);
            setHeldItem(nullptr);
            mPanel->canDisappear = canDisappear;
            return 1;
        }
        record.picked = true;
        // The slot goes blank while its item is held; renderAfterUI() draws the item at the cursor
        // instead.
        record.widget->setVisible(false);
        if (QX::UISprite* image = partsOf(record.widget).image) image->setVisible(false);
        mPanel->canDisappear = false;
        setHeldItem(record.item);
        GameMessage picked(GameMessageType::ItemPickedFromPanel, mPanel);
        picked.item = record.item;
        mPanel->sendMessage(picked);
        // Nothing else was held, so this slot simply becomes the selected one.
        if (mSelected < 0) {
            mSelected = i;
        } else if (mSelected != i) {
            // The held item goes back where the new one was, and the new one takes the held place.
            Slot& held = mSlots[static_cast<size_t>(mSelected)];
            restoreSlot(held);
            record.widget->setVisible(false);
            // Positions and then whole records are swapped, so each slot index keeps its place on
            // screen. Holding A from slot 2 and clicking B in slot 5 leaves A in slot 5 and B held
            // from slot 2, with mSelected still 2.
            if (held.widget) std::swap(held.widget->position, record.widget->position);
            std::swap(held, record);
            held.picked = true;
            record.picked = false;
            setHeldItem(held.item);
        }
        return 1;
    }
    return overList ? 1 : 0;
}

// ---- drawing ----

void ObjectsListPanelBehaviour::clipCaptions() {
    if (!mScrollArea) return;
    const float left = mScrollArea->getAbsolutePosition().x;
    const float right = left + mScrollArea->visibleSize.x;
    for (const Slot& record : mSlots) {
        if (!record.used || !record.widget) continue;
        const float x = record.widget->getAbsolutePosition().x;
        // The cell must overlap the visible part by more than one pixel. With the area from 100 to
        // 600 and a distance of 100, a slot at x = 0 is outside and one at x = 2 is inside.
        const bool inside = x + mItemsDistance > left + 1.0f && x < right - 1.0f;
        const Parts parts = partsOf(record.widget);
        // A slot still waiting for its picture shows no caption.
        const bool captioned = parts.image && parts.image->sprite();
        if (parts.captionPanel) parts.captionPanel->setVisible(inside && captioned);
        if (parts.caption) parts.caption->setVisible(inside && captioned);
    }
}

void ObjectsListPanelBehaviour::renderBeforeUI() {
    // Keeps the list out of the window's own drawing that follows; renderAfterUI() shows it again
    // and draws it on top.
    if (mElement) mElement->setVisible(false);
}

void ObjectsListPanelBehaviour::renderAfterUI() {
    if (mElement) {
        mElement->setVisible(true);
        clipCaptions();
        mElement->resetRenderedFlag();
        mElement->renderTree(true);
        mElement->resetRenderedFlag();
    }
    // Cleared before the early returns, so it is true only if the held item was really drawn at
    // the cursor in the last frame. A released item then starts its flight from mHeldDrawnAt.
    mHeldDrawn = false;
    if (mSelected < 0) return;
    GameServices* services = game();
    if (services && services->isLocked()) return;
    const Slot& record = mSlots[static_cast<size_t>(mSelected)];
    if (!record.item) return;
    InventoryItem* source = nullptr;
    QX::Vector2f at;
    if (!mFlying) {
        source = record.group ? record.group : record.item;
        if (services)
            at = {static_cast<float>(services->lastInput().x) - 32.0f,
                  static_cast<float>(services->lastInput().y) - 32.0f};
    } else {
        // A new part flies in with its own picture, while a held group going back flies with the
        // group's.
        source = record.group && mFlyGroupImage ? record.group : record.item;
        at = mFlightPosition;
    }
    QX::FastSprite* picture = source->isSpriteLoaded() ? source->currentSprite() : nullptr;
    if (!picture) return;
    // The item's own sprite is borrowed for this one draw, so its position is saved and restored;
    // its colour stays white.
    const QX::Vector2f own = picture->position;
    picture->position = at;
    picture->setColor(QX::Color(1.0f, 1.0f, 1.0f, 1.0f));
    picture->draw();
    picture->position = own;
    if (!mFlying) {
        mHeldDrawnAt = at;
        mHeldDrawn = true;
    }
}

// ---- messages and activation ----

void ObjectsListPanelBehaviour::onGameMessage(const GameMessage& message) {
    switch (message.type) {
        case GameMessageType::ItemFlight: {
            InventoryItem* item = message.item;
            if (!item) return;
            if (mPanel) {
                mPanel->setShown(true);
                mPanel->canDisappear = canDisappear;
            }
            const int free = firstFreeSlot();
            if (free >= 0) {
                if (item->groupText().empty()) {
                    putItem(free, item, nullptr, false);
                } else if (InventoryItem* group = heldGroup(item->groupText()); !group) {
                    QX::log("BAD GROUP SPECIFIED! %s", std::string(item->groupText()).c_str());
                } else {
                    const int target = lastGroupSlotBefore(free, group);
                    // A part joining a listed group leaves the slot visible while it flies; a slot
                    // newly taken stays hidden until the landing.
                    putItem(target >= 0 ? target : free, item, group, target >= 0);
                }
            }
            startFlight({message.x, message.y}, true, false);
            break;
        }
        case GameMessageType::HeldItemReleased: {
            // Code that puts the item back by itself clears mSelected first, so this message then
            // starts no second flight. One already under way is not disturbed.
            if (mSelected < 0 || mFlying) return;
            if (mPanel) {
                mPanel->canDisappear = canDisappear;
                mPanel->setShown(true);
            }
            const Slot& record = mSlots[static_cast<size_t>(mSelected)];
            if (!record.item) return;
            QX::Vector2f start = mHeldDrawnAt;
            // The item was not drawn at the cursor in the last frame, so the flight starts from
            // its sprite's own position.
            if (!mHeldDrawn) {
                const InventoryItem* shown = record.group ? record.group : record.item;
                if (const QX::FastSprite* picture = shown->currentSprite()) start = picture->position;
            }
            startFlight(start, false, record.group != nullptr);
            break;
        }
        case GameMessageType::ItemRemoved: {
            if (mPanel) mPanel->canDisappear = canDisappear;
            for (int i = 0; i < kSlotCount; ++i) {
                // Slots are matched by pointer. Empty slots hold null, so a message without an
                // item must not match them.
                if (message.item && mSlots[static_cast<size_t>(i)].item == message.item) {
                    removeSlot(i);
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
}

void ObjectsListPanelBehaviour::onActivate() {
    // The panel has one flag for all behaviours, so each sets its own value when it takes over.
    if (mPanel) mPanel->canDisappear = canDisappear;
    if (!mElement) return;
    mElement->setVisible(true);
    mElement->showForcibly();
}

void ObjectsListPanelBehaviour::onDeactivate() {
    if (mSelected >= 0) {
        Slot& record = mSlots[static_cast<size_t>(mSelected)];
        // Cleared before the item is given up, so the release message finds nothing selected and
        // starts no flight in a list that is being hidden.
        mSelected = -1;
        restoreSlot(record);
        mFlying = false;
        setHeldItem(nullptr);
    }
    mFlying = false;
    if (mElement) {
        mElement->hideForcibly();
        mElement->setVisible(false);
    }
    mSelected = -1;
}

}  // namespace HOG
