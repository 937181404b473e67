// The creators of the clickable kinds; each gets its caption label after its children.
#include "ui/ui_widget_kinds.h"

namespace QX {

void registerButtonKinds(UIManager& ui) { (void)ui; }

}  // namespace QX
