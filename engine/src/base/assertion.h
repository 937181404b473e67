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

// A source file's path relative to the repository. The build maps the source folder away
// (-ffile-prefix-map); a compiler launcher may still hand over a path relative to the build folder,
// whose leading "./" and "../" steps are dropped here.
consteval const char* repositoryPath(const char* path) {
    while (path[0] == '.') {
        if (path[1] == '/') {
            path += 2;
        } else if (path[1] == '.' && path[2] == '/') {
            path += 3;
        } else {
            break;
        }
    }
    return path;
}

// The description of a failed condition: the text given, or the condition's own text when that is empty.
std::string failureDescription(const std::string& description, const char* condition);

}  // namespace QX

// A failed condition reports where it sits in the repository ("engine/src/render/image.cpp", 53).
#define QX_ASSERT(condition, description)                                                 \
    do {                                                                                  \
        if (!(condition))                                                                 \
            ::QX::assertFailed("QX", ::QX::failureDescription((description), #condition), \
                               ::QX::repositoryPath(__FILE__), __LINE__);                 \
    } while (0)

#define QX_FAIL(description) ::QX::assertFailed("QX", (description), ::QX::repositoryPath(__FILE__), __LINE__)

// Sites whose file name and line the engine's own texts fix ("src/render_system_dx8", 87): the pair
// and the description are reported exactly as given.
#define QX_ASSERT_AT(condition, description, file, line)                           \
    do {                                                                           \
        if (!(condition)) ::QX::assertFailed("QX", (description), (file), (line)); \
    } while (0)

#define QX_FAIL_AT(description, file, line) ::QX::assertFailed("QX", (description), (file), (line))
