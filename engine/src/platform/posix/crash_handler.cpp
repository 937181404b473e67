// Fault handling on POSIX signals and the crash report built from the signal's context.
#include "platform/posix/crash_handler.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

// Where the main thread's frames end: above it lie argc, the argument and environment pointers and
// their strings. Exported by the C library's loader.
extern "C" void* __libc_stack_end;

namespace QX::Platform {
namespace {

// Turns fatal signals into a crash report and then ends the process. Installing the filter sets
// the handlers and prepares the calling thread; other threads need their own preparation to get an
// alternate stack and known stack bounds. A fault enters onSignal, which claims the report, packs
// the signal's details and registers into an exception record, calls the filter and dies by the
// same signal. The report goes line by line through a CrashReportSink, formatted in fixed
// CrashText buffers. Per-thread state sits in tCrash; the filter, the reporting thread's id and
// the program's path are shared by all threads.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAltStackSize = 256 * 1024;
constexpr int kMaxModules = 1024;
constexpr int kMaxFrames = 64;
constexpr uintptr_t kPreferredBase = 0x00400000;
// The stack rows cover at most this much above the stack pointer: the faulting frames and their
// callers, never the whole stack (the main thread's base holds the arguments and the environment).
constexpr uintptr_t kMaxStackDump = 16 * 1024;

std::atomic<ExceptionFilter> gFilter{nullptr};
// Zero means that no thread reports yet; gettid never returns 0.
std::atomic<pid_t> gReportingThread{0};  // the thread whose fault is being reported
// Keeps this starting value when resolveProgramPath cannot read the link, so module names have a
// fallback.
char gProgramPath[4096] = "/proc/self/exe";

// Read by the signal handler: plain data, so no thread-local initialiser runs there.
struct ThreadCrashState {
    uintptr_t stackLow;   // the stack's limit (lowest usable address)
    uintptr_t stackHigh;  // the stack's base (one past the highest address)
    uintptr_t framesEnd;  // the end of the frames: the stack's base, or the start of the arguments
    void* altStack;       // our mapping: a guard page, then the alternate stack
    std::size_t altMapping;
    bool prepared;
};
thread_local ThreadCrashState tCrash;

// Releases the thread's alternate stack when the thread ends.
struct AltStackRelease {
    bool armed = false;
    ~AltStackRelease() {
        if (!armed || !tCrash.altStack) return;
        const long page = sysconf(_SC_PAGESIZE);
        stack_t current{};
        // Only while the stack is still ours: a runtime that replaced it owns that one.
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(tCrash.altStack) + page) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            // Switched off before the unmapping below, or the kernel would still deliver signals
            // onto memory that is gone.
            sigaltstack(&off, nullptr);
        }
        munmap(tCrash.altStack, tCrash.altMapping);
        tCrash.altStack = nullptr;
        tCrash.prepared = false;
    }
};
thread_local AltStackRelease tAltStackRelease;

// The kernel's thread id, which on the main thread equals getpid(); recordStackBounds relies on
// that.
pid_t currentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Repeats write until all bytes are out, since one call may take only part of them. A result of 0
// counts as failure, so the loop cannot spin without progress.
bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// readlink may be called from a signal handler.
void resolveProgramPath() {
    char path[sizeof gProgramPath];
    // readlink adds no terminator, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = '\0';
    std::memcpy(gProgramPath, path, static_cast<std::size_t>(n) + 1);
}

// Runs outside signal handlers, from prepareThreadForCrashes or captureSiteException. When the
// bounds cannot be had they stay 0, and reportStack then prints its error line instead of reading
// memory.
void recordStackBounds() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0 && low && size) {
        tCrash.stackLow = reinterpret_cast<uintptr_t>(low);
        tCrash.stackHigh = tCrash.stackLow + size;
        tCrash.framesEnd = tCrash.stackHigh;
        const auto arguments = reinterpret_cast<uintptr_t>(__libc_stack_end);
        // __libc_stack_end describes the main thread's stack only, hence the thread check; the
        // range check drops a value that does not lie inside the recorded stack.
        if (currentThreadId() == getpid() && arguments > tCrash.stackLow && arguments < tCrash.stackHigh)
            tCrash.framesEnd = arguments;
    }
    pthread_attr_destroy(&attr);
}

