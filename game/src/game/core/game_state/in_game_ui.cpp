// The in-game interface.
#include "game/core/game_state/in_game_ui.h"

#include <utility>

#include "game/core/game_state/feature_call_journal.h"

namespace HOG {

// Owns the notebook, inventory panel, hints, menu and amulets button, loads them on construction
// and then drives them. Input stops at the first part that takes it, in the order notebook, panel,
// amulets button. The item-added window and the game lock change together under one flag.
InGameUI::InGameUI(Inventory* inventory, FeatureGameLinks links)
    : mLinks(std::move(links)),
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
    // The hints' update() has already run with the earlier mode; updateRibbons() below gets the
    // fresh one.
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
}

bool InGameUI::handleInput(const InputSnapshot& input) {
    if (amuletsLock) return false;
    // An open notebook takes all input, even what it has no use for, so clicks do not reach the
    // panel.
    if (mNotebook->handleInput(input) || mNotebook->isOpened()) return true;
    if (mPanel->handleInput(input)) return true;
    return mAmulets->handleInput(input);
}

void InGameUI::onGameMessage(const GameMessage& message) {
    // One window at a time: if items A and B are added before it is closed, only A is announced
    // and the game is locked once.
    if (message.type == GameMessageType::ItemAdded && !mItemAddedShown) {
        // The window that announces the item keeps the game locked until it is closed.
        mItemAddedShown = true;
        mLinks.setLocked(true);
        FeatureCallJournal::record("InGameUI::showItemAddedWindow " + std::string(message.nameText()));
    }
}

void InGameUI::closeItemAddedWindow() {
    // Without this test a stray close would unlock a game that something else had locked.
    if (!mItemAddedShown) return;
    mItemAddedShown = false;
    mLinks.setLocked(false);
    FeatureCallJournal::record("InGameUI::closeItemAddedWindow");
}

void InGameUI::notebookPushed() { mNotebook->setOpened(!mNotebook->isOpened()); }

void InGameUI::hintClicked() { mHints->onButtonPressed(true); }

void InGameUI::menuClicked() { mMenu->showWindow(); }

}  // namespace HOG
