// What the tutorial tests share: a box loaded from its settings with a window of 400 x 200 and
// buttons of 100 x 40 (labels, the plain kind that reads a size), an arrow scene whose node is 60 x 30, a virtual
// screen of 1600 x 1000, a top view named "hall" with triggers, and game links that record what the box and the parts
// ask of the game.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "base/timer_manager.h"
#include "files/config_manager.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/trigger_pool.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/core/game_state/tutorial/tutorial_part.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/support/fake_game_services.h"
#include "game/support/feature_links.h"
#include "script/lex_binder.h"
#include "support/memory_file_reader.h"
#include "support/scene_builder.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG::Testing {

// The window script. faded() gives a widget two states, onIdle fading its transparency to 1 and
// onHide to 0, each over 0.25, and then does the same for its children, so the whole window fades
// together. Widgets without children fall back to an empty list, which ends the recursion.
inline constexpr char kBoxWindow[] = R"(
local function faded(t)
    t.states = { { id = "onIdle", propertyChanges = { { target = t.id, property = "transparency", value = 1, duration = 0.25 } } },
                 { id = "onHide", propertyChanges = { { target = t.id, property = "transparency", value = 0, duration = 0.25 } } } }
    for _, child in ipairs(t.childs or {}) do faded(child) end
    return t
end
TutorialMessageBox = faded({ id = "tutorial_box", class = "UIWidget",
    childs = {
        { id = "messageBoxBack", class = "UILabel", size = { 400, 200 } },
        { id = "textLabel", class = "UILabel", position = { 20, 20 }, size = { 360, 110 } },
        { id = "buttonOk", class = "UILabel", size = { 100, 40 } },
        { id = "buttonNext", class = "UILabel", size = { 100, 40 } },
        { id = "buttonSkip", class = "UILabel", size = { 100, 40 } },
    } })
)";

// Ties the pieces together: the uiFile name is the one the constructor registers the window script
// under, and the arrowScene name is the one that makeBox() answers with a scene.
inline constexpr char kBoxConfig[] = R"(<root><uiFile v="tutorial_box_ui"/><arrowScene v="arrow_scene"/></root>)";

// The arrow's one node: 60 wide, 30 high.
class ArrowNode : public AE::ISceneNode {
public:
    QX::Vector2f getSize() const override { return {60.0f, 30.0f}; }
};

// The base fixture of tests that need a box and a game around it. The links read the members below
// each time they are called, so a test changes what the game answers just by assigning to top,
// menuShown or items, and reads what was asked of it from calls and notebookLocked.
class TutorialWorld : public ::testing::Test {
public:
    TutorialWorld() {
        // Both documents must be in place before makeBox() loads the box from them.
        files.addFile("tutorial_box_ui", kBoxWindow);
        files.addFile(TutorialMessageBox::kConfigName, kBoxConfig);
        std::strncpy(hall.name, "hall", View::kNameSize - 1);
        hall.id = 1;
        hall.position = {0.0f, 0.0f};
        // The fake services supply the links first, and the lambdas then replace those that the
        // tests control or record. They capture this fixture, so the links must not be used after
        // it is gone.
        links = linksOf(services);
        // Calls are recorded as text with their argument, as "fill 6", so a test can compare a
        // whole sequence at once.
        links.fillTargetTriggers = [this](int32_t trigger) { calls.push_back("fill " + std::to_string(trigger)); };
        links.clearTargetTriggers = [this] { calls.push_back("clear"); };
        links.activeView = [this] { return top; };
        links.isViewLoaded = [this](const View&) { return topLoaded; };
        links.inGameMenuShown = [this] { return menuShown; };
        links.notebookOpened = [this] { return notebookOpen; };
        links.itemHeld = [this](const std::string& name) {
            for (const std::string& held : items)
                if (held == name) return true;
            return false;
        };
        links.pressHintButton = [this] { calls.push_back("hint"); };
        // Only the latest value is kept and nothing goes into calls, so locking does not disturb
        // the sequences that tests compare.
        links.setNotebookLocked = [this](bool locked) { notebookLocked = locked; };
    }

    // The box over the links, loaded with the arrow scene of one node.
    std::unique_ptr<TutorialMessageBox> makeBox() {
        // The box is built over the links as the constructor or the test has set them by then.
        auto box = std::make_unique<TutorialMessageBox>(links);
        // Set before the load so that the arrow scene comes from here. A file name other than the
        // configured one yields no scene.
        box->sceneMaker = [](const std::string& file) -> AE::ISceneNode* {
            if (file != "arrow_scene") return nullptr;
            // The root is released from its smart pointer because the maker returns a raw one; the
            // caller is left to own it.
            AE::ISceneNode* root = QXTest::makeRoot("arrow").release();
            QXTest::addNode<ArrowNode>(*root, "arrow_sprite");
            return root;
        };
        // An EXPECT, since a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(box->load(TutorialMessageBox::kConfigName));
        return box;
    }

    // A trigger of the hall of that kind, id, centre and enabled flag.
    IBaseAreaTrigger& addTrigger(TriggerType type, int32_t id, QX::Vector2f centre, bool enabled = true,
                                 const std::string& applicableItem = "") {
        AreaTriggerDesc desc;
        desc.type = static_cast<int32_t>(type);
        // The trigger is always placed in the hall, so a test with the garden on top is sending
        // from a view that is not the current one.
        desc.viewId = hall.id;
        desc.triggerId = id;
        desc.centerX = centre.x;
        desc.centerY = centre.y;
        desc.enabled = enabled ? 1 : 0;
        desc.itemTriggerApplicableItemName = applicableItem;
        // The pool makes a trigger from its numeric type alone; the id, the centre and the rest
        // arrive with init(), which runs before the hall gets the trigger.
        IBaseAreaTrigger* trigger = pool.create(desc.type);
        EXPECT_NE(trigger, nullptr);
        trigger->init(desc);
        hall.addTrigger(trigger);
        return *trigger;
    }

    std::vector<std::string> takeCalls() {
        // Swapping with an empty list hands over the record and clears it in one step, so the next
        // check sees only the calls made after this one.
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    // Fixes the virtual screen at 1600 x 1000, the area in which the trigger centres of the tests
    // lie.
    QX::ConfigManager config{QXTest::platformOfSize({1600, 1000}), "en"};
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    QX::UIManager ui;
    FakeGameServices services;
    FeatureGameLinks links;
    // Declared before the hall, so the hall, which refers to triggers made here, is destroyed
    // first.
    TriggerPool pool;
    View hall;
    // The hall is on top, loaded and with nothing open over it: by default nothing in the world
    // keeps a part from showing.
    View* top = &hall;
    bool topLoaded = true;
    bool menuShown = false;
    bool notebookOpen = false;
    bool notebookLocked = false;
    std::vector<std::string> items;
    std::vector<std::string> calls;
};

}  // namespace HOG::Testing
