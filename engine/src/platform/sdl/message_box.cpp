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

// The box child's whole process group (the box library draws in a child of its own) goes when the
// parent does.
void endBoxGroup(int) { ::kill(0, SIGKILL); }

}  // namespace

MessageBoxAnswer showBoxInChild(const char* title, const char* text, BoxPainter painter) {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return painter(title, text);
    if (child == 0) {
        ::setpgid(0, 0);
        struct sigaction action {};
        action.sa_handler = endBoxGroup;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGHUP, &action, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        ::sigaction(SIGTERM, &standard, nullptr);
        ::sigaction(SIGINT, &standard, nullptr);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGHUP);
        sigaddset(&unblock, SIGTERM);
        sigaddset(&unblock, SIGINT);
        ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGHUP);
        // The parent may have died before the line above took effect.
        if (::getppid() != parent) ::_exit(0);
        ::_exit(painter(title, text) == MessageBoxAnswer::Cancel ? 1 : 0);
    }
    int status = 0;
    pid_t done = -1;
    do {
        done = ::waitpid(child, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != child || !WIFEXITED(status)) return MessageBoxAnswer::Ok;
    return WEXITSTATUS(status) == 1 ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
}

MessageBoxAnswer showCrashMessageBox(const char* title, const char* text) {
    if (!realBoxPossible()) return showMessageBox(title, text, MessageBoxButtons::OkCancel, MessageBoxIcon::Error);
    return showBoxInChild(title, text, [](const char* t, const char* x) {
        return showMessageBox(t, x, MessageBoxButtons::OkCancel, MessageBoxIcon::Error);
    });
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
