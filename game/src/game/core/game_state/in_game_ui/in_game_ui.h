// The in-game interface over the views: the in-game window with its hint, notebook and menu
// buttons, the window that presents an item just taken, and the parts it owns and drives: the hint
// system, the notebook, the inventory panel, the in-game menu and the amulets button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/core/game_state/hints/hint_system.h"
#include "game/core/game_state/in_game_ui/amulets_button.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/services/feature_game_links.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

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
    static constexpr const char* kWindowFile = "ingame_ui";
    static constexpr const char* kWindowTable = "InGame";
    static constexpr const char* kItemAddedFile = "item_added_window_ui";
    static constexpr const char* kItemAddedTable = "ItemAddedWindow";
    // The actions the windows' buttons call.
    static constexpr const char* kCloseItemAddedAction = "closeItemAddedWindow";
    static constexpr const char* kNotebookAction = "notebookPushed";
    static constexpr const char* kHintAction = "hintClicked";
    static constexpr const char* kMenuAction = "menuClicked";

    InGameUI(Inventory* inventory, FeatureGameLinks links = {});
    ~InGameUI() override;
    InGameUI(const InGameUI&) = delete;
    InGameUI& operator=(const InGameUI&) = delete;

    // The in-game window on top of the window stack, and the panel reset and shown.
    void resetWindows();
    void update(float dt);
    void render();
    // True when the interface took the event: the views then get nothing.
    bool handleInput(const InputSnapshot& input);
    void onGameMessage(const GameMessage& message) override;

    // The bound actions.
    void closeItemAddedWindow();
    void notebookPushed();
    void hintClicked();
    // Opens the in-game menu over an active top view of an unlocked game.
    void menuClicked();

    NotebookUI& notebook() { return *mNotebook; }
    InventoryPanelUI& inventoryPanel() { return *mPanel; }
    HintSystem& hintSystem() { return *mHints; }
    InGameMenu& menu() { return *mMenu; }
    AmuletsButton& amuletsButton() { return *mAmulets; }

    // The loaded windows, or null.
    QX::UIWidget* inGameWindow() const { return mInGameWindow; }
    QX::UIWidget* itemAddedWindow() const { return mItemAddedWindow; }
    bool isItemAddedWindowShown() const { return mItemAddedShown; }
    // The held item the item-added window shows, or null.
    InventoryItem* shownItem() const { return mShownItem; }
    bool isMenuOpen() const { return mMenuOpen; }

    // Set while the amulets button's view is being opened or shown, and by the scripts with the
    // panel lock: the notebook, the panel and the hint button ignore the player meanwhile.
    bool amuletsLock = false;
    // What the pointer hovers and the cursor the interface asks for; the game core reads and clears
    // them (-1 for none).
    QX::UIWidget* hoverTarget = nullptr;
    int32_t cursor = -1;

private:
    void openItemAddedWindow(std::string_view itemName);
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
    QX::UIWidget* mInGameWindow = nullptr;
    QX::UIWidget* mItemAddedWindow = nullptr;
    QX::UISprite* mItemImage = nullptr;
    InventoryItem* mShownItem = nullptr;
    bool mMenuOpen = false;
    bool mItemAddedShown = false;
    std::vector<std::pair<std::string, const QX::ILexBinder*>> mActions;
};

}  // namespace HOG
