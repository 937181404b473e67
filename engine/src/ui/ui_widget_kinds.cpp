// One call per group of widget kinds.
#include "ui/ui_widget_kinds.h"

#include "ui/ui_scrolling_widget_kinds.h"
#include "ui/ui_text_edit.h"

namespace QX {

void registerStandardWidgetKinds(UIManager& ui) {
    registerBasicWidgetKinds(ui);
    registerButtonKinds(ui);
    registerScrollingWidgetKinds(ui);
    registerTextEditKind(ui);
}

}  // namespace QX
