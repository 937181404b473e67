// A view shared with a loading thread: a view locked elsewhere is skipped by the frame, its
// deactivation leaves the window alone, and a load on another thread activates in the next frame.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_access.h"
#include "ui/ui_widget.h"
#include "view_test_world.h"

namespace HOG::Testing {
namespace {

// Holds the view's lock on a thread of its own until released.
class LockHolder {
public:
    // Returns only once the helper thread owns the lock, so the lines after it in a test meet a
    // busy view. It has to be another thread: the mutex is recursive, so the test's own thread
    // could simply lock it again.
    explicit LockHolder(View& view)
        : mThread([this, &view] {
              std::lock_guard<std::recursive_mutex> lock(view.mutex());
              mLocked.set_value();
              mRelease.get_future().wait();
          }) {
        mLocked.get_future().wait();
    }
    ~LockHolder() { release(); }
    void release() {
        // After the first release the thread is no longer joinable, so the destructor may follow
        // an explicit call. Setting the promise a second time would throw.
        if (!mThread.joinable()) return;
        mRelease.set_value();
        mThread.join();
    }

private:
    std::promise<void> mLocked;
    std::promise<void> mRelease;
    // Declared last because members are built in declaration order, and the thread uses both
    // promises as soon as it starts.
    std::thread mThread;
};

class ViewThreadsTest : public ViewTest {};

TEST_F(ViewThreadsTest, AViewLockedElsewhereIsNeitherUpdatedNorDrawnAndActivatesAfterwards) {
    describeFull();
    JournalExtension extension(game.calls);
    view.extension = &extension;
    game.runLua("define('__Generated_L1_onActivate')");
    view.loadContent();
    view.activationPending = true;
    // Empties the journal, so that the check under the lock sees only calls made by the skipped
    // frame.
    takeCalls();
    {
        LockHolder holder(view);
        view.update(0.1f);
        view.render();
        EXPECT_TRUE(view.activationPending);
        EXPECT_FALSE(view.active);
        EXPECT_EQ(extension.updates, 0);
        EXPECT_TRUE(takeCalls().empty());
    }
    // The pending activation survived the skipped frame; this one update both activates the view
    // and updates the extension once.
    view.update(0.1f);
    EXPECT_TRUE(view.active);
    EXPECT_EQ(extension.updates, 1);
    // The extension is a local of this test, while the view belongs to the fixture and outlives
    // it, so the pointer is cleared first.
    view.extension = nullptr;
}

TEST_F(ViewThreadsTest, ABusyViewTakesNoClickUntilItsLockIsFree) {
    AreaTriggerDesc desc;
    desc.centerX = 50;
    desc.centerY = 50;
    desc.sizeX = 40;
    desc.sizeY = 40;
    desc.enabled = 1;
    add<AreaTrigger>(desc, 1, 0);
    define(ScriptNames::kAreaOnClick, 1);
    view.loadContent();
    ViewAccess access;
    InputSnapshot click;
    click.x = click.downX = 50;
    click.y = click.downY = 50;
    click.leftReleased = true;
    takeCalls();
    {
        LockHolder holder(view);
        EXPECT_EQ(access.processInput(view, click), 0);
        EXPECT_TRUE(takeCalls().empty());
    }
    // The same snapshot is offered again and is now taken: the click at (50, 50) is the centre of
    // the 40 x 40 area.
    EXPECT_EQ(access.processInput(view, click), 1);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{script(ScriptNames::kAreaOnClick, 1)}));
}

TEST_F(ViewThreadsTest, DeactivationLeavesTheWindowOfABusyViewAlone) {
    describeFull();
    view.loadContent();
    view.uiWindow()->enable();
    view.active = true;
    {
        LockHolder holder(view);
        view.deactivate();
    }
    EXPECT_FALSE(view.active);
    EXPECT_EQ(view.uiWindow()->enabled, 1);
    // Called with active already false, it still disables the window, so a later call finishes
    // what the busy one left out.
    view.deactivate();
    EXPECT_EQ(view.uiWindow()->enabled, 0);
}

TEST_F(ViewThreadsTest, TheHubSkipsTheSceneAndWindowOfABusyView) {
    describeFull();
    view.loadContent();
    ViewAccess access;
    {
        LockHolder holder(view);
        access.stopScene(view);
        access.renderWindow(view);
        EXPECT_TRUE(view.sceneRoot()->isPlaying());
    }
    access.stopScene(view);
    EXPECT_FALSE(view.sceneRoot()->isPlaying());
}

TEST_F(ViewThreadsTest, ALoadOnAnotherThreadIsSeenByTheFrame) {
    ViewDesc desc;
    desc.id = kViewId;
    desc.sceneFile = "view_scene_xml";
    view.initFromDesc(desc);
    game.runLua("define('__Generated_L1_onActivate')");
    view.activationPending = true;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        view.loadContent();
        done.store(true);
    });
    while (!done.load()) {
        view.update(0.01f);
        view.render();
    }
    loader.join();
    // The load may finish after the loop's last update, so one more frame is needed to be sure
    // that it is activated.
    view.update(0.01f);
    EXPECT_TRUE(view.isLoaded());
    EXPECT_TRUE(view.active);
    ASSERT_NE(view.sceneRoot(), nullptr);
    EXPECT_TRUE(view.sceneRoot()->isPlaying());
}

}  // namespace
}  // namespace HOG::Testing
