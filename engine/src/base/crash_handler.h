// The crash handler: a fault or a failed assertion answered OK leaves a dump "QX.dmp" in the current
// folder, a "Dump" box and a report in the log, and then the process ends.
#pragma once

#include "platform/posix/crash_handler.h"

namespace QX {

inline constexpr const char* kDumpFileName = "QX.dmp";
// The exit code after an assertion answered OK (the code of an abort).
inline constexpr int kAssertionExitCode = 134;

// Installs the crash handler for the process and prepares the calling thread; the Application
// constructor calls it before any manager starts. It stays for the life of the process.
void installCrashHandler();

// Every thread the engine starts calls this first, so that its faults get a full report.
void prepareThreadForCrashReport();

// The unhandled-exception filter: the dump, the "Dump" box, the report to the log. The process ends
// after it returns.
int crashHandler(const Platform::ExceptionPointers* exception);

// The crash handler's steps for a failing site that is no fault of the processor, then the end.
[[noreturn]] void crashAtSite(const void* site);

}  // namespace QX
