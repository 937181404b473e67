// The one installed extension host.
#include "game/core/game_state/services/view_extension_host.h"

namespace HOG {

namespace {

ViewExtensionHost* gHost = nullptr;

}  // namespace

ViewExtensionHost* ViewExtensionHost::installed() { return gHost; }

void ViewExtensionHost::install(ViewExtensionHost* host) { gHost = host; }

}  // namespace HOG
