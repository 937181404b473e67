// The package map: built-in entries, the "localization" alias, the fall-back to "default", the reader
// chain and its warning line, and the user's data folder.
#include "files/base_paths.h"
#include "files/file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "files/config_manager.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "support/scoped_env.h"

namespace {

using QXTest::readAll;

// No test passes the result to the file system, yet its currentLanguage decides what a
// "localization" open finds. The caller must hold the pointer for as long as it opens such names.
std::unique_ptr<QX::ConfigManager> makeConfig(const std::string& language) {
    QX::ConfigManager::Platform platform;
    platform.name = "pc";
    return std::make_unique<QX::ConfigManager>(platform, language);
}

TEST(FileSystem, RegistersTheBuiltInEntries) {
    // The chain has no readers, so what follows is answered by the map alone, with no file behind
    // the names.
    QX::FileSystem fs(QX::FileSystem::Chain::Empty);
    EXPECT_TRUE(fs.hasFile("default", "config"));
    EXPECT_TRUE(fs.hasFile("default", "filelist.lua"));
    EXPECT_EQ(fs.fileName("default", "config"), "/config.lua");
    EXPECT_EQ(fs.fileName("default", "filelist.lua"), "/filelist.lua");
    // Constructing a file system makes it the current instance.
    EXPECT_EQ(QX::FileSystem::instancePtr(), &fs);
}

TEST(FileSystem, LocalizationOpensTheLanguageEntryElseDefault) {
    auto config = makeConfig("en");
    QXTest::MemoryFileSystem mem;
    mem.addFile("strings_xml", "english", "en");
    mem.addFile("strings_xml", "fallback", "default");
    mem.addFile("menu_xml", "default menu", "default");

    // "localization" stands for the current language, here "en", so the "en" entry wins over the
    // one in "default".
    std::unique_ptr<QX::File> file(mem.fileSystem().openFile("strings_xml", "localization"));
    EXPECT_EQ(readAll(file.get()), "english");
    // "en" exists as a package but lacks this name, which is enough to fall back: the choice is
    // made per name, not per package.
    file = mem.fileSystem().openFile("menu_xml", "localization");
    EXPECT_EQ(readAll(file.get()), "default menu");

    config->currentLanguage = "de";  // no such package: everything comes from "default"
    file = mem.fileSystem().openFile("strings_xml", "localization");
    EXPECT_EQ(readAll(file.get()), "fallback");
}

TEST(FileSystem, ANameAskedInSeveralPackagesInTurnGetsEachPackagesFile) {
    // The first package asked is remembered beside the name, the others aside: asking them in turn,
    // again and again, never gives one package's file for another.
    QXTest::MemoryFileSystem mem;
    mem.addFile("title", "english", "en");
    mem.addFile("title", "french", "fr");
    mem.addFile("title", "plain", "default");
    mem.addFile("other", "other plain", "default");
    struct Ask {
        const char* package;
        const char* name;
        const char* expected;
    };
    // "title" is first asked in "fr" and "other" in "en", so each name has a different first
    // package. "de" has no files, and "other" exists only in "default", so those rows also check
    // that a fall-back answer is not mixed up with a package's own.
    const Ask asks[] = {{"fr", "title", "french"}, {"en", "title", "english"},     {"default", "title", "plain"},
                        {"de", "title", "plain"},  {"en", "other", "other plain"}, {"fr", "other", "other plain"}};
    // The first round finds the answers, and the next two ask again once they may be remembered.
    for (int round = 0; round < 3; ++round) {
        for (const Ask& ask : asks) {
            SCOPED_TRACE(std::string(ask.package) + "/" + ask.name + " round " + std::to_string(round));
            std::unique_ptr<QX::File> file(mem.fileSystem().openFile(ask.name, ask.package));
            EXPECT_EQ(readAll(file.get()), ask.expected);
        }
    }
}

TEST(FileSystem, LeavingThePackageOutAsksDefaultWhateverWasAskedBefore) {
    // An open without a package and one in "default" are the same question, also when the name was
    // first asked in another package and after the answers are emptied by a change of the map.
    QXTest::MemoryFileSystem mem;
    mem.addFile("title", "english", "en");
    mem.addFile("title", "plain", "default");
    struct Ask {
        const char* package;  // null: left out
        const char* expected;
    };
    // The null rows stand between "en" and "default" rows, so an open without a package follows
    // both a different question and an equal one.
    const Ask asks[] = {{"en", "english"},  {nullptr, "plain"}, {"default", "plain"},
                        {nullptr, "plain"}, {"en", "english"},  {nullptr, "plain"}};
    for (int round = 0; round < 3; ++round) {
        // Each round starts from emptied answers, in a different order of first questions.
        mem.addFile("filler" + std::to_string(round), "x");
        for (size_t i = 0; i < std::size(asks); ++i) {
            // Rotates the start by the round: round 0 begins with "en", round 1 with the package
            // left out, round 2 with "default". In round 2 the last step, i = 5, takes (5 + 2) % 6
            // = 1.
            const Ask& ask = asks[(i + static_cast<size_t>(round)) % std::size(asks)];
            SCOPED_TRACE(std::string(ask.package ? ask.package : "(none)") + " round " + std::to_string(round));
            // A null package must select the call with one argument, since the default argument of
            // openFile is what is being tested.
            std::unique_ptr<QX::File> file(ask.package ? mem.fileSystem().openFile("title", ask.package)
                                                       : mem.fileSystem().openFile("title"));
            EXPECT_EQ(readAll(file.get()), ask.expected);
        }
    }
}

TEST(FileSystem, LocalizationNeedsTheConfiguration) {
    // A configuration left alive by another test would let the open below succeed, so its absence
    // is checked before anything else.
    ASSERT_EQ(QX::ConfigManager::instancePtr(), nullptr);
    QXTest::MemoryFileSystem mem;
    mem.addFile("strings_xml", "x", "default");
    // The entry in "default" does not help: without a configuration the language cannot be
    // resolved, and the open throws before any fall-back.
    EXPECT_THROW(mem.fileSystem().openFile("strings_xml", "localization"), QXTest::AssertionFailure);
}

TEST(FileSystem, HasFileIsLiteral) {
    auto config = makeConfig("en");
    QXTest::MemoryFileSystem mem;
    mem.addFile("strings_xml", "english", "en");
    EXPECT_TRUE(mem.fileSystem().hasFile("en", "strings_xml"));
    // openFile would turn this package into "en"; hasFile looks for a package of exactly that
    // name.
    EXPECT_FALSE(mem.fileSystem().hasFile("localization", "strings_xml"));
    EXPECT_FALSE(mem.fileSystem().hasFile("default", "strings_xml"));  // no fall-back either
    EXPECT_FALSE(mem.fileSystem().hasFile("EN", "strings_xml"));       // case-sensitive
    // Registering takes the name literally too, so this makes a real package called
    // "localization", which the next line finds.
    mem.fileSystem().registerFile("strings_xml", "/literal.xml", "localization");
    EXPECT_TRUE(mem.fileSystem().hasFile("localization", "strings_xml"));
}

TEST(FileSystem, ANameFoundNowhereIsNullWithoutALogLine) {
    // Capturing starts before the file system is built, so the empty check below covers its
    // construction as well.
    QXTest::LogCapture capture;
    QXTest::MemoryFileSystem mem;
    EXPECT_EQ(mem.fileSystem().openFile("absent", "default"), nullptr);
    EXPECT_EQ(mem.fileSystem().openFile("absent", "en"), nullptr);
    // The built-in entry is "config"; a different capital makes it an unknown name.
    EXPECT_EQ(mem.fileSystem().openFile("Config", "default"), nullptr);  // names are case-sensitive
    EXPECT_TRUE(capture.lines().empty());
    // Asking never creates the package.
    EXPECT_FALSE(mem.fileSystem().hasFile("en", "absent"));
}

TEST(FileSystem, ARegisteredNameNoReaderOpensWarnsOnceWithThePackageUsed) {
    // The folder only has to appear in the warning text. It need not exist, because the files here
    // come from memory.
    QX::setContentFolder("/content/media/");
    QXTest::LogCapture capture;
    QXTest::MemoryFileSystem mem;
    mem.fileSystem().registerFile("scene_xml", "/scenes/missing.xml", "default");
    // The name is asked in "fr" but found in "default", and the warning must give the package
    // whose entry was used, not the one asked for.
    EXPECT_EQ(mem.fileSystem().openFile("scene_xml", "fr"), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0],
              "WARNING: Failed to find 'scene_xml' in package 'default'. Content directory: /content/media/");

