// The in-game interface: its windows and parts, the item-added window and the menu with the game's
// lock, the view-change lock and their messages, Escape, the notebook's button, the routing of the
// mouse with the amulets button's lock, the panel lock, and the drawing of every window in one pass.
#include "game/core/game_state/in_game_ui/in_game_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/timer_manager.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/saves/profile.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/panel_documents.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/support/fake_game_services.h"
#include "game/support/feature_links.h"
#include "game/support/feature_message_log.h"
#include "script/lex_binder.h"
#include "sprite/fast_sprite.h"
#include "support/memory_file_reader.h"
#include "support/scene_builder.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

using HOG::GameMessageType;
using HOG::InGameUI;

namespace {

// The item-added window's shape as the demo has it: the card ("window"), the picture and the root at
// (640, 290).
constexpr char kItemAddedWindow[] = R"(
ItemAddedWindow = { id = "item_added_window", class = "UIWidget", position = { 640, 290 },
    childs = { { id = "window", class = "UIWidget", size = { 400, 420 } },
               { id = "image", class = "UISprite", position = { 199, 112 } } } }
)";

// The in-game window: the book's place and the three buttons.
constexpr char kInGameWindow[] = R"(
InGame = { id = "ingame", class = "UIWidget",
    childs = { { id = "book", class = "UIWidget", position = { 40, 920 } },
               { id = "btnHint", class = "UIWidget" }, { id = "btnMenu", class = "UIWidget" } } }
)";

// The menu's settings and window.
constexpr char kMenuConfig[] =
    "<root><MainMenuConfig><UIInGameMenuFile v='menu_ui'/><UIInGameMenuTable v='menu'/></MainMenuConfig></root>";
constexpr char kMenuWindow[] = R"(menu = { id = "in_game_menu", class = "UIWidget" })";

class InGameUITest : public ::testing::Test {
protected:
    explicit InGameUITest(bool withWindow = true, bool withMenu = true) {
        if (withWindow) files.addFile(InGameUI::kItemAddedFile, kItemAddedWindow);
        files.addFile(InGameUI::kWindowFile, kInGameWindow);
        if (withMenu) {
            files.addFile(HOG::InGameMenu::kConfigName, kMenuConfig);
            files.addFile("menu_ui", kMenuWindow);
        }
        HOG::Testing::addPanelDocuments(files);
        files.addFile(HOG::InventoryItemFactory::kItemListName, "<root><items><v0><name v='key'/></v0></items></root>");
        files.addFile(HOG::HintSystem::kConfigName, "<root><closeupOffset v='300'/></root>");
        factory.load();
        HOG::FeatureCallJournal::clear();
        HOG::FeatureGameLinks links = HOG::Testing::linksOf(services);
        links.topViewName = [this] { return topView; };
        links.hasView = [](const std::string& name) { return name == "amulets"; };
        services.profile = &profile;
        profile.options.amuletsShown = 1;
        ui = std::make_unique<InGameUI>(&inventory, links);
        // The game's order: itself, the inventory, the in-game UI, the panel, ..., the menu, the
        // notebook.
        services.bus.addListener(&recorder);
        services.bus.addListener(&inventory);
        services.bus.addListener(ui.get());
        services.bus.addListener(&ui->inventoryPanel());
        services.bus.addListener(&ui->menu());
        services.bus.addListener(&ui->notebook());
    }

    HOG::InputSnapshot escapeReleased() const {
        HOG::InputSnapshot input;
        input.keyReleased = InGameUI::kEscapeKey;
        input.any = true;
        return input;
    }

    HOG::InputSnapshot click(int x, int y) const {
        HOG::InputSnapshot input;
        input.x = x;
        input.y = y;
        input.leftPressed = true;
        input.any = true;
        return input;
    }

    // The amulets button as the demo places it, leading to the view "amulets".
    void setUpAmuletsButton() {
        HOG::AmuletsButton& button = ui->amuletsButton();
        button.location = "amulets";
        button.position = {1500, 40};
        button.setScenes(QXTest::makeRoot("amulets_button"), nullptr, nullptr);
    }

    void act(const char* name) {
        QX::ILexBinder* binder = actions.findFunction(name);
        ASSERT_NE(binder, nullptr) << name;
        binder->invoke();
    }

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    QX::UIManager uiManager;
    HOG::Testing::FakeGameServices services;
    HOG::InventoryItemFactory factory;
    HOG::Inventory inventory{factory, HOG::Testing::linksOf(services)};
    HOG::Testing::FeatureMessageLog recorder;
    HOG::Profile profile;
    std::string topView = "study";
    std::unique_ptr<InGameUI> ui;
};

