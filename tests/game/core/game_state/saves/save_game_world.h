// A small running game for the saved-game tests: a trigger pool with one live trigger of each kind
// at known blocks, a few items (a group, a part, a multi-use item), a two-record journal, four
// views (two locations, two close-ups) with one extension, notebook pages, a tutorial and a cut
// scene, wired into SaveGameParts with the hub's steps recorded.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/triggers/animation_trigger.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/cut_scenes/cut_scene.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/triggers/item_trigger.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/notebook/sized_scene_node.h"
#include "game/core/game_state/saves/save_load_game_progress_system.h"
#include "game/core/game_state/views/test_view_extension.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "game/core/game_state/triggers/trigger_pool.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_part.h"
#include "game/core/game_state/views/view.h"

namespace HOGTest {

// Builds one small, fully populated game state in its constructor and lends it out through
// parts(), which fills a SaveGameParts with pointers to the members and with lambdas that capture
// this. The world therefore has to outlive the parts and stay at the same address. Callbacks that
// stand for game actions append a line to calls, so the order of steps can be compared afterwards,
// and some also change stack, resume or extension. Values differ between neighbouring fields and
// blocks so that a mix-up shows.
struct SaveGameWorld {
    // The kinds by block: block k holds the trigger of TriggerType k.
    HOG::AreaTrigger* area = nullptr;
    HOG::TriggerObject* object = nullptr;
    HOG::TransitionTrigger* transition = nullptr;
    HOG::ItemTrigger* item = nullptr;
    HOG::AnimationTrigger* animation = nullptr;
    HOG::HOSItemTrigger* hos = nullptr;

    HOG::TriggerPool pool;
    HOG::InventoryItemFactory items;
    // Borrowed pointers to items allocated from the factory above, not owned here.
    std::vector<HOG::InventoryItem*> held;
    HOG::AnimationStateJournal journal;
    std::array<int32_t, HOG::SaveGameParts::kStateAreaValues> area4096{};
    // Owns the views, while views and stack hold plain pointers to them. Each view has its own
    // heap allocation, so those pointers stay good when this vector grows.
    std::vector<std::unique_ptr<HOG::View>> viewStore;
    std::vector<HOG::View*> views;
    // Live view stack, bottom first: closeAllViews empties it and pushAndActivate appends to it.
    std::vector<HOG::View*> stack;
    HOG::NotebookUI notebook;
    std::vector<std::unique_ptr<HOG::Tutorial>> tutorials;
    HOG::CutScene cutScene;
    HOG::TestViewExtension extension;
    uint32_t mode = 0;
    // Written only by the setCutSceneResume callback, so it shows what was last passed there.
    bool resume = false;
    std::string path;
    std::vector<std::string> calls;

