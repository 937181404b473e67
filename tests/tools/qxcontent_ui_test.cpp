// qxcontent's check of UI tables: small packs whose one window breaks one rule are refused with the
// rule's message, sound ones pass, and the demo's own content passes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/test_support.h"
#include "writers/qxp_writer.h"

namespace {

// Builds a small pack around one Lua window table, runs the qxcontent binary on it and compares
// exit status and output with what the rule demands. soundWindow() produces the Lua text of a
// window that passes, with two places where a test can splice in keys or widgets; checkWindow()
// surrounds that text with the files its names refer to and calls run(). A refused case therefore
// differs from a passing window by what was spliced in, apart from a few cases that replace the
// window altogether. The last test skips the builders and runs the tool on the pack in the build
// tree.
const std::string kTool = std::string(QX_TEST_BINARY_DIR) + "/tools/qxcontent";

struct ToolRun {
    // The tool's exit code, or -1 when it could not be started or did not exit normally, so a
    // crash is not mistaken for the refusal code 1.
    int status;
    std::string out;  // stdout and stderr
};

ToolRun run(const std::string& pack) {
    ToolRun result{-1, ""};
    // The redirection comes after the tool's arguments and joins its error stream to the pipe, so
    // a message is found whichever stream it was printed on.
    std::FILE* pipe = popen((kTool + " check " + pack + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // Called only once fread has returned 0, that is, when the child has closed its output; pclose
    // then collects the wait status that the next line decodes.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A pack with everything a window may name, and the window table `window` in "window_ui"; the index
// marks it a view window when `view` is set.
ToolRun checkWindow(const QXTest::TempDir& dir, const std::string& window, bool view) {
    // config.lua and filelist.lua lie beside the pack and not inside it, and the command line
    // names only the pack. The directory name data has to agree between the two files.
    std::ofstream(dir.file("config.lua")) << R"(config = {
        platforms = { { name = "pc", directories = { "data" }, resolution = { 800, 600 } } },
        currentPlatform = "pc", currentLanguage = "en" })";
    std::ofstream(dir.file("filelist.lua"))
        << R"(directories = { data = { { "/lists/default.lua" }, { "/lists/en.lua" } } })";
    QX::QXPWriter writer;
    // The names on the left are what widgets refer to. Names such as absent_lua or absent_fnt,
    // used by the refused cases, must stay out of this list.
    writer.add("/lists/default.lua", R"(name = "default"
        filelist = {
            { name = "ui_windows_lua", filename = "/ui/windows.lua" },
            { name = "window_ui", filename = "/ui/window.lua" },
            { name = "other_ui", filename = "/ui/other.lua" },
            { name = "parts_lua", filename = "/parts.lua" },
            { name = "font_presets_lua", filename = "/presets.lua" },
            { name = "ui_font_fnt", filename = "/font.fnt" },
            { name = "menu_scene_xml", filename = "/scene.xml" },
            { name = "glow_fx", filename = "/glow.xml" },
        })");
    // The strings come from a list of their own, and the title id in it is what the label text
    // #title resolves to.
    writer.add("/lists/en.lua", R"(name = "en"
        filelist = { { name = "strings_xml", filename = "/strings.xml" } })");
    // The index lists two tables, which is where the count in the message "2 UI tables pass" comes
    // from. Only the first entry carries the view flag, written as 1 or 0.
    writer.add("/ui/windows.lua", std::string("windows = { { file = \"window_ui\", table = \"window\", view = ") +
                                      (view ? "1" : "0") + " }, { file = \"other_ui\", table = \"other\" } }");
    // The text is pasted after the equals sign, so it may be any Lua expression: a table, the
    // number 7 or a function call. Text following the expression on a new line becomes further
    // statements, which is how some cases define extra tables in the same file.
    writer.add("/ui/window.lua", "window = " + window);
    // The scroller is deliberately outside the window under test. The list in soundWindow() names
    // it as its progressBar, so a sound window shows that this key may refer to a widget of
    // another UI table.
    writer.add("/ui/other.lua", R"(other = { id = "other", class = "UIWidget",
        childs = { { id = "scroller", class = "UIProgressBar" } } })");
    // Holds red and nothing else; the sprite cases ask for blue to get a missing table in a file
    // that exists.
    writer.add("/parts.lua", "red = { Image0 = 'red_png' }");
    writer.add("/presets.lua", "menuItem = { font = 'ui_font_fnt' }");
    writer.add("/font.fnt", "font");
    writer.add("/scene.xml", "<scene/>");
    writer.add("/glow.xml", "<fx/>");
    writer.add("/strings.xml", R"(<?xml version="1.0" encoding="utf-8"?>
        <root><x><text>title</text><translate>Title</translate></x></root>)");
    // A failed write is recorded but does not end the function; the tool still runs and its result
    // is judged as well.
    EXPECT_TRUE(writer.write(dir.file("data.qxp"))) << writer.error();
    return run(dir.file("data.qxp"));
}

// A window of one widget of each named kind, with every name resolving.
std::string soundWindow(const std::string& extra = "", const std::string& rootKeys = "modal = 0,") {
    // rootKeys lands among the keys of the root and extra at the end of its children, so a
    // non-empty argument must end in a comma. Passing rootKeys replaces the default modal = 0
    // instead of adding to it: with an empty string the window has no modal key at all.
    return R"({ id = "window", class = "UIWidget", )" + rootKeys + R"(
        childs = {
            { id = "picture", class = "UISprite", imagename = "parts_lua", tablename = "red" },
            { id = "title", class = "UILabel", text = "#title", font = "ui_font_fnt",
              fontPreset = "font_presets_lua:menuItem", halign = 1, color = { 1, 2, 3, 4 } },
            { id = "scene", class = "UISceneNode", scene = "menu_scene_xml",
              childs = { { id = "glow", class = "UISceneNode", scene = "@parent/glow" } } },
            { id = "sparks", class = "UIParticleFX", filename = "glow_fx" },
            { id = "volume", class = "UIProgressBar", bar = "fill", step = "0.25",
              childs = { { id = "fill", class = "UISprite", imagename = "parts_lua", tablename = "red" } } },
            { id = "list", class = "UIListView", progressBar = "scroller", lineHeight = 30 },
            { id = "area", class = "UIScrollArea", orientation = "vertical" },
            { id = "ok", class = "UIButton", text = "OK" },
            )" +
           extra + R"(
        },
        states = { { id = "onIdle", propertyChanges = { { target = "picture", property = "transparency",
                                                          value = 1, duration = 0.25 } } } },
        events = { { element = "ok", slot = "clicked", command = "hide: window" } },
    })";
}

