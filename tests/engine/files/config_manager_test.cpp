// Reading "config.lua": the fields of each platform with their defaults and truncations, the
// current platform and language, and the failed assertions of missing mandatory data.
#include "files/config_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "support/lua_chunks.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// Feeds Lua configurations from memory to ConfigManager, whose constructor does all the reading,
// and checks the resulting fields or the assertion that stops it. Most scripts are put together by
// config() around this one complete platform entry, so a row shows only what it changes. The
// expected values in ConfigCase start out matching this entry. A failed assertion arrives as an
// AssertionFailure exception thrown from the constructor.
const char* kPlatform =
    "{ name = 'pc', directories = {'data', 'en'}, resolution = {1680, 1050}, fullscreenFitType = 1,"
    " fullscreenMinimalAspect = 1.6 }";

// One script with its expected outcome. An unset failure means the script must load; an empty
// string means an assertion that carries no description, which is not the same thing. The later
// fields matter only on success.
struct ConfigCase {
    const char* label;
    std::string script;
    // Expected on success; on failure the assertion's description.
    std::optional<std::string> failure;
    std::string language = "en";
    int width = 1680;
    int height = 1050;
    uint32_t fitType = 1;
    float aspect = 1.6f;
    std::vector<std::string> directories = {"data", "en"};
};

// An empty rest leaves a trailing comma in the table, which Lua allows, so the row without a
// current platform is still a valid script.
std::string config(const std::string& platforms, const std::string& rest) {
    return "config = { platforms = {" + platforms + "}, " + rest + " }";
}

TEST(ConfigManager, ReadsTheTableOfVariants) {
    std::vector<ConfigCase> cases;
    cases.push_back({"full", config(kPlatform, "currentPlatform = 'pc', currentLanguage = 'de'"), {}, "de"});
    cases.push_back({"no language", config(kPlatform, "currentPlatform = 'pc'"), {}});
    // Lua turns the number into text, so 7 is accepted as the language "7".
    cases.push_back(
        {"language as a number", config(kPlatform, "currentPlatform = 'pc', currentLanguage = 7"), {}, "7"});
    {
        // Follows loose values through the reader: 1024.9 loses its fraction, the string '768' is
        // read as a number, and -1 wraps to the largest uint32_t. Among the directories the number
        // 5 becomes "5", while the table and the boolean are skipped. The aspect is left out and
        // falls back to 1.33.
        ConfigCase c{"truncations and defaults",
                     config("{ name = 'pc', directories = {'data', {}, 5, true}, resolution = {1024.9, '768'},"
                            " fullscreenFitType = -1 }",
                            "currentPlatform = 'pc'"),
                     {}};
        c.width = 1024;
        c.height = 768;
        c.fitType = std::numeric_limits<uint32_t>::max();
        c.aspect = 1.33f;
        c.directories = {"data", "5"};
        cases.push_back(c);
    }
    {
        // The second entry has another size and other directories, so the unchanged expectations
        // fail if it is the one picked.
        ConfigCase c{
            "duplicate names: the first wins",
            config(kPlatform + std::string(", { name = 'pc', directories = {'other'}, resolution = {800, 600} }"),
                   "currentPlatform = 'pc'"),
            {}};
        cases.push_back(c);
    }
    cases.push_back({"unknown platform", config(kPlatform, "currentPlatform = 'mac'"),
                     "Failed to find platform with specified name"});
    cases.push_back({"no platforms", "config = { currentPlatform = 'pc' }", ""});
    cases.push_back({"no current platform", config(kPlatform, ""), ""});
    cases.push_back({"a platform that is not a table", config("'pc'", "currentPlatform = 'pc'"), ""});
    cases.push_back({"no name", config("{ directories = {}, resolution = {1, 1} }", "currentPlatform = 'pc'"), ""});
    cases.push_back({"no directories", config("{ name = 'pc', resolution = {1, 1} }", "currentPlatform = 'pc'"), ""});
    cases.push_back({"short resolution",
                     config("{ name = 'pc', directories = {}, resolution = {1} }", "currentPlatform = 'pc'"), ""});
    // One zero side is enough for a refusal, even with a valid height of 600.
    cases.push_back({"zero resolution",
                     config("{ name = 'pc', directories = {}, resolution = {0, 600} }", "currentPlatform = 'pc'"), ""});
    cases.push_back({"no config table", "settings = {}", "Failed to open table"});
    cases.push_back({"broken script", "config = {", "Failed to load config file"});

    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new file system for each row keeps the script of the previous row out of reach.
        QXTest::MemoryFileSystem mem;
        mem.addFile("config", c.script);
        if (c.failure) {
            try {
                QX::ConfigManager manager;
                // ADD_FAILURE records the problem without leaving the function, so the remaining
                // rows still run.
                ADD_FAILURE() << "no assertion";
            } catch (const QXTest::AssertionFailure& failure) {
                EXPECT_EQ(failure.name, "QX");
                EXPECT_EQ(failure.description, *c.failure);
            }
            continue;
        }
        QXTest::LogCapture log;
        QX::ConfigManager manager;
        ASSERT_NE(manager.currentPlatform, nullptr);
        // currentPlatform is the address of an element in platforms, not a copy, so it depends on
        // that container staying as it is.
        EXPECT_EQ(manager.currentPlatform, &manager.platforms.front());
        EXPECT_EQ(manager.vertexFormat, 21u);
        EXPECT_EQ(manager.currentPlatformName, "pc");
        EXPECT_EQ(manager.currentLanguage, c.language);
        EXPECT_EQ(manager.currentPlatform->resolution, QX::Vector2i(c.width, c.height));
        EXPECT_EQ(manager.currentPlatform->fullscreenFitType, c.fitType);
        EXPECT_FLOAT_EQ(manager.currentPlatform->fullscreenMinimalAspect, c.aspect);
        ASSERT_NE(manager.getCurrentDirectories(), nullptr);
        EXPECT_EQ(*manager.getCurrentDirectories(), c.directories);
        EXPECT_TRUE(log.contains("Current platform: pc"));
        EXPECT_TRUE(log.contains("Current language: " + c.language));
    }
}

// Source text only: a precompiled configuration is refused like one that does not compile.
TEST(ConfigManager, RefusesAPrecompiledScript) {
    QXTest::MemoryFileSystem mem;
    // The same text loads without trouble in the "no language" row, so the compiled form is the
    // only reason left for a refusal.
    const std::string chunk = QXTest::compileLuaChunk(config(kPlatform, "currentPlatform = 'pc'"));
    // Makes sure the file really starts with Lua's bytecode signature; otherwise the refusal below
    // could come from some other defect.
    ASSERT_EQ(chunk.substr(0, 4), "\x1bLua");
    mem.addFile("config", chunk);
    QXTest::LogCapture log;
    try {
        QX::ConfigManager manager;
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.name, "QX");
        EXPECT_EQ(failure.description, "Failed to load config file");
    }
    // The assertion text is the same as for a script that does not compile; only this log line
    // tells the two apart.
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: config: precompiled chunks are not loaded"));
}

}  // namespace
