// The scene tools end to end: scene_make's documents spell out every attribute with the editor's
// defaults and load back as described; scene_dump prints a loaded tree, from disk or from the pack.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "animationeditor/movie_camera.h"
#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// Runs the built scene_make and scene_dump programs through the shell and checks their exit codes
// and what they write. Each test puts its input in a temporary folder, starts the tool with `run`,
// then reads the result back as XML, as a loaded scene tree or as plain text. The `SceneMake`
// tests that expect success share `kDescription`, so a change to it affects both of them. `run`
// folds every way a tool can fail to exit normally into status -1, which no test expects.
struct ToolRun {
    int status;
    std::string out;
};

// The arguments go into the shell command unquoted, so the shell splits them at spaces: "--media
// a" reaches the tool as two arguments. A path containing a space would be split as well. Standard
// error is discarded, so only the exit code and standard output can be checked.
ToolRun run(const std::string& tool, const std::string& arguments) {
    ToolRun result{-1, ""};
    const std::string command = std::string(QX_TEST_BINARY_DIR) + "/tools/" + tool + " " + arguments + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // `pclose` gives a wait status, not an exit code, hence the unpacking. A process ended by a
    // signal has no exit code and gives -1, so a crash cannot pass for an expected 1 or 2.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Gives an empty string when the file cannot be opened, so a tool that wrote nothing shows up as a
// failed comparison in the caller.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before a
// tool is started on them.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Leaves most attributes out so that defaults have to appear, and uses spellings the tool must
// translate, such as PivotPointY and angle. The activation frames are deliberately out of order,
// 12 before 0, and the marker names its nodes by path.
const char* kDescription =
    "objects = {\n"
    "  { name = 'group', X = 10, R = 0.5,\n"
    "    frames = { loop = 1, { 0 }, { 24, X = 30, bezierPosEnabled = 1 } },\n"
    "    children = { { name = 'a' }, { type = 'MovieCamera', name = 'cam', PivotPointY = 4,\n"
    "                   frames = { { 0 }, { 12 } }, activation = { 12, 0 } } },\n"
    "    markers = { { name = 'both', 'group/a', 'group/cam' } } },\n"
    "  { type = 'ParticleFX', name = 'fx', filename = 'fx_file', PivotPointY = 3 },\n"
    "  { type = 'Sound', name = 'bell', filename = 'bell_ogg', angle = 45, Volume = 0.5 },\n"
    "}\n";

TEST(SceneMake, WritesEveryAttributeWithTheEditorDefaults) {
    QXTest::TempDir dir;
    put(dir.file("scene.lua"), kDescription);
    ASSERT_EQ(run("scene_make", dir.file("scene.lua") + " " + dir.file("scene.xml")).status, 0);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(dir.file("scene.xml").c_str()));
    // pugixml hands back null handles for missing nodes and attributes, and their value reads as
    // "". A missing attribute therefore fails a comparison below instead of crashing the test.
    const pugi::xml_node group = document.child("Scene").child("Object");
    const pugi::xml_node p = group.child("Parameters");
    EXPECT_STREQ(p.attribute("X").value(), "10");
    // The description gives no scaleX, so this 1 is a default, as are A, Enable and shear00 below,
    // while X and R are the object's own settings.
    EXPECT_STREQ(p.attribute("scaleX").value(), "1");
    EXPECT_STREQ(p.attribute("R").value(), "0.5");
    EXPECT_STREQ(p.attribute("A").value(), "1");
    EXPECT_STREQ(p.attribute("Enable").value(), "1");
    EXPECT_STREQ(p.attribute("shear00").value(), "1");
    EXPECT_STREQ(group.child("frames").attribute("loop").value(), "1");
    const pugi::xml_node first = group.child("frames").child("frame");
    EXPECT_STREQ(first.attribute("StartFrame").value(), "0");
    EXPECT_STREQ(first.child("Attributes").attribute("X").value(), "10");  // the object's own value
    // Neither the object nor the key mentions a Bezier coefficient, so 0.5 is the default that
    // every attribute of a key has to spell out.
    EXPECT_STREQ(first.child("Attributes").attribute("bezierCoeffX").value(), "0.5");
    EXPECT_STREQ(first.child("Attributes").attribute("R").value(), "0.5");
    const pugi::xml_node second = first.next_sibling("frame");
    EXPECT_STREQ(second.attribute("StartFrame").value(), "24");
    // The second key sets X itself, so its 30 wins over the object's 10, which the first key had
    // to borrow.
    EXPECT_STREQ(second.child("Attributes").attribute("X").value(), "30");
    const pugi::xml_node fx = group.next_sibling("Object");
    EXPECT_STREQ(fx.attribute("filename").value(), "fx_file");
    EXPECT_STREQ(fx.child("Parameters").attribute("PivotPoint.Y").value(), "3");
    // The description's spelling must be replaced by "PivotPoint.Y", not written beside it.
    EXPECT_FALSE(fx.child("Parameters").attribute("PivotPointY"));
    const pugi::xml_node bell = fx.next_sibling("Object");
    EXPECT_STREQ(bell.child("Parameters").attribute("Angle").value(), "45");
    EXPECT_STREQ(bell.child("Parameters").attribute("Volume").value(), "0.5");
}

