// One call per group of widget kinds.
#include "ui/ui_widget_kinds.h"

namespace QX {

void registerStandardWidgetKinds(UIManager& ui) {
    registerBasicWidgetKinds(ui);
    registerButtonKinds(ui);
}

}  // namespace QX
