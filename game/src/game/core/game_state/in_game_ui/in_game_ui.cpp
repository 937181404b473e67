// The in-game interface.
#include "game/core/game_state/in_game_ui/in_game_ui.h"

#include <string>
#include <utility>

#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "script/lex_binder.h"
#include "sprite/fast_sprite.h"
#include "text/text_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace HOG {

// Owns the interface parts of the play screen, hands them time, input and drawing, and runs the
// window that announces a gained item. An ItemAdded message opens that window and locks the game;
// its bound action or a click outside closes it, which unlocks the game and sends the item on as
// an ItemFlight message. mItemAddedShown tells whether the window is up, while mShownItem may be
// null even then, when the inventory does not hold the named item. The constructor loads the
// parts, so the object is ready for updates once it is built.
InGameUI::InGameUI(Inventory* inventory, FeatureGameLinks links)
    : mInventory(inventory),
      mLinks(std::move(links)),
      mNotebook(std::make_unique<NotebookUI>()),
      mPanel(std::make_unique<InventoryPanelUI>(inventory)),
      mHints(std::make_unique<HintSystem>()),
      mMenu(std::make_unique<InGameMenu>(mLinks)),
      mAmulets(std::make_unique<AmuletsButton>()) {
    bindAction(kCloseItemAddedAction, &InGameUI::closeItemAddedWindow);
    loadItemAddedWindow();
    mNotebook->load();
    mPanel->load();
    mHints->loadConfig(HintSystem::kConfigName);
    // The hint system gets a bare pointer. mPanel is declared before mHints and is therefore
    // destroyed after it; keep that order.
    mHints->setPanel(mPanel.get());
    mMenu->loadConfig();
    mMenu->load();
    mAmulets->loadConfig();
    mAmulets->load();
}

InGameUI::~InGameUI() {
    if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr()) {
        for (const auto& [name, binder] : mActions) registry->unregisterFunction(name, binder);
    }
    mActions.clear();
    // The picture belongs to the inventory item, so it is detached before the window goes.
    if (mItemImage) mItemImage->setSprite(nullptr);
    if (mItemAddedWindow) {
        if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(mItemAddedWindow);
    }
}

void InGameUI::bindAction(const char* name, void (InGameUI::*method)()) {
    QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
    if (!registry) return;
    auto* binder = new QX::LexBinder<InGameUI>(this, method);
    // A binder that loses to an earlier registration is deleted by the manager.
    if (registry->registerFunction(name, binder)) mActions.emplace_back(name, binder);
}

void InGameUI::loadItemAddedWindow() {
    QX::UIManager* ui = QX::UIManager::instancePtr();
    if (!ui) return;
    mItemAddedWindow = ui->load(kItemAddedFile, kItemAddedTable, nullptr, "default");
    if (!mItemAddedWindow) return;
    // Null when the layout has no such child or it is not a sprite; the later uses of mItemImage
    // test for that.
    mItemImage = dynamic_cast<QX::UISprite*>(mItemAddedWindow->findChild("image"));
    mItemAddedWindow->hideForcibly();
}

void InGameUI::resetWindows() {
    FeatureCallJournal::record("InGameUI::resetWindows");
    mPanel->resetAndShow();
}

void InGameUI::update(float dt) {
    updateItemImage();
    mNotebook->update(dt);
    mPanel->update(dt);
    mHints->update(dt);
    // Worked out anew each frame, before the ribbons advance.
    mHints->minigameMode = mHints->checkMinigameMode();
    mHints->updateRibbons(dt);
    mAmulets->update(dt);
}

// Later calls draw over earlier ones, so the order is the stacking: hints lowest, then panel,
// amulets button, notebook, ribbons, item-added window and the menu on top.
void InGameUI::render() {
    FeatureCallJournal::record("InGameUI::render");
    mHints->render();
    mPanel->render();
    mAmulets->render();
    mNotebook->render();
    mHints->renderRibbons();
    if (mItemAddedWindow) {
        mItemAddedWindow->renderTree(true);
        mItemAddedWindow->resetRenderedFlag();
    }
    mMenu->render();
}

void InGameUI::updateItemImage() {
    if (!mShownItem || !mItemImage) return;
    // Set again every frame: the streamer makes the picture a pass after the item is taken.
    QX::FastSprite* sprite = mShownItem->currentSprite();
    if (sprite) {
        sprite->position = {0.0f, 0.0f};
        // Puts the picture's centre at (1, 88) whatever its size: a sprite of 100 by 80 gets the
        // offset (-49, 48).
        mItemImage->offset = {1.0f - 0.5f * sprite->size.x, 88.0f - 0.5f * sprite->size.y};
    }
    // Skips the call when the same borrowed sprite is already in place. A null sprite passes
    // through too and clears the picture until the item has one.
    if (mItemImage->sprite() != sprite || mItemImage->ownsSprite()) mItemImage->setSprite(sprite);
}

// With the frame at (100, 50) and 200 by 100 in size, x = 300 is still inside and 301 is outside.
// Without a frame the answer is false, so clicks do not close the window and its action has to.
bool InGameUI::isOutsideItemAddedWindow(float x, float y) const {
    QX::UIWidget* frame = mItemAddedWindow ? mItemAddedWindow->findChild("window") : nullptr;
    if (!frame) return false;
    const QX::Vector2f at = frame->getAbsolutePosition();
    const QX::Vector2f size = frame->getBoundingSize();
    // The border belongs to the window.
    return x < at.x || y < at.y || x > at.x + size.x || y > at.y + size.y;
}

