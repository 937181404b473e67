// The game hub's view stack: opening, pushing and closing views, their activation, and the object
// or item the player carries between clicks.
#include <algorithm>

#include "base/log_system.h"
#include "game/core/game_cursor_manager.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/in_game_ui/ui_message_manager.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/services/game_view_access.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_effect.h"
#include "game/core/game_state/views/view_extension.h"
#include "game/core/game_state/views/view_factory.h"
#include "sound_system/sound_manager.h"

namespace HOG {

namespace {

// A free function so that the task queue can hold it with its argument. The player is looked up
// when the call runs, and without one the sound is skipped.
void playEventSoundNow(uint32_t type) {
    if (EventSoundPlayer* sounds = EventSoundPlayer::instancePtr()) sounds->play(type);
}

}  // namespace

// The back of the vector is the top of the stack. The lock ends with the call, so a caller that
// needs the view to stay on top must hold mViewStackLock itself.
View* Game::getActiveView() {
    QX::ScopedLock lock(mViewStackLock);
    return mViewStack.empty() ? nullptr : mViewStack.back();
}

// Keeps the topmost views when the buffer is too small, in stack order from bottom to top. With
// five views and a capacity of 3 it copies those at indexes 2, 3 and 4, and out[2] is the top.
size_t Game::copyViewStack(View** out, size_t capacity) {
    if (!out) return 0;
    QX::ScopedLock lock(mViewStackLock);
    const size_t count = std::min(capacity, mViewStack.size());
    std::copy(mViewStack.end() - static_cast<std::ptrdiff_t>(count), mViewStack.end(), out);
    return count;
}

IViewExtension* Game::activeExtension() {
    QX::ScopedLock lock(mViewStackLock);
    if (mViewStack.empty() || !mSeams.views) return nullptr;
    return mSeams.views->extension(*mViewStack.back());
}

const std::vector<View*>& Game::knownViews() {
    // The function returns a reference, so the empty answer needs storage that outlives the call.
    static const std::vector<View*> none;
    return mSeams.viewFactory ? mSeams.viewFactory->views() : none;
}

int32_t Game::viewIdOf(const View& view) const { return mSeams.views ? mSeams.views->id(view) : -1; }

// Only puts the view on the stack: no activation, no messages, no fade and no check for
// duplicates.
void Game::pushViewForTest(View* view) {
    if (!view) return;
    QX::ScopedLock lock(mViewStackLock);
    mViewStack.push_back(view);
}

void Game::sendToAll(GameMessageType type) { mDispatcher.sendMessage(GameMessage(type)); }

void Game::activateView(View* view) {
    if (!view || !mSeams.views) return;
    mSeams.views->activate(*view);
    const bool closeUp = mSeams.views->type(*view) == GameViewAccess::kCloseUp;
    // The sound goes through the task queue and plays when its turn comes, while the message below
    // is sent at once, after the view has been activated.
    mTasks.queueFreeCall<uint32_t>(&playEventSoundNow,
                                   closeUp ? EventSoundPlayer::kCloseUpOpened : EventSoundPlayer::kViewOpened);
    GameMessage message(GameMessageType::ViewActivated);
    message.view = view;
    mDispatcher.sendMessage(message);
}

void Game::deactivateView(View* view) {
    if (!view || !mSeams.views) return;
    mSeams.views->deactivate(*view);
    GameMessage message(GameMessageType::ViewDeactivated);
    message.view = view;
    mDispatcher.sendMessage(message);
}

// Restores one level of a saved stack. Call it from the bottom view up, as each view lands on top
// of the previous one; the view beneath is not deactivated here.
void Game::pushRestoredView(View* view) {
    if (!view) return;
    QX::ScopedLock lock(mViewStackLock);
    mViewStack.push_back(view);
    activateView(view);
}

// Switches at once, without the fade-out. A locked view change, a view already on top or an
// unknown name leaves the stack as it was.
void Game::openView(const std::string& name) {
    if (mViewChangeLock > 0) return;
    View* top = getActiveView();
    if (top && mSeams.views && mSeams.views->name(*top) == name) return;
    QX::ScopedLock lock(mViewStackLock);
    View* view = lookUpView(name);
    if (!view) {
        QX::log("[***GAME ERROR***]: Failed to open view: %s", name.c_str());
        return;
    }
    if (!mSeams.views) return;
    // The old top is still on the stack during these steps, and it must be: dropTakedObject
    // searches the active view for the carried trigger, and after the push it would search the new
    // view instead.
    if (top) deactivateView(top);
    dropTakedObject(true);
    mUIMessages->hideAllMessages();
    pushView(view);
    QX::log("Game::openView, CURRENT VIEW %s", name.c_str());
}

// Does not deactivate the view it covers; openView has done that before calling.
void Game::pushView(View* view) {
    if (!view || !mSeams.views || mViewChangeLock > 0) return;
    // The streamer reads the top on its own thread; the lock is recursive for callers holding it.
    QX::ScopedLock lock(mViewStackLock);
    // Taken before the push, since afterwards the active view is the new one.
    View* previousTop = getActiveView();
    if (previousTop && mSeams.views->name(*previousTop) == mSeams.views->name(*view)) return;
    mViewStack.push_back(view);
    activateView(view);
    // A close-up is drawn over the views beneath it, so it neither fades in nor stops the scene
    // below.
    if (mSeams.views->type(*view) != GameViewAccess::kCloseUp && !mSkipFadeIn) {
        if (mSeams.fadeIn) mSeams.fadeIn->start();
        // Skipped for the frame while the streamer holds the view (a loading scene is not run).
        if (previousTop) mSeams.views->stopScene(*previousTop);
    }
    // Cleared by every push that gets this far, close-ups included, so a skip never carries over
    // to a later view.
    mSkipFadeIn = false;
    // The bottom ones were deactivated when they stopped being the top.
    while (mViewStack.size() > kMaxStackedViews) mViewStack.erase(mViewStack.begin());
    sendToAll(GameMessageType::ViewStackChanged);
}

// Queues the change instead of making it: first the fade-out where one applies, then openView,
// which repeats the lock and name checks when it runs. The target is looked up first so that an
// unknown name causes neither a fade nor lock time.
void Game::openViewWithFade(const std::string& name) {
    if (mViewChangeLock > 0 || !mSeams.views) return;
    View* top = getActiveView();
    if (top && mSeams.views->name(*top) == name) return;
    View* target = lookUpView(name);
    if (!target) return;

    const auto plainLocation = [this](View& view) {
        return mSeams.views->type(view) == GameViewAccess::kLocation && !mSeams.views->extension(view);
    };
    // Only locations without an extension fade out, and an empty stack counts as one. From a plain
    // location to a close-up nothing fades and no lock time is added; openView is simply queued.
    if ((!top || plainLocation(*top)) && plainLocation(*target)) {
        mTasks.queueCall(this, &Game::startFadeOut);
        // The fade-out's length: the view opens once it has counted down.
        addLockTime(mSeams.fadeOut ? mSeams.fadeOut->getDuration() : kDefaultFadeOutDuration);
    }
    IViewExtension* topExtension = top ? mSeams.views->extension(*top) : nullptr;
    IViewExtension* targetExtension = mSeams.views->extension(*target);
    // Going from one minigame to another, the next pushView neither starts the fade-in nor stops
    // the old scene.
    if (topExtension && targetExtension && topExtension->getType() == IViewExtension::kTypeMinigame &&
        targetExtension->getType() == IViewExtension::kTypeMinigame)
        mSkipFadeIn = true;
    // The task keeps its own copy of the name.
    mTasks.queueCallWithName<Game>(this, &Game::openView, name);
}

void Game::startFadeOut() {
    if (mSeams.fadeOut) mSeams.fadeOut->start();
    // The same length and fallback as the lock time added in openViewWithFade, so sound, picture
    // and lock run together.
    const float down = mSeams.fadeOut ? mSeams.fadeOut->getDuration() : kDefaultFadeOutDuration;
    const float up = mSeams.fadeIn ? mSeams.fadeIn->getDuration() : 0.0f;
    // The sounds of the scene and the effects go down with the picture; the music (group 1) plays on.
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) {
        for (int group : {0, 2}) sounds->startGroupFade(group, down, 0.0f, up);
    }
}

