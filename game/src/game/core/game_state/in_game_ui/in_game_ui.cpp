// The in-game interface.
#include "game/core/game_state/in_game_ui/in_game_ui.h"

#include <string>
#include <utility>

#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/inventory/inventory.h"

namespace HOG {

InGameUI::InGameUI(Inventory* inventory, FeatureGameLinks links)
    : mInventory(inventory),
      mLinks(std::move(links)),
      mNotebook(std::make_unique<NotebookUI>()),
      mPanel(std::make_unique<InventoryPanelUI>(inventory)),
      mHints(std::make_unique<HintSystem>()),
      mMenu(std::make_unique<InGameMenu>(mLinks)),
      mAmulets(std::make_unique<AmuletsButton>()) {
    mNotebook->load();
    mPanel->load();
    mHints->loadConfig(HintSystem::kConfigName);
    mHints->setPanel(mPanel.get());
    mMenu->loadConfig();
    mMenu->load();
    mAmulets->loadConfig();
    mAmulets->load();
}

InGameUI::~InGameUI() = default;

void InGameUI::resetWindows() {
    FeatureCallJournal::record("InGameUI::resetWindows");
    mPanel->resetAndShow();
}

void InGameUI::update(float dt) {
    mNotebook->update(dt);
    mPanel->update(dt);
    mHints->update(dt);
    mHints->minigameMode = mHints->checkMinigameMode();
    mHints->updateRibbons(dt);
    mAmulets->update(dt);
}

void InGameUI::render() {
    FeatureCallJournal::record("InGameUI::render");
    mHints->render();
    mAmulets->render();
    mNotebook->render();
    mHints->renderRibbons();
    mMenu->render();
}

bool InGameUI::handleInput(const InputSnapshot& input) {
    bool taken = false;
    if (!mMenuOpen && !amuletsLock) {
        taken = mNotebook->handleInput(input);
        if (!taken && !mNotebook->isOpened()) taken = mPanel->handleInput(input);
    }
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
    mItemAddedShown = true;
    mShownItem = nullptr;
    if (mInventory) {
        auto& held = mInventory->items();
        const auto found = Inventory::findItem(held.begin(), held.end(), itemName);
        if (found != held.end()) mShownItem = *found;
    }
    GameMessage show(GameMessageType::ShowInventoryPanel, this);
    show.flag = true;
    sendMessage(show);
    sendMessage(GameMessage(GameMessageType::ClearInventoryPanelFlag, this));
    // Tasks wait while the window is up.
    mLinks.setLocked(true);
}

void InGameUI::closeItemAddedWindow() {
    if (!mItemAddedShown) return;
    mItemAddedShown = false;
    FeatureCallJournal::record("InGameUI::closeItemAddedWindow");
    mLinks.setLocked(false);
    // The item flies from the window into the panel.
    GameMessage flight(GameMessageType::ItemFlight, this);
    flight.item = mShownItem;
    sendMessage(flight);
    mShownItem = nullptr;
}

void InGameUI::notebookPushed() { mNotebook->setOpened(!mNotebook->isOpened()); }

void InGameUI::hintClicked() { mHints->onButtonPressed(true); }

void InGameUI::menuClicked() {
    if (!mLinks.topViewActive() || mLinks.gameLocked()) return;
    mMenu->showWindow();
}

}  // namespace HOG
