// The game hub's way to its stacked views, forwarding to HOG::View.
#pragma once

#include "game/core/game_state/services/game_view_access.h"

namespace HOG {

class ViewAccess : public GameViewAccess {
public:
    int32_t id(const View& view) const override;
    const std::string& name(const View& view) const override;
    int32_t type(const View& view) const override;
    bool isLoaded(const View& view) const override;
    bool isActive(const View& view) const override;
    QX::Rect rect(const View& view) const override;
    bool containsPoint(const View& view, int32_t x, int32_t y) const override;
    bool closesOnOutsideClick(const View& view) const override;

    void update(View& view, float dt) override;
    void render(View& view) override;
    void renderWindow(View& view) override;
    // Skipped (0) while the view's lock is held elsewhere.
    int32_t processInput(View& view, const InputSnapshot& input) override;
    void activate(View& view) override;
    void deactivate(View& view) override;

    AE::ISceneNode* scene(View& view) override;
    // Skipped while the view is busy loading (a loading scene is neither updated nor drawn anyway).
    void stopScene(View& view) override;
    IViewExtension* extension(View& view) override;

    IBaseAreaTrigger* findTrigger(View& view, uint32_t triggerId) override;
    void setTriggerEnabled(IBaseAreaTrigger& trigger, bool enabled) override;
    void takeObject(View& view, IBaseAreaTrigger& trigger) override;
    void dropObject(View& view, IBaseAreaTrigger* trigger, bool immediately) override;
};

}  // namespace HOG
