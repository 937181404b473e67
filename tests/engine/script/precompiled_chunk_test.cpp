// Every loader that runs Lua takes source text only: a precompiled chunk, whole, damaged or just its
// signature, answers exactly as a script that does not compile, with the same log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/config_manager.h"
#include "files/file_system.h"
#include "script/lua_script_2.h"
#include "sprite/animation.h"
#include "sprite/fast_sprite.h"
#include "sprite/font.h"
#include "sprite/sprite.h"
#include "support/font_fixtures.h"
#include "support/lua_chunks.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "text/font_preset.h"
#include "text/ui_font.h"

namespace {

// What a loader answered: its result, or the failed assertion, and the log with the text of each
// Lua error left out (a syntax error and a refusal say different things in the same lines).
struct Outcome {
    std::string answer;
    std::vector<std::string> log;
};

Outcome observe(const std::function<std::string()>& run) {
    Outcome outcome;
    QXTest::LogCapture log;
    try {
        outcome.answer = run();
    } catch (const QXTest::AssertionFailure& failure) {
        outcome.answer = "assertion " + failure.name + ": " + failure.description;
    }
    for (std::string line : log.lines()) {
        const std::string mark = "[***LUA ERROR***]: ";
        if (line.rfind(mark, 0) == 0) line = mark + "...";
        outcome.log.push_back(line);
    }
    return outcome;
}

QX::ConfigManager::Platform pc() {
    QX::ConfigManager::Platform platform;
    platform.name = "pc";
    platform.directories = {"data"};
    return platform;
}

struct Loader {
    const char* label;
    std::function<std::string(const std::string& contents)> run;
};

std::vector<Loader> loaders() {
    return {
        {"configuration",
         [](const std::string& contents) {
             QXTest::MemoryFileSystem mem;
             mem.addFile("config", contents);
             QX::ConfigManager config;
             return std::string("read");
         }},
        {"file list",
         [](const std::string& contents) {
             QX::ConfigManager config(pc(), "en");
             QXTest::MemoryFileSystem mem;
             mem.addFile("filelist.lua", contents);
             mem.fileSystem().loadFileLists();
             return std::string("read");
         }},
        {"package list",
         [](const std::string& contents) {
             QX::ConfigManager config(pc(), "en");
             QXTest::MemoryFileSystem mem;
             mem.addFile("filelist.lua", "directories = { data = { {'/l.lua'} } }");
             mem.reader().add("/l.lua", contents);
             mem.fileSystem().loadFileLists();
             return "registered '" + mem.fileSystem().fileName("x", "n") + "'";
         }},
        {"sprite table",
         [](const std::string& contents) {
             QXTest::FontWorld world;
             world.files.addFile("sprite_lua", contents);
             QX::Sprite sprite;
             return "result " + std::to_string(sprite.load("sprite_lua", "t", "default"));
         }},
        {"sprite table, mandatory",
         [](const std::string& contents) {
             QXTest::FontWorld world;
             world.files.addFile("sprite_lua", contents);
             QX::Sprite sprite;
             sprite.create("sprite_lua", "t", "default");
             return std::string("made");
         }},
        {"fast sprite table",
         [](const std::string& contents) {
             QXTest::FontWorld world;
             world.files.addFile("sprite_lua", contents);
             QX::FastSprite sprite;
             sprite.create("sprite_lua", "t", "default");
             return std::string("made");
         }},
        {"system font file",
         [](const std::string& contents) {
             QXTest::FontWorld world;
             world.files.addFile("font_fnt", contents);
             QX::Font font;
             font.load("font_fnt");
             return std::string("read");
         }},
        {"UI font file",
         [](const std::string& contents) {
             QXTest::FontWorld world;
             world.files.addFile("font_fnt", contents);
             QX::UIFont font;
             font.load("font_fnt", "default");
             return std::string("read");
         }},
        {"animation file",
         [](const std::string& contents) {
             QXTest::MemoryFileSystem mem;
             mem.addFile("anim_lua", contents);
             QX::Animation animation;
             float alpha = 0;
             animation.bindParameter("alpha", &alpha);
             return std::string(animation.load("anim_lua", "default", "") ? "true" : "false");
         }},
        {"font preset",
         [](const std::string& contents) {
             QXTest::FontWorld world;
             world.files.addFile("presets_lua", contents, world.fonts->getFontPackage());
             QX::FontPreset preset;
             const int result = QX::FontPreset::load(&preset, "presets_lua", "p");
             preset.release();
             return "result " + std::to_string(result);
         }},
        {"plain script",
         [](const std::string& contents) {
             QXTest::MemoryFileSystem mem;
             mem.addFile("s", contents);
             QX::LuaScript script;
             return std::string(script.loadScript("s", "default") ? "true" : "false");
         }},
        {"script text",
         [](const std::string& contents) {
             QX::LuaScript script;
             return std::string(script.runText(contents, "=s") ? "true" : "false");
         }},
    };
}

// A chunk whose header is intact and whose sizes are absurd: Lua's own loader would trust them.
std::string damagedChunk(const std::string& chunk) {
    std::string damaged = chunk.substr(0, 12);
    damaged.append(64, '\xFF');
    return damaged;
}

TEST(PrecompiledChunks, EveryLoaderAnswersAsForABrokenScript) {
    const std::string whole = QXTest::compileLuaChunk("t = {} Animation = { Frames = {} } p = {} CharList = {}");
    ASSERT_GT(whole.size(), 12u);
    ASSERT_EQ(whole.substr(0, 4), "\x1bLua");
    const struct {
        const char* label;
        std::string bytes;
    } chunks[] = {{"whole", whole}, {"damaged", damagedChunk(whole)}, {"signature only", "\x1bLua"}};

    for (const Loader& loader : loaders()) {
        SCOPED_TRACE(loader.label);
        const Outcome broken = observe([&] { return loader.run("t = {"); });
        for (const auto& chunk : chunks) {
            SCOPED_TRACE(chunk.label);
            const Outcome refused = observe([&] { return loader.run(chunk.bytes); });
            EXPECT_EQ(refused.answer, broken.answer);
            EXPECT_EQ(refused.log, broken.log);
        }
    }
}

TEST(PrecompiledChunks, TheRefusalIsLoggedAsAScriptError) {
    QXTest::MemoryFileSystem mem;
    mem.addFile("compiled", QXTest::compileLuaChunk("x = 1"));
    QXTest::LogCapture log;
    QX::LuaScript script;
    EXPECT_FALSE(script.loadScript("compiled", "default"));
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: compiled: precompiled chunks are not loaded"));
    EXPECT_TRUE(log.contains("[*** LUA CALLSTACK END***]"));
    std::string x;
    EXPECT_FALSE(script.readString("x", x));  // nothing of it ran
}

// The libraries a script gets have no way to load a precompiled chunk either.
TEST(PrecompiledChunks, ScriptsCannotLoadThemThemselves) {
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("qx_precompiled_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())))
                                 .string();
    QX::LuaScript script;
    ASSERT_TRUE(script.runText(
        "local dumped = string.dump(function() return 42 end)\n"
        "local f = io.open('" +
            base +
            ".lua', 'wb') f:write(dumped) f:close()\n"
            "f = io.open('" +
            base +
            "_shebang.lua', 'wb') f:write('#!/bin/lua\\n' .. dumped) f:close()\n"
            "f = io.open('" +
            base +
            "_text.lua', 'wb') f:write('#!/bin/lua\\nreturn 7') f:close()\n"
            "local function refused(fn, msg) return fn == nil and string.find(msg, 'precompiled', 1, true) ~= nil end\n"
            "local piece = dumped\n"
            "local function reader() local p = piece piece = nil return p end\n"
            "r_loadstring = refused(loadstring(dumped))\n"
            "r_loadstring_named = refused(loadstring(dumped, 'named'))\n"
            "r_load = refused(load(reader))\n"
            "r_loadfile = refused(loadfile('" +
            base +
            ".lua'))\n"
            "r_loadfile_shebang = refused(loadfile('" +
            base +
            "_shebang.lua'))\n"
            "local ok, msg = pcall(dofile, '" +
            base +
            ".lua')\n"
            "r_dofile = not ok and string.find(msg, 'precompiled', 1, true) ~= nil\n"
            "package.path = '" +
            base +
            ".lua'\n"
            "ok, msg = pcall(require, 'anything')\n"
            "r_require = not ok and string.find(msg, 'precompiled', 1, true) ~= nil\n"
            "-- text still loads through every one of them\n"
            "local parts = {'return ', '5'}\n"
            "local function textReader() return table.remove(parts, 1) end\n"
            "t_loadstring = loadstring('return 3')()\n"
            "t_load = load(textReader)()\n"
            "t_loadfile = loadfile('" +
            base +
            "_text.lua')()\n"
            "t_dofile = dofile('" +
            base +
            "_text.lua')\n"
            "package.path = '" +
            base +
            "_?.lua'\n"
            "t_require = require('text')\n"
            "os.remove('" +
            base + ".lua') os.remove('" + base + "_shebang.lua') os.remove('" + base + "_text.lua')\n",
        "=libraries"));
    for (const char* name : {"r_loadstring", "r_loadstring_named", "r_load", "r_loadfile", "r_loadfile_shebang",
                             "r_dofile", "r_require"}) {
        // Booleans read as false: the check goes through a number.
        ASSERT_TRUE(script.runText(std::string("n_check = ") + name + " and 1 or 0", "=check"));
        int32_t refused = 0;
        EXPECT_TRUE(script.readInt("n_check", refused));
        EXPECT_EQ(refused, 1) << name;
    }
    for (const auto& [name, value] :
         {std::pair{"t_loadstring", 3}, {"t_load", 5}, {"t_loadfile", 7}, {"t_dofile", 7}, {"t_require", 7}}) {
        int32_t read = 0;
        EXPECT_TRUE(script.readInt(name, read)) << name;
        EXPECT_EQ(read, value) << name;
    }
}

TEST(PrecompiledChunks, LoadStillReportsReaderErrors) {
    QX::LuaScript script;
    ASSERT_TRUE(script.runText("local f, msg = load(function() return {} end) bad = msg", "=reader"));
    std::string message;
    EXPECT_TRUE(script.readString("bad", message));
    EXPECT_NE(message.find("reader function must return a string"), std::string::npos);
}

}  // namespace
