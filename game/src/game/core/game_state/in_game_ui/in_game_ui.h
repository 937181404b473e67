// The in-game interface over the views: the notebook, the inventory panel, the hint button, the
// in-game menu and the amulets button, and the window that announces an added item.
// Parts of it stand in until the game features are built: it owns the parts and routes input and
// messages to them; the item-added window is drawn and closed, and it and the menu keep the lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/core/game_state/in_game_ui/amulets_button.h"
#include "game/core/game_state/services/feature_game_links.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/hints/hint_system.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/notebook/notebook_ui.h"

namespace QX {
class ILexBinder;
class UIWidget;
class UISprite;
}  // namespace QX

namespace HOG {

class Inventory;
class InventoryItem;
struct InputSnapshot;

class InGameUI : public GameMessageListener {
public:
    static constexpr uint32_t kEscapeKey = 0x1B;
    static constexpr const char* kItemAddedFile = "item_added_window_ui";
    static constexpr const char* kItemAddedTable = "ItemAddedWindow";
    static constexpr const char* kCloseItemAddedAction = "closeItemAddedWindow";
    // Toggles the notebook while the play screen has no button for it.
    static constexpr uint32_t kNotebookKey = 'N';
    // Presses the hint button; stands until the play screen has the button itself.
    static constexpr uint32_t kHintKey = 'H';

    InGameUI(Inventory* inventory, FeatureGameLinks links = {});
    ~InGameUI() override;

    void resetWindows();
    void update(float dt);
    void render();
    // True when the interface took the input (the notebook, the panel or the amulets button).
    bool handleInput(const InputSnapshot& input);
    void onGameMessage(const GameMessage& message) override;

    // The bound actions.
    void closeItemAddedWindow();
    void notebookPushed();
    void hintClicked();
    void menuClicked();

    NotebookUI& notebook() { return *mNotebook; }
    InventoryPanelUI& inventoryPanel() { return *mPanel; }
    HintSystem& hintSystem() { return *mHints; }
    InGameMenu& menu() { return *mMenu; }
    AmuletsButton& amuletsButton() { return *mAmulets; }

    bool isItemAddedWindowShown() const { return mItemAddedShown; }
    // The loaded item-added window, or null.
    QX::UIWidget* itemAddedWindow() const { return mItemAddedWindow; }
    // The held item the item-added window shows, or null.
    InventoryItem* shownItem() const { return mShownItem; }
    bool isMenuOpen() const { return mMenuOpen; }
    // Set with the panel lock by the scripts: the mouse then goes to none of the parts.
    bool amuletsLock = false;

private:
    void openItemAddedWindow(std::string_view itemName);
    void loadItemAddedWindow();
    void updateItemImage();
    // Message 6: the item flies from the window's picture (or from (0, 0)) into the panel.
    void sendItemFlight(InventoryItem* item);
    bool isOutsideItemAddedWindow(float x, float y) const;
    void bindAction(const char* name, void (InGameUI::*method)());

    Inventory* mInventory;
    FeatureGameLinks mLinks;
    std::unique_ptr<NotebookUI> mNotebook;
    std::unique_ptr<InventoryPanelUI> mPanel;
    std::unique_ptr<HintSystem> mHints;
    std::unique_ptr<InGameMenu> mMenu;
    std::unique_ptr<AmuletsButton> mAmulets;
    bool mItemAddedShown = false;
    InventoryItem* mShownItem = nullptr;
    QX::UIWidget* mItemAddedWindow = nullptr;
    QX::UISprite* mItemImage = nullptr;
    std::vector<std::pair<std::string, const QX::ILexBinder*>> mActions;
    bool mMenuOpen = false;
};

}  // namespace HOG