TEST_F(InGameUITest, BuildsAndLoadsItsParts) {
    ASSERT_NE(ui->inGameWindow(), nullptr);
    EXPECT_EQ(ui->inGameWindow()->name, "ingame");
    EXPECT_FALSE(ui->inGameWindow()->shown);  // hidden until the game resets the windows
    ui->resetWindows();
    // The in-game window comes back first and the panel (with its list's element) over it.
    const auto& stack = uiManager.windowStack();
    const auto inGame = std::find(stack.begin(), stack.end(), ui->inGameWindow());
    const auto panel = std::find(stack.begin(), stack.end(), ui->inventoryPanel().window());
    ASSERT_NE(inGame, stack.end());
    ASSERT_NE(panel, stack.end());
    EXPECT_LT(inGame, panel);
    for (const char* name :
         {InGameUI::kCloseItemAddedAction, InGameUI::kNotebookAction, InGameUI::kHintAction, InGameUI::kMenuAction})
        EXPECT_NE(actions.findFunction(name), nullptr) << name;
    EXPECT_EQ(ui->hintSystem().panel(), &ui->inventoryPanel());
    EXPECT_TRUE(ui->menu().isLoaded());
    EXPECT_FALSE(ui->menu().isShown());
    EXPECT_FALSE(ui->notebook().isOpened());
    EXPECT_NE(ui->inventoryPanel().findBehaviour("ObjectsListPanelBehaviour"), nullptr);
    EXPECT_EQ(ui->inventoryPanel().findBehaviour("objectsListPanelBehaviour"), nullptr);
    EXPECT_EQ(ui->hintSystem().closeupOffset, 300.0f);
    EXPECT_EQ(ui->hintSystem().launchPoint.x, HOG::HintSystem::kLaunchPoint.x);
}

TEST_F(InGameUITest, AnAnnouncedItemLocksTheGameUntilItsWindowCloses) {
    ASSERT_NE(ui->itemAddedWindow(), nullptr);
    // A plain widget takes no size from its table: the card's is set here as its picture would.
    ui->itemAddedWindow()->findChild("window")->size = {400, 420};
    ASSERT_EQ(inventory.addItem("key", true), 0);
    EXPECT_TRUE(ui->isItemAddedWindowShown());
    EXPECT_EQ(ui->shownItem(), factory.findItem("key"));
    EXPECT_TRUE(services.isLocked());
    EXPECT_EQ(recorder.types(),
              (std::vector<GameMessageType>{GameMessageType::ItemAdded, GameMessageType::ShowInventoryPanel,
                                            GameMessageType::ClearInventoryPanelFlag}));
    EXPECT_TRUE(recorder.entries[1].flag);
    EXPECT_TRUE(ui->inventoryPanel().isShown());

    // The picture, once the streamer made it, is centred on (1, 88) of the image widget.
    QX::FastSprite picture;
    picture.size = {64, 32};
    HOG::InventoryItem& key = *factory.findItem("key");
    key.sprite = &picture;
    key.spriteLoaded = true;
    ui->update(0.0f);
    auto* image = dynamic_cast<QX::UISprite*>(ui->itemAddedWindow()->findChild("image"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite(), &picture);
    EXPECT_FALSE(image->ownsSprite());
    EXPECT_FLOAT_EQ(image->offset.x, 1.0f - 32.0f);
    EXPECT_FLOAT_EQ(image->offset.y, 88.0f - 16.0f);

    // A click on the card, its edge included, leaves it open; one outside closes it and is not taken.
    recorder.entries.clear();
    ui->handleInput(click(1040, 710));
    ui->handleInput(click(700, 400));
    EXPECT_TRUE(ui->isItemAddedWindowShown());
    EXPECT_FALSE(ui->handleInput(click(300, 400)));
    EXPECT_FALSE(ui->isItemAddedWindowShown());
    EXPECT_FALSE(services.isLocked());
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].type, GameMessageType::ItemFlight);
    EXPECT_EQ(recorder.entries[0].item, &key);
    EXPECT_FLOAT_EQ(recorder.entries[0].x, 640.0f + 199.0f + image->offset.x);
    EXPECT_EQ(ui->shownItem(), nullptr);
    EXPECT_EQ(image->sprite(), nullptr);

    ui->closeItemAddedWindow();  // closed already: no second flight, no unlock of another's lock
    EXPECT_EQ(recorder.entries.size(), 1u);
    key.sprite = nullptr;
    key.spriteLoaded = false;
}

