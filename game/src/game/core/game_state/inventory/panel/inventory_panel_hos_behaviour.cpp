// The hidden-object panel: its settings and slots, collecting the scene's items into lines, giving
// lines their slots, the fades, and the found and changed items.
#include "game/core/game_state/inventory/panel/inventory_panel_hos_behaviour.h"

#include <algorithm>
#include <cstdio>

#include "base/log_system.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/hidden_objects/hos_view_extension.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/views/view.h"
#include "sprite/animation.h"
#include "text/text_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

const char* lifeOf(const HOSItemTrigger& item) { return item.isDead() ? "dead" : "alive"; }
const char* stateOf(const HOSItemTrigger& item) { return item.isEnabled() ? "enabled" : "disabled"; }

std::string nameOf(const HOSItemTrigger& item) { return std::string(IBaseAreaTrigger::textOf(item.itemSceneNode)); }

// The item's own text comes first, then the localised text with the scene node's name as key. With
// no text manager the name itself is shown, widened character by character.
QX::WString displayText(const HOSItemTrigger& item) {
    if (item.text) return *item.text;
    const std::string key = nameOf(item);
    if (const QX::TextManager* texts = QX::TextManager::instancePtr()) return texts->getText(key);
    return QX::WString(key.begin(), key.end());
}

// Builds a stopped two-key fade that writes straight into the given float, so the float must live
// as long as the fade is used. restart() sets it going.
std::unique_ptr<QX::Animation> makeFade(float* alpha, float first, float second, float from, float to) {
    auto fade = std::make_unique<QX::Animation>();
    fade->bindParameter<float>("alpha", alpha);
    fade->addFrame(first);
    fade->addFrame(second);
    fade->getParameterKey<float>("alpha", 0) = from;
    fade->getParameterKey<float>("alpha", 1) = to;
    fade->loop = false;
    fade->playing = false;
    return fade;
}

// Null is accepted because a line without a slot has no fades. Rewinding makes a fade that was
// under way begin again from its first key.
void restart(QX::Animation* fade) {
    if (!fade) return;
    fade->time = 0.0f;
    fade->playing = true;
}

}  // namespace

HOSPanelBehaviour::HOSPanelBehaviour(InventoryPanelUI* panel) : InventoryPanelBehaviour(panel) {}

HOSPanelBehaviour::~HOSPanelBehaviour() {
    // The lines hold plain pointers to the fades, so they go first.
    mRecords.clear();
    for (auto& fade : mDisappearFades) fade->clear();
    for (auto& fade : mAppearFades) fade->clear();
}