TEST(SceneMake, ItsDocumentsLoadAsDescribed) {
    QXTest::TempDir dir;
    put(dir.file("scene.lua"), kDescription);
    ASSERT_EQ(run("scene_make", dir.file("scene.lua") + " " + dir.file("scene.xml")).status, 0);
    QXTest::MemoryFileSystem files;
    // The document is registered under the same name that `loadScene` is given next, so the loader
    // reads this copy from memory rather than the file on disk.
    files.addFile("scene_xml", slurp(dir.file("scene.xml")));
    std::unique_ptr<AE::ISceneNode> root(AE::loadScene("scene_xml"));
    ASSERT_NE(root, nullptr);
    // The assertion stops the test here if the count is wrong, before the indexing below could run
    // past the end.
    ASSERT_EQ(root->getChildren().size(), 3u);
    AE::ISceneNode& group = *root->getChildren()[0];
    EXPECT_TRUE(group.isEnabled());
    EXPECT_EQ(group.getKeyFrames(), (std::vector<uint32_t>{0, 24}));
    // Index 1 is the second key, the one at frame 24. Its coefficient is the written default 0.5,
    // and its Bezier flag comes from bezierPosEnabled.
    EXPECT_EQ(group.getTrack().getKeyCoefficient("posX", 1), 0.5f);
    EXPECT_EQ(group.getTrack().getKeyBezier("posX", 1), 1);
    EXPECT_EQ(group.getScale(), (QX::Vector2f{1, 1}));
    ASSERT_EQ(group.getChildren().size(), 2u);
    // The cast gives null for any other node type, so this also proves that the type in the
    // description survived both writing and loading.
    auto* cam = dynamic_cast<AE::MovieCamera*>(group.getChildren()[1]);
    ASSERT_NE(cam, nullptr);
    // The description lists 12 before 0, and the loaded camera must have them in ascending order.
    EXPECT_EQ(cam->getActivationFrames(), (std::vector<int32_t>{0, 12}));
    ASSERT_EQ(group.getMarkers().size(), 1u);
    // Compares node pointers: the paths 'group/a' and 'group/cam' must resolve to the very
    // children of the group, in the same order.
    EXPECT_EQ(group.getMarkers()[0]->nodes, group.getChildren());
    EXPECT_EQ(root->getChildren()[1]->getPivot().y, 3.0f);
    EXPECT_EQ(root->getChildren()[2]->getRotation(), 45.0f);
}

// Status 1 stands for a description that cannot be read or used, and 2 for a wrong command line,
// as in the third call, which names no output.
TEST(SceneMake, RefusesBadDescriptions) {
    QXTest::TempDir dir;
    put(dir.file("broken.lua"), "objects = {");
    EXPECT_EQ(run("scene_make", dir.file("broken.lua") + " " + dir.file("out.xml")).status, 1);
    EXPECT_EQ(run("scene_make", dir.file("absent.lua") + " " + dir.file("out.xml")).status, 1);
    EXPECT_EQ(run("scene_make", dir.file("broken.lua")).status, 2);
    // Builds 300 objects nested through `children`. Two rounds would give "objects = { { children
    // = { { children = {} } } } }". The closing loop must run as often as the opening one, so that
    // the braces balance and the depth is what gets refused. The tool has to exit with 1 rather
    // than overflow its stack.
    std::string deep = "objects = ";
    for (int i = 0; i < 300; ++i) deep += "{ { children = ";
    deep += "{}";
    for (int i = 0; i < 300; ++i) deep += " } }";
    put(dir.file("deep.lua"), deep + "\n");
    EXPECT_EQ(run("scene_make", dir.file("deep.lua") + " " + dir.file("out.xml")).status, 1);
}

