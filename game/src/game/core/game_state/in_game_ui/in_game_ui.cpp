// The in-game interface.
#include "game/core/game_state/in_game_ui/in_game_ui.h"

#include <string>
#include <utility>

#include "animationeditor/scene_node.h"
#include "game/core/game_cursor_manager.h"
#include "game/core/game_state/hints/hint_ribbons.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/main_menu_state/options_window.h"
#include "script/lex_binder.h"
#include "sprite/fast_sprite.h"
#include "text/text_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace HOG {

InGameUI::InGameUI(Inventory* inventory, FeatureGameLinks links) : mInventory(inventory), mLinks(std::move(links)) {
    bindAction(kCloseItemAddedAction, &InGameUI::closeItemAddedWindow);
    bindAction(kNotebookAction, &InGameUI::notebookPushed);
    bindAction(kHintAction, &InGameUI::hintClicked);
    bindAction(kMenuAction, &InGameUI::menuClicked);

    if (QX::UIManager* ui = QX::UIManager::instancePtr()) {
        mInGameWindow = ui->load(kWindowFile, kWindowTable, nullptr, "default");
        mItemAddedWindow = ui->load(kItemAddedFile, kItemAddedTable, nullptr, "default");
    }
    if (mItemAddedWindow) mItemImage = dynamic_cast<QX::UISprite*>(mItemAddedWindow->findChild("image"));

    mNotebook = std::make_unique<NotebookUI>();
    if (mInGameWindow) mNotebook->setBookWidget(mInGameWindow->findChild("book"));
    mNotebook->load();
    mPanel = std::make_unique<InventoryPanelUI>(inventory);
    mPanel->load();
    mHints = std::make_unique<HintSystem>();
    mHints->loadConfig(HintSystem::kConfigName);
    mHints->setPanel(mPanel.get());
    mMenu = std::make_unique<InGameMenu>(mLinks);
    mHints->setAmuletsLock(&amuletsLock);
    mMenu->loadConfig();
    mMenu->load();
    if (mInGameWindow) mInGameWindow->hideForcibly();
    if (mItemAddedWindow) mItemAddedWindow->hideForcibly();
    mAmulets = std::make_unique<AmuletsButton>(mLinks);
    mAmulets->loadConfig();
    mAmulets->load();
}

InGameUI::~InGameUI() {
    if (mItemImage) mItemImage->setSprite(nullptr);
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) {
        if (mInGameWindow) ui->removeWidget(mInGameWindow);
        if (mItemAddedWindow) ui->removeWidget(mItemAddedWindow);
    }
    mInGameWindow = mItemAddedWindow = nullptr;
    mItemImage = nullptr;
    mPanel.reset();
    mNotebook.reset();
    mHints.reset();
    mMenu.reset();
    mAmulets.reset();
    // Only our own binders: another interface may hold the names.
    if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr()) {
        for (const auto& [name, binder] : mActions) registry->unregisterFunction(name, binder);
    }
    mActions.clear();
}

void InGameUI::bindAction(const char* name, void (InGameUI::*method)()) {
    QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
    if (!registry) return;
    auto* binder = new QX::LexBinder<InGameUI>(this, method);
    // A binder that loses to an earlier registration is deleted by the manager.
    if (registry->registerFunction(name, binder)) mActions.emplace_back(name, binder);
}

void InGameUI::resetWindows() {
    if (mInGameWindow) {
        mInGameWindow->hideForcibly();
        mInGameWindow->show();
    }
    mPanel->resetAndShow();
}

void InGameUI::update(float dt) {
    mNotebook->update(dt);
    mHints->update(dt);
    mHints->minigameMode = mHints->checkMinigameMode();
    mHints->updateRibbons(dt);
    // The hint system lengthens the panel's stay while it points into it; hidden, it is restored.
    if (!mPanel->isShown() && mPanel->disappearTime != mPanel->configuredDisappearTime)
        mPanel->disappearTime = mPanel->configuredDisappearTime;
    mPanel->update(dt);
    mAmulets->update(dt);
    if (OptionsWindow* options = mMenu->optionsWindow()) options->update(dt);
    if (mShownItem) updateItemImage();
}

void InGameUI::render() {
    // The book's window lies under every other window; the UI manager's pass below skips it then.
    if (QX::UIWidget* book = mNotebook->window()) book->renderTree(false);
    mHints->render();
    InventoryPanelBehaviour* behaviour = mPanel->currentBehaviour();
    if (behaviour) behaviour->renderBeforeUI();
    QX::UIManager* ui = QX::UIManager::instancePtr();
    if (ui) ui->render();
    mNotebook->render();
    // The drawing above may change the current behaviour (a tutorial or script step between them).
    behaviour = mPanel->currentBehaviour();
    if (behaviour) behaviour->renderAfterUI();
    mHints->renderRibbons();
    mAmulets->render();
    mMenu->render();
    // Trees drawn by their owners after the pass keep their drawn flags: the next pass must see them.
    if (ui) ui->resetRenderedFlags();
}

