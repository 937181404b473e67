// The hidden-object scene of a view, as far as the story needs it: the view's hidden-object items
// are on its list while they wait to be found, and a found one leaves the list with its node hidden.
#pragma once

#include "game/core/game_state/views/view_extension.h"

namespace HOG {

class HOSViewExtension : public IViewExtension {
public:
    void render() override {}
    // The list is brought in line every frame, so an item the story enables later joins it.
    void update(float) override { refresh(); }
    void reset() override { refresh(); }
    void onDeactivate() override {}
    void onLoad() override {}
    void onUnload() override {}
    int32_t getType() const override { return kTypeHiddenObjectScene; }
    void loadConfig(const char*) override {}

    // Every enabled, alive hidden-object item of the owner view becomes active (its
    // onActivatedInHOS script runs once as it joins); one that is no longer enabled and alive leaves
    // the list, and when it was found its node is hidden. A change sends message 15. Once the view's
    // last item is found the scene finishes.
    void refresh();
};

}  // namespace HOG
