// qxcontent's check of the settings documents against their key tables: a sound set passes, and a
// planted fault of each kind is refused with the document and the key in its message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/test_support.h"
#include "writers/qxp_writer.h"

namespace {

// Runs the built qxcontent binary as a child process on freshly written packs and judges it by
// exit status and printed text alone. check() turns a Documents value into a config, a file list
// and a pack in a temporary directory, then hands the pack to run(), which returns a ToolRun. The
// defaults in Documents resolve against the fixed entries of that pack, so a test plants a fault
// by replacing one field. The expected messages quote names from the pack, so the two have to
// change together.
const std::string kTool = std::string(QX_TEST_BINARY_DIR) + "/tools/qxcontent";

struct ToolRun {
    int status;
    std::string out;
};

ToolRun run(const std::string& pack) {
    // -1 stands for no exit status: popen failed or the process did not exit normally. It matches
    // neither the 0 nor the 1 the tests expect.
    ToolRun result{-1, ""};
    std::FILE* pipe = popen((kTool + " check " + pack + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // pclose waits for the child, so it comes after the read loop has drained the pipe; a child
    // blocked on a full pipe would never end.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// itemNode is a single name spliced into the trigger of views.xml; the other fields are whole
// documents.
struct Documents {
    std::string hosConfig = "<root><HOSConfig><maxActiveItems v=\"4\"/><clickPenaltyTime v=\"5.0\"/>"
                            "<maxClickMissNumToPenalty v=\"5\"/><penaltyParticle v=\"dark_fx\"/></HOSConfig></root>";
    std::string itemNode = "cup";
    std::string items = "<root><items><v0><name v=\"key\"/><id v=\"1\"/><spriteFile v=\"items_lua\"/>"
                        "<spriteTable v=\"key\"/><multiUseCounter v=\"2\"/></v0></items></root>";
    std::string effects = "<root><Config><ParticleFXFilename v=\"dark_fx\"/><WindPower v=\"512\"/></Config></root>";
};

ToolRun check(const QXTest::TempDir& dir, const Documents& d) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool starts.
    std::ofstream(dir.file("config.lua")) << R"(config = {
        platforms = { { name = "pc", directories = { "data" }, resolution = { 800, 600 } } },
        currentPlatform = "pc", currentLanguage = "en" })";
    std::ofstream(dir.file("filelist.lua")) << R"(directories = { data = { { "/lists/default.lua" } } })";
    QX::QXPWriter writer;
    writer.add("/lists/default.lua", R"(name = "default"
        filelist = {
            { name = "views_xml", filename = "/game/views.xml" },
            { name = "views_lua", filename = "/game/views.lua" },
            { name = "hall_scene_xml", filename = "/scenes/hall.xml" },
            { name = "hall_hos_xml", filename = "/game/hall_hos.xml" },
            { name = "dark_fx", filename = "/particles/dark.xml" },
            { name = "inventory_items_xml", filename = "/game/items.xml" },
            { name = "items_lua", filename = "/game/items.lua" },
            { name = "key_png", filename = "/game/key.png" },
            { name = "hos_item_disapperence_effect_manager_xml", filename = "/settings/effects.xml" },
        })");
    writer.add("/game/views.xml",
               "<root><views><v0><name v=\"hall\"/><id v=\"1\"/><sceneFile v=\"hall_scene_xml\"/>"
               "<extensionName v=\"HOSViewExtension\"/><extensionConfigFile v=\"hall_hos_xml\"/><areaTriggers>"
               "<v0><type v=\"5\"/><triggerID v=\"4\"/><HOSItemTriggerItemSceneNode v=\"" +
                   d.itemNode + "\"/></v0></areaTriggers></v0></views></root>");
    writer.add("/game/views.lua", "-- nothing");
    writer.add("/scenes/hall.xml",
               "<Scene><Object name=\"shelf\"><Childs><Object name=\"cup\"/></Childs></Object></Scene>");
    writer.add("/game/hall_hos.xml", d.hosConfig);
    writer.add("/particles/dark.xml", "<root/>");
    writer.add("/game/items.xml", d.items);
    // Two tables on purpose: key has an image that the file list resolves, bare has only a
    // position and serves the case of a table without a picture.
    writer.add("/game/items.lua", "key = { Image0 = 'key_png' }\nbare = { Pos = { 0, 0 } }\n");
    writer.add("/game/key.png", "a picture");
    writer.add("/settings/effects.xml", d.effects);
    EXPECT_TRUE(writer.write(dir.file("data.qxp"))) << writer.error();
    return run(dir.file("data.qxp"));
}

TEST(QxcontentSettings, ASoundSetPasses) {
    QXTest::TempDir dir;
    const ToolRun result = check(dir, Documents{});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("3 settings documents pass"), std::string::npos) << result.out;
}