TEST_F(InGameUITest, TheWindowsButtonClosesItThroughItsAction) {
    ASSERT_EQ(inventory.addItem("key", true), 0);
    QX::ILexBinder* close = actions.findFunction(InGameUI::kCloseItemAddedAction);
    ASSERT_NE(close, nullptr);
    close->invoke();
    EXPECT_FALSE(ui->isItemAddedWindowShown());
    EXPECT_FALSE(services.isLocked());
}

TEST_F(InGameUITest, ASecondItemWhileOneIsShownSendsTheFirstOnIntoThePanel) {
    files.addFile(HOG::InventoryItemFactory::kItemListName,
                  "<root><items><v0><name v='key'/></v0><v1><name v='coin'/></v1></items></root>");
    factory.load();
    ASSERT_EQ(inventory.addItem("key", true), 0);
    recorder.entries.clear();
    ASSERT_EQ(inventory.addItem("coin", true), 0);
    ASSERT_GE(recorder.entries.size(), 2u);
    EXPECT_EQ(recorder.entries[1].type, GameMessageType::ItemFlight);
    EXPECT_EQ(recorder.entries[1].item, factory.findItem("key"));
    EXPECT_EQ(ui->shownItem(), factory.findItem("coin"));
    recorder.entries.clear();
    ui->closeItemAddedWindow();
    ASSERT_EQ(recorder.count(GameMessageType::ItemFlight), 1u);
    EXPECT_EQ(recorder.entries.back().item, factory.findItem("coin"));
    EXPECT_FALSE(services.isLocked());
}

class InGameUIWithoutWindowTest : public InGameUITest {
protected:
    InGameUIWithoutWindowTest() : InGameUITest(false) {}
};

TEST_F(InGameUIWithoutWindowTest, AnAnnouncedItemGoesStraightIntoThePanelWithoutALock) {
    EXPECT_EQ(ui->itemAddedWindow(), nullptr);
    ASSERT_EQ(inventory.addItem("key", true), 0);
    EXPECT_FALSE(ui->isItemAddedWindowShown());
    EXPECT_FALSE(services.isLocked());
    EXPECT_EQ(recorder.types(),
              (std::vector<GameMessageType>{GameMessageType::ItemAdded, GameMessageType::ItemFlight}));
    EXPECT_EQ(recorder.entries[1].item, factory.findItem("key"));
    EXPECT_EQ(recorder.entries[1].x, 0.0f);
}

TEST_F(InGameUITest, TheMenuLocksTheGameAndViewsWhileItIsOpen) {
    ui->menuClicked();
    EXPECT_TRUE(ui->menu().isShown());
    EXPECT_TRUE(ui->isMenuOpen());  // the UI hears its own message 25
    EXPECT_TRUE(services.lockFlag());
    EXPECT_EQ(services.viewChangeLock(), 1);
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuOpened), 1u);
    EXPECT_EQ(recorder.entries.back().sender, nullptr);

    ui->menu().hideWindow();
    EXPECT_FALSE(ui->menu().isShown());
    EXPECT_FALSE(ui->isMenuOpen());
    EXPECT_FALSE(services.lockFlag());
    EXPECT_EQ(services.viewChangeLock(), 0);
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuClosed), 1u);
}

TEST_F(InGameUITest, ClosingTheMenuTwiceLeavesTheCounterAtZero) {
    ui->menuClicked();
    EXPECT_EQ(services.viewChangeLock(), 1);
    ui->menu().hideWindow();
    ui->menu().hideWindow();
    EXPECT_EQ(services.viewChangeLock(), 0);
    EXPECT_FALSE(services.lockFlag());
    EXPECT_FALSE(ui->isMenuOpen());
}

TEST_F(InGameUITest, TheMenuDoesNotOpenOverALockedGame) {
    struct Case {
        bool flag;
        float time;
    };
    for (const Case c : {Case{true, 0.0f}, Case{false, 0.5f}}) {
        services.locked = c.flag;
        services.time = c.time;
        ui->menuClicked();
        EXPECT_FALSE(ui->menu().isShown());
        EXPECT_EQ(services.viewChangeLock(), 0);
    }
    // Nor over a view that is still loading.
    services.locked = false;
    services.time = 0.0f;
    services.topViewActive = false;
    ui->menuClicked();
    EXPECT_FALSE(ui->menu().isShown());
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuOpened), 0u);
}