// Ends the process with the signal's default action.
[[noreturn]] void dieBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void onSignal(int signal, siginfo_t* info, void* context) {
    const pid_t self = currentThreadId();
    pid_t expected = 0;
    // Only one thread can swap 0 for its own id. On failure expected holds the reporting thread's
    // id, which tells a nested fault from one on another thread. A thread that took the report
    // through claimCrashReport also counts as reporting, so its own later fault ends the process
    // without a second report.
    if (!gReportingThread.compare_exchange_strong(expected, self)) {
        // A fault inside the report ends the process at once; a fault on another thread waits for
        // the report under way, which ends the process.
        if (expected == self) dieBySignal(signal);
        waitForProcessEnd();
    }
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    ExceptionRecord record;
    record.code = static_cast<uintptr_t>(signal);
    // The step through unsigned keeps si_code to 32 bits: -6 is reported as 00000000FFFFFFFA, not
    // as sixteen digits of sign extension.
    record.flags = static_cast<uintptr_t>(static_cast<unsigned>(info ? info->si_code : 0));
    record.faultAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
#if defined(__x86_64__)
    // The instruction pointer at the fault, while faultAddress is the memory it touched; for a bad
    // read the two differ.
    record.address = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    record.address = static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    record.address = record.faultAddress;
#endif
    // Record and pointers live on this handler's stack, so the filter may use them only until it
    // returns.
    ExceptionPointers pointers;
    pointers.record = &record;
    pointers.context = uc;
    // The filter's result is not looked at: with any answer, or with no filter set, the process
    // ends by the signal.
    if (ExceptionFilter filter = gFilter.load()) filter(&pointers);
    dieBySignal(signal);
}

// Modules, through the loader's list.
struct ModuleInfo {
    const char* name;
    // The loader's offset for the module, not its first address: it is 0 for a program linked at
    // fixed addresses, whereas begin is where its lowest segment lies.
    uintptr_t handle;
    uintptr_t begin;
    uintptr_t end;
};

// Takes the span from the lowest start to the highest end of the PT_LOAD segments. Segments at 0
// with size 0x1000 and at 0x3000 with size 0x500 give begin = base and end = base + 0x3500. A
// module without such segments gives false.
bool describeModule(const dl_phdr_info* info, ModuleInfo& out) {
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        if (ph.p_vaddr < low) low = ph.p_vaddr;
        if (ph.p_vaddr + ph.p_memsz > high) high = ph.p_vaddr + ph.p_memsz;
    }
    if (low == UINTPTR_MAX) return false;
    out.handle = info->dlpi_addr;
    out.begin = info->dlpi_addr + low;
    out.end = info->dlpi_addr + high;
    out.name = info->dlpi_name;
    return true;
}

// Carries the question (address) and the answer through dl_iterate_phdr's one data pointer. The
// module's name is copied in shortened form; module and name hold nothing useful unless found is
// true.
struct ModuleLookup {
    uintptr_t address;
    bool first;
    bool found;
    ModuleInfo module;
    char name[512];
};

int findModule(dl_phdr_info* info, std::size_t, void* data) {
    auto* lookup = static_cast<ModuleLookup*>(data);
    const bool first = lookup->first;
    // Cleared before anything can return, so that a first entry without loadable segments does not
    // pass its role on to the second.
    lookup->first = false;
    ModuleInfo module{};
    if (!describeModule(info, module)) return 0;
    // address 0 asks for the first module: the program itself.
    if (lookup->address == 0 ? !first : (lookup->address < module.begin || lookup->address >= module.end)) return 0;
    lookup->module = module;
    const char* name = first || !module.name || !*module.name ? gProgramPath : module.name;
    const char* slash = std::strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    std::size_t length = std::strlen(base);
    // A longer base name is cut to 511 bytes to leave room for the terminator.
    if (length >= sizeof lookup->name) length = sizeof lookup->name - 1;
    std::memcpy(lookup->name, base, length);
    lookup->name[length] = '\0';
    lookup->found = true;
    // A nonzero result stops dl_iterate_phdr, so the first match is kept.
    return 1;
}

