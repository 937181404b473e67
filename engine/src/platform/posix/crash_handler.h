// Faults as unhandled exceptions: signal handlers on an alternate stack, the exception record, and the
// text dump and report of the registers, the stack and the loaded modules. Everything here that a
// signal handler calls formats into fixed buffers and writes with write(2): no allocation, no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QX::Platform {

// What failed: a signal here, or a failing site that raised one of its own.
struct ExceptionRecord {
    uintptr_t address = 0;                  // the instruction that failed (the failing site for an assertion)
    uintptr_t code = 0;                     // the signal number
    uintptr_t flags = 0;                    // the signal's si_code
    uintptr_t faultAddress = 0;             // the address a memory fault touched (si_addr)
    const ExceptionRecord* next = nullptr;  // a nested record, reported after this one
};

struct ExceptionPointers {
    const ExceptionRecord* record = nullptr;
    const void* context = nullptr;  // the failing thread's ucontext_t
};

inline constexpr int kExceptionContinueSearch = 0;
inline constexpr int kExceptionExecuteHandler = 1;
using ExceptionFilter = int (*)(const ExceptionPointers* exception);

// Installs the process's fault handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (the last also
// ends uncaught C++ exceptions) and prepares the calling thread. Each fault goes to the filter on the
// faulting thread; then the signal's default action ends the process (128 + the signal; cores still work).
// Returns the previous filter.
ExceptionFilter setUnhandledExceptionFilter(ExceptionFilter filter);

// Gives the calling thread its own alternate signal stack and records its stack's bounds, so that a
// fault, a stack overflow too, still gets its report. Every thread the engine starts calls it first;
// the stack is released when the thread ends. Calling it again does nothing.
void prepareThreadForCrashes();
// Whether the calling thread has been prepared so.
bool threadPreparedForCrashes();

// A record and context for a failing site that is not a signal (an assertion answered OK): the
// registers of the calling thread, with the instruction pointer set to the site.
struct SiteException {
    ExceptionRecord record;
    ExceptionPointers pointers;
    alignas(16) unsigned char context[1024];  // a ucontext_t
};
inline constexpr uintptr_t kBreakpointCode = 5;  // SIGTRAP: what the site raises
void captureSiteException(const void* site, SiteException& out);

// Makes the calling thread the one whose failure is reported: a fault on another thread from now on
// waits for the end of the process. False when another thread reports already.
bool claimCrashReport();

// One report line at a time, without its line end.
class CrashReportSink {
public:
    virtual void line(const char* text, std::size_t length) = 0;

protected:
    ~CrashReportSink() = default;
};

// The report: banner, exception records, registers, the failing thread's stack, a backtrace and the
// loaded modules.
void writeExceptionReport(const ExceptionPointers* exception, CrashReportSink& sink);

// The dump file, created for reading and writing and replacing an old one; -1 on failure (see lastError).
int createDumpFile(const char* name);
// Writes the report into the file, followed by the symbolised backtrace. False when a write failed.
bool writeMiniDump(int file, const ExceptionPointers* exception);
void closeFile(int file);
unsigned lastError();

// Text for the process's standard output, unbuffered.
void writeStandardOutput(const char* text, std::size_t length);

[[noreturn]] void exitProcess(int code);
// For a thread whose failure comes second: another thread's report ends the process.
[[noreturn]] void waitForProcessEnd();

// A fixed buffer that formats without allocating; what does not fit is cut.
class CrashText {
public:
    CrashText& text(const char* s);
    CrashText& text(const char* s, std::size_t length);
    CrashText& pointer(uintptr_t value);                     // 16 upper-case hex digits, as %p prints
    CrashText& hex(uint64_t value, int digits, bool upper);  // at least `digits` digits, no prefix
    CrashText& decimal(uint64_t value);
    const char* c_str() const { return mBuffer; }
    std::size_t size() const { return mLength; }
    void clear();

private:
    char mBuffer[4096] = {};
    std::size_t mLength = 0;
};

}  // namespace QX::Platform