    capture.clear();
    // Now "fr" has an entry of its own. Falling back depends on the map, not on whether the file
    // opens: the "default" entry is not tried next, and there is still one line, this time naming
    // 'fr'.
    mem.fileSystem().registerFile("scene_xml", "/scenes/missing_fr.xml", "fr");
    EXPECT_EQ(mem.fileSystem().openFile("scene_xml", "fr"), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("in package 'fr'"), std::string::npos);
}

TEST(FileSystem, RegisterOverwritesAndTheLastValueWins) {
    QXTest::MemoryFileSystem mem;
    mem.reader().add("/a.txt", "A");
    mem.reader().add("/b.txt", "B");
    // Without a package the entry goes to "default", as the fileName check at the end shows.
    mem.fileSystem().registerFile("logo", "/a.txt");
    mem.fileSystem().registerFile("logo", "/b.txt");
    std::unique_ptr<QX::File> file(mem.fileSystem().openFile("logo"));
    EXPECT_EQ(readAll(file.get()), "B");
    EXPECT_EQ(mem.fileSystem().fileName("default", "logo"), "/b.txt");
}

// A name already opened finds what the map says now: every change to the map, an overwrite, a name
// newly registered in the package that fell back to "default", or a language switch, is seen.
TEST(FileSystem, ANameOpenedBeforeFollowsTheMapAfterItChanges) {
    auto config = makeConfig("en");
    QXTest::MemoryFileSystem mem;
    mem.reader().add("/a.txt", "A");
    mem.reader().add("/b.txt", "B");
    mem.reader().add("/en.txt", "EN");
    mem.reader().add("/de.txt", "DE");
    QX::FileSystem& fs = mem.fileSystem();
    fs.registerFile("logo", "/a.txt");
    // The temporary file lives until the end of the full expression, so the raw pointer stays
    // valid while readAll uses it.
    EXPECT_EQ(readAll(fs.openFile("logo").get()), "A");
    EXPECT_EQ(readAll(fs.openFile("logo", "menu").get()), "A");  // through "default"
    // Two answers found so far, the direct one and the one "menu" got through "default", depend on
    // this single entry, and both must change.
    fs.registerFile("logo", "/b.txt");
    EXPECT_EQ(readAll(fs.openFile("logo").get()), "B");
    EXPECT_EQ(readAll(fs.openFile("logo", "menu").get()), "B");
    // "menu" gets its own entry after an open there has already fallen back. Its next open must
    // prefer the new entry, while "default" keeps "/b.txt".
    fs.registerFile("logo", "/a.txt", "menu");
    EXPECT_EQ(readAll(fs.openFile("logo", "menu").get()), "A");
    EXPECT_EQ(readAll(fs.openFile("logo").get()), "B");

    // A miss must not outlive the map it was found in: were it kept after the registrations below,
    // the next open would still give null.
    EXPECT_EQ(fs.openFile("title", "localization"), nullptr);  // nowhere yet
    fs.registerFile("title", "/en.txt", "en");
    fs.registerFile("title", "/de.txt", "de");
    EXPECT_EQ(readAll(fs.openFile("title", "localization").get()), "EN");
    // The map does not change here, only the language. An answer remembered for "localization"
    // itself, rather than for the language behind it, would still give "EN".
    config->currentLanguage = "de";
    EXPECT_EQ(readAll(fs.openFile("title", "localization").get()), "DE");
    config->currentLanguage = "en";
    EXPECT_EQ(readAll(fs.openFile("title", "localization").get()), "EN");
}