// Closes the top view and makes the one beneath active again. The last view is never closed here.
void Game::closeActiveView() {
    if (isLocked() || mViewChangeLock > 0) return;
    QX::log("Game::closeActiveView()");
    QX::ScopedLock lock(mViewStackLock);
    View* top = getActiveView();
    if (!top || !mSeams.views) return;
    // Done before the size check, so a close-up that is the only view still makes the player let
    // go of what is carried, although it stays open.
    if (mSeams.views->type(*top) == GameViewAccess::kCloseUp) {
        dropTakedObject(false);
        setSelectedInventoryItem(nullptr);
    }
    if (mViewStack.size() <= 1) return;
    // The lock is held across all three steps, so another thread that takes it never finds the
    // stack between two tops. The old view is deactivated before it leaves, and the new top is
    // read after the pop.
    deactivateView(top);
    mViewStack.pop_back();
    activateView(mViewStack.back());
    sendToAll(GameMessageType::ViewStackChanged);
}

void Game::setSelectedInventoryItem(InventoryItem* item) {
    mSelectedItem = item;
    // Sent for every null, even when nothing was held, so listeners must accept a repeated
    // release.
    if (!item) mDispatcher.sendMessage(GameMessage(GameMessageType::HeldItemReleased, this));
}

void Game::takeTriggerObject(uint32_t triggerId) {
    // Held as a signed number because -1 stands for nothing taken.
    mTakenObjectId = static_cast<int32_t>(triggerId);
    QX::log("Game::takeTriggerObject, %u", triggerId);
    View* top = getActiveView();
    if (!top || !mSeams.views) return;
    if (IBaseAreaTrigger* trigger = mSeams.views->findTrigger(*top, triggerId)) {
        // Listeners hear of the taking before the view itself takes the object.
        GameMessage message(GameMessageType::TriggerObjectTaken, this);
        message.trigger = trigger;
        mDispatcher.sendMessage(message);
        mSeams.views->takeObject(*top, *trigger);
    }
}

