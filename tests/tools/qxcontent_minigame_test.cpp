// qxcontent's check of the minigames' settings: a sound document passes, a misspelt key or a node the
// scene lacks is refused with its message, and a minigame view away from the origin is warned about.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/test_support.h"
#include "writers/qxp_writer.h"

namespace {

// Runs the qxcontent tool on small generated packs and compares its exit status and printed text
// with what is expected. checkMinigame writes the configuration files and a pack with one view,
// one scene and one settings document; run then starts the tool on that pack and gathers its
// output. The tests vary the extension class, the settings keys and the view's position. Settings
// that are accepted give status 0, with or without a warning, and refused ones give 1. Each check
// has a temporary folder of its own, so no pack is left over from another.
const std::string kTool = std::string(QX_TEST_BINARY_DIR) + "/tools/qxcontent";

struct ToolRun {
    // The tool's exit code, or -1 when the pipe could not be opened or the command did not exit
    // normally. A tool the shell cannot find shows up as 127, not -1.
    int status;
    std::string out;  // stdout and stderr
};

ToolRun run(const std::string& pack) {
    ToolRun result{-1, ""};
    // popen reads just stdout, so stderr is joined to it; warnings and errors are then found in
    // out whichever stream they were printed to.
    std::FILE* pipe = popen((kTool + " check " + pack + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // The output has been read to its end by now, so pclose waits for a tool that has nothing left
    // to write. Closing earlier could cut it off with a broken pipe.
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code: an exit with 1 has to be unpacked with
    // WEXITSTATUS before it compares equal to 1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// One minigame view of the class, with its settings keys, at the position.
ToolRun checkMinigame(const QXTest::TempDir& dir, const std::string& className, const std::string& keys,
                      const std::string& position = "") {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the tool starts. Both Lua files lie beside data.qxp, and the tool is given just the
    // path of the pack.
    std::ofstream(dir.file("config.lua")) << R"(config = {
        platforms = { { name = "pc", directories = { "data" }, resolution = { 800, 600 } } },
        currentPlatform = "pc", currentLanguage = "en" })";
    // The key data matches the directory named in config.lua, and the list path matches the first
    // file added to the pack. Change these together.
    std::ofstream(dir.file("filelist.lua")) << R"(directories = { data = { { "/lists/default.lua" } } })";
    QX::QXPWriter writer;
    // The logical names tie the pack together: the view below refers to its scene as mg_scene_xml
    // and to its settings as mg_settings_xml, and this list maps both to paths added further down.
    writer.add("/lists/default.lua", R"(name = "default"
        filelist = {
            { name = "views_xml", filename = "/game/views.xml" },
            { name = "views_lua", filename = "/game/views.lua" },
            { name = "mg_scene_xml", filename = "/scenes/mg.xml" },
            { name = "mg_settings_xml", filename = "/game/mg.xml" },
        })");
    // The class name and the position are spliced in as they are. The position is a whole XML
    // element, so with the default empty string the view has no position element at all.
    writer.add("/game/views.xml",
               "<?xml version=\"1.0\"?><root><views><v0><name v=\"puzzle\"/><id v=\"1\"/>"
               "<sceneFile v=\"mg_scene_xml\"/><extensionName v=\"" +
                   className + "\"/><extensionConfigFile v=\"mg_settings_xml\"/>" + position + "</v0></views></root>");
    // The list names this script, so the pack holds one, with nothing in it but a Lua comment.
    writer.add("/game/views.lua", "-- nothing");
    // The nodes that settings may name are btn1, its child glow, and done. Adding a node here
    // could make a name that the refusal cases rely on as missing, such as btn2 or slot, suddenly
    // exist.
    writer.add("/scenes/mg.xml",
               "<Scene><Object name=\"btn1\"><Childs><Object name=\"glow\"/></Childs></Object>"
               "<Object name=\"done\"/></Scene>");
    // The keys become the direct children of MinigameConfig, so the paths in the tool's messages
    // start at the key itself, as in buttons/v0/name.
    writer.add("/game/mg.xml", "<root><MinigameConfig>" + keys + "</MinigameConfig></root>");
    // A failed write is reported without leaving the function: ASSERT_TRUE would need a void
    // return type. The tool still runs, and its output joins the failure report.
    EXPECT_TRUE(writer.write(dir.file("data.qxp"))) << writer.error();
    return run(dir.file("data.qxp"));
}

// The same keys are checked twice, first without a position and then at (10, 0), so the position
// alone accounts for the warning.
TEST(QxcontentMinigames, SoundSettingsPassAndAnOffsetViewIsWarnedAbout) {
    // The names used here, done, btn1 and glow, are all in the scene; glow is a child of btn1, so
    // a nested node is covered too.
    const std::string keys =
        "<finish v=\"done\"/><finishTime v=\"1\"/><correct v=\"1\"/><buttons><v0><name v=\"btn1\"/><id v=\"1\"/>"
        "<node v=\"glow\"/></v0></buttons>";
    {
        QXTest::TempDir dir;
        const ToolRun result = checkMinigame(dir, "BQueueMinigameViewExtension", keys);
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_NE(result.out.find("1 minigame settings pass"), std::string::npos) << result.out;
        // Looks for the bare word, so a warning about anything at all fails the clean case.
        EXPECT_EQ(result.out.find("warning"), std::string::npos) << result.out;
    }
    QXTest::TempDir dir;
    // One coordinate other than 0 is enough: v0 is 10 while v1 stays 0.
    const ToolRun result = checkMinigame(dir, "BQueueMinigameViewExtension", keys, "<position v0=\"10\" v1=\"0\"/>");
    // A warning leaves the exit status at 0; just a refusal changes it.
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("warning: views_xml: view 'puzzle': a minigame view away from (0, 0)"), std::string::npos)
        << result.out;
}

TEST(QxcontentMinigames, ADialWhoseCorrectStateNoStepReachesIsWarnedAbout) {
    // Builds a dial with four states, numbered 0 to 3 and holding 0, 10, 20 and 30. The argument
    // is the number of the correct state, not its value.
    const auto dial = [](int correct) {
        return "<finishNode v=\"done\"/><controls><v0><animNode v=\"btn1\"/><correctState v=\"" +
               std::to_string(correct) +
               "\"/><states><v0 v=\"0\"/><v1 v=\"10\"/><v2 v=\"20\"/><v3 v=\"30\"/></states></v0></controls>";
    };
    // State 2 is accepted without a warning. State 3 is the last in the list and is still expected
    // to be warned about, and 5 lies beyond the four states.
    const struct {
        int correct;
        bool warned;
    } rows[] = {{2, false}, {3, true}, {5, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.correct);
        QXTest::TempDir dir;
        const ToolRun result = checkMinigame(dir, "CircleMinigameViewExtension", dial(row.correct));
        EXPECT_EQ(result.status, 0) << result.out;
        // Compared with the flag instead of just searched for, so a warning on the row with 2
        // fails the test as surely as a missing one on the rows with 3 and 5.
        EXPECT_EQ(result.out.find("controls/v0 cannot turn to its correct state") != std::string::npos, row.warned)
            << result.out;
    }
}

// Covers keys whose items are lists themselves: combinations holds lists of numbers and
// symbolsGlow lists of node names. The zeros must not be looked up as nodes, while glow and done
// are, and both exist.
TEST(QxcontentMinigames, ListsOfListsOfValuesAndOfNodesPass) {
    QXTest::TempDir dir;
    const ToolRun result = checkMinigame(
        dir, "QueueMinigameViewExtension",
        "<types><v0 v=\"btn1\"/></types><combinations><v0><v0 v=\"0\"/><v1 v=\"0\"/></v0></combinations>"
        "<symbolsGlow><v0><v0 v=\"glow\"/><v1 v=\"done\"/></v0></symbolsGlow><combinationAnim><v0 v=\"done\"/>"
        "</combinationAnim><finishDelay v=\"0.5\"/>");
    EXPECT_EQ(result.status, 0) << result.out;
    // The count shows that the settings document was really checked; status 0 alone would not tell
    // that from a document passed over.
    EXPECT_NE(result.out.find("1 minigame settings pass"), std::string::npos) << result.out;
}

// Each row puts one wrong key or one missing node into otherwise acceptable settings. Known keys
// differ between classes: clickSound is looked up as a node for BQueueMinigameViewExtension, but
// is an unknown key for CombSliderMinigameViewExtension even though its value, done, exists.
TEST(QxcontentMinigames, EachClassRefusesUnknownKeysAndMissingNodes) {
    // The message is a part of the expected output and carries the full path to the fault. In the
    // row with types, v0 names btn1, which exists, so the message must point at types/v1 and not
    // at the list as a whole.
    const struct {
        const char* className;
        std::string keys;
        const char* message;
    } cases[] = {
        {"BQueueMinigameViewExtension", "<pressedFrme v=\"3\"/>", "unknown key 'pressedFrme'"},
        {"BQueueMinigameViewExtension", "<buttons><v0><name v=\"btn9\"/></v0></buttons>",
         "buttons/v0/name names no node of the scene: 'btn9'"},
        {"BQueueMinigameViewExtension", "<clickSound v=\"bell\"/>", "clickSound names no node of the scene: 'bell'"},
        {"ButtonsMinigameViewExtension", "<controlsGroup><v0><buttons><v0 v=\"btn2\"/></buttons></v0></controlsGroup>",
         "controlsGroup/v0/buttons/v0 names no node of the scene: 'btn2'"},
        {"ButtonsMinigameViewExtension", "<controlsGroup><v0><correctFrame v=\"1\"/></v0></controlsGroup>",
         "unknown key 'controlsGroup/v0/correctFrame'"},
        {"ButtonsMinigameViewExtension", "<enableHint v=\"0\"/>", "unknown key 'enableHint'"},
        {"ColorMinigameViewExtension", "<upClickSound v=\"done\"/>", "unknown key 'upClickSound'"},
        {"ColorMinigameViewExtension", "<secondaryButtons><v0><node v=\"slot\"/></v0></secondaryButtons>",
         "secondaryButtons/v0/node names no node of the scene: 'slot'"},
        {"PairesMinigameViewExtension", "<elements><v0><name v=\"card\"/><id v=\"1\"/></v0></elements>",
         "elements/v0/name names no node of the scene: 'card'"},
        {"PairesMinigameViewExtension", "<finish v=\"nothing\"/>", "finish names no node of the scene: 'nothing'"},
        {"CombSliderMinigameViewExtension", "<sliders><v0><sliderNode v=\"track\"/></v0></sliders>",
         "sliders/v0/sliderNode names no node of the scene: 'track'"},
        {"CombSliderMinigameViewExtension", "<combinations><v0><finish v=\"lamp\"/></v0></combinations>",
         "combinations/v0/finish names no node of the scene: 'lamp'"},
        {"CombSliderMinigameViewExtension", "<clickSound v=\"done\"/>", "unknown key 'clickSound'"},
        {"KeyMinigameViewExtension", "<controls><v0><animNode v=\"dial\"/></v0></controls>",
         "controls/v0/animNode names no node of the scene: 'dial'"},
        {"KeyMinigameViewExtension", "<controls><v0><actionRect v0=\"1\"/></v0></controls>",
         "unknown key 'controls/v0/actionRect'"},
        {"RPairesMinigameViewExtension",
         "<combinations><v0><hideNodes><v0 v=\"done\"/><v1 v=\"cover\"/></hideNodes></v0></combinations>",
         "combinations/v0/hideNodes/v1 names no node of the scene: 'cover'"},
        {"RPairesMinigameViewExtension", "<buttons><v0><startID v=\"1\"/></v0></buttons>",
         "unknown key 'buttons/v0/startID'"},
        {"ChainsMinigameViewExtension", "<targetNodes><v0><addNode v=\"done\"/></v0></targetNodes>",
         "unknown key 'targetNodes/v0/addNode'"},
        {"ChainsMinigameViewExtension", "<elements><v0><node v=\"link9\"/></v0></elements>",
         "elements/v0/node names no node of the scene: 'link9'"},
        {"CircleMinigameViewExtension", "<finish v=\"done\"/>", "unknown key 'finish'"},
        {"CircleMinigameViewExtension", "<controls><v0><links><v0><linkName v=\"ring\"/></v0></links></v0></controls>",
         "controls/v0/links/v0/linkName names no node of the scene: 'ring'"},
        {"CombPuzzleMinigameViewExtension", "<elements v=\"tiles\"/>", "elements names no node of the scene: 'tiles'"},
        {"CombPuzzleMinigameViewExtension", "<activeZones><v0><rectangle v0=\"1\"/></v0></activeZones>",
         "unknown key 'activeZones/v0/rectangle'"},
        {"PuzzleMinigameViewExtension", "<puzzleName v=\"board\"/>", "puzzleName names no node of the scene: 'board'"},
        {"PuzzleMinigameViewExtension", "<breakframe v=\"10\"/>", "unknown key 'breakframe'"},
        {"QueueMinigameViewExtension", "<types><v0 v=\"btn1\"/><v1 v=\"tiles\"/></types>",
         "types/v1 names no node of the scene: 'tiles'"},
        {"QueueMinigameViewExtension", "<symbolsGlow><v0><v0 v=\"glow\"/><v1 v=\"shine\"/></v0></symbolsGlow>",
         "symbolsGlow/v0/v1 names no node of the scene: 'shine'"},
        {"QueueMinigameViewExtension", "<combinationAnim><v0 v=\"spin\"/></combinationAnim>",
         "combinationAnim/v0 names no node of the scene: 'spin'"},
        {"RightPlaceMinigameViewExtension", "<activeZones><v0><elementName v=\"gem\"/></v0></activeZones>",
         "activeZones/v0/elementName names no node of the scene: 'gem'"},
        {"RightPlaceMinigameViewExtension", "<controlsw v=\"90\"/>", "unknown key 'controlsw'"},
        {"RPuzzleMinigameViewExtension", "<elements><v0><node v=\"disc\"/></v0></elements>",
         "elements/v0/node names no node of the scene: 'disc'"},
        {"RPuzzleMinigameViewExtension", "<enableHint v=\"1\"/>", "unknown key 'enableHint'"},
        {"RotationMiniGameViewExtension", "<pathes><v0 v=\"1\"><v0 v=\"btn1\"/><v1 v=\"piece\"/></v0></pathes>",
         "pathes/v0/v1 names no node of the scene: 'piece'"},
        {"RotationMiniGameViewExtension", "<keys><v0 v=\"key\"/></keys>", "keys/v0 names no node of the scene: 'key'"},
        {"RotationMiniGameViewExtension", "<paths/>", "unknown key 'paths'"},
        {"SliderMinigameViewExtension", "<buttons><v0><slider v=\"glow\"/><forward v=\"btn1\"/></v0></buttons>",
         "unknown key 'buttons/v0/forward'"},
        {"SliderMinigameViewExtension", "<Groups><v0 v=\"group\"/></Groups>",
         "Groups/v0 names no node of the scene: 'group'"},
        {"SuperSwapMinigameViewExtension", "<breakFrame v=\"20\"/>", "unknown key 'breakFrame'"},
        {"SuperSwapMinigameViewExtension", "<elements><v0><AABBNode v=\"box\"/></v0></elements>",
         "elements/v0/AABBNode names no node of the scene: 'box'"},
        {"SwapTypeMinigameViewExtension", "<types><v0><v0 v=\"done\"/><v1 v=\"gearsB\"/></v0></types>",
         "types/v0/v1 names no node of the scene: 'gearsB'"},
        {"SwapTypeMinigameViewExtension", "<motors><v0><gearId v=\"1\"/></v0></motors>",
         "unknown key 'motors/v0/gearId'"},
    };
    for (const auto& c : cases) {
        // Class names repeat between rows, so the message is what tells in a failure report which
        // row was running.
        SCOPED_TRACE(c.message);
        QXTest::TempDir dir;
        const ToolRun result = checkMinigame(dir, c.className, c.keys);
        // Exactly 1, so a tool that could not be run (127) or was ended by a signal (-1) does not
        // count as a refusal.
        EXPECT_EQ(result.status, 1) << result.out;
        // The status alone would accept a refusal for some other reason; the text ties it to the
        // fault in this row.
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    }
}

}  // namespace
