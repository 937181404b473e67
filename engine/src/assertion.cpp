// The assertion entry point and its replaceable handler.
#include "assertion.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "string_utils.h"

namespace QX {
namespace {

// The name, description, file and line go to stderr as one text, then the process ends with exit
// code 255.
[[noreturn]] void defaultHandler(const std::string& name, const std::string& description, const char* file, int line) {
    std::fprintf(stderr, "An error was occured\n%s\n", assertionText(name, description, file, line).c_str());
    // _Exit runs no atexit handlers or static destructors and need not flush streams, so the text
    // is pushed out first.
    std::fflush(stderr);
    std::_Exit(255);
}

// Null means that no replacement is installed.
std::atomic<AssertHandler> gHandler{nullptr};

}  // namespace

std::string assertionText(const std::string& name, const std::string& description, const char* file, int line) {
    return "Name:\n  " + name + "\n\nDescription:\n  " + description + "\n\nFile:\n  " + (file ? file : "") +
           "\n\nLine:\n  " + toString(line);
}

AssertHandler setAssertHandler(AssertHandler handler) { return gHandler.exchange(handler); }

void assertFailed(const std::string& name, const std::string& description, const char* file, int line) {
    // Loaded once, so a concurrent swap cannot null the pointer between test and call. A handler
    // that returns falls through to the exit.
    if (AssertHandler handler = gHandler.load()) handler(name, description, file, line);
    defaultHandler(name, description, file, line);
}

}  // namespace QX
