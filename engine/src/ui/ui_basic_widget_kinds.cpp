// The creators of the kinds that show something without input of their own.
#include <memory>
#include <string>

#include "script/lua_script_2.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_kinds.h"

namespace QX {

void registerBasicWidgetKinds(UIManager& ui) {
    ui.registerWidgetKind("UILabel", [](LuaScript&, const std::string& id, UIWidget* parent) {
        return std::make_unique<UILabel>(id, parent);
    });
}

}  // namespace QX
