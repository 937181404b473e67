// Failed assertions: a broken invariant or missing mandatory data ends the program.
#pragma once

#include <string>

namespace QX {

// Logs the failure and shows the box "An error was occured" (OK/Cancel). Cancel ends the process at
// once with -1 (255); OK ends it after the crash handler's steps for the failing site (the dump, the
// "Dump" box, the report). A replaced handler may throw instead (tests do); if it returns, the
// default path runs. It never returns to the failing site.
[[noreturn]] void assertFailed(const std::string& name, const std::string& description, const char* file, int line);

using AssertHandler = void (*)(const std::string& name, const std::string& description, const char* file, int line);
// Installs a handler and returns the previous one; null restores the default.
AssertHandler setAssertHandler(AssertHandler handler);

// The box text: "Name:\n  <name>\n\nDescription:\n  ..." as the assertion box shows it.
std::string assertionText(const std::string& name, const std::string& description, const char* file, int line);

}  // namespace QX

#define QX_ASSERT(condition, description)                                              \
    do {                                                                               \
        if (!(condition)) ::QX::assertFailed("QX", (description), __FILE__, __LINE__); \
    } while (0)

#define QX_FAIL(description) ::QX::assertFailed("QX", (description), __FILE__, __LINE__)
