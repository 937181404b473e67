// Registers the progress bar, scroll area and list view kinds with the UI manager's loader.
#pragma once

namespace QX {

class UIManager;

// "UIProgressBar", "UIScrollArea" and "UIListView" (with the scroll area a list view gets after its
// children are built).
void registerScrollingWidgetKinds(UIManager& ui);

}  // namespace QX
