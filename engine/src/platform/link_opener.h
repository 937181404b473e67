// Opening a web link in the desktop's browser: only http and https links pass the check, and the
// desktop's opener gets the link as its one argument, with no shell in between.
#pragma once

#include <string>

namespace QX {

// Where a checked link goes; tests install one that records.
class ILinkOpener {
public:
    virtual ~ILinkOpener() = default;
    // The link has passed isOpenableLink; false when it could not be handed on.
    virtual bool open(const std::string& link) = 0;
};

// Starts "xdg-open" with the link as its only argument; the child is reaped off the main thread.
class DesktopLinkOpener : public ILinkOpener {
public:
    bool open(const std::string& link) override;
};

// "http://" or "https://" (either case) and at least one more character, printable ASCII without
// spaces, at most 2048 bytes.
bool isOpenableLink(const std::string& link);

// Checks the link and hands it to the installed opener (the desktop's unless replaced); a refused
// link is logged and false comes back.
bool openLink(const std::string& link);

// Replaces the opener (null puts the desktop's back); the caller keeps ownership.
void setLinkOpener(ILinkOpener* opener);

}  // namespace QX