// A reader that answers one file name, with a tag as its content.
class TagReader : public QX::FileReader {
public:
    // The counter belongs to the test and is only pointed to, so it must outlive the reader.
    // Several readers may share one.
    TagReader(std::string name, std::string tag, int* asked)
        : mName(std::move(name)), mTag(std::move(tag)), mAsked(asked) {}
    // Counts the call before comparing names, so a refusal counts as well: the tests measure who
    // was asked, not who answered.
    std::unique_ptr<QX::File> open(const std::string& fileName) override {
        ++*mAsked;
        if (fileName != mName) return nullptr;
        // This helper ends with the call, so the file it returns must be readable without it.
        QXTest::MemoryFileReader reader;
        reader.add(fileName, mTag);
        return reader.open(fileName);
    }

private:
    std::string mName, mTag;
    int* mAsked;
};

TEST(FileSystem, ReadersAreAskedInChainOrderAndTheFirstFileWins) {
    QX::FileSystem fs(QX::FileSystem::Chain::Empty);
    int askedFirst = 0, askedSecond = 0;
    // The first two readers answer the same name, so only their order decides. The second and
    // third share one counter: its staying at 0 after "x" is opened shows that the walk stopped at
    // the first file.
    fs.addReader(std::make_unique<TagReader>("/x", "first", &askedFirst));
    fs.addReader(std::make_unique<TagReader>("/x", "second", &askedSecond));
    fs.addReader(std::make_unique<TagReader>("/y", "second y", &askedSecond));
    fs.registerFile("x", "/x");
    fs.registerFile("y", "/y");
    std::unique_ptr<QX::File> file(fs.openFile("x"));
    EXPECT_EQ(readAll(file.get()), "first");
    EXPECT_EQ(askedFirst, 1);
    EXPECT_EQ(askedSecond, 0);
    // The first two readers refuse "/y", so a refusal has to pass the question on down the chain.
    file = fs.openFile("y");
    EXPECT_EQ(readAll(file.get()), "second y");
}