// Puts down the object taken from a view, not the selected inventory item, which
// setSelectedInventoryItem handles.
void Game::dropTakedObject(bool immediately) {
    // Without a top view (after closeAllViews) there is nothing to drop from; the id still resets.
    View* top = getActiveView();
    if (top && mSeams.views) {
        IBaseAreaTrigger* trigger =
            mTakenObjectId >= 0 ? mSeams.views->findTrigger(*top, static_cast<uint32_t>(mTakenObjectId)) : nullptr;
        if (trigger) {
            GameMessage message(GameMessageType::TriggerObjectDropped, this);
            message.trigger = trigger;
            mDispatcher.sendMessage(message);
        }
        // Called even when nothing was taken or the trigger isn't in this view; the trigger is
        // then null and no message has gone out.
        mSeams.views->dropObject(*top, trigger, immediately);
    }
    // Cleared only now, since the search above needs the id.
    mTakenObjectId = -1;
    QX::log("Game::dropTakedObject");
}

void Game::disableActiveViewTrigger(uint32_t triggerId) {
    View* top = getActiveView();
    if (!top || !mSeams.views) return;
    if (IBaseAreaTrigger* trigger = mSeams.views->findTrigger(*top, triggerId)) {
        // Switched off before the message, so listeners that look at the trigger find its new
        // state.
        mSeams.views->setTriggerEnabled(*trigger, false);
        sendTriggerMessage(trigger);
    }
}

void Game::sendTriggerMessage(IBaseAreaTrigger* trigger) {
    GameMessage message(GameMessageType::TriggerStateChanged);
    message.trigger = trigger;
    mDispatcher.sendMessage(message);
}

// Works from the top down and activates nothing on the way, unlike repeated calls of
// closeActiveView. It ignores the view change lock and sends no ViewStackChanged.
void Game::closeAllViews() {
    QX::ScopedLock lock(mViewStackLock);
    for (auto view = mViewStack.rbegin(); view != mViewStack.rend(); ++view) deactivateView(*view);
    mViewStack.clear();
}

void Game::resetState() {
    mViewChangeLock = 0;
    mLockTime = 0.0f;
    mLockFlag = false;
    // Queued calls go before the views do, so an openView still waiting can't put a view on the
    // emptied stack.
    mTasks.clear();
    closeAllViews();
    // The stack is empty by now, so this resets the taken id without sending a drop message.
    dropTakedObject(true);
    setSelectedInventoryItem(nullptr);
}