    explicit SaveGameWorld(std::string savePath) : path(std::move(savePath)) {
        // Ascending creation is what makes the block index equal the type. The static_casts below
        // are unchecked and depend on it, so a different order would give pointers of the wrong
        // type.
        for (int32_t type = 0; type <= 5; ++type) pool.create(type);
        area = static_cast<HOG::AreaTrigger*>(pool.triggerAt(0));
        object = static_cast<HOG::TriggerObject*>(pool.triggerAt(1));
        transition = static_cast<HOG::TransitionTrigger*>(pool.triggerAt(2));
        item = static_cast<HOG::ItemTrigger*>(pool.triggerAt(3));
        animation = static_cast<HOG::AnimationTrigger*>(pool.triggerAt(4));
        hos = static_cast<HOG::HOSItemTrigger*>(pool.triggerAt(5));
        // Shared fields vary with the block where possible: block 3 gets triggerId 13, center
        // (4.5, 2.5), dead 1 and state[2] 3.
        for (uint32_t i = 0; i < 6; ++i) {
            HOG::IBaseAreaTrigger* t = pool.triggerAt(i);
            t->viewId = 1;
            t->triggerId = static_cast<int32_t>(10 + i);
            t->center = {1.5f + static_cast<float>(i), 2.5f};
            t->size = {30.0f, 40.0f};
            t->angle = 45.0f;
            t->enabled = 1;
            // Alternates by block, so 0, 2 and 4 get 0 while 1, 3 and 5 get 1.
            t->dead = static_cast<int32_t>(i % 2);
            t->state[0] = 7;
            t->state[1] = -8;
            t->state[2] = static_cast<int32_t>(i);
            t->cursorType = 3;
            HOG::IBaseAreaTrigger::setText(t->backlightParticleFX, "glow.qxp");
            t->debug = 0;
            t->useByHints = true;
        }
        HOG::IBaseAreaTrigger::setText(area->applicableItemName, "key");
        HOG::IBaseAreaTrigger::setText(object->sceneNode, "vase");
        HOG::IBaseAreaTrigger::setText(transition->targetLocation, "location02");
        transition->singleUse = true;
        HOG::IBaseAreaTrigger::setText(transition->itemSceneNode, "door_open");
        // Relative trigger numbers are taken from the triggerId range 10 to 15 set in the loop,
        // not from block indexes; 12 is this transition's own id.
        transition->relativeTrigger = 12;
        HOG::IBaseAreaTrigger::setText(item->itemName, "lamp");
        HOG::IBaseAreaTrigger::setText(item->applicableItemName, "oil");
        item->applicableObjectId = 11;
        HOG::IBaseAreaTrigger::setText(item->animation, "lamp_anim");
        HOG::IBaseAreaTrigger::setText(item->itemSceneNode, "lamp_node");
        HOG::IBaseAreaTrigger::setText(item->message, "needs oil");
        item->delay = 0.25f;
        item->wrongItemId[0] = 4;
        item->wrongItemId[1] = 5;
        HOG::IBaseAreaTrigger::setText(item->wrongItemMessage[0], "not that");
        HOG::IBaseAreaTrigger::setText(item->wrongItemMessage[1], "nor that");
        // 14 is the animation trigger's id, and the animation below points back with 13, the id of
        // this item trigger.
        item->relativeTrigger = 14;
        item->enableAnimationNodes = false;
        HOG::IBaseAreaTrigger::setText(animation->animation, "clock");
        animation->enableAnimationNodes = true;
        animation->playReverse = true;
        animation->relativeTrigger = 13;
        animation->delay = 1.5f;
        animation->multipleUse = true;
        HOG::IBaseAreaTrigger::setText(animation->itemSceneNode, "hands");
        HOG::IBaseAreaTrigger::setText(hos->itemSceneNode, "feather");
        hos->activatedInHOS = true;
        hos->partOfGroup = 2;
        // Has to match the number of slots filled below, which hold the ids of blocks 0, 1 and 2.
        hos->relativeTriggerCount = 3;
        hos->relativeTriggers[0] = 10;
        hos->relativeTriggers[1] = 11;
        hos->relativeTriggers[2] = 12;

        HOG::InventoryItem* group = items.allocateItem();
        group->id = 100;
        HOG::InventoryItem::setText(group->name, "amulet");
        HOG::InventoryItem::setText(group->spriteFile, "items.png");
        HOG::InventoryItem::setText(group->spriteTable, "items.qxt");
        group->isGroup = true;
        group->held = true;
        // One part of three, so the group is neither empty nor complete.
        group->partsHeld = 1;
        group->maxItemsInGroupNum = 3;
        HOG::InventoryItem* part = items.allocateItem();
        part->id = 101;
        HOG::InventoryItem::setText(part->name, "amulet_part1");
        // Matches the group's name, which is the link between the two items; the part's own held
        // flag is not set here.
        HOG::InventoryItem::setText(part->partOfGroup, "amulet");
        HOG::InventoryItem* multi = items.allocateItem();
        multi->id = 102;
        HOG::InventoryItem::setText(multi->name, "matches");
        multi->held = true;
        // Kept different from multiUseCounter so that swapping the two fields would be noticed.
        multi->usesLeft = 2;
        multi->multiUseCounter = 3;
        // Lists exactly the items whose held flag was set above; keep the two in step when adding
        // an item.
        held = {group, multi};

        journal.add(HOG::AnimationStateRecord(1, HOG::AnimationStateRecord::kEnable, "door", 1));
        journal.add(HOG::AnimationStateRecord(2, HOG::AnimationStateRecord::kPlay, "clock"));

        // Values 0 to 11 become 100 to 111; the rest stay zero from the member's initializer.
        for (int i = 0; i < 12; ++i) area4096[static_cast<size_t>(i)] = 100 + i;

        const int32_t types[4] = {0, HOG::View::kTypeCloseUp, HOG::View::kTypeCloseUp, 0};
        for (int i = 0; i < 4; ++i) {
            viewStore.push_back(std::make_unique<HOG::View>());
            viewStore.back()->id = i + 1;
            viewStore.back()->type = types[i];
            views.push_back(viewStore.back().get());
        }
        // The extension and view 4 point at each other. That view is left off the starting stack,
        // and the three flags are the opposite of what remakeExtensions sets.
        extension.owner = views[3];
        extension.suspendable = true;
        extension.suspendRequest = false;
        extension.finished = true;
        views[3]->extension = &extension;
        stack = {views[0], views[1], views[2]};

        // Two records of 150 on pages of 400 with a gap of 10: both on page 1, which is then full
        // at 320.
        auto section = std::make_unique<HOG::NotebookSection>();
        section->name = "notes";
        section->pageSize = {300.0f, 400.0f};
        section->recordsDistance = 10.0f;
        section->makeScene = HOGTest::SizedScenes{{{"first_clue_xml", 150.0f}, {"second_clue_xml", 150.0f}}};
        section->declareRecord("first_clue_xml", "first_clue", false);
        section->declareRecord("second_clue_xml", "second_clue", false);
        // The move leaves section null, so it must be fully configured before this; afterwards the
        // records are reached through the notebook by section name.
        notebook.setSection(std::move(section));
        notebook.pushRecordImmediately("notes", "first_clue");
        notebook.pushRecordImmediately("notes", "second_clue");

        tutorials.push_back(std::make_unique<HOG::Tutorial>("tutorial0_xml"));
        for (int i = 0; i < 3; ++i) tutorials[0]->addPart(std::make_unique<HOG::TutorialPart>());
        // The parts must be added first. Two of the three are stepped into, which leaves one still
        // to come and makes currentPart below refer to part 1.
        tutorials[0]->advance();
        tutorials[0]->advance();  // part 1 current, next index 2
        tutorials[0]->enabled = true;
        tutorials[0]->currentPart->windowClosed = true;

        cutScene.restore("cutscene_intro_xml", 4);
        mode = 1;
    }