// Builds the slot arrays side by side: one index gives a slot's widget, its label and its two
// fades. They are appended to and not emptied here, so a behaviour should be loaded once.
bool HOSPanelBehaviour::loadConfig(const char* configName) {
    const std::string name = configName ? configName : "";
    QX::XmlDataReader reader;
    if (!reader.open(name, "default")) {
        QX::log("ERROR: Can't load HOGPanelBehaviour config: %s!", name.c_str());
        return false;
    }
    const pugi::xml_node section = reader.cursor.child("Behaviour");
    if (!section) {
        QX::log("ERROR: Can't parse HOGPanelBehaviour config: %s!", name.c_str());
        return false;
    }
    reader.cursor = section;
    std::string elementName;
    reader.readString("UIElement", &elementName);
    reader.readString("UIItemSlotText", &mSlotTextName);
    // Longer names are cut to kSlotTextSize - 1 characters before they are used to look up the
    // labels.
    if (mSlotTextName.size() >= kSlotTextSize) mSlotTextName.resize(kSlotTextSize - 1);
    reader.readBool("canDisappear", &canDisappear);
    reader.readColor("luminousColor", &luminousColor);
    reader.close();

    QX::UIWidget* window = mPanel ? mPanel->window() : nullptr;
    mElement = window ? window->findChild(elementName) : nullptr;
    if (!mElement) {
        QX::log("WARNING: hidden-object panel element %s not found", elementName.c_str());
        // Still a good load: the slot count stays as it was and the message handling goes on
        // without widgets.
        return true;
    }
    mElement->setVisible(false);
    mCountLabel = dynamic_cast<QX::UILabel*>(mElement->findChild("Count"));

    // Every child named "...item..." is a slot, in child order; the layout has one other child. Only the
    // slot children are counted, so another layout never reads past the slots.
    for (QX::UIWidget* child : mElement->children) {
        // The match is case-sensitive and may be anywhere in the name.
        if (!child || child->name.find("item") == std::string::npos) continue;
        auto* label = dynamic_cast<QX::UILabel*>(child->findChild(mSlotTextName));
        float* alpha = nullptr;
        if (label) {
            alpha = &label->alpha;
        } else {
            QX::log("WARNING: hidden-object panel slot %s has no label %s", child->name.c_str(), mSlotTextName.c_str());
            mLooseAlphas.push_back(std::make_unique<float>(1.0f));
            alpha = mLooseAlphas.back().get();
        }
        mSlotWidgets.push_back(child);
        mSlotLabels.push_back(label);
        // Both fades of a slot drive the same alpha, one from 1 to 0 and the other from 0 to 1, so
        // they must not run together; assignSlots stops the first before it starts the second.
        mDisappearFades.push_back(makeFade(alpha, 0.5f, 0.5f, 1.0f, 0.0f));
        mAppearFades.push_back(makeFade(alpha, 0.5f, 0.0f, 0.0f, 1.0f));
    }
    mAvailableItemsSlotsCount = static_cast<int>(mSlotWidgets.size());
    if (mAvailableItemsSlotsCount != static_cast<int>(mElement->children.size()) - 1)
        QX::log("WARNING: hidden-object panel %s has %d slots among %d children", elementName.c_str(),
                mAvailableItemsSlotsCount, static_cast<int>(mElement->children.size()));
    return true;
}

// Null unless the active view's extension is a hidden-object scene, so callers have to test the
// result.
HOSViewExtension* HOSPanelBehaviour::activeScene() const {
    GameServices* services = IBaseAreaTrigger::services();
    View* top = services ? services->getActiveView() : nullptr;
    if (!top || !top->extension || top->extension->getType() != IViewExtension::kTypeHiddenObjectScene) return nullptr;
    return dynamic_cast<HOSViewExtension*>(top->extension);
}

// Turns the scene's active items into lines, one for each group or ungrouped item. Three items of
// group 4 and one with partOfGroup -1 give two lines, the first holding three triggers. Running it
// again adds only items that no line holds yet, so it can follow each list change.
void HOSPanelBehaviour::collectItems() {
    QX::log("------------------------------\nget items\n");
    HOSViewExtension* scene = activeScene();
    if (!scene || scene->activeCount() == 0) return;
    const auto& active = scene->activeItems();
    for (uint32_t i = 0; i < scene->activeCount(); ++i) {
        HOSItemTrigger* item = active[i];
        if (!item) continue;
        QX::log("--item %i %s\n", static_cast<int>(i), nameOf(*item).c_str());
        const bool held = std::any_of(mRecords.begin(), mRecords.end(), [item](const Record& r) {
            return std::find(r.triggers.begin(), r.triggers.end(), item) != r.triggers.end();
        });
        if (held) continue;
        bool visited = false;
        // A negative number means no group: such an item gets a line of its own.
        if (item->partOfGroup >= 0) {
            for (Record& record : mRecords) {
                // A finished line keeps no items: it stands for no group any more.
                if (record.triggers.empty() || record.triggers.front()->partOfGroup != item->partOfGroup) continue;
                visited = true;
                if (std::find(record.triggers.begin(), record.triggers.end(), item) == record.triggers.end())
                    record.triggers.push_back(item);
                QX::log("+count = %i  %s  %s, %s\n", static_cast<int>(record.triggers.size()), nameOf(*item).c_str(),
                        lifeOf(*item), stateOf(*item));
                // Only a line on the screen needs its text redrawn; a waiting one is drawn when
                // assignSlots gives it a slot.
                if (record.slot >= 0) refreshRecord(record);
            }
        }
        if (visited) continue;
        Record record;
        // A group's line keeps the text of the first item collected for it.
        record.name = displayText(*item);
        // Dead is tested before enabled, so a dead item's line starts as finished and assignSlots
        // passes it over.
        record.state = item->isDead() ? kFinished : (item->isEnabled() ? kEnabled : kDisabled);
        record.triggers.push_back(item);
        QX::log("push %s %s, %s\n", QX::toNarrowString(record.name).c_str(), lifeOf(*item), stateOf(*item));
        mRecords.push_back(std::move(record));
    }
}

