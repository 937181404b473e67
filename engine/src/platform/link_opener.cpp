// The link check and the desktop's opener, started by posix_spawnp with an argument array.
#include "platform/link_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "base/log_system.h"

extern char** environ;

namespace QX {

namespace {

constexpr size_t kMaxLinkLength = 2048;

ILinkOpener* gOpener = nullptr;

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isOpenableLink(const std::string& link) {
    if (link.size() > kMaxLinkLength) return false;
    size_t scheme = 0;
    if (startsWithNoCase(link, "https://"))
        scheme = 8;
    else if (startsWithNoCase(link, "http://"))
        scheme = 7;
    else
        return false;
    if (link.size() == scheme) return false;
    for (const char c : link) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
    }
    return true;
}

bool openLink(const std::string& link) {
    if (!isOpenableLink(link)) {
        // Only the start of a refused link is logged: it may be long or hold anything.
        log("Refused to open link \"%s\": only http and https links are opened", link.substr(0, 80).c_str());
        return false;
    }
    static DesktopLinkOpener desktop;
    ILinkOpener* opener = gOpener ? gOpener : &desktop;
    return opener->open(link);
}

void setLinkOpener(ILinkOpener* opener) { gOpener = opener; }

bool DesktopLinkOpener::open(const std::string& link) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The opener talks to no one: its standard streams go to /dev/null.
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string argument = link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        log("Failed to start xdg-open: %s", std::strerror(result));
        return false;
    }
    // The opener may take its time; waiting for it here would stall the frame.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace QX
