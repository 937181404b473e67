// The content tools' answer to a failed assertion: the text on standard error and exit status 1. A
// tool never shows the assertion box nor leaves a crash dump.
#pragma once

namespace QX {

// Installs the tool handler; `tool` starts each error line ("qxpack: ...").
void installToolAssertHandler(const char* tool);

}  // namespace QX
