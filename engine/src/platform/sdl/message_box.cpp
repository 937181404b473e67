// Message boxes on SDL, or on standard error where no box can be shown.
#include "platform/sdl/message_box.h"

#include <SDL.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace QX::Platform {
namespace {

void writeAll(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void printBox(const char* title, const char* text) {
    writeAll(STDERR_FILENO, title ? title : "");
    writeAll(STDERR_FILENO, "\n");
    writeAll(STDERR_FILENO, text ? text : "");
    writeAll(STDERR_FILENO, "\n");
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

bool isMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

bool hasDisplay() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

// Whether a real box would show: otherwise the text goes to standard error.
bool realBoxPossible() {
    if (const char* scripted = std::getenv("QX_MSGBOX_ANSWER"); scripted && *scripted) return false;
    return !isSet("QX_NO_DIALOGS") && hasDisplay() && isMainThread();
}

// The box process's whole group (the box library draws in a child of its own) goes when the
// crashed program does.
void endBoxGroup(int) { ::kill(0, SIGKILL); }

// A child by the bare system call: the C library's fork runs its fork handlers and takes the
// allocator's locks first, and the crashed thread may hold one of them.
pid_t forkBare() { return static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0)); }

// The box's process: the program started again with kCrashBoxArgument. It runs before main (the
// C library hands the arguments to the start-up functions), so no program needs to know of it.
void runBoxProcess(int argc, char** argv, char**) {
    if (argc != 4 || std::strcmp(argv[1], kCrashBoxArgument) != 0) return;
    // The crashed thread's mask came along through exec; its handlers did not.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction action {};
    action.sa_handler = endBoxGroup;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGHUP, &action, nullptr);
    const MessageBoxAnswer answer =
        showMessageBox(argv[2], argv[3], MessageBoxButtons::OkCancel, MessageBoxIcon::Error);
    ::_exit(answer == MessageBoxAnswer::Cancel ? 1 : 0);
}

[[gnu::used, gnu::section(".init_array")]] void (*gRunBoxProcess)(int, char**, char**) = runBoxProcess;

}  // namespace

MessageBoxAnswer showBoxInOwnProcess(const char* title, const char* text) {
    const pid_t parent = ::getpid();
    // Built before the child exists: the child only calls what a signal handler may.
    char program[] = "/proc/self/exe";
    char argument[sizeof kCrashBoxArgument];
    std::memcpy(argument, kCrashBoxArgument, sizeof kCrashBoxArgument);
    char* argv[] = {program, argument, const_cast<char*>(title ? title : ""), const_cast<char*>(text ? text : ""),
                    nullptr};
    const pid_t child = forkBare();
    if (child < 0) {
        printBox(title, text);
        return MessageBoxAnswer::Ok;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        // Kept through exec: the box goes when the crashed program goes.
        ::prctl(PR_SET_PDEATHSIG, SIGHUP);
        // The parent may have died before the line above took effect.
        if (::getppid() != parent) ::_exit(0);
        ::execve(program, argv, environ);
        ::_exit(127);
    }
    int status = 0;
    pid_t done = -1;
    do {
        done = ::waitpid(child, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != child || !WIFEXITED(status)) return MessageBoxAnswer::Ok;
    if (WEXITSTATUS(status) == 127) printBox(title, text);  // the program could not be started again
    return WEXITSTATUS(status) == 1 ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
}

MessageBoxAnswer showCrashMessageBox(const char* title, const char* text) {
    if (!realBoxPossible()) return showMessageBox(title, text, MessageBoxButtons::OkCancel, MessageBoxIcon::Error);
    return showBoxInOwnProcess(title, text);
}

MessageBoxAnswer showMessageBox(const char* title, const char* text, MessageBoxButtons buttons, MessageBoxIcon icon) {
    if (const char* scripted = std::getenv("QX_MSGBOX_ANSWER"); scripted && *scripted) {
        printBox(title, text);
        const bool cancel = strcasecmp(scripted, "cancel") == 0;
        return cancel && buttons == MessageBoxButtons::OkCancel ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
    }
    // SDL asks for the main thread when a box has no parent window.
    if (isSet("QX_NO_DIALOGS") || !hasDisplay() || !isMainThread()) {
        printBox(title, text);
        return MessageBoxAnswer::Ok;
    }

    enum : int { kOk = 1, kCancel = 2 };
    const SDL_MessageBoxButtonData okCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kOk, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kCancel, "Cancel"},
    };
    const SDL_MessageBoxButtonData okOnly[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kOk, "OK"},
    };
    SDL_MessageBoxData box{};
    box.flags = icon == MessageBoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    box.window = nullptr;
    box.title = title ? title : "";
    box.message = text ? text : "";
    if (buttons == MessageBoxButtons::OkCancel) {
        box.numbuttons = 2;
        box.buttons = okCancel;
    } else {
        box.numbuttons = 1;
        box.buttons = okOnly;
    }
    int pressed = kOk;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        printBox(title, text);
        return MessageBoxAnswer::Ok;
    }
    // Closing the box without a button counts as Cancel, like the escape key.
    if (buttons == MessageBoxButtons::Ok) return MessageBoxAnswer::Ok;
    return pressed == kOk ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

}  // namespace QX::Platform