TEST_F(InGameUITest, EscapeLetGoTogglesTheMenu) {
    EXPECT_FALSE(ui->handleInput(escapeReleased()));
    EXPECT_TRUE(ui->menu().isShown());
    HOG::InputSnapshot pressedOnly;
    pressedOnly.keyPressed = InGameUI::kEscapeKey;
    ui->handleInput(pressedOnly);
    EXPECT_TRUE(ui->menu().isShown());
    ui->handleInput(escapeReleased());
    EXPECT_FALSE(ui->menu().isShown());
    EXPECT_EQ(services.viewChangeLock(), 0);
    EXPECT_FALSE(services.lockFlag());
}

TEST_F(InGameUITest, TheNotebookButtonTogglesTheBookWithItsMessages) {
    ui->notebookPushed();
    EXPECT_TRUE(ui->notebook().isOpened());
    EXPECT_GT(ui->notebook().windowAlpha(), 0.99f);
    ui->notebook().setOpened(true);  // already open: nothing is sent
    ui->notebookPushed();
    EXPECT_FALSE(ui->notebook().isOpened());
    EXPECT_EQ(recorder.types(),
              (std::vector<GameMessageType>{GameMessageType::NotebookOpened, GameMessageType::NotebookClosed}));
    EXPECT_EQ(recorder.entries[0].sender, nullptr);
}

TEST_F(InGameUITest, TheNotebooksButtonIsItsWayInAndOutAndNoKeyIs) {
    HOG::InputSnapshot n;
    n.keyReleased = 'N';
    n.any = true;
    EXPECT_FALSE(ui->handleInput(n));
    EXPECT_FALSE(ui->notebook().isOpened());
    act(InGameUI::kNotebookAction);
    EXPECT_TRUE(ui->notebook().isOpened());
    act(InGameUI::kNotebookAction);
    EXPECT_FALSE(ui->notebook().isOpened());
}

TEST_F(InGameUITest, AnOpenNotebookTakesEveryEventUnlessTheTutorialLocksIt) {
    HOG::InputSnapshot click;
    click.leftPressed = true;
    click.any = true;
    EXPECT_FALSE(ui->handleInput(click));
    ui->notebook().setOpened(true);
    EXPECT_TRUE(ui->handleInput(click));
    EXPECT_TRUE(ui->handleInput(HOG::InputSnapshot{}));
    ui->notebook().locked = true;
    EXPECT_FALSE(ui->handleInput(click));
    ui->notebook().locked = false;
    // The panel lock keeps the mouse from the notebook too.
    ui->amuletsLock = true;
    EXPECT_FALSE(ui->handleInput(click));
}

TEST_F(InGameUITest, TheHintButtonUsesACharge) {
    int searches = 0;
    ui->hintSystem().setSearch([&searches](HOG::HintResult& result) {
        ++searches;
        result = {};
        result.type = HOG::HT_DO_ACTION;
    });
    ASSERT_EQ(ui->hintSystem().progress, 1.0f);
    ui->hintClicked();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(ui->hintSystem().progress, 0.0f);
}

TEST_F(InGameUITest, ALockedPanelHidesAndStaysHidden) {
    HOG::InventoryPanelUI& panel = ui->inventoryPanel();
    panel.setShown(true);
    panel.setLocked(true);
    EXPECT_FALSE(panel.isShown());
    HOG::GameMessage show(GameMessageType::ShowInventoryPanel);
    show.flag = true;
    services.bus.sendMessage(show);
    EXPECT_FALSE(panel.isShown());
    panel.setLocked(false);
    EXPECT_FALSE(panel.isShown());  // unlocking shows nothing
    panel.setShown(true);
    EXPECT_TRUE(panel.isShown());
    // The lock shuts out the messages and the cursor; the panel's own callers may still slide it in.
    panel.setLocked(true);
    panel.setShown(true);
    EXPECT_TRUE(panel.isShown());
}

TEST_F(InGameUITest, SelectingABehaviourDeactivatesTheLastOne) {
    HOG::InventoryPanelUI& panel = ui->inventoryPanel();
    panel.selectBehaviour("BriefPanelBehaviour");
    HOG::InventoryPanelBehaviour* list = panel.findBehaviour("ObjectsListPanelBehaviour");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->element(), nullptr);
    EXPECT_EQ(list->element()->visible, 0);
    panel.selectBehaviour("ObjectsListPanelBehaviour");
    EXPECT_EQ(panel.currentBehaviour(), list);
    EXPECT_EQ(list->element()->visible, 1);
    panel.selectBehaviour("ObjectsListPanelBehaviour");
    EXPECT_EQ(list->element()->visible, 1);
    panel.selectBehaviour("NoSuchBehaviour");
    EXPECT_EQ(panel.currentBehaviour(), nullptr);
    EXPECT_EQ(list->element()->visible, 0);
}