// A tag reader that records its own end.
class EndingTagReader : public TagReader {
public:
    EndingTagReader(std::string name, std::string tag, int* asked, bool* ended)
        : TagReader(std::move(name), std::move(tag), asked), mEnded(ended) {}
    // Sets the flag through the pointer, so the flag must be declared before, and outlive, the
    // file system that owns this reader.
    ~EndingTagReader() override { *mEnded = true; }

private:
    bool* mEnded;
};

TEST(FileSystem, KeepsItsReadersUntilItEndsAndIgnoresANullOne) {
    int asked = 0;
    bool ended = false;
    // Declared outside the block so that it is still there when the file system and its readers
    // are gone.
    std::unique_ptr<QX::File> file;
    {
        QX::FileSystem fs(QX::FileSystem::Chain::Empty);
        // Must leave nothing in the chain: a null entry ahead of the real reader would be met by
        // the open below.
        fs.addReader(nullptr);
        fs.addReader(std::make_unique<EndingTagReader>("/x", "tag", &asked, &ended));
        fs.registerFile("x", "/x");
        file = fs.openFile("x");
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(ended);
    }
    EXPECT_TRUE(ended);
    // A file opened through the chain is the caller's: it outlives the file system and its readers.
    EXPECT_EQ(readAll(file.get()), "tag");
}

// A tag reader whose files never change: it counts its searches and the opens of a place.
class FixedTagReader : public TagReader {
public:
    // The base is initialised first and gets a copy of the name; moving it there would leave
    // nothing for this class's own mName. That second copy is needed because the base keeps its
    // own private.
    FixedTagReader(std::string name, std::string tag, int* asked, int* searched, int* opened)
        : TagReader(name, tag, asked), mName(std::move(name)), mSearched(searched), mOpened(opened) {}
    // Lets the file system remember a place and skip the search next time, so it holds only for a
    // reader whose files never change.
    bool fixedContents() const override { return true; }
    // 7 is just a token that openPlace accepts back, and -1 means the name is not here. The method
    // is const but can still count, since the counter lies behind a pointer.
    int64_t findPlace(const std::string& fileName) const override {
        ++*mSearched;
        return fileName == mName ? 7 : -1;
    }
    // Opens through open(), so the inherited counter rises along with this one.
    std::unique_ptr<QX::File> openPlace(int64_t place) override {
        ++*mOpened;
        return place == 7 ? open(mName) : nullptr;
    }

private:
    std::string mName;
    int* mSearched;
    int* mOpened;
};

