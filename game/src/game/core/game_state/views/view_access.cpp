// Forwarding the hub's view operations to the views.
#include "game/core/game_state/views/view_access.h"

#include <mutex>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/views/view.h"
#include "ui/ui_widget.h"

namespace HOG {

int32_t ViewAccess::id(const View& view) const { return view.id; }

const std::string& ViewAccess::name(const View& view) const { return view.nameString(); }

// Any type other than kTypeCloseUp counts as a location.
int32_t ViewAccess::type(const View& view) const { return view.isCloseUp() ? kCloseUp : kLocation; }

bool ViewAccess::isLoaded(const View& view) const { return view.isLoaded(); }

// Unloading does not clear the view's active flag, so the loaded state is tested as well; an
// unloaded view reads as inactive.
bool ViewAccess::isActive(const View& view) const { return view.isLoaded() && view.active; }

// Corners, not a size: position (100, 50) with size (200, 100) gives 100, 50, 300, 150.
QX::Rect ViewAccess::rect(const View& view) const {
    return {view.position.x, view.position.y, view.position.x + view.size.x, view.position.y + view.size.y};
}

bool ViewAccess::containsPoint(const View& view, int32_t x, int32_t y) const {
    return view.containsPoint({static_cast<float>(x), static_cast<float>(y)});
}

bool ViewAccess::closesOnOutsideClick(const View& view) const { return view.closeOnOutsideClick; }

void ViewAccess::update(View& view, float dt) { view.update(dt); }

void ViewAccess::render(View& view) { view.render(); }

// The lock is held through the drawing, so the loading thread cannot remove the window halfway. A
// busy or unloaded view draws no window this frame.
void ViewAccess::renderWindow(View& view) {
    std::unique_lock<std::recursive_mutex> lock(view.mutex(), std::try_to_lock);
    if (!lock.owns_lock() || !view.isLoaded()) return;
    if (QX::UIWidget* window = view.uiWindow()) window->renderTree(true);
}

int32_t ViewAccess::processInput(View& view, const InputSnapshot& input) {
    // A view the streamer is loading right now takes no input this frame.
    std::unique_lock<std::recursive_mutex> lock(view.mutex(), std::try_to_lock);
    if (!lock.owns_lock()) return 0;
    return view.processInput(input);
}

// Counts the visit and leaves a request; View::activate runs from the next update or render that
// finds the view loaded. Two calls before then count two visits but activate once.
void ViewAccess::activate(View& view) {
    ++view.visits;
    view.activationPending = true;
}

void ViewAccess::deactivate(View& view) { view.deactivate(); }

AE::ISceneNode* ViewAccess::scene(View& view) { return view.sceneRoot(); }

// View::activate plays a stopped scene again.
void ViewAccess::stopScene(View& view) {
    std::unique_lock<std::recursive_mutex> lock(view.mutex(), std::try_to_lock);
    if (!lock.owns_lock()) return;
    if (AE::ISceneNode* root = view.sceneRoot()) root->stop();
}

IViewExtension* ViewAccess::extension(View& view) { return view.extension; }

// Trigger ids are signed in the view, so 0xFFFFFFFF looks for the id -1.
IBaseAreaTrigger* ViewAccess::findTrigger(View& view, uint32_t triggerId) {
    return view.findTrigger(static_cast<int32_t>(triggerId));
}

// Sets the field and nothing more; a highlight picks the change up at its next update.
void ViewAccess::setTriggerEnabled(IBaseAreaTrigger& trigger, bool enabled) { trigger.enabled = enabled ? 1 : 0; }

// Waits for the lock where dropObject gives up, so a take is not lost, but the caller stands still
// until a running load ends.
void ViewAccess::takeObject(View& view, IBaseAreaTrigger& trigger) {
    std::lock_guard<std::recursive_mutex> lock(view.mutex());
    view.takeObject(&trigger);
}

// A view held by another thread is being loaded there, so it carries nothing to drop; waiting for it
// would stall the frame behind the loader (a view change drops at once).
void ViewAccess::dropObject(View& view, IBaseAreaTrigger* trigger, bool immediately) {
    std::unique_lock<std::recursive_mutex> lock(view.mutex(), std::try_to_lock);
    if (!lock.owns_lock()) return;
    view.dropObject(trigger, immediately);
}

}  // namespace HOG
