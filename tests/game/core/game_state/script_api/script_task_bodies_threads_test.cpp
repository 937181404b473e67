// Scene-node bodies against a view another thread holds: the record alone is kept, the scene is not
// touched, and the record is replayed once the view is free again.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/script_api/script_task_bodies_game.h"
#include "game/support/script_api_world.h"
#include "game/core/game_state/views/view_test_world.h"

namespace HOG::Testing {
namespace {

class ScriptTaskBodiesThreadsTest : public ViewTest {
protected:
    ScriptApiInstall api{game};
};

TEST_F(ScriptTaskBodiesThreadsTest, ABusyViewGetsTheRecordOnlyAndReplaysItLater) {
    describeFull();
    view.loadContent();
    ASSERT_TRUE(view.isLoaded());
    AE::ISceneNode* cup = AE::findSceneNode(view.sceneRoot(), "cup");
    ASSERT_NE(cup, nullptr);
    cup->setEnabled(true);

    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> lock(view.mutex());
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    LuaIntegration::setNodeEnable(kViewId, "cup", false);
    EXPECT_TRUE(cup->isEnabled());  // untouched while the other thread holds the view
    EXPECT_EQ(liveRecords(game.animationJournal), (std::vector<std::string>{"1 1 cup 0"}));
    release.set_value();
    holder.join();

    game.animationJournal.restore(view.sceneRoot(), kViewId);
    EXPECT_FALSE(cup->isEnabled());

    // The lock is recursive: a body called while this thread holds the view goes through.
    std::lock_guard<std::recursive_mutex> lock(view.mutex());
    LuaIntegration::setNodeEnable(kViewId, "cup", true);
    EXPECT_TRUE(cup->isEnabled());
}

}  // namespace
}  // namespace HOG::Testing