// The order matters: views close while their triggers and scripts still exist, then the script
// state is renewed, then items and views are loaded, and the panel is refreshed last from the
// emptied inventory.
void Game::startNewGame() {
    // Difficulty 0 is the easy one, and only there are the tutorials enabled.
    const bool easy = currentDifficulty() == 0;
    // A box left up by the last game speaks for a part that starts again.
    mTutorialMessageBox->hide();
    mTutorialMessageBox->setLockMode(TutorialMessageBox::kLockNothing);
    for (const std::unique_ptr<Tutorial>& tutorial : mTutorials) {
        // Back at the first part, which becomes current.
        tutorial->restart();
        tutorial->enabled = easy;
    }
    closeAllViews();
    // Nothing the old scripts defined survives: a new state with the API, then the view list's script.
    mScriptState.init();
    // Must come before reloadViewList, which hands this state to the view factory's load.
    if (mSeams.registerScriptApi) mSeams.registerScriptApi(mScriptState);
    mInventory->clear();
    mJournal.clear();
    // The reload frees the item definitions, and the views' triggers go with the view list.
    mSelectedItem = nullptr;
    mTakenObjectId = -1;
    mItemFactory->load();
    reloadViewList();
    InventoryPanelBehaviour* behaviour = mInGameUI->inventoryPanel().findBehaviour(ObjectsListPanelBehaviour::kName);
    if (auto* list = dynamic_cast<ObjectsListPanelBehaviour*>(behaviour)) {
        list->clearSlots();
        list->updateItems();
    }
    mInGameUI->notebook().clearRecords();
}

// When the seam's own lookup is set it decides alone: a null from it is final and the factory is
// not asked.
View* Game::lookUpView(const std::string& name) const {
    if (mSeams.findViewByName) return mSeams.findViewByName(name);
    return mSeams.viewFactory ? mSeams.viewFactory->findViewByName(name) : nullptr;
}

// The view stack is not emptied here, so callers close the views first, as startNewGame does;
// otherwise it would keep pointers to the old ones.
void Game::reloadViewList() {
    if (!mSeams.viewFactory) return;
    // The old views go; nothing of the game may point at them or their triggers afterwards.
    mTakenObjectId = -1;
    mSelectedItem = nullptr;
    clearTargetTriggers();
    // The streamer works with views on its own thread, so it is kept out for as long as the list
    // is being replaced.
    if (mSeams.streamer) mSeams.streamer->lock();
    mSeams.viewFactory->loadViews(&mScriptState);
    if (mSeams.streamer) mSeams.streamer->unlock();
}

View* Game::findView(int32_t viewId) { return mSeams.viewFactory ? mSeams.viewFactory->findViewById(viewId) : nullptr; }

// Plays when the task queue reaches it, in order with other queued calls; playEventSound plays at
// once.
void Game::queueEventSound(uint32_t type) { mTasks.queueFreeCall<uint32_t>(&playEventSoundNow, type); }

void Game::playEventSound(uint32_t type) { playEventSoundNow(type); }

void Game::showMessage(const std::string& textKey, float seconds) { mUIMessages->showMessage(textKey, seconds); }

int32_t Game::removeInventoryItem(const std::string& name) { return mInventory->removeItem(name); }

const InventoryItem* Game::findItemDefinition(const std::string& name) { return mItemFactory->findItem(name); }

// With the restriction off every trigger passes. With it on, only the first mTargetTriggerCount
// entries count: after two additions the search covers indexes 0 and 1, and with none added
// everything is refused.
bool Game::acceptsTrigger(const IBaseAreaTrigger* trigger) const {
    if (!mTargetTriggersActive) return true;
    const auto end = mTargetTriggers.begin() + static_cast<std::ptrdiff_t>(mTargetTriggerCount);
    return std::find(mTargetTriggers.begin(), end, trigger) != end;
}

void Game::setCursor(int32_t cursor) {
    // Shifts on every call, even for an unchanged cursor: after setCursor(0) and setCursor(3) the
    // previous one is 0, and a second setCursor(3) makes it 3.
    mPreviousCursor = mCursor;
    mCursor = cursor;
    // The cursor manager draws it; it keeps the cursor it replaces for whoever puts that one back.
    if (GameCursorManager* cursors = GameCursorManager::instancePtr()) cursors->setCursor(cursor);
}

// Returns 0 when an entry was added and 1 when the list is full or the view is unknown. It only
// fills the list; mTargetTriggersActive, which makes acceptsTrigger use it, is not touched.
int32_t Game::addTargetTrigger(int32_t viewId, int32_t triggerId) {
    if (mTargetTriggerCount >= kMaxTargetTriggers) return 1;
    View* view = findView(viewId);
    if (!view) return 1;
    mTargetTriggers[mTargetTriggerCount++] = view->findTrigger(triggerId);
    return 0;
}

}  // namespace HOG