// The key names only X, so its other values read as 0, apart from the identity shear. Those key
// values are what the node shows, which is why its scale is 0,0 despite scaleX="2". The camera has
// neither parameters nor keys and keeps scale 1,1 and white, but is disabled.
TEST(SceneDump, PrintsTheTreeOfADocumentOnDisk) {
    QXTest::TempDir dir;
    put(dir.file("scene.xml"),
        "<Scene><Object name=\"a\"><Parameters Enable=\"1\" scaleX=\"2\"/><frames><frame StartFrame=\"3\">"
        "<Attributes X=\"1.5\"/></frame></frames><Childs><Object type=\"MovieCamera\" name=\"b\"/></Childs>"
        "</Object></Scene>");
    ASSERT_EQ(run("scene_dump", "-o " + dir.file("dump.txt") + " " + dir.file("scene.xml")).status, 0);
    // The whole dump is compared, so any change to its wording, order or indentation must be made
    // here too. The temporary path is spliced in because the root prints the file it was loaded
    // from.
    EXPECT_EQ(slurp(dir.file("dump.txt")),
              "plain \"default\" enabled\n"
              "  file=\"" +
                  dir.file("scene.xml") +
                  "\" table=\"default\"\n"
                  "  pos=0,0 z=0 rot=0 scale=1,1 pivot=0,0 color=FFFFFFFF shear=1,0;0,1\n"
                  "  keys:\n"
                  "  plain \"a\" enabled\n"
                  "    file=\"\" table=\"default\"\n"
                  "    pos=1.5,0 z=0 rot=0 scale=0,0 pivot=0,0 color=00000000 shear=1,0;0,1\n"
                  "    keys: 3\n"
                  "    param posX: 3=1.5\n"
                  "    param posY: 3=0\n"
                  "    param rotation: 3=0\n"
                  "    param scaleX: 3=0\n"
                  "    param scaleY: 3=0\n"
                  "    param pivotPoint: 3=0,0\n"
                  "    param posZ: 3=0\n"
                  "    param color: 3=00000000\n"
                  "    param shear00: 3=1\n"
                  "    param shear01: 3=0\n"
                  "    param shear10: 3=0\n"
                  "    param shear11: 3=1\n"
                  "    camera \"b\" disabled\n"
                  "      file=\"\" table=\"default\"\n"
                  "      pos=0,0 z=0 rot=0 scale=1,1 pivot=0,0 color=FFFFFFFF shear=1,0;0,1\n"
                  "      camera parallax=0/0 activation:\n"
                  "      keys:\n");
    EXPECT_EQ(run("scene_dump", dir.file("absent.xml")).status, 1);
    EXPECT_EQ(run("scene_dump", "").status, 2);
    EXPECT_EQ(run("scene_dump", "--media").status, 1);  // a file named so
    // With a value after it, --media is taken as an option, and then no scene is left to dump,
    // which is a usage error. Alone, as above, it is taken for a file name and fails with 1, and
    // so does the lone -o below.
    EXPECT_EQ(run("scene_dump", "--media a").status, 2);
    EXPECT_EQ(run("scene_dump", "-o").status, 1);
}

// Needs the media folder already built beside the tests. Only single lines are looked for, so the
// demo scene can gain nodes without breaking this test.
TEST(SceneDump, PrintsADemoSceneFromThePack) {
    const ToolRun dump =
        run("scene_dump", "--media " + std::string(QX_TEST_BINARY_DIR) + "/bin/media closeup_scene_xml");
    ASSERT_EQ(dump.status, 0);
    // The leading spaces and the line break belong to the match: two spaces mark a direct child of
    // the root, as in the dump above.
    EXPECT_NE(dump.out.find("  camera \"camera\" enabled\n"), std::string::npos);
    EXPECT_NE(dump.out.find("  sprite \"lamplight\" enabled\n"), std::string::npos);
    EXPECT_NE(dump.out.find("    param posX: 0=312 24=362~20/0.5\n"), std::string::npos);
}

}  // namespace
