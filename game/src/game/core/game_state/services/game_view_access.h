// What the game hub asks of a view on its stack: the view's own operations, reached through this
// seam so the hub builds and is tested apart from the view class. The game installs the one that
// forwards to HOG::View; tests install their own.
#pragma once

#include <cstdint>
#include <string>

#include "base/rect.h"

namespace AE {
class ISceneNode;
}

namespace HOG {

class IBaseAreaTrigger;
class IViewExtension;
class View;
struct InputSnapshot;

class GameViewAccess {
public:
    // The view types.
    static constexpr int32_t kLocation = 0;
    static constexpr int32_t kCloseUp = 1;

    virtual ~GameViewAccess() = default;

    virtual int32_t id(const View& view) const = 0;
    virtual const std::string& name(const View& view) const = 0;
    virtual int32_t type(const View& view) const = 0;
    virtual bool isLoaded(const View& view) const = 0;
    // Loaded and its activation has run.
    virtual bool isActive(const View& view) const = 0;
    // The view's rectangle on the virtual screen.
    virtual QX::Rect rect(const View& view) const = 0;
    virtual bool containsPoint(const View& view, int32_t x, int32_t y) const = 0;
    // The view's "CloseViewOnOutsideAreaClick" setting.
    virtual bool closesOnOutsideClick(const View& view) const = 0;

    virtual void update(View& view, float dt) = 0;
    virtual void render(View& view) = 0;
    // Try-locks the view and, when it is loaded and has a UI window, draws the window unmasked.
    virtual void renderWindow(View& view) = 0;
    // The view's input (the extension first, then its triggers); 0 when nothing took it.
    virtual int32_t processInput(View& view, const InputSnapshot& input) = 0;
    // Visits + 1 and the activation pending (it runs once the view is loaded).
    virtual void activate(View& view) = 0;
    virtual void deactivate(View& view) = 0;

    virtual AE::ISceneNode* scene(View& view) = 0;
    // Stops the view's scene with its subtree; nothing without a scene.
    virtual void stopScene(View& view) = 0;
    virtual IViewExtension* extension(View& view) = 0;

    // The view's trigger of that id, or null.
    virtual IBaseAreaTrigger* findTrigger(View& view, uint32_t triggerId) = 0;
    virtual void setTriggerEnabled(IBaseAreaTrigger& trigger, bool enabled) = 0;
    virtual void takeObject(View& view, IBaseAreaTrigger& trigger) = 0;
    // The carried object's trigger or null, and whether it drops at once.
    virtual void dropObject(View& view, IBaseAreaTrigger* trigger, bool immediately) = 0;
};

}  // namespace HOG