TEST(FileSystem, AFixedReaderIsSearchedOncePerName) {
    QX::FileSystem fs(QX::FileSystem::Chain::Empty);
    int asked = 0, searched = 0, opened = 0, askedLater = 0;
    fs.addReader(std::make_unique<FixedTagReader>("/x", "fixed", &asked, &searched, &opened));
    fs.registerFile("x", "/x");
    fs.registerFile("alias", "/x");
    // The first open searches and keeps the place; the other two go straight to openPlace. That
    // makes one search but three opens.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readAll(fs.openFile("x").get()), "fixed");
    EXPECT_EQ(searched, 1);
    EXPECT_EQ(opened, 3);
    // What is remembered belongs to the logical name, not to the path: "alias" leads to the same
    // "/x" and still costs a search of its own.
    EXPECT_EQ(readAll(fs.openFile("alias", "menu").get()), "fixed");  // another name searches once more
    EXPECT_EQ(searched, 2);

    // A reader added later is behind the fixed one: it gets only what the fixed one lacks, and every
    // place is searched anew.
    fs.addReader(std::make_unique<TagReader>("/x", "later", &askedLater));
    fs.addReader(std::make_unique<TagReader>("/y", "later y", &askedLater));
    fs.registerFile("y", "/y");
    // The changes above emptied the remembered places, so the count goes from 2 to 3. The fixed
    // reader still answers first, and the later ones are not asked.
    EXPECT_EQ(readAll(fs.openFile("x").get()), "fixed");
    EXPECT_EQ(searched, 3);
    EXPECT_EQ(askedLater, 0);
    EXPECT_EQ(readAll(fs.openFile("y").get()), "later y");
    EXPECT_EQ(readAll(fs.openFile("y").get()), "later y");
    // Each open of "y" asks both later readers, the "/x" one that refuses and the "/y" one that
    // answers: 2 readers times 2 opens makes 4.
    EXPECT_EQ(askedLater, 4);  // what a reader that may change answered is never remembered
}

TEST(FileSystem, AChangingReaderAheadOfAFixedOneIsAskedEveryTime) {
    QX::FileSystem fs(QX::FileSystem::Chain::Empty);
    auto memory = std::make_unique<QXTest::MemoryFileReader>();
    // The file system takes over the reader below; this reference lets the test change its files
    // afterwards, and is valid only while the file system lives.
    QXTest::MemoryFileReader& mem = *memory;
    int asked = 0, searched = 0, opened = 0;
    fs.addReader(std::move(memory));
    fs.addReader(std::make_unique<FixedTagReader>("/x", "fixed", &asked, &searched, &opened));
    fs.registerFile("x", "/x");
    EXPECT_EQ(readAll(fs.openFile("x").get()), "fixed");
    EXPECT_EQ(readAll(fs.openFile("x").get()), "fixed");
    // The file system is not told of this change. Had it gone straight to the fixed reader's place
    // after the two opens above, it would miss the new file, which comes earlier in the chain.
    mem.add("/x", "in memory");
    EXPECT_EQ(readAll(fs.openFile("x").get()), "in memory");
    mem.remove("/x");
    EXPECT_EQ(readAll(fs.openFile("x").get()), "fixed");
    // Four opens were made, but only the one between add and remove got its file from memory.
    EXPECT_EQ(mem.opens(), 1);
}