void InGameUI::updateItemImage() {
    if (!mItemImage) return;
    // Set again every frame: the streamer makes the picture a pass after the item is taken.
    QX::FastSprite* sprite = mShownItem->currentSprite();
    if (!sprite) return;
    sprite->position = {0.0f, 0.0f};
    mItemImage->offset = {1.0f - 0.5f * sprite->size.x, 88.0f - 0.5f * sprite->size.y};
    if (mItemImage->sprite() != sprite || mItemImage->ownsSprite()) mItemImage->setSprite(sprite);
}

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
    if (!mMenuOpen && !amuletsLock) {
        taken = mNotebook->handleInput(input);
        if (!taken && !mNotebook->isOpened()) taken = mPanel->handleInput(input);
        if (taken) {
            if (GameCursorManager* cursors = GameCursorManager::instancePtr()) cursors->setCursor(0);
        }
    }
    // The button keeps its own lock (the menu and the notebook).
    if (mAmulets->handleInput(input)) {
        taken = true;
        amuletsLock = true;
    }
    // Escape acts when it is let go.
    if (input.keyReleased == kEscapeKey) {
        if (mMenu->isShown())
            mMenu->hideWindow();
        else
            menuClicked();
    }
    // A press outside the item-added window closes it and still reaches the views.
    if (mItemAddedShown && input.leftPressed &&
        isOutsideItemAddedWindow(static_cast<float>(input.x), static_cast<float>(input.y)))
        closeItemAddedWindow();
    return taken;
}

void InGameUI::onGameMessage(const GameMessage& message) {
    if (message.type == GameMessageType::ItemAdded) openItemAddedWindow(message.nameText());
    mAmulets->onGameMessage(message);
    if (message.type == GameMessageType::InGameMenuOpened) mMenuOpen = true;
    if (message.type == GameMessageType::InGameMenuClosed) mMenuOpen = false;
    if (message.type == GameMessageType::ViewDeactivated && !mAmulets->location.empty() &&
        mLinks.activeViewName() == mAmulets->location)
        amuletsLock = false;
}

void InGameUI::openItemAddedWindow(std::string_view itemName) {
    InventoryItem* item = nullptr;
    if (mInventory) {
        auto& held = mInventory->items();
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
    mItemAddedWindow->show();
    if (mItemImage) mItemImage->setVisible(true);
    mShownItem = item;
    if (auto* label = dynamic_cast<QX::UILabel*>(mItemAddedWindow->findChild("itemName"))) {
        if (const QX::TextManager* texts = QX::TextManager::instancePtr())
            label->setText(texts->getText(std::string(itemName)));
    }
    if (mShownItem) updateItemImage();
    GameMessage show(GameMessageType::ShowInventoryPanel, this);
    show.flag = true;
    sendMessage(show);
    sendMessage(GameMessage(GameMessageType::ClearInventoryPanelFlag, this));
    // Tasks wait while the window is up.
    mLinks.setLocked(true);
}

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
    // Closed already: no second flight, and no unlock of a lock another part holds.
    if (!mItemAddedShown) return;
    mItemAddedShown = false;
    if (mItemAddedWindow) {
        mItemAddedWindow->hide();
        if (mItemImage) mItemImage->setVisible(false);
        mLinks.setLocked(false);
        sendItemFlight(mShownItem);
    }
    mShownItem = nullptr;
    if (mItemImage) mItemImage->setSprite(nullptr);
}

void InGameUI::notebookPushed() { mNotebook->setOpened(!mNotebook->isOpened()); }

void InGameUI::hintClicked() { mHints->onButtonPressed(true); }

void InGameUI::menuClicked() {
    if (!mLinks.topViewActive() || mLinks.gameLocked()) return;
    // A menu without its window would lock the game with nothing on screen to unlock it.
    if (!mMenu->isLoaded()) return;
    mMenu->showWindow();
    mLinks.setLocked(true);
    // Nobody is named as the sender, so the interface hears it too.
    if (GameMessageDispatcher* bus = mLinks.dispatcher ? mLinks.dispatcher : dispatcher())
        bus->sendMessage(GameMessage(GameMessageType::InGameMenuOpened));
    mLinks.raiseViewChangeLock();
}

}  // namespace HOG
