// The inventory panel's test world: the small panel's documents, an item list with a two-part group,
// item pictures of known sizes, and the fake game installed for the triggers, so a test drives the
// real panel through messages and clicks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/timer_manager.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/panel_documents.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/triggers/trigger_test_fixture.h"
#include "game/support/feature_links.h"
#include "script/lex_binder.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "text/text_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_widget.h"

namespace HOG::Testing {

// Five named items (the lantern a group of two parts) and twelve plain things, "thing0" to "thing11".
inline std::string itemList() {
    std::string items =
        "<root><items>"
        "<v0><name v='key'/><id v='1'/></v0><v1><name v='trowel'/><id v='2'/></v1>"
        "<v2><name v='lantern'/><id v='3'/><isGroup v='1'/><maxItemsInGroupNum v='2'/></v2>"
        "<v3><name v='lantern_base'/><id v='4'/><partOfGroup v='lantern'/></v3>"
        "<v4><name v='lantern_glass'/><id v='5'/><partOfGroup v='lantern'/></v4>";
    for (int i = 0; i < 12; ++i) {
        const std::string v = "v" + std::to_string(i + 5);
        items +=
            "<" + v + "><name v='thing" + std::to_string(i) + "'/><id v='" + std::to_string(i + 6) + "'/></" + v + ">";
    }
    return items + "</items></root>";
}

constexpr char kStrings[] =
    "<root><x><text>key</text><translate>Brass key</translate></x>"
    "<x><text>trowel</text><translate>Trowel</translate></x>"
    "<x><text>hos_caption</text><translate>Left: </translate></x></root>";

class PanelTest : public TriggerTest {
protected:
    PanelTest() {
        addPanelDocuments(files, false);
        files.addFile(InventoryItemFactory::kItemListName, itemList());
        texts.addStrings(kStrings, sizeof kStrings - 1);
        factory.load();
    }
    ~PanelTest() override {
        panel.reset();
        inventory.reset();
        for (QX::FastSprite* picture : pictures) fastSprites.releaseSprite(picture);
    }

    void SetUp() override {
        TriggerTest::SetUp();
        inventory = std::make_unique<Inventory>(factory, linksOf(game));
    }

    // The panel as the game has it: loaded, registered after the inventory, reset and shown.
    InventoryPanelUI& makePanel(const std::string& config) {
        files.addFile(InventoryPanelUI::kConfigName, config);
        panel = std::make_unique<InventoryPanelUI>(inventory.get());
        loaded = panel->load();
        if (panel->backElement()) panel->backElement()->size = {400, 200};
        game.bus.addListener(inventory.get());
        game.bus.addListener(panel.get());
        return *panel;
    }
    InventoryPanelUI& makeFullPanel() { return makePanel(panelConfig(allBehaviours())); }

    ObjectsListPanelBehaviour& list() {
        auto* found = dynamic_cast<ObjectsListPanelBehaviour*>(panel->findBehaviour(ObjectsListPanelBehaviour::kName));
        EXPECT_NE(found, nullptr);
        return *found;
    }

    InventoryItem& item(const std::string& name) { return *factory.findItem(name); }

    // A picture of that size for the item, as the streamer would make it.
    void givePicture(InventoryItem& held, float w, float h) {
        QX::FastSprite* picture = fastSprites.createSprite();
        picture->create(nullptr);
        picture->size = {w, h};
        pictures.push_back(picture);
        held.sprite = picture;
        held.spriteLoaded = true;
    }

    // Held items with pictures, listed by the list.
    void holdListed(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            ASSERT_EQ(inventory->addItem(name, false), 0) << name;
            givePicture(item(name), 64, 48);
        }
        list().updateItems();
    }

    InputSnapshot pointer(int x, int y, bool pressed = false) const {
        InputSnapshot input;
        input.x = x;
        input.y = y;
        input.leftPressed = pressed;
        input.leftDown = pressed;
        input.any = true;
        return input;
    }

    // Where the slot's picture is on screen, as a click would aim.
    InputSnapshot clickOnSlot(int index) {
        const QX::Vector2f at = list().getSlotItemCenter(list().slot(index));
        return pointer(static_cast<int>(at.x), static_cast<int>(at.y), true);
    }

    QXTest::LogCapture log;
    // The fake game's files: its scripts and the panel's documents side by side.
    QXTest::MemoryFileSystem& files = game.files;
    QX::TimerManager timers;
    QX::LexBindedFunctionManager actions;
    QX::UIManager ui;
    QX::SpriteManager<QX::FastSprite> fastSprites;
    QX::TextManager texts;
    InventoryItemFactory factory;
    std::unique_ptr<Inventory> inventory;
    std::unique_ptr<InventoryPanelUI> panel;
    std::vector<QX::FastSprite*> pictures;
    bool loaded = false;
};

}  // namespace HOG::Testing
