// Filling the package map from "filelist.lua" and the package lists of the current platform.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/config_manager.h"
#include "files/file_system.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// Runs loadFileLists on Lua sources held in memory and checks the package map it fills. The top
// list, "filelist.lua", names the list files for each directory of the current platform, and each
// list file names its package and the files in it. The fixture supplies a platform with the
// directories "data" and "en", so a usable top list needs both keys. Missing or malformed data
// ends in an assertion, but a list file that cannot be loaded is tolerated.
class FileListsTest : public ::testing::Test {
protected:
    // Hands the platform over directly, so no "config.lua" has to exist for these tests.
    FileListsTest() {
        QX::ConfigManager::Platform platform;
        platform.name = "pc";
        platform.directories = {"data", "en"};
        config = std::make_unique<QX::ConfigManager>(platform, "en");
    }
    void addList(const std::string& fileName, const std::string& source) { mem.reader().add(fileName, source); }
    QX::FileSystem& fs() { return mem.fileSystem(); }

    // loadFileLists takes the directories from this object although it is never passed in, so it
    // has to live as long as the test.
    std::unique_ptr<QX::ConfigManager> config;
    QXTest::MemoryFileSystem mem;
};

TEST_F(FileListsTest, FillsThePackagesOfEveryDirectory) {
    // '/lists/absent.lua' is deliberately not added to the reader. The two existing lists of
    // "data" both fill the package "default".
    mem.addFile("filelist.lua",
                "directories = { data = { {'/lists/default.lua'}, {'/lists/more.lua'}, {'/lists/absent.lua'} },"
                " en = { {'/lists/en.lua'} } }");
    addList(
        "/lists/default.lua",
        "name = 'default' filelist = { {name = 'menu_xml', filename = '/menu.xml'}, {name = 'a', filename = '/a1'} }");
    addList("/lists/more.lua", "name = 'default' filelist = { {name = 'a', filename = '/a2'} }");
    addList("/lists/en.lua", "name = 'en' filelist = { {name = 'strings_xml', filename = '/en/strings.xml'} }");

    fs().loadFileLists();
    EXPECT_EQ(fs().fileName("default", "menu_xml"), "/menu.xml");
    // '/lists/default.lua' sets "a" to /a1 first, and '/lists/more.lua' then replaces it with /a2.
    EXPECT_EQ(fs().fileName("default", "a"), "/a2");  // the later list wins
    EXPECT_EQ(fs().fileName("en", "strings_xml"), "/en/strings.xml");
    // Each list is registered under its own name, even one that cannot be loaded.
    EXPECT_EQ(fs().fileName("default", "/lists/en.lua"), "/lists/en.lua");
    // The entry is made from the name in "filelist.lua", so it exists although no such file does.
    EXPECT_EQ(fs().fileName("default", "/lists/absent.lua"), "/lists/absent.lua");

    // Reading the lists again must not let /a1 from the first list win over /a2.
    fs().loadFileLists();  // a second run changes nothing
    EXPECT_EQ(fs().fileName("default", "a"), "/a2");
    EXPECT_EQ(fs().fileName("en", "strings_xml"), "/en/strings.xml");
}

TEST_F(FileListsTest, DefectsAreFatal) {
    struct Case {
        const char* label;
        std::string filelist;
        std::string list;
        // Empty where the assertion carries no text of its own; only the missing top list has a
        // description.
        std::string description;
    };
    // A valid list without files. Rows that use it have their defect in "filelist.lua", while the
    // last three break the list file instead.
    const std::string good = "name = 'x' filelist = {}";
    for (const Case& c : {
             Case{"no filelist.lua", "", good, "Failed to load filelist.lua"},
             Case{"no directories", "dirs = {}", good, ""},
             Case{"directory missing", "directories = { other = {} }", good, ""},
             Case{"bare string entry", "directories = { data = { '/l.lua' }, en = {} }", good, ""},
             Case{"entry without a name", "directories = { data = { {} }, en = {} }", good, ""},
             Case{"list without name", "directories = { data = { {'/l.lua'} }, en = {} }", "filelist = {}", ""},
             Case{"list without filelist", "directories = { data = { {'/l.lua'} }, en = {} }", "name = 'x'", ""},
             Case{"entry without filename", "directories = { data = { {'/l.lua'} }, en = {} }",
                  "name = 'x' filelist = { {name = 'n'} }", ""},
         }) {
        SCOPED_TRACE(c.label);
        // Each row gets its own file system, so no list from an earlier row can be found. The
        // platform still comes from the fixture.
        QXTest::MemoryFileSystem local;
        // An empty text means that the file is not there at all, rather than present and empty.
        if (!c.filelist.empty()) local.addFile("filelist.lua", c.filelist);
        local.reader().add("/l.lua", c.list);
        try {
            local.fileSystem().loadFileLists();
            ADD_FAILURE() << "no assertion";
        } catch (const QXTest::AssertionFailure& failure) {
            EXPECT_EQ(failure.name, "QX");
            EXPECT_EQ(failure.description, c.description);
        }
    }
}

}  // namespace