TEST(QxcontentUITables, SoundWindowsPass) {
    // The same text has to pass under both flags, which shows that the default window also meets
    // the stricter rules for view windows.
    for (const bool view : {false, true}) {
        QXTest::TempDir dir;
        const ToolRun result = checkWindow(dir, soundWindow(), view);
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_NE(result.out.find("2 UI tables pass"), std::string::npos) << result.out;
    }
    // Not a view window: modal and shown at start are the author's choice.
    QXTest::TempDir dir;
    // These rootKeys leave modal out and set a starting state. With the view flag on, either would
    // be refused, as the cases of the last table test show.
    const ToolRun result = checkWindow(dir, soundWindow("", "initialState = 'onIdle',"), false);
    EXPECT_EQ(result.status, 0) << result.out;
    // A caption hides with its button when the button leaves hiding to the defaults, or when the
    // table gives the caption (and so its states) itself.
    for (const char* button : {R"({ id = "x", class = "UIButton", text = "Go" },)",
                               R"({ id = "x", class = "UIButton", text = "Go",
                                    states = { { id = "onHide", propertyChanges = {} } },
                                    childs = { { id = "caption", class = "UILabel" } } },)"}) {
        // A directory of its own for each button, so the two packs do not overwrite each other.
        QXTest::TempDir buttonDir;
        const ToolRun withButton = checkWindow(buttonDir, soundWindow(button), false);
        EXPECT_EQ(withButton.status, 0) << button << "\n" << withButton.out;
    }
}

// A UI script that never returns is stopped by the script budget: the check ends, names the script and
// refuses the table instead of hanging.
TEST(QxcontentUITables, AScriptThatNeverReturnsIsStoppedAndNamed) {
    // The file reads "window = (function() ... end)()", so the endless loop runs while the script
    // is being loaded, before there is a table to check.
    QXTest::TempDir dir;
    const ToolRun result = checkWindow(dir, "(function() while true do end end)()", false);
    // Status 1 is the ordinary refusal. A tool that was killed or crashed would not report it, so
    // this also shows that the tool itself survived the runaway script.
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.out.find("qxcontent: ERROR: script window_ui stopped: it ran past its budget"), std::string::npos)
        << result.out;
    // The second message comes from the table check: stopping the script must also count against
    // the table that the index expected from it.
    EXPECT_NE(result.out.find("window_ui:window: the UI script cannot be loaded"), std::string::npos) << result.out;
}

