// The loader's creators for the progress bar, scroll area and list view kinds.
#include "ui/ui_scrolling_widget_kinds.h"

#include <memory>

#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"

namespace QX {

void registerScrollingWidgetKinds(UIManager& ui) {
    ui.registerWidgetKind("UIProgressBar", [](LuaScript&, const std::string& id, UIWidget* parent) {
        return std::make_unique<UIProgressBar>(id, parent);
    });
    ui.registerWidgetKind("UIScrollArea", [](LuaScript&, const std::string& id, UIWidget* parent) {
        return std::make_unique<UIScrollArea>(id, parent);
    });
}

}  // namespace QX