TEST_F(InGameUITest, EveryMessageReachesTheAmuletsButton) {
    services.bus.sendMessage(HOG::GameMessage(GameMessageType::NotebookOpened));
    EXPECT_TRUE(ui->amuletsButton().inputLocked);
    services.bus.sendMessage(HOG::GameMessage(GameMessageType::NotebookClosed));
    EXPECT_FALSE(ui->amuletsButton().inputLocked);
    // The menu's own message 25 reaches it through the interface too.
    ui->menuClicked();
    EXPECT_TRUE(ui->amuletsButton().inputLocked);
    ui->menu().hideWindow();
    EXPECT_FALSE(ui->amuletsButton().inputLocked);
}

TEST_F(InGameUITest, TheAmuletsButtonsClickLocksTheRestUntilItsViewIsLeft) {
    setUpAmuletsButton();
    ui->notebook().setOpened(false);
    EXPECT_TRUE(ui->handleInput(click(1550, 100)));
    EXPECT_TRUE(ui->amuletsLock);
    EXPECT_TRUE(ui->amuletsButton().opening);
    // Meanwhile the notebook takes nothing: an open book would take every event.
    ui->notebook().setOpened(true);
    EXPECT_FALSE(ui->handleInput(click(300, 400)));
    ui->notebook().setOpened(false);

    // Leaving another view changes nothing; leaving the amulets' view ends the lock.
    services.bus.sendMessage(HOG::GameMessage(GameMessageType::ViewDeactivated));
    EXPECT_TRUE(ui->amuletsLock);
    topView = "amulets";
    services.bus.sendMessage(HOG::GameMessage(GameMessageType::ViewDeactivated));
    EXPECT_FALSE(ui->amuletsLock);
    EXPECT_FALSE(ui->amuletsButton().opening);
}

TEST_F(InGameUITest, WithTheMenuOpenOnlyTheAmuletsButtonSeesTheMouseAndItIgnoresIt) {
    setUpAmuletsButton();
    ui->menuClicked();
    ui->notebook().setOpened(true);  // an open notebook would take every event
    EXPECT_FALSE(ui->handleInput(click(300, 400)));
    // The button is asked but keeps its own lock while the menu is open.
    EXPECT_FALSE(ui->handleInput(click(1550, 100)));
    EXPECT_TRUE(ui->amuletsButton().inputLocked);
    EXPECT_FALSE(ui->amuletsButton().opening);
    EXPECT_FALSE(ui->amuletsLock);
}

TEST_F(InGameUITest, EscapeStillWorksInAFrameInWhichTheNotebookTookTheMouse) {
    ui->notebook().setOpened(true);
    HOG::InputSnapshot input = click(300, 400);
    input.keyReleased = InGameUI::kEscapeKey;
    EXPECT_TRUE(ui->handleInput(input));
    EXPECT_TRUE(ui->menu().isShown());
}

TEST_F(InGameUITest, DrawsEveryWindowInOnePassAndLeavesThemReadyForTheNext) {
    ui->resetWindows();
    ASSERT_EQ(inventory.addItem("key", true), 0);
    ui->menuClicked();
    ui->update(0.0f);
    ui->render();
    // Every tree, the menu drawn by its owner included, is ready to be drawn in the next frame.
    for (QX::UIWidget* root : uiManager.roots()) EXPECT_FALSE(root->rendered) << root->name;
    // The menu lies over the rest: the UI manager's pass beneath it leaves it out.
    EXPECT_TRUE(ui->menu().window()->ownerDrawn);
    EXPECT_FALSE(ui->itemAddedWindow()->ownerDrawn);
}

class InGameUIWithoutMenuTest : public InGameUITest {
protected:
    InGameUIWithoutMenuTest() : InGameUITest(true, false) {}
};

// A menu whose window did not load would lock the game with nothing on screen to unlock it.
TEST_F(InGameUIWithoutMenuTest, TheMenuNeitherLocksNorAnnouncesItself) {
    EXPECT_FALSE(ui->menu().isLoaded());
    ui->menuClicked();
    ui->handleInput(escapeReleased());
    EXPECT_FALSE(services.lockFlag());
    EXPECT_EQ(services.viewChangeLock(), 0);
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuOpened), 0u);
    EXPECT_FALSE(ui->isMenuOpen());
}

}  // namespace