// Gives waiting lines the lowest free slots in list order until the slots run out. With four slots
// and 0, 1 and 3 taken, the first waiting line gets 2 and the others wait for a fade to end.
void HOSPanelBehaviour::assignSlots() {
    int used =
        static_cast<int>(std::count_if(mRecords.begin(), mRecords.end(), [](const Record& r) { return r.slot >= 0; }));
    for (Record& record : mRecords) {
        if (used >= mAvailableItemsSlotsCount) break;
        if (record.slot >= 0 || record.state == kFinished) continue;
        int free = -1;
        for (int s = 0; s < mAvailableItemsSlotsCount && free < 0; ++s) {
            // Which slots are taken is read from the lines themselves; there is no separate table
            // to keep in step.
            const bool taken =
                std::any_of(mRecords.begin(), mRecords.end(), [s](const Record& r) { return r.slot == s; });
            if (!taken) free = s;
        }
        if (free < 0) break;
        record.slot = free;
        record.widget = mSlotWidgets[static_cast<size_t>(free)];
        record.disappear = mDisappearFades[static_cast<size_t>(free)].get();
        record.appear = mAppearFades[static_cast<size_t>(free)].get();
        record.disappear->playing = false;
        restart(record.appear);
        // Comes after the slot is set, since refreshRecord finds the label through it.
        refreshRecord(record);
        if (record.widget) record.widget->setVisible(true);
        ++used;
    }
}

// Redraws a line from its remaining triggers, or starts its fade-out when none are left. The slot
// is not freed here but in update(), when that fade has ended.
void HOSPanelBehaviour::refreshRecord(Record& record) {
    if (record.triggers.empty()) {
        restart(record.disappear);
        return;
    }
    if (record.slot < 0) return;
    QX::UILabel* label = mSlotLabels[static_cast<size_t>(record.slot)];
    if (!label) return;
    QX::WString text = record.name;
    // The count is shown only from two up: a line "Cup" with two items reads "Cup x2", and "Cup"
    // again once one is found.
    if (record.triggers.size() > 1) {
        char multiplier[32];
        std::snprintf(multiplier, sizeof multiplier, " x%i", static_cast<int>(record.triggers.size()));
        for (const char* c = multiplier; *c; ++c) text.push_back(static_cast<QX::WString::value_type>(*c));
    }
    label->setText(text);
    // One item that is enabled and not dead is enough for white; otherwise the line takes the
    // configured colour.
    const bool findable = std::any_of(record.triggers.begin(), record.triggers.end(),
                                      [](const HOSItemTrigger* t) { return t->isEnabled() && !t->isDead(); });
    label->color = findable ? QX::Color(1.0f, 1.0f, 1.0f, 1.0f) : luminousColor;
}