bool lookupModule(uintptr_t address, ModuleLookup& lookup) {
    lookup.address = address;
    lookup.first = true;
    lookup.found = false;
    dl_iterate_phdr(findModule, &lookup);
    return lookup.found;
}

struct ModuleListing {
    CrashReportSink* sink;
    int count;
    bool first;
};

int listModule(dl_phdr_info* info, std::size_t, void* data) {
    auto* listing = static_cast<ModuleListing*>(data);
    const bool first = listing->first;
    listing->first = false;
    // Nonzero ends the walk once the limit is reached; the returns of 0 below only move on to the
    // next module.
    if (listing->count >= kMaxModules) return 1;
    ModuleInfo module{};
    if (!describeModule(info, module)) return 0;
    // The program has no name in the list; a module without a name is skipped.
    const char* name = first && (!module.name || !*module.name) ? gProgramPath : module.name;
    if (!name || !*name) return 0;
    CrashText line;
    line.text(name).text(" Handle (0x").pointer(module.handle).text(") Address (0x").pointer(module.begin);
    line.text("-0x").pointer(module.end).text(")");
    listing->sink->line(line.c_str(), line.size());
    ++listing->count;
    return 0;
}

void emit(CrashReportSink& sink, const CrashText& text) { sink.line(text.c_str(), text.size()); }
void emit(CrashReportSink& sink, const char* text) { sink.line(text, std::strlen(text)); }

const char* signalName(uintptr_t code) {
    switch (code) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        // No handler is installed for this signal here; it names records from
        // captureSiteException, whose code is kBreakpointCode.
        case SIGTRAP:
            return "SIGTRAP";
        default:
            return "signal";
    }
}

void reportRecord(const ExceptionRecord& record, uintptr_t programBase, CrashReportSink& sink) {
    CrashText line;
    emit(sink, line.text("ExceptionAddress:              0x").pointer(record.address));
    line.clear();
    emit(sink, line.text("ExceptionCode:                 ").pointer(record.code));
    line.clear();
    emit(sink, line.text("ExceptionFlags:                ").pointer(record.flags));
    line.clear();
    // Rebases the address as if the program were loaded at 0x00400000: with the program at
    // 0x555555554000, address 0x555555555234 is printed as 0x401234.
    emit(sink, line.text("ExceptionAddress (0x00400000): 0x").pointer(record.address - programBase + kPreferredBase));
    // Position-independent code loads anywhere: the module and the offset into it say more.
    line.clear();
    line.text("Signal:                        ").text(signalName(record.code)).text(" (");
    line.decimal(record.code).text("), code ").decimal(static_cast<uint32_t>(record.flags));
    line.text(", fault address 0x").pointer(record.faultAddress);
    emit(sink, line);
    ModuleLookup lookup;
    if (lookupModule(record.address, lookup)) {
        line.clear();
        line.text("ExceptionAddress (module):     ").text(lookup.name).text("+0x");
        // The offset counts from the module's lowest segment, so it stays the same however the
        // loader places the module.
        line.hex(record.address - lookup.module.begin, 1, true);
        emit(sink, line);
    }
}

void reportRegisters(const ucontext_t* uc, CrashReportSink& sink) {
    emit(sink, "");
    emit(sink, "Registers:");
    if (!uc) return;
    CrashText line;
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    struct Row {
        const char* names[3];
        int regs[3];
    };
    const Row rows[] = {
        {{"RDI: ", " RSI: ", " RBX: "}, {REG_RDI, REG_RSI, REG_RBX}},
        {{"RDX: ", " RCX: ", " RAX: "}, {REG_RDX, REG_RCX, REG_RAX}},
        {{"RBP: ", " RIP: ", " RSP: "}, {REG_RBP, REG_RIP, REG_RSP}},
        {{"R8:  ", " R9:  ", " R10: "}, {REG_R8, REG_R9, REG_R10}},
        {{"R11: ", " R12: ", " R13: "}, {REG_R11, REG_R12, REG_R13}},
        {{"R14: ", " R15: ", " EFL: "}, {REG_R14, REG_R15, REG_EFL}},
    };
    for (const Row& row : rows) {
        line.clear();
        for (int i = 0; i < 3; ++i) line.text(row.names[i]).hex(static_cast<uint64_t>(r[row.regs[i]]), 16, true);
        emit(sink, line);
    }
#elif defined(__aarch64__)
    const auto& m = uc->uc_mcontext;
    // Three registers a row for X0 to X30, so the last row holds X30 alone. One-digit numbers get
    // an extra space to keep the columns in line.
    for (int i = 0; i < 31; i += 3) {
        line.clear();
        for (int j = i; j < i + 3 && j < 31; ++j) {
            line.text(j == i ? "X" : " X").decimal(static_cast<uint64_t>(j)).text(j < 10 ? ":  " : ": ");
            line.hex(m.regs[j], 16, true);
        }
        emit(sink, line);
    }
    line.clear();
    emit(sink, line.text("PC:  ").hex(m.pc, 16, true).text(" SP:  ").hex(m.sp, 16, true));
#else
    emit(sink, "(not available)");
#endif
}

