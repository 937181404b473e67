// qxcontent's check of the view list: small packs whose list breaks one rule are refused with the
// rule's message (names longer than their 63 characters among them, rather than cut at load), and a
// sound list passes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/test_support.h"
#include "writers/qxp_writer.h"

namespace {

// The tests write a small game folder into a temporary directory, run the qxcontent binary there
// through a shell and judge it by exit status and printed text. viewList builds the view list with
// at most a few spots changed, checkViews packs it with the files it refers to and hands the pack
// to run, and the test compares the ToolRun that comes back. A sound list must give status 0, a
// broken rule status 1 and its message. The tests share no state, since the folder is built anew
// for each run of the tool.
const std::string kTool = std::string(QX_TEST_BINARY_DIR) + "/tools/qxcontent";

struct ToolRun {
    // The tool's exit code, or -1 when the pipe could not be opened or the tool did not exit
    // normally, so a crash can't pass for a refusal.
    int status;
    std::string out;  // stdout and stderr
};

// The pack's path enters the shell command unquoted, so it must hold no spaces or shell signs.
// popen hands over stdout alone; the 2>&1 is what brings the error messages into `out`.
ToolRun run(const std::string& pack) {
    ToolRun result{-1, ""};
    std::FILE* pipe = popen((kTool + " check " + pack + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // pclose waits for the tool and returns a wait status, not the exit code itself, hence the two
    // macros. It comes after the read loop has met the end of the output.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// List elements carry their position as their tag: entry("x", 0) gives "<v0>x</v0>".
std::string entry(const std::string& body, int index) {
    return "<v" + std::to_string(index) + ">" + body + "</v" + std::to_string(index) + ">";
}

// Two views, a door between them and a neighbour list; `extra` goes into the first view's entry and
// `trigger` into its second trigger.
std::string viewList(const std::string& extra = "", const std::string& trigger = "<type v=\"0\"/><triggerID v=\"2\"/>",
                     const std::string& secondId = "2") {
    // With the defaults, hall (id 1) holds trigger 1, a door to cellar, and trigger 2 of type 0;
    // cellar has id 2 and no triggers. A case can thus repeat an id by passing "1" where "2"
    // stands.
    return "<?xml version=\"1.0\"?><root><views>" +
           entry("<name v=\"hall\"/><id v=\"1\"/><sceneFile v=\"hall_scene_xml\"/>" + extra + "<areaTriggers>" +
                     entry("<type v=\"2\"/><triggerID v=\"1\"/><targetLocation v=\"cellar\"/>", 0) + entry(trigger, 1) +
                     "</areaTriggers>",
                 0) +
           entry("<name v=\"cellar\"/><id v=\"" + secondId + "\"/>", 1) + "</views></root>";
}

ToolRun checkViews(const QXTest::TempDir& dir, const std::string& views,
                   const std::string& neighbours =
                       "<root><views><v0><name v=\"hall\"/><neighbors><v0><name "
                       "v=\"cellar\"/></v0></neighbors></v0></views></root>",
                   bool withScript = true) {
    // The name "data" ties three places together: the directories here, the key in filelist.lua
    // and the pack's own file name, data.qxp.
    std::ofstream(dir.file("config.lua")) << R"(config = {
        platforms = { { name = "pc", directories = { "data" }, resolution = { 800, 600 } } },
        currentPlatform = "pc", currentLanguage = "en" })";
    std::ofstream(dir.file("filelist.lua")) << R"(directories = { data = { { "/lists/default.lua" } } })";
    QX::QXPWriter writer;
    // The Lua table stays open here so that the script's line can still be appended; the closing
    // brace is added when the list goes into the pack.
    std::string list = R"(name = "default"
        filelist = {
            { name = "views_xml", filename = "/game/views.xml" },
            { name = "view_neighbors_xml", filename = "/game/view_neighbors.xml" },
            { name = "hall_scene_xml", filename = "/scenes/hall.xml" },
    )";
    if (withScript)
        list += R"(            { name = "views_lua", filename = "/game/views.lua" },
    )";
    writer.add("/lists/default.lua", list + "}");
    writer.add("/game/views.xml", views);
    writer.add("/game/view_neighbors.xml", neighbours);
    if (withScript) writer.add("/game/views.lua", "-- nothing");
    writer.add("/scenes/hall.xml", "<Scene/>");
    // EXPECT rather than ASSERT, because ASSERT_TRUE returns without a value and would not compile
    // in a function that returns a ToolRun.
    EXPECT_TRUE(writer.write(dir.file("data.qxp"))) << writer.error();
    return run(dir.file("data.qxp"));
}

TEST(QxcontentViewList, ASoundListPasses) {
    QXTest::TempDir dir;
    const ToolRun result = checkViews(dir, viewList());
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("2 views with 2 triggers pass"), std::string::npos) << result.out;
}

TEST(QxcontentViewList, EachBrokenRuleIsRefusedWithItsMessage) {
    // One character past the limit of 63, so the shortest name that must be refused.
    const std::string longName(64, 'n');
    const struct {
        const char* what;
        std::string views;
        const char* message;
    } cases[] = {
        {"a view name of 64 characters", viewList("<backgroundTable v=\"" + longName + "\"/>"),
         "view 'hall': backgroundTable is longer than 63 characters"},
        {"a trigger text of 64 characters",
         viewList("", "<type v=\"3\"/><triggerID v=\"2\"/><itemTriggerMessage v=\"" + longName + "\"/>"),
         "trigger 2: itemTriggerMessage is longer than 63 characters"},
        {"a missing window file", viewList("<uiFile v=\"absent_lua\"/>"), "uiFile names a missing file: absent_lua"},
        {"a repeated view id", viewList("", "<type v=\"0\"/><triggerID v=\"2\"/>", "1"),
         "view 'cellar': the id 1 is used twice"},
        {"a repeated trigger id", viewList("", "<type v=\"0\"/><triggerID v=\"1\"/>"),
         "trigger 1: the trigger id is used twice"},
        {"an unknown trigger kind", viewList("", "<type v=\"6\"/><triggerID v=\"2\"/>"), "trigger 2: unknown type 6"},
        {"a door to no view", viewList("", "<type v=\"2\"/><triggerID v=\"2\"/><targetLocation v=\"attic\"/>"),
         "trigger 2: targetLocation names no view: 'attic'"},
    };
    // A fresh folder for each case keeps the files of the case before out of the check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QXTest::TempDir dir;
        const ToolRun result = checkViews(dir, c.views);
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    }
}

TEST(QxcontentViewList, NeighboursAndTheScriptAreChecked) {
    {
        QXTest::TempDir dir;
        // The view list is sound here; the fault is in the neighbour list alone, which sends hall
        // to a view that viewList never defines.
        const ToolRun result = checkViews(dir, viewList(),
                                          "<root><views><v0><name v=\"hall\"/><neighbors><v0><name "
                                          "v=\"attic\"/></v0></neighbors></v0></views></root>");
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_NE(result.out.find("view_neighbors_xml: 'hall' names no view: 'attic'"), std::string::npos)
            << result.out;
    }
    QXTest::TempDir dir;
    // Passing false drops views_lua from the file list and its file from the pack together.
    const ToolRun result = checkViews(dir, viewList(), "<root/>", false);
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.out.find("views_lua is missing"), std::string::npos) << result.out;
}

}  // namespace