// Runs the fades and hands slots on: when a line's fade-out ends, its slot is freed and
// assignSlots gives it to the next waiting line. That call changes lines but adds or removes none,
// so the loop over them stays valid.
void HOSPanelBehaviour::update(float dt) {
    for (Record& record : mRecords) {
        if (record.disappear && record.disappear->isPlaying()) {
            record.disappear->update(dt);
            // Asked again after the step, so the end of the fade is noticed in the same call that
            // reaches it.
            if (!record.disappear->isPlaying()) {
                if (record.widget) record.widget->setVisible(false);
                // Keeps assignSlots from giving the emptied line a slot again.
                record.state = kFinished;
                // The label opaque again for the line that takes the slot next.
                record.disappear->time = 0.0f;
                record.disappear->update(0.0f);
                record.disappear->time = std::max(record.disappear->getTotalDuration() + dt, 0.0f);
                record.disappear->playing = false;
                // The slot and the pointers are cleared before assignSlots runs, because a slot
                // still named by a line counts as taken.
                record.slot = -1;
                record.widget = nullptr;
                record.disappear = nullptr;
                record.appear = nullptr;
                assignSlots();
                continue;
            }
        }
        if (record.appear && record.appear->isPlaying()) record.appear->update(dt);
    }
}

void HOSPanelBehaviour::onGameMessage(const GameMessage& message) {
    // Finds the line by the trigger's address. No line stores a null, so a message without a
    // trigger finds nothing.
    const auto holding = [this](const IBaseAreaTrigger* trigger) -> Record* {
        for (Record& record : mRecords)
            if (std::find(record.triggers.begin(), record.triggers.end(), trigger) != record.triggers.end())
                return &record;
        return nullptr;
    };
    switch (message.type) {
        case GameMessageType::HiddenObjectFound: {
            Record* record = holding(message.trigger);
            if (!record) return;
            const auto found = std::find(record->triggers.begin(), record->triggers.end(), message.trigger);
            // Removed before the refresh, so the new count is one lower, or the line is empty and
            // begins to fade out.
            record->triggers.erase(found);
            // A line still waiting for a slot has no fade to start, so the work ends here.
            if (record->slot < 0 || !record->disappear) {
                QX::log("WARNING: Bad widget or anim in hos panel behaviour!");
                // A waiting group line still stands for its other items.
                if (record->triggers.empty()) record->state = kFinished;
                return;
            }
            refreshRecord(*record);
            break;
        }
        case GameMessageType::TriggerStateChanged:
            // The item stays in its line; only the text and the colour are drawn anew.
            if (Record* record = holding(message.trigger)) refreshRecord(*record);
            break;
        case GameMessageType::HiddenObjectListChanged:
            // The order matters: new lines must exist before slots can be given to them.
            collectItems();
            assignSlots();
            if (HOSViewExtension* scene = activeScene(); scene && mCountLabel) {
                QX::WString caption;
                // Without a text manager the label shows the number alone.
                if (const QX::TextManager* texts = QX::TextManager::instancePtr())
                    caption = texts->getCheckedText(kCaptionText);
                char count[16];
                std::snprintf(count, sizeof count, "%d", static_cast<int>(scene->remainingCount()));
                for (const char* c = count; *c; ++c) caption.push_back(static_cast<QX::WString::value_type>(*c));
                mCountLabel->setText(caption);
            }
            break;
        default:
            break;
    }
}

// Starts afresh from the scene on each activation. Slot ownership lives in the lines, so clearing
// them frees every slot before the items are collected again.
void HOSPanelBehaviour::onActivate() {
    showOnActivation(canDisappear);
    mRecords.clear();
    // Slots left over from the previous showing would otherwise stay visible; assignSlots shows
    // again only those it fills.
    for (QX::UIWidget* widget : mSlotWidgets)
        if (widget) widget->setVisible(false);
    // A fade-out cut short must not stay marked as playing, or update() would run it on for the
    // line that takes the slot next.
    for (auto& fade : mDisappearFades) fade->playing = false;
    collectItems();
    assignSlots();
}

}  // namespace HOG