uintptr_t stackPointer(const ucontext_t* uc) {
    if (!uc) return 0;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
    return 0;
#endif
}

// Whether every page of [begin, end) is mapped, asked of the kernel so that nothing faults here.
bool isMapped(uintptr_t begin, uintptr_t end) {
    // One byte per page, so with 4 KiB pages a single call covers 16 MiB. Being static, it takes
    // no room on the alternate stack.
    static unsigned char residency[4096];
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // mincore wants a page-aligned start. Full chunks are whole pages, so the address stays
    // aligned until the last, shorter one.
    uintptr_t at = begin & ~(page - 1);
    while (at < end) {
        uintptr_t chunk = end - at;
        if (chunk > sizeof residency * page) chunk = sizeof residency * page;
        if (mincore(reinterpret_cast<void*>(at), chunk, residency) != 0) return false;
        at += chunk;
    }
    return true;
}

// Stack words belong to other frames, some of them inside sanitizer red zones.
__attribute__((no_sanitize("address"), noinline)) uint64_t readWord(uintptr_t address) {
    return *reinterpret_cast<const volatile uint64_t*>(address);
}

void reportStack(const ucontext_t* uc, CrashReportSink& sink) {
    const uintptr_t top = tCrash.stackHigh;
    const uintptr_t bottom = tCrash.stackLow;
    emit(sink, "");
    CrashText line;
    line.text("Stack (top: 0x").pointer(top).text(" bottom: 0x").pointer(bottom).text(" size: 0x");
    line.hex(top - bottom, 8, true).text("):");
    emit(sink, line);
    // After a stack overflow the stack pointer lies in the guard page below the limit: reading there
    // would fault inside the handler and lose the rest of the report.
    const uintptr_t sp = stackPointer(uc);
    // Without a context the stack pointer is 0 and fails this test, as does a thread whose bounds
    // were never recorded.
    if (top == 0 || sp < bottom || sp >= top || !isMapped(sp, top)) {
        emit(sink, "ERROR: Failed to dump stack");
        return;
    }
    constexpr uintptr_t kWord = sizeof(uint64_t);
    uintptr_t row = sp & ~(kWord - 1);
    uintptr_t end = tCrash.framesEnd && tCrash.framesEnd <= top ? tCrash.framesEnd : top;
    // Seven 8-byte words make a 56-byte row, so the full 16 KiB window prints 292 rows and leaves
    // four words for the last line.
    if (end - row > kMaxStackDump) end = row + kMaxStackDump;
    end &= ~(kWord - 1);
    for (; row + 7 * kWord <= end; row += 7 * kWord) {
        line.clear();
        line.text("0x").pointer(row).text(":");
        for (int i = 0; i < 7; ++i) line.text(" 0x").hex(readWord(row + i * kWord), 16, false);
        emit(sink, line);
    }
    // The last line holds the words left below the base, none or up to six.
    line.clear();
    line.text("0x").pointer(row).text(": ");
    for (; row + kWord <= end; row += kWord) line.text("0x").hex(readWord(row), 1, false).text(" ");
    emit(sink, line);
}

