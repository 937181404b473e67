// The hub's view operations forwarded to a real view: its description, the visit count and pending
// activation, the active test, the scene and the window.
#include "game/core/game_state/views/view_access.h"

#include <gtest/gtest.h>

#include "animationeditor/scene_node.h"
#include "ui/ui_widget.h"
#include "view_test_world.h"

namespace HOG::Testing {
namespace {

// ViewTest supplies the view, the game around it and the helpers that fill them. The tests act
// through access and then look at the view's own fields, so each forwarded call is checked on the
// real object.
class ViewAccessTest : public ViewTest {
protected:
    ViewAccess access;
};

TEST_F(ViewAccessTest, ForwardsTheDescription) {
    describeFull();
    EXPECT_EQ(access.id(view), kViewId);
    EXPECT_EQ(access.name(view), "Hall");
    EXPECT_EQ(access.type(view), GameViewAccess::kLocation);
    // Changed directly on the view: access has to read the type anew on each call.
    view.type = View::kTypeCloseUp;
    EXPECT_EQ(access.type(view), GameViewAccess::kCloseUp);
    const QX::Rect rect = access.rect(view);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 900);
    EXPECT_EQ(rect.bottom, 650);
    EXPECT_TRUE(access.containsPoint(view, 100, 50));
    // The right edge is outside while the left and top edges are inside. 60 lies between 50 and
    // 650, so x alone decides.
    EXPECT_FALSE(access.containsPoint(view, 900, 60));
    EXPECT_FALSE(access.closesOnOutsideClick(view));
}

TEST_F(ViewAccessTest, ActivationCountsTheVisitAndRunsOnceLoaded) {
    describeFull();
    game.runLua("define('__Generated_L1_onActivate')");
    access.activate(view);
    EXPECT_EQ(view.visits, 1);
    EXPECT_TRUE(view.activationPending);
    // Activation stays pending through an update without content, and through loading too; the
    // first render after loading completes it. The visit was already counted by activate.
    access.update(view, 0.0f);
    EXPECT_FALSE(access.isActive(view));
    view.loadContent();
    EXPECT_FALSE(access.isActive(view));
    access.render(view);
    EXPECT_TRUE(access.isActive(view));
    access.activate(view);  // a return from a close-up counts too
    EXPECT_EQ(view.visits, 2);

    ASSERT_NE(access.scene(view), nullptr);
    EXPECT_TRUE(access.scene(view)->isPlaying());
    access.stopScene(view);
    EXPECT_FALSE(access.scene(view)->isPlaying());
    access.renderWindow(view);

    access.deactivate(view);
    EXPECT_FALSE(access.isActive(view));
    EXPECT_EQ(view.uiWindow()->enabled, 0);
}

TEST_F(ViewAccessTest, FindsAndSwitchesTriggers) {
    auto& trigger = add<AreaTrigger>({}, 4, 0);
    EXPECT_EQ(access.findTrigger(view, 4), &trigger);
    EXPECT_EQ(access.findTrigger(view, 5), nullptr);
    // Switching takes the trigger itself, so callers look it up by id first and must handle the
    // null that an unknown id gives.
    access.setTriggerEnabled(trigger, true);
    EXPECT_EQ(trigger.enabled, 1);
    access.setTriggerEnabled(trigger, false);
    EXPECT_EQ(trigger.enabled, 0);
    EXPECT_EQ(access.extension(view), nullptr);
}

}  // namespace
}  // namespace HOG::Testing