// Related rows mark where a rule begins. An instance without a table part is "bad" while one
// naming an absent table is "missing"; the preset menuItem exists, yet is refused without its file
// in front; a missing id and an empty one give the same message. The button with its own onHide
// state fails for want of a caption child, where SoundWindowsPass accepts the same button with
// one.
TEST(QxcontentUITables, EachBrokenRuleIsRefusedWithItsMessage) {
    struct Case {
        const char* what;
        // Complete Lua text for the window, normally from soundWindow(). The row "no such table"
        // gives just 7, so the global window exists but is a number.
        std::string window;
        // True only for the three rows on view windows. Two of them repeat modal = 0 in their
        // rootKeys, because otherwise the missing modal key would be a second fault.
        bool view;
        // Searched for as a substring, so many rows leave out the leading "window_ui:window:" and
        // some stop before the end of the message.
        const char* message;
    };
    // The limits are traced through generated tables. In the chain case the window instances t1,
    // each table instances the next and t20 has no instance, so 20 nested tables stand against a
    // limit of 16. In the nesting case d1 is a child of the root and each widget holds the next,
    // up to d100000; the message names d64, the widget at the 64th level below the root, whose
    // child would be one too deep. A checker that recursed without a limit would risk its stack
    // there.
    const Case cases[] = {
        {"duplicate id", soundWindow(R"({ id = "ok", class = "UIWidget" },)"), false,
         "window_ui:window: the id 'ok' is used twice"},
        {"missing id", soundWindow(R"({ class = "UIWidget" },)"), false, "a widget under 'window' has no id"},
        {"empty id", soundWindow(R"({ id = "", class = "UIWidget" },)"), false, "has no id"},
        {"missing class", soundWindow(R"({ id = "x" },)"), false, "'x' has no class"},
        {"unknown class", soundWindow(R"({ id = "x", class = "UIFoo" },)"), false, "'x' has an unknown class 'UIFoo'"},
        {"boolean flag", soundWindow(R"({ id = "x", class = "UIWidget", enabled = true },)"), false,
         "'x': 'enabled' is not a number"},
        {"boolean modal on the root", soundWindow("", "modal = false,"), false, "'window': 'modal' is not a number"},
        {"word for a number", soundWindow(R"({ id = "x", class = "UIListView", lineHeight = "tall" },)"), false,
         "'x': 'lineHeight' is not a number"},
        {"word for an orientation", soundWindow(R"({ id = "x", class = "UIProgressBar", orientation = "up" },)"), false,
         "'x': 'orientation' is not a number"},
        {"position not numbers", soundWindow(R"({ id = "x", class = "UIWidget", position = { 1, "y" } },)"), false,
         "'x': 'position' is not a pair of numbers"},
        {"colour not a table", soundWindow(R"({ id = "x", class = "UILabel", color = 7 },)"), false,
         "'x': 'color' is not four numbers"},
        {"missing sprite table",
         soundWindow(R"({ id = "x", class = "UISprite", imagename = "parts_lua", tablename = "blue" },)"), false,
         "'x' names a missing sprite: parts_lua:blue"},
        {"missing sprite file",
         soundWindow(R"({ id = "x", class = "UISprite", imagename = "absent_lua", tablename = "red" },)"), false,
         "'x' names a missing sprite: absent_lua:red"},
        {"half a sprite", soundWindow(R"({ id = "x", class = "UISprite", imagename = "parts_lua" },)"), false,
         "'x' names a sprite without both 'imagename' and 'tablename'"},
        {"missing selection sprite", soundWindow(R"({ id = "x", class = "UIListView", selectionImagename = "parts_lua",
                          selectionTablename = "blue" },)"),
         false, "'x' names a missing selection sprite: parts_lua:blue"},
        {"missing font", soundWindow(R"({ id = "x", class = "UILabel", font = "absent_fnt" },)"), false,
         "'x' names a missing font: absent_fnt"},
        {"missing preset", soundWindow(R"({ id = "x", class = "UILabel", fontPreset = "font_presets_lua:big" },)"),
         false, "'x' names a missing font preset: font_presets_lua:big"},
        {"preset without its file", soundWindow(R"({ id = "x", class = "UILabel", fontPreset = "menuItem" },)"), false,
         "'x' names a missing font preset: menuItem"},
        {"missing scene", soundWindow(R"({ id = "x", class = "UISceneNode", scene = "absent_xml" },)"), false,
         "'x' names a missing scene: absent_xml"},
        {"no scene", soundWindow(R"({ id = "x", class = "UISceneNode" },)"), false, "'x' names no scene"},
        {"missing effect", soundWindow(R"({ id = "x", class = "UIParticleFX", filename = "absent_fx" },)"), false,
         "'x' names a missing particle effect: absent_fx"},
        {"missing string id", soundWindow(R"({ id = "x", class = "UILabel", text = "#absent" },)"), false,
         "'x' names a missing string id: #absent"},
        {"bar of another tree", soundWindow(R"({ id = "x", class = "UIProgressBar", bar = "picture2" },)"), false,
         "'x' 'bar' names no widget of the tree: 'picture2'"},
        {"scroll bar nowhere", soundWindow(R"({ id = "x", class = "UIScrollArea", progressBar = "absent" },)"), false,
         "'progressBar' names no widget of the UI tables: 'absent'"},
        {"empty scroll bar name", soundWindow(R"({ id = "x", class = "UIScrollArea", progressBar = "" },)"), false,
         "'progressBar' names no widget of the UI tables: ''"},
        {"event on no widget", soundWindow(R"({ id = "x", class = "UIWidget",
                          events = { { element = "absent", slot = "clicked", command = "show: x" } } },)"),
         false, "'x' event names no widget of the tree: 'absent'"},
        {"bad instance", soundWindow(R"({ id = "x", class = "UIWidget", instance = "#window_ui" },)"), false,
         "'x' has a bad instance '#window_ui'"},
        {"missing instance", soundWindow(R"({ id = "x", class = "UIWidget", instance = "#window_ui:absent" },)"), false,
         "'x' instances a missing table '#window_ui:absent'"},
        {"view window modal by default", soundWindow("", ""), true,
         "window_ui:window: a view window must be non-modal (modal = 0)"},
        {"view window shown at start", soundWindow("", "modal = 0, initialState = 'onIdle',"), true,
         "a view window must be hidden at start (initialState 'onIdle')"},
        {"view window disabled", soundWindow("", "modal = 0, enabled = 0,"), true,
         "a view window must not load disabled"},
        {"caption that never hides", soundWindow(R"({ id = "x", class = "UIButton", text = "Go",
                          states = { { id = "onHide", propertyChanges = {} } } },)"),
         false, "'x' has its own 'onHide' state but no 'caption' child of its table"},
        {"scroll area that never hides", soundWindow(R"({ id = "x", class = "UIListView",
                          states = { { id = "onHide", propertyChanges = {} } } },)"),
         false, "'x' has its own 'onHide' state but no 'childScrollArea' child of its table"},
        {"no such table", "7", false, "window_ui:window: no such table"},
        {"instances itself", soundWindow(R"({ id = "x", class = "UIWidget", instance = "#window_ui:window" },)"), false,
         "window_ui:window: loads itself without end (the loader would fail): window_ui:window -> window_ui:window"},
        {"relates to itself", soundWindow(R"({ id = "x", class = "UIWidget",
                          childs = { { id = "y", class = "UIWidget", related = { { filename = "window_ui", id = "window" } } } } },)"),
         false, "window_ui:window: loads itself without end"},
        {"instances itself a level down",
         soundWindow(R"({ id = "x", class = "UIWidget", instance = "#window_ui:inner" },)") +
             "\ninner = { id = 'inner', class = 'UIWidget', childs = { { id = 'again', class = 'UIWidget', "
             "instance = '#window_ui:inner' } } }",
         false,
         "window_ui:window: loads itself without end (the loader would fail): window_ui:inner -> window_ui:inner"},
        {"a chain deeper than the loader's",
         soundWindow(R"({ id = "x", class = "UIWidget", instance = "#window_ui:t1" },)") +
             "\nfor i = 1, 20 do _G['t' .. i] = { id = 't' .. i, class = 'UIWidget', "
             "instance = i < 20 and ('#window_ui:t' .. (i + 1)) or nil } end",
         false,
         "window_ui:window: loads a chain of 20 nested tables through 'instance' and 'related', more than the loader's "
         "16"},
        // Lua's parser stops a literal at 200 levels; a table built in code nests as deep as it likes.
        {"nesting without end", soundWindow(R"((function()
                          local first = { id = "d1", class = "UIWidget" }
                          local t = first
                          for i = 2, 100000 do local c = { id = "d" .. i, class = "UIWidget" } t.childs = { c } t = c end
                          return first end)(),)"),
         false, "window_ui:window: 'd64' nests widgets deeper than 64 levels (the loader leaves its children out)"},
    };
    // Runs the tool once per row, each on a pack in a new directory. The expectations do not
    // abort, so one run reports the failures of several rows.
    for (const Case& c : cases) {
        QXTest::TempDir dir;
        const ToolRun result = checkWindow(dir, c.window, c.view);
        // The row's name is printed first, since the loop gives failures no other sign of which
        // row they belong to.
        EXPECT_EQ(result.status, 1) << c.what << "\n" << result.out;
        EXPECT_NE(result.out.find(c.message), std::string::npos) << c.what << "\n" << result.out;
    }
}

TEST(QxcontentUITables, TheDemoContentPasses) {
    // This pack is not written by the test: it must already be in the build tree when the test
    // runs.
    const ToolRun result = run(std::string(QX_TEST_BINARY_DIR) + "/bin/media/data.qxp");
    EXPECT_EQ(result.status, 0) << result.out;
    // No count is given, unlike the 2 for the built packs, so adding or removing demo windows does
    // not break the test.
    EXPECT_NE(result.out.find("UI tables pass"), std::string::npos) << result.out;
}

}  // namespace
