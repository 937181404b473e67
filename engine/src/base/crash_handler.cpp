// The crash handler's steps: dump, box, report. It runs inside a signal handler, so the dump and the
// box (when no real box shows) go through fixed buffers only; the log comes last.
#include "base/crash_handler.h"

#include "base/log_system.h"
#include "platform/sdl/message_box.h"

namespace QX {
namespace {

// Nothing allocated: the crash may have come inside the allocator, which then holds its lock.
class LogSink : public Platform::CrashReportSink {
public:
    void line(const char* text, std::size_t length) override { logLineFromCrash(text, length); }
};

void printLine(const Platform::CrashText& text) { Platform::writeStandardOutput(text.c_str(), text.size()); }

}  // namespace

void installCrashHandler() { Platform::setUnhandledExceptionFilter(&crashHandler); }

void prepareThreadForCrashReport() { Platform::prepareThreadForCrashes(); }

int crashHandler(const Platform::ExceptionPointers* exception) {
    Platform::CrashText text;
    const int file = Platform::createDumpFile(kDumpFileName);
    if (file >= 0) {
        const bool written = Platform::writeMiniDump(file, exception);
        if (!written) {
            printLine(text.text("QX MiniDumpWriteDump failed. Error: ").decimal(Platform::lastError()).text(" \n"));
        } else {
            printLine(text.text("QX dump created.\n"));
        }
        Platform::closeFile(file);
    } else {
        printLine(text.text("CreateFile failed. Error: ").decimal(Platform::lastError()).text(" \n"));
    }

    const Platform::ExceptionRecord* record = exception ? exception->record : nullptr;
    text.clear();
    text.text("Unhandled exception at 0x").pointer(record ? record->address : 0);
    text.text(". Exception code 0x").pointer(record ? record->code : 0);
    Platform::showCrashMessageBox("Dump", text.c_str());

    if (LogSystem::instancePtr()) {
        LogSink sink;
        Platform::writeExceptionReport(exception, sink);
    }
    return Platform::kExceptionExecuteHandler;
}

void crashAtSite(const void* site) {
    // Another thread's report is under way and ends the process.
    if (!Platform::claimCrashReport()) Platform::waitForProcessEnd();
    static Platform::SiteException exception;
    Platform::captureSiteException(site, exception);
    crashHandler(&exception.pointers);
    Platform::exitProcess(kAssertionExitCode);
}

}  // namespace QX
