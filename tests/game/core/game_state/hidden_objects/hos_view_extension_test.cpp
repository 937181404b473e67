// The hidden-object scene's list of items to find: which items of its view join and leave it, what
// it tells the game as they do, and its finish once the last one is found.
#include "game/core/game_state/hidden_objects/hos_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/hub/view_extension_classes.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/triggers/trigger_test_fixture.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/core/game_state/views/view_factory.h"

namespace HOG::Testing {
namespace {

namespace Names = HOG::ScriptNames;
using Strings = std::vector<std::string>;

class HOSViewExtensionTest : public TriggerTest {
protected:
    void SetUp() override {
        TriggerTest::SetUp();
        scene.owner = &view;
        game.viewIds[&view] = kViewId;
    }

    HOSItemTrigger& item(int32_t triggerId, const char* node, int32_t enabled) {
        AreaTriggerDesc desc;
        desc.enabled = enabled;
        desc.hosItemTriggerItemSceneNode = node;
        define(Names::kOnActivatedInHiddenObjectScene, triggerId);
        define(Names::kOnActionDone, triggerId);
        return add<HOSItemTrigger>(desc, triggerId, static_cast<int32_t>(TriggerType::HOSItem));
    }

    HOSViewExtension scene;
};

TEST_F(HOSViewExtensionTest, EnabledItemsJoinTheListAndAFoundOneLeavesItHidden) {
    HOSItemTrigger& spoon = item(2, "spoon", 1);
    HOSItemTrigger& fork = item(3, "fork", 0);
    // Another kind of trigger is no item to find.
    AreaTriggerDesc plain;
    plain.enabled = 1;
    add<IBaseAreaTrigger>(plain, 4, static_cast<int32_t>(TriggerType::Area));
    game.calls.clear();

    scene.reset();
    EXPECT_TRUE(spoon.active);
    EXPECT_FALSE(fork.active);
    EXPECT_EQ(takeCalls(), (Strings{script(Names::kOnActivatedInHiddenObjectScene, 2), "message 15"}));
    // Nothing changed: nothing is said again.
    scene.update(0.1f);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(scene.getType(), IViewExtension::kTypeHiddenObjectScene);

    // The story enables the second item later: it joins at the next frame and answers clicks.
    fork.enabled = 1;
    scene.update(0.1f);
    EXPECT_TRUE(fork.active);
    EXPECT_EQ(takeCalls(), (Strings{script(Names::kOnActivatedInHiddenObjectScene, 3), "message 15"}));

    // Found: off the list, its node hidden through the journal.
    spoon.onClick();
    takeCalls();
    scene.update(0.1f);
    EXPECT_FALSE(spoon.active);
    EXPECT_EQ(takeCalls(), (Strings{"setNodeEnabled 1 spoon 0", "message 15"}));
    EXPECT_FALSE(scene.finished);
    // A found item is not found twice.
    spoon.onClick();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(HOSViewExtensionTest, TheLastFoundItemFinishesTheSceneOnce) {
    HOSItemTrigger& spoon = item(2, "spoon", 1);
    game.runLua("define('__GeneratedL1_onViewExtensionFinished')");
    scene.reset();
    spoon.onClick();
    game.calls.clear();

    scene.update(0.1f);
    EXPECT_TRUE(scene.finished);
    EXPECT_TRUE(scene.suspended());
    const Strings calls = takeCalls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "setNodeEnabled 1 spoon 0");
    EXPECT_EQ(calls[1], "message 15");
    EXPECT_EQ(calls[2], "callScriptFunction __GeneratedL1_onViewExtensionFinished");
    EXPECT_EQ(calls[3], "script __GeneratedL1_onViewExtensionFinished");

    // Finished (also as a saved game brings it back): it does not finish again.
    scene.update(0.1f);
    scene.reset();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(HOSViewExtensionTest, AnItemTakenOffByTheStoryLeavesWithItsNodeAndAViewWithoutItemsNeverFinishes) {
    scene.reset();
    scene.update(0.1f);
    EXPECT_FALSE(scene.finished);
    EXPECT_TRUE(takeCalls().empty());

    HOSItemTrigger& spoon = item(2, "spoon", 1);
    scene.reset();
    takeCalls();
    // Disabled by the story, not found: it leaves the list but stays in the picture.
    spoon.enabled = 0;
    scene.update(0.1f);
    EXPECT_FALSE(spoon.active);
    EXPECT_EQ(takeCalls(), (Strings{"message 15"}));
    EXPECT_FALSE(scene.finished);

    // Without an owner view there is no list.
    HOSViewExtension alone;
    spoon.enabled = 1;
    alone.reset();
    EXPECT_FALSE(spoon.active);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(HOSViewExtensionTest, TheViewFactoryMakesItByItsClassNameOnceTheHubHasRegisteredIt) {
    ViewFactory factory;
    View hall;
    // The views do not know the features above them: without the hub's maker the name makes nothing.
    ASSERT_TRUE(ViewFactory::registerExtensionMaker("HOSViewExtension", nullptr));
    EXPECT_EQ(factory.createViewExtension(hall, "HOSViewExtension", ""), nullptr);
    EXPECT_FALSE(ViewFactory::registerExtensionMaker("NoSuchViewExtension", nullptr));
    registerViewExtensionClasses();
    IViewExtension* made = factory.createViewExtension(hall, "HOSViewExtension", "");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<HOSViewExtension*>(made), nullptr);
    EXPECT_EQ(made->owner, &hall);
    EXPECT_EQ(hall.extension, made);
    EXPECT_EQ(made->getType(), IViewExtension::kTypeHiddenObjectScene);
}

}  // namespace
}  // namespace HOG::Testing