void reportBacktrace(CrashReportSink& sink, void* const* frames, int count) {
    emit(sink, "");
    emit(sink, "Backtrace:");
    for (int i = 0; i < count; ++i) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(frames[i]);
        CrashText line;
        line.text("#").decimal(static_cast<uint64_t>(i)).text(" 0x").pointer(address);
        ModuleLookup lookup;
        if (lookupModule(address, lookup))
            line.text(" ").text(lookup.name).text("+0x").hex(address - lookup.module.begin, 1, true);
        emit(sink, line);
    }
}

class FileSink : public CrashReportSink {
public:
    explicit FileSink(int fd) : mFd(fd) {}
    void line(const char* text, std::size_t length) override {
        // A failure is remembered rather than returned, as line() has no result; later lines are
        // still tried, and writeMiniDump asks once at the end.
        if (!writeAll(mFd, text, length) || !writeAll(mFd, "\n", 1)) mFailed = true;
    }
    bool failed() const { return mFailed; }

private:
    int mFd;
    bool mFailed = false;
};

}  // namespace

ExceptionFilter setUnhandledExceptionFilter(ExceptionFilter filter) {
    // Stored before the handlers are installed, so a fault right after that already finds its
    // filter. A null filter still leaves the handlers in place.
    const ExceptionFilter previous = gFilter.exchange(filter);
    // The unwinder is loaded on first use, which must not happen inside a handler.
    void* frames[4];
    backtrace(frames, 4);
    prepareThreadForCrashes();
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    // SA_ONSTACK moves the handler to the alternate stack, without which a stack overflow would
    // leave it no room to run; SA_SIGINFO supplies the info and context that onSignal reads.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    return previous;
}

void prepareThreadForCrashes() {
    if (tCrash.prepared) return;
    recordStackBounds();
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t size = kAltStackSize;
    const long minimum = sysconf(_SC_MINSIGSTKSZ);
    // Some processors save a large register state on each signal. A minimum of 100000 bytes asks
    // for 400000, more than the default 262144, and the rounding below makes that 401408 with 4
    // KiB pages.
    if (minimum > 0 && static_cast<std::size_t>(minimum) * 4 > size) size = static_cast<std::size_t>(minimum) * 4;
    size = (size + page - 1) & ~(page - 1);
    // A guard page below, so that overrunning the alternate stack faults instead of writing on.
    void* mapping = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // prepared stays false on this and the next failure, so a later call tries again, and the
    // bounds already recorded remain usable.
    if (mapping == MAP_FAILED) return;
    mprotect(mapping, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(mapping, size + page);
        return;
    }
    tCrash.altStack = mapping;
    tCrash.altMapping = size + page;
    tCrash.prepared = true;
    // Writing to this thread_local also brings it into being for the thread, so its destructor
    // runs when the thread ends.
    tAltStackRelease.armed = true;
}

bool threadPreparedForCrashes() { return tCrash.prepared; }

// The pointers set at the end refer into out itself, so out must outlive their use, and a copy of
// it would still point at the original.
void captureSiteException(const void* site, SiteException& out) {
    static_assert(sizeof(ucontext_t) <= sizeof(SiteException::context));
    if (!tCrash.stackHigh) recordStackBounds();  // not in a handler: the thread may ask now
    auto* uc = new (out.context) ucontext_t;
    // Records the registers as they are in this function; only the instruction pointer is then
    // replaced, so the stack dump starts from here and not from the site.
    getcontext(uc);
#if defined(__x86_64__)
    uc->uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(site);
#elif defined(__aarch64__)
    uc->uc_mcontext.pc = reinterpret_cast<uintptr_t>(site);
#endif
    out.record = ExceptionRecord{};
    out.record.address = reinterpret_cast<uintptr_t>(site);
    out.record.code = kBreakpointCode;
    out.pointers.record = &out.record;
    out.pointers.context = uc;
}

// Also true when the calling thread already holds the claim, so asking twice is harmless. The
// claim is not given back afterwards.
bool claimCrashReport() {
    const pid_t self = currentThreadId();
    pid_t expected = 0;
    return gReportingThread.compare_exchange_strong(expected, self) || expected == self;
}

