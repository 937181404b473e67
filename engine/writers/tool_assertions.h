// The content tools' answer to a failed assertion: the text on standard error and exit status 1. A
// tool never shows the assertion box nor leaves a crash dump. Scripts it stops are named the same way.
#pragma once

namespace QX {

// Installs the tool handler; `tool` starts each error line ("qxpack: ...").
void installToolAssertHandler(const char* tool);

// From now on the log's lines that say why a script was stopped (a loop that spent its budget) go to
// standard error as "tool: ERROR: script NAME stopped: ...", so a tool that refuses content says why.
void showToolScriptStops(const char* tool);

}  // namespace QX
