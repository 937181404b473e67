// The loader's creators for the progress bar, scroll area and list view kinds.
#include "ui/ui_scrolling_widget_kinds.h"

#include <memory>

#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"

namespace QX {

namespace {

// A list view's items live in its scroll area "childScrollArea", which takes the scroll-area keys of
// the list view's own table.
void linkListScrollArea(LuaScript& script, UIWidget& w) {
    auto* list = dynamic_cast<UIListView*>(&w);
    if (!list) return;
    UIWidget* found = w.findChild("childScrollArea");
    if (found) {
        auto* area = dynamic_cast<UIScrollArea*>(found);
        if (!area) return;
        area->loadProperties(script);
        // A table that builds the area itself gets it linked, or its items would have nowhere to go.
        if (!list->scrollArea) list->setScrollArea(area);
        return;
    }
    auto area = std::make_unique<UIScrollArea>("childScrollArea", &w);
    area->hideStateDuration = w.hideStateDuration;
    area->loadProperties(script);
    // Hidden with the list for the same reason as a caption: the list's own states stop the default one.
    area->addDefaultHideState();
    area->addDefaultIdleState();
    list->setScrollArea(area.release());
}

}  // namespace

void registerScrollingWidgetKinds(UIManager& ui) {
    ui.registerWidgetKind("UIProgressBar", [](LuaScript&, const std::string& id, UIWidget* parent) {
        return std::make_unique<UIProgressBar>(id, parent);
    });
    ui.registerWidgetKind("UIScrollArea", [](LuaScript&, const std::string& id, UIWidget* parent) {
        return std::make_unique<UIScrollArea>(id, parent);
    });
    ui.registerWidgetKind(
        "UIListView",
        [](LuaScript&, const std::string& id, UIWidget* parent) { return std::make_unique<UIListView>(id, parent); },
        linkListScrollArea);
}

}  // namespace QX
