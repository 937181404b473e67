// The in-game interface: its parts, the item-added window and the menu with the game's lock, the
// view-change lock and their messages, Escape, the notebook toggle, and the panel lock.
#include "game/core/game_state/in_game_ui/in_game_ui.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/support/feature_links.h"
#include "game/support/feature_message_log.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/panel_documents.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/support/fake_game_services.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "base/timer_manager.h"
#include "script/lex_binder.h"
#include "sprite/fast_sprite.h"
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

class InGameUITest : public ::testing::Test {
protected:
    explicit InGameUITest(bool withWindow = true) {
        if (withWindow) files.addFile(InGameUI::kItemAddedFile, kItemAddedWindow);
        HOG::Testing::addPanelDocuments(files);
        files.addFile(HOG::InventoryItemFactory::kItemListName, "<root><items><v0><name v='key'/></v0></items></root>");
        factory.load();
        HOG::FeatureCallJournal::clear();
        ui = std::make_unique<InGameUI>(&inventory, HOG::Testing::linksOf(services));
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

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    QX::UIManager uiManager;
    HOG::Testing::FakeGameServices services;
    HOG::InventoryItemFactory factory;
    HOG::Inventory inventory{factory, HOG::Testing::linksOf(services)};
    HOG::Testing::FeatureMessageLog recorder;
    std::unique_ptr<InGameUI> ui;
};

TEST_F(InGameUITest, BuildsAndLoadsItsParts) {
    EXPECT_EQ(ui->hintSystem().panel(), &ui->inventoryPanel());
    EXPECT_TRUE(ui->menu().isLoaded());
    EXPECT_FALSE(ui->menu().isShown());
    EXPECT_FALSE(ui->notebook().isOpened());
    EXPECT_NE(ui->inventoryPanel().findBehaviour("ObjectsListPanelBehaviour"), nullptr);
    EXPECT_EQ(ui->inventoryPanel().findBehaviour("objectsListPanelBehaviour"), nullptr);
    EXPECT_EQ(HOG::FeatureCallJournal::count("HintSystem::loadConfig hint_config_xml"), 1u);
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
    EXPECT_EQ(recorder.types(), (std::vector<GameMessageType>{GameMessageType::ItemAdded, GameMessageType::ItemFlight}));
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

TEST_F(InGameUITest, ClosingAClosedMenuLeavesTheTutorialBoxsLock) {
    HOG::TutorialMessageBox box(HOG::Testing::linksOf(services));
    box.show(HOG::TutorialMessageBox::kButtonSkip, nullptr);
    ui->menuClicked();
    EXPECT_EQ(services.viewChangeLock(), 2);
    ui->menu().hideWindow();
    ui->menu().hideWindow();
    EXPECT_EQ(services.viewChangeLock(), 1);
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuClosed), 1u);
    box.hide();
    EXPECT_EQ(services.viewChangeLock(), 0);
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

TEST_F(InGameUITest, TheNotebookKeyTogglesTheBookOutsideTheMenuAndTheLock) {
    HOG::InputSnapshot n;
    n.keyReleased = InGameUI::kNotebookKey;
    n.any = true;
    EXPECT_TRUE(ui->handleInput(n));
    EXPECT_TRUE(ui->notebook().isOpened());
    ui->handleInput(n);
    EXPECT_FALSE(ui->notebook().isOpened());
    ui->notebook().locked = true;
    ui->handleInput(n);
    EXPECT_FALSE(ui->notebook().isOpened());
    ui->notebook().locked = false;
    ui->handleInput(escapeReleased());
    ASSERT_TRUE(ui->menu().isShown());
    ui->handleInput(n);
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
    ui->hintClicked();
    EXPECT_EQ(HOG::FeatureCallJournal::count("HintSystem::onButtonPressed true"), 1u);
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
    services.bus.sendMessage(HOG::GameMessage(GameMessageType::ViewStackChanged));
    EXPECT_EQ(HOG::FeatureCallJournal::count("AmuletsButton::onGameMessage 27"), 1u);
}

}  // namespace
