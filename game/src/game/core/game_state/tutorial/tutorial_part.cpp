// One step of a tutorial: waiting for its view, window and trigger, shown in the box, finished by the
// player's action or a button.
#include "game/core/game_state/tutorial/tutorial_part.h"

#include "base/function.h"
#include "game/core/game_state/services/game_message.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/item_trigger.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/core/game_state/views/view.h"

namespace HOG {

namespace {

// The messages of a trigger used: a hidden object found, a transition clicked, an animation played,
// an item trigger done.
bool isTriggerMessage(GameMessageType type) {
    return type == GameMessageType::HiddenObjectFound || type == GameMessageType::TransitionTriggerClicked ||
           type == GameMessageType::AnimationTriggerPlayed || type == GameMessageType::ItemTriggerActionDone;
}

// An id of -1 stands for no trigger, so the sign test keeps a part without one from matching a
// trigger that also carries -1.
bool triggerIdIs(const GameMessage& message, int32_t id) {
    return id >= 0 && isTriggerMessage(message.type) && message.trigger && message.trigger->triggerId == id;
}

}  // namespace

// The callback holds a plain pointer to this part and the box later gets a plain pointer to the
// callback, so the part must not be moved or outlive its clean-up in the destructor.
TutorialPart::TutorialPart(Tutorial* partOwner)
    : owner(partOwner), boxCallback(std::make_unique<QX::Function<TutorialPart>>(this, &TutorialPart::onBoxClosed)) {}

TutorialPart::~TutorialPart() {
    TutorialMessageBox* box = owner ? owner->box() : nullptr;
    // Compared first because a later part may have put its own callback into the same box, and
    // that one must stay.
    if (box && box->callback == boxCallback.get()) box->callback = nullptr;
}

View* TutorialPart::actingView(bool forMessage) const {
    if (finished || !owner) return nullptr;
    const FeatureGameLinks& links = owner->links();
    View* top = links.activeView ? links.activeView() : nullptr;
    if (!top) return nullptr;
    // Each link is optional: without the loaded check among them, the view's own flag decides.
    const bool loaded = links.isViewLoaded ? links.isViewLoaded(*top) : top->isLoaded();
    if (!loaded) return nullptr;
    if (links.inGameMenuShown && links.inGameMenuShown()) return nullptr;
    // A part waiting for the notebook to open still hears messages while it is open.
    const bool notebookOpen = links.notebookOpened && links.notebookOpened();
    if (notebookOpen && (!forMessage || targetAction == -1)) return nullptr;
    return top;
}

bool TutorialPart::inLocation(const View& view) const { return location.empty() || view.nameText() == location; }

void TutorialPart::update(float) {
    View* top = actingView(false);
    if (!top) return;
    if (!shown) {
        if (waitCloseWindow && !windowClosed) return;
        // A part with an activating trigger is never shown from here; it waits for that trigger's
        // message in onGameMessage.
        if (activateTrigger != -1 || !inLocation(*top)) return;
        if (targetTrigger != -1) {
            // A target missing from the view counts as not enabled: the part waits.
            const IBaseAreaTrigger* trigger = top->findTrigger(targetTrigger);
            if (!trigger || !trigger->isEnabled()) return;
        }
        show();
        return;
    }
    // Holding the item is polled only for parts without a target trigger; with one, the item
    // counts when ItemTriggerActionDone arrives.
    if (targetTrigger == -1 && !targetItem.empty()) {
        const FeatureGameLinks& links = owner->links();
        if (links.itemHeld && links.itemHeld(targetItem)) finish();
    }
}

void TutorialPart::onGameMessage(const GameMessage& message) {
    View* top = actingView(true);
    if (!top) return;
    if (!shown) {
        // The message that closes the window is used up here, so it cannot also activate the part;
        // update or a later message shows it.
        if (waitCloseWindow && !windowClosed &&
            (message.type == GameMessageType::ItemFlight || message.type == GameMessageType::ViewDeactivated)) {
            windowClosed = true;
            return;
        }
        if (!inLocation(*top)) return;
        if (triggerIdIs(message, activateTrigger)) show();
        return;
    }
    // Such a part ends only through its buttons.
    if (targetTrigger == -1 && targetAction == -1) return;
    if (targetItem.empty()) {
        // Only the message the part waits for: opening the notebook, or its trigger used.
        if (targetAction != -1) {
            // The target action is a message type's number and goes before the target trigger,
            // which is then not looked at.
            if (static_cast<int32_t>(message.type) == targetAction) finish();
        } else if (triggerIdIs(message, targetTrigger)) {
            finish();
        }
        return;
    }
    if (message.type != GameMessageType::ItemTriggerActionDone || !message.trigger ||
        message.trigger->getType() != static_cast<int32_t>(TriggerType::Item))
        return;
    // The cast relies on the type test above; another kind of trigger has no applicable item name.
    const auto* itemTrigger = static_cast<const ItemTrigger*>(message.trigger);
    if (IBaseAreaTrigger::textOf(itemTrigger->applicableItemName) == targetItem) finish();
}

void TutorialPart::show() {
    // Set before the box is looked up, so a part without a box still counts as shown and can
    // finish by message or held item.
    shown = true;
    TutorialMessageBox* box = owner ? owner->box() : nullptr;
    if (!box) return;
    box->text = partText;
    box->targetItem = targetItem;
    box->targetTrigger = targetTrigger;
    box->arrow = arrow;
    box->localeEnabled = localeEnabled;
    box->setLockMode(boxLockMode());
    box->targetPoint = targetPoint;
    // Comes last, since the box lays itself out from the fields filled above.
    box->show(buttonMask(), boxCallback.get());
}

void TutorialPart::finish() {
    shown = false;
    finished = true;
    if (TutorialMessageBox* box = owner ? owner->box() : nullptr) box->hide();
}

// The result is read before the box is hidden. The part's own flags are written after turnOff, so
// turnOff must leave this part alive.
void TutorialPart::onBoxClosed() {
    TutorialMessageBox* box = owner ? owner->box() : nullptr;
    if (box && box->result == TutorialMessageBox::kButtonSkip && owner) owner->turnOff();
    shown = false;
    finished = true;
    if (box) box->hide();
}

// Codes and modes are numbered differently, so a plain cast would be wrong: code 1 is the in-game
// UI but mode 1 is the notebook. Unknown codes lock nothing.
int32_t TutorialPart::boxLockMode() const {
    switch (lockCode) {
        case kLockInGameUI:
            return TutorialMessageBox::kLockInGameUI;
        case kLockNotebook:
            return TutorialMessageBox::kLockNotebook;
        default:
            return TutorialMessageBox::kLockNothing;
    }
}

// Append code 1 gives 4 | 1 = 5 and code 2 gives 4 | 2 = 6. With a target trigger or item the mask
// stays 4, as the player's action ends the part.
int32_t TutorialPart::buttonMask() const {
    int32_t mask = TutorialMessageBox::kButtonSkip;
    if (targetTrigger == -1 && targetItem.empty()) {
        if (appendCode == 1) mask |= TutorialMessageBox::kButtonOk;
        if (appendCode == 2) mask |= TutorialMessageBox::kButtonNext;
    }
    return mask;
}

// Only progress is cleared: the settings stay for another run, and a box still on screen is not
// hidden.
void TutorialPart::resetState() {
    finished = false;
    windowClosed = false;
    shown = false;
}

}  // namespace HOG
