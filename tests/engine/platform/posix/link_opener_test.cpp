// Opening links: the check lets only http and https links through to the opener and logs the rest, and
// the desktop's opener gets the link as its one argument, untouched by any shell.
#include "platform/link_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scoped_env.h"
#include "support/test_support.h"

namespace {

// Checks link opening at two levels. RecordingOpener is installed through OpenerScope to see which
// links openLink passes on, while the later tests call DesktopLinkOpener directly and control what
// it can start through PATH. The installed opener and PATH are process-wide, so scope objects put
// them back when a test ends.
class RecordingOpener : public QX::ILinkOpener {
public:
    bool open(const std::string& link) override {
        links.push_back(link);
        return true;
    }
    std::vector<std::string> links;
};

struct OpenerScope {
    explicit OpenerScope(QX::ILinkOpener* opener) { QX::setLinkOpener(opener); }
    ~OpenerScope() { QX::setLinkOpener(nullptr); }
};

TEST(LinkOpenerTest, OnlyHttpAndHttpsLinksReachTheOpener) {
    struct Case {
        std::string link;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"https://games.example.org/lighthouse", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/Path?q=1&r=2#top", true},
        {"https://example.org/$(touch%20x)`id`", true},  // no shell sees it
        {"https://", false},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/file", false},
        {"mailto:someone@example.org", false},
        {"/usr/bin/xterm", false},
        {"-e https://example.org", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {" https://example.org", false},
        {"https://example.org/\n", false},
        {"https://example.org/\t", false},
        {std::string("https://example.org/\0x", 22), false},
        {"https://example.org/\xc3\xa9", false},
        {"https://example.org/" + std::string(2048 - 20, 'a'), true},
        {"https://example.org/" + std::string(2048 - 19, 'a'), false},
        {"", false},
    };
    QXTest::LogCapture log;
    RecordingOpener recorder;
    // Declared after recorder and so destroyed before it, which keeps the installed pointer from
    // outliving its object.
    OpenerScope scope(&recorder);
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.substr(0, 60));
        // Each case must see only its own refusal, not one left by an earlier link.
        log.clear();
        EXPECT_EQ(QX::isOpenableLink(c.link), c.opened);
        EXPECT_EQ(QX::openLink(c.link), c.opened);
        if (c.opened) expected.push_back(c.link);
        EXPECT_EQ(log.contains("Refused to open link"), !c.opened);
    }
    // Compares the whole list, so order, exact text and the absence of refused links are all
    // checked.
    EXPECT_EQ(recorder.links, expected);
}

// A stand-in "xdg-open" first on the PATH, writing the count of its arguments and each one to a file.
TEST(LinkOpenerTest, TheDesktopOpenerGetsTheLinkAsItsOnlyArgument) {
    QXTest::TempDir dir;
    const std::string out = dir.file("args.txt");
    const std::string script = dir.file("xdg-open");
    {
        // The stream must be closed before the script runs, since Linux refuses to execute a file
        // still open for writing.
        std::ofstream s(script);
        // Writes to a .part file and then renames it, so the output appears under its final name
        // only when complete.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out << ".part'\nmv '" << out << ".part' '" << out
          << "'\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    // The rest of PATH stays because the script itself needs mv.
    QXTest::ScopedEnv scopedPath("PATH", (dir.path() + ":" + (path ? path : "/usr/bin:/bin")).c_str());

    // A shell would expand ${IFS} to white space and run touch, creating hit2.
    const std::string link = "https://example.org/$(touch%20" + dir.file("hit") + ")`touch${IFS}" + dir.file("hit2") + "`;x";
    QX::DesktopLinkOpener opener;
    ASSERT_TRUE(opener.open(link));
    // The script may still be running when open returns, so this waits up to 5 seconds for its
    // output.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1\n" + link + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("hit")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("hit2")));
}

TEST(LinkOpenerTest, AMissingOpenerIsLoggedAndRefused) {
    QXTest::TempDir empty;
    // PATH names only an empty folder, so the lookup finds no xdg-open.
    QXTest::ScopedEnv scopedPath("PATH", empty.path().c_str());
    QXTest::LogCapture log;
    QX::DesktopLinkOpener opener;
    EXPECT_FALSE(opener.open("https://example.org"));
    EXPECT_TRUE(log.contains("Failed to start xdg-open"));
}

}  // namespace
