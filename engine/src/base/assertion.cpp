// The assertion entry point, its box, and its replaceable handler.
#include "base/assertion.h"

#include <atomic>

#include "base/crash_handler.h"
#include "base/log_system.h"
#include "platform/sdl/message_box.h"
#include "base/string_utils.h"

namespace QX {
namespace {

std::atomic<AssertHandler> gHandler{nullptr};

constexpr int kCancelExitCode = -1;  // 255 as the shell sees it

[[noreturn]] void defaultHandler(const std::string& name, const std::string& description, const char* file, int line,
                                 const void* site) {
    const std::string text = assertionText(name, description, file, line);
    log("ERROR: Assert occured\n %s", text.c_str());
    const Platform::MessageBoxAnswer answer = Platform::showMessageBox(
        "An error was occured", text.c_str(), Platform::MessageBoxButtons::OkCancel, Platform::MessageBoxIcon::Error);
    if (answer == Platform::MessageBoxAnswer::Cancel) Platform::exitProcess(kCancelExitCode);
    // OK: the failing site ends the program with the crash handler's steps.
    crashAtSite(site);
}

}  // namespace

std::string assertionText(const std::string& name, const std::string& description, const char* file, int line) {
    return "Name:\n  " + name + "\n\nDescription:\n  " + description + "\n\nFile:\n  " + (file ? file : "") +
           "\n\nLine:\n  " + toString(line);
}

std::string failureDescription(const std::string& description, const char* condition) {
    return description.empty() ? std::string(condition) : description;
}

AssertHandler setAssertHandler(AssertHandler handler) { return gHandler.exchange(handler); }

__attribute__((noinline)) void assertFailed(const std::string& name, const std::string& description, const char* file,
                                            int line) {
    // The failing site: where this call returns to.
    const void* site = __builtin_extract_return_addr(__builtin_return_address(0));
    if (AssertHandler handler = gHandler.load()) handler(name, description, file, line);
    defaultHandler(name, description, file, line, site);
}

}  // namespace QX
