// The creators of the clickable kinds; each gets its caption label after its children.
#include <memory>
#include <string>

#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_kinds.h"

namespace QX {

void registerButtonKinds(UIManager& ui) {
    ui.registerWidgetKind(
        "UIButton",
        [](LuaScript&, const std::string& id, UIWidget* parent) { return std::make_unique<UIButton>(id, parent); },
        linkCaption);
    ui.registerWidgetKind(
        "UICheckBox",
        [](LuaScript&, const std::string& id, UIWidget* parent) { return std::make_unique<UICheckBox>(id, parent); },
        linkCaption);
}

}  // namespace QX