bool InGameUI::handleInput(const InputSnapshot& input) {
    bool taken = false;
    // A click outside the item-added window closes it and still reaches the views.
    if (mItemAddedShown && input.leftPressed &&
        isOutsideItemAddedWindow(static_cast<float>(input.x), static_cast<float>(input.y)))
        closeItemAddedWindow();
    // The notebook is asked first, and while it is open the panel gets nothing, even input the
    // notebook did not take.
    if (!mMenuOpen && !amuletsLock) {
        taken = mNotebook->handleInput(input);
        if (!taken && !mNotebook->isOpened()) taken = mPanel->handleInput(input);
    }
    // Asked even when the notebook or panel took the input. A press on the button sets
    // amuletsLock, which keeps later input from those two for as long as it is set.
    if (mAmulets->handleInput(input)) {
        taken = true;
        amuletsLock = true;
    }
    if (input.keyReleased == kNotebookKey && !mMenuOpen && !mNotebook->locked) {
        notebookPushed();
        taken = true;
    }
    // Escape toggles the menu when it is let go.
    if (input.keyReleased == kEscapeKey) {
        // The menu's own state decides here, not mMenuOpen, which follows the opened and closed
        // messages. Escape does not count as taken input.
        if (mMenu->isShown())
            mMenu->hideWindow();
        else
            menuClicked();
    }
    return taken;
}

void InGameUI::onGameMessage(const GameMessage& message) {
    if (message.type == GameMessageType::ItemAdded) openItemAddedWindow(message.nameText());
    mAmulets->onGameMessage(message);
    if (message.type == GameMessageType::InGameMenuOpened) mMenuOpen = true;
    if (message.type == GameMessageType::InGameMenuClosed) mMenuOpen = false;
}

void InGameUI::openItemAddedWindow(std::string_view itemName) {
    FeatureCallJournal::record("InGameUI::openItemAddedWindow " + std::string(itemName));
    InventoryItem* item = nullptr;
    if (mInventory) {
        auto& held = mInventory->items();
        // An end result leaves item null; the window still opens then, with the name but no item
        // to show.
        const auto found = Inventory::findItem(held.begin(), held.end(), itemName);
        if (found != held.end()) item = *found;
    }
    if (!mItemAddedWindow) {
        // Nothing to show and nothing to close: the item goes straight into the panel, unlocked.
        sendItemFlight(item);
        return;
    }
    // A second item while one is shown: the first still reaches the panel.
    if (mItemAddedShown && mShownItem) sendItemFlight(mShownItem);
    mItemAddedShown = true;
    mShownItem = item;
    mItemAddedWindow->show();
    if (mItemImage) mItemImage->setVisible(true);
    if (auto* label = dynamic_cast<QX::UILabel*>(mItemAddedWindow->findChild("itemName"))) {
        if (const QX::TextManager* texts = QX::TextManager::instancePtr())
            label->setText(texts->getText(std::string(itemName)));
    }
    // Fills the picture at once instead of waiting for the next update.
    updateItemImage();
    GameMessage show(GameMessageType::ShowInventoryPanel, this);
    show.flag = true;
    sendMessage(show);
    sendMessage(GameMessage(GameMessageType::ClearInventoryPanelFlag, this));
    // Tasks wait while the window is up.
    mLinks.setLocked(true);
}

// Only the picture's position is read, not its visibility, so closeItemAddedWindow can call this
// after hiding the window. The item may be null.
void InGameUI::sendItemFlight(InventoryItem* item) {
    GameMessage flight(GameMessageType::ItemFlight, this);
    flight.item = item;
    if (mItemImage && mItemAddedWindow) {
        const QX::Vector2f at = mItemImage->getAbsolutePosition();
        flight.x = at.x;
        flight.y = at.y;
    }
    sendMessage(flight);
}

void InGameUI::closeItemAddedWindow() {
    // The bound action and a click outside may both arrive for one press; the first call clears
    // the flag, so the unlocking and the flight happen once.
    if (!mItemAddedShown) return;
    mItemAddedShown = false;
    FeatureCallJournal::record("InGameUI::closeItemAddedWindow");
    if (mItemAddedWindow) {
        mItemAddedWindow->hide();
        if (mItemImage) mItemImage->setVisible(false);
        mLinks.setLocked(false);
        sendItemFlight(mShownItem);
    }
    mShownItem = nullptr;
    // With mShownItem already null, updateItemImage will not put the item's sprite back.
    if (mItemImage) mItemImage->setSprite(nullptr);
}

void InGameUI::notebookPushed() { mNotebook->setOpened(!mNotebook->isOpened()); }

void InGameUI::hintClicked() { mHints->onButtonPressed(true); }

void InGameUI::menuClicked() {
    // The menu opens only over the active top view of an unlocked game, so the lock taken by the
    // item-added window also holds it back.
    if (!mLinks.topViewActive() || mLinks.gameLocked()) return;
    mMenu->showWindow();
}

}  // namespace HOG