    HOG::SaveGameParts parts() {
        HOG::SaveGameParts p;
        p.triggers = &pool;
        p.items = &items;
        p.heldItems = &held;
        p.journal = &journal;
        // The 32-bit values are exposed as raw bytes, four per value, in the machine's own byte
        // order.
        p.stateArea = reinterpret_cast<uint8_t*>(area4096.data());
        p.views = views;
        p.notebook = &notebook;
        p.tutorials = &tutorials;
        p.cutScene = &cutScene;
        p.mode = [this] { return mode; };
        p.setCutSceneResume = [this](bool on) { resume = on; };
        p.savePath = [this] { return path; };
        // Returns a copy, so a caller can keep walking the old stack after closeAllViews has
        // cleared the live one.
        p.viewStack = [this] { return stack; };
        p.lock = [this] { calls.push_back("lock"); };
        p.unlock = [this] { calls.push_back("unlock"); };
        p.flushTasks = [this] { calls.push_back("flush"); };
        p.resetState = [this] { calls.push_back("reset"); };
        // Really empties the stack, so later pushes rebuild it from the bottom.
        p.closeAllViews = [this] {
            calls.push_back("close");
            stack.clear();
        };
        p.unloadContent = [this](HOG::View& v) { calls.push_back("unload " + std::to_string(v.id)); };
        p.deactivateView = [this](HOG::View& v) { calls.push_back("deactivate " + std::to_string(v.id)); };
        // Raises visits as well as pushing, so a count written to the view before this call ends
        // up one too high; with 5 written first, the view ends with 6.
        p.pushAndActivate = [this](HOG::View& v) {
            calls.push_back("push " + std::to_string(v.id));
            ++v.visits;
            stack.push_back(&v);
        };
        p.hideTutorialBox = [this] { calls.push_back("hide tutorial box"); };
        // Builds nothing new: it resets the one extension to flags opposite to the constructor's.
        // Extension state applied before this call is overwritten, while state applied after it
        // survives.
        p.remakeExtensions = [this] {
            calls.push_back("remake extensions");
            extension.suspendable = false;
            extension.finished = false;
            extension.suspendRequest = true;
        };
        return p;
    }
};

}  // namespace HOGTest