void writeExceptionReport(const ExceptionPointers* exception, CrashReportSink& sink) {
    void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, kMaxFrames);
    // Comes before the first module lookup, because the program's own entry takes its name from
    // gProgramPath.
    resolveProgramPath();
    const char* stars = "***************************************";
    emit(sink, "");
    emit(sink, stars);
    emit(sink, "* ERROR: Unhandled exception occured! *");
    emit(sink, stars);
    emit(sink, "");
    ModuleLookup program;
    const uintptr_t programBase = lookupModule(0, program) ? program.module.begin : 0;
    int depth = 0;
    // The depth limit ends the walk after 16 records, even if the chain loops back on itself. A
    // null exception prints no record at all.
    for (const ExceptionRecord* record = exception ? exception->record : nullptr; record && depth < 16;
         record = record->next, ++depth)
        reportRecord(*record, programBase, sink);
    const auto* uc = static_cast<const ucontext_t*>(exception ? exception->context : nullptr);
    reportRegisters(uc, sink);
    reportStack(uc, sink);
    reportBacktrace(sink, frames, frameCount);
    emit(sink, "");
    emit(sink, "Modules: ");
    ModuleListing listing{&sink, 0, true};
    dl_iterate_phdr(listModule, &listing);
}

int createDumpFile(const char* name) { return ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

bool writeMiniDump(int file, const ExceptionPointers* exception) {
    FileSink sink(file);
    writeExceptionReport(exception, sink);
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    sink.line("", 0);
    static const char kSymbols[] = "Symbols:";
    sink.line(kSymbols, sizeof kSymbols - 1);
    // backtrace_symbols_fd writes straight to the descriptor without allocating, unlike
    // backtrace_symbols.
    if (!sink.failed()) backtrace_symbols_fd(frames, count, file);
    return !sink.failed();
}

void closeFile(int file) {
    // A failed createDumpFile returns -1, which may be passed here unchecked.
    if (file >= 0) ::close(file);
}

// Must be read right after the failing call, since a later library call may change errno.
unsigned lastError() { return static_cast<unsigned>(errno); }

void writeStandardOutput(const char* text, std::size_t length) { writeAll(STDOUT_FILENO, text, length); }

// _exit runs no atexit handlers or static destructors and flushes no stdio buffers.
void exitProcess(int code) { _exit(code); }

void waitForProcessEnd() {
    // pause returns after each handled signal, so it has to be called again.
    for (;;) pause();
}

CrashText& CrashText::text(const char* s) { return text(s ? s : "", s ? std::strlen(s) : 0); }

CrashText& CrashText::text(const char* s, std::size_t length) {
    // One byte is kept for the terminator, so at most 4095 characters fit. Once the buffer is
    // full, room is 0 and further text adds nothing.
    const std::size_t room = sizeof mBuffer - 1 - mLength;
    if (length > room) length = room;
    std::memcpy(mBuffer + mLength, s, length);
    mLength += length;
    mBuffer[mLength] = '\0';
    return *this;
}

CrashText& CrashText::pointer(uintptr_t value) { return hex(value, static_cast<int>(sizeof(uintptr_t) * 2), true); }

// Digits come out lowest first and are then turned round behind the padding: 0x2A with 4 digits
// collects A and 2, pads two zeros and gives 002A. Zero still yields one digit, because the loop
// body runs before its test.
CrashText& CrashText::hex(uint64_t value, int digits, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char out[16];
    int n = 0;
    do {
        out[n++] = set[value & 0xF];
        value >>= 4;
    } while (value && n < 16);
    char reversed[16];
    int length = 0;
    for (int i = n; i < digits && length < 16; ++i) reversed[length++] = '0';
    while (n > 0 && length < 16) reversed[length++] = out[--n];
    return text(reversed, static_cast<std::size_t>(length));
}

CrashText& CrashText::decimal(uint64_t value) {
    // Enough for the largest 64-bit value, 18446744073709551615, which has 20 digits.
    char out[20];
    int n = 0;
    do {
        out[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    char reversed[20];
    for (int i = 0; i < n; ++i) reversed[i] = out[n - 1 - i];
    return text(reversed, static_cast<std::size_t>(n));
}

void CrashText::clear() {
    mLength = 0;
    mBuffer[0] = '\0';
}

}  // namespace QX::Platform