TEST(QxcontentSettings, EachPlantedFaultIsRefusedWithTheDocumentAndTheKey) {
    struct Case {
        const char* what;
        Documents documents;
        const char* message;
    };
    // The size must match the slots filled below; a slot left unfilled would have a null message.
    std::vector<Case> cases(7);
    // The empty braces give the sound defaults. This assignment replaces the whole slot, so the
    // field edit has to follow it.
    cases[0] = {"a misspelt key", {}, "hall_hos_xml: HOSConfig: unknown key 'maxActiveItem' (misspelt 'maxActiveItems'?)"};
    cases[0].documents.hosConfig = "<root><HOSConfig><maxActiveItem v=\"4\"/></HOSConfig></root>";
    cases[1] = {"an unknown key", {}, "hall_hos_xml: HOSConfig: unknown key 'colour'"};
    cases[1].documents.hosConfig = "<root><HOSConfig><colour v=\"red\"/></HOSConfig></root>";
    cases[2] = {"a value of the wrong type", {}, "hall_hos_xml: HOSConfig: key 'clickPenaltyTime' must be a number"};
    cases[2].documents.hosConfig = "<root><HOSConfig><clickPenaltyTime v=\"soon\"/></HOSConfig></root>";
    // The 4 in the message is the triggerID in views.xml, not the type, which is 5. The scene
    // holds only shelf and cup, so spoon is not found.
    cases[3] = {"a node the scene lacks", {},
                "views_xml: view 'hall', trigger 4: key 'HOSItemTriggerItemSceneNode' names node 'spoon', which scene "
                "hall_scene_xml lacks"};
    cases[3].documents.itemNode = "spoon";
    cases[4] = {"a sprite table that does not exist", {},
                "inventory_items_xml: items, v0: key 'spriteTable' names no table of items_lua: lock"};
    cases[4].documents.items = "<root><items><v0><name v=\"key\"/><spriteFile v=\"items_lua\"/>"
                               "<spriteTable v=\"lock\"/></v0></items></root>";
    cases[5] = {"a sprite table without a picture", {},
                "inventory_items_xml: items, v0: key 'spriteTable': table bare of items_lua has no picture"};
    cases[5].documents.items = "<root><items><v0><name v=\"key\"/><spriteFile v=\"items_lua\"/>"
                               "<spriteTable v=\"bare\"/><isGroup v=\"maybe\"/></v0></items></root>";
    // dark_fx is in the file list and sparks_fx is not, so only the effect's name fails to
    // resolve.
    cases[6] = {"a missing effect file", {},
                "hos_item_disapperence_effect_manager_xml: Config: key 'ParticleFXFilename' names a missing file: "
                "sparks_fx"};
    cases[6].documents.effects = "<root><Config><ParticleFXFilename v=\"sparks_fx\"/></Config></root>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps files of the previous one out of the check.
        QXTest::TempDir dir;
        const ToolRun result = check(dir, c.documents);
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    }
}

}  // namespace