TEST(FileSystem, APlaceThatNoLongerOpensIsSearchedAgain) {
    // A fixed reader whose place stops opening: the chain is walked again, and the next reader answers.
    class FlakyReader : public FixedTagReader {
    public:
        using FixedTagReader::FixedTagReader;
        // Fails only here: findPlace still reports the place, so the file system learns of the
        // failure only when it tries to open it.
        std::unique_ptr<QX::File> openPlace(int64_t place) override {
            if (failing) return nullptr;
            return FixedTagReader::openPlace(place);
        }
        bool failing = false;
    };
    QX::FileSystem fs(QX::FileSystem::Chain::Empty);
    int asked = 0, searched = 0, opened = 0, askedLast = 0;
    auto flaky = std::make_unique<FlakyReader>("/x", "fixed", &asked, &searched, &opened);
    FlakyReader& reader = *flaky;
    fs.addReader(std::move(flaky));
    fs.addReader(std::make_unique<TagReader>("/x", "last", &askedLast));
    fs.registerFile("x", "/x");
    EXPECT_EQ(readAll(fs.openFile("x").get()), "fixed");
    reader.failing = true;
    // The remembered place gives null, the new search finds the same place, which fails again, and
    // the walk goes on to the last reader.
    EXPECT_EQ(readAll(fs.openFile("x").get()), "last");
    reader.failing = false;
    EXPECT_EQ(readAll(fs.openFile("x").get()), "fixed");
    // One search for each open: the first finds the place, the second repeats the search after the
    // place fails, and the third searches because the answer from the last reader was not kept.
    EXPECT_EQ(searched, 3);
}

TEST(FileSystem, StandardChainFallsBackToLooseFiles) {
    QXTest::TempDir dir;
    QX::setContentFolder(dir.path() + "/");
    std::ofstream(dir.file("config.lua")) << "platforms = {}";
    // Must exist before the file system, whose construction logs the line checked below.
    QXTest::LogCapture capture;
    QX::FileSystem fs;
    EXPECT_TRUE(capture.contains("ERROR: Failed to open QXP archive."));
    // "config" leads to "/config.lua" through the built-in entry. The folder has no pack, so the
    // loose file answers, and the missing archive costs only a log line.
    std::unique_ptr<QX::File> file(fs.openFile("config"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file.get()), "platforms = {}");
}

TEST(FileSystem, LoadFileListsWithoutDirectoriesLeavesTheMap) {
    auto config = makeConfig("en");
    QX::FileSystem fs(QX::FileSystem::Chain::Empty);
    fs.loadFileLists();
    // A second load must change nothing either: the built-in entry stays, and no copy of it
    // appears under the language.
    fs.loadFileLists();
    EXPECT_TRUE(fs.hasFile("default", "config"));
    EXPECT_FALSE(fs.hasFile("en", "config"));
}

TEST(UserDataPath, BuildsAndCreatesEveryLevelUnderTheDataHome) {
    QXTest::TempDir dir;
    // With this set to an absolute folder, the path is built directly under it.
    QXTest::ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
    const std::string path = QX::buildUserDataPath("Pellmora");
    // Two fixed folders come before the given name, and none of the three levels exists yet. The
    // result ends in a slash, so a file name can be appended as it is.
    EXPECT_EQ(path, dir.path() + "/CrenvikEntertainment/Tovarne/Pellmora/");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(QX::buildUserDataPath("Pellmora"), path);  // existing folders are fine
}

TEST(UserDataPath, FallsBackToTheHomeFolderAndCreatesIt) {
    QXTest::TempDir dir;
    // The XDG rules allow only absolute paths here, so a relative value counts as not set and HOME
    // is used instead.
    QXTest::ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    QXTest::ScopedEnv home("HOME", dir.path().c_str());
    const std::string path = QX::buildUserDataPath("Pellmora");
    EXPECT_EQ(path, dir.path() + "/.local/share/CrenvikEntertainment/Tovarne/Pellmora/");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The missing parent folders are created for their owner alone, mode 0700. The mask drops
    // anything that is not a permission bit before comparing.
    EXPECT_EQ(std::filesystem::status(dir.path() + "/.local/share").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(UserDataPath, GivesAnEmptyPathWhenNoFolderCanBeHad) {
    {
        // With neither variable there is no base folder to build on. The block ends both settings
        // before the second case makes its own.
        QXTest::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        QXTest::ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(QX::buildUserDataPath("Pellmora"), "");
    }
    QXTest::TempDir dir;
    // A plain file holds the name of the first level, so that folder cannot be created. The result
    // must be empty, not a path that cannot be used.
    std::ofstream(dir.file("CrenvikEntertainment")) << "a file in the way";
    QXTest::ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
    EXPECT_EQ(QX::buildUserDataPath("Pellmora"), "");
}

}  // namespace
