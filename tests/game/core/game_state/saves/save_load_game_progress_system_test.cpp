// The saved game file: the bytes of every section, a byte-equal round trip, the stack, notebook,
// tutorial and extension rules of a load, damaged and foreign files refused before anything is
// applied, and a save killed before its rename.
#include "game/core/game_state/saves/save_load_game_progress_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/core/game_state/saves/pool_images.h"
#include "platform/posix/user_file.h"
#include "save_game_world.h"
#include "support/test_support.h"

namespace HOG {
namespace {

using Bytes = std::vector<uint8_t>;

// The file stores words low byte first, so they are put together byte by byte, whatever the host's
// byte order or the alignment of `at`. Nothing checks the range: `at + 3` must lie inside the
// buffer.
uint32_t u32At(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Leaves the stored byte sum stale unless `at` is in the header, so a change to a section needs
// `reseal` after it if the loader is to get past the sum. Example: 0x7FC00000 is written as 00 00
// C0 7F.
void setU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Copies the bits rather than converting the number: the stored word is an IEEE float, and memcpy
// avoids reading it through a pointer of the wrong type.
float f32At(const Bytes& b, size_t at) {
    const uint32_t bits = u32At(b, at);
    float v = 0;
    std::memcpy(&v, &bits, 4);
    return v;
}
// Reads up to the first zero byte, so it suits only fields known to hold a terminator; a full,
// unterminated field would run on into the next one.
std::string textAt(const Bytes& b, size_t at) { return std::string(reinterpret_cast<const char*>(&b[at])); }

// Puts a right byte sum into a changed file.
void reseal(Bytes& b) {
    // The header is 12 bytes: a 4-byte tag, then this 8-byte sum over everything after it. The tag
    // itself is not covered. The buffer must hold at least 12 bytes, or `size() - 12` wraps to a
    // huge length.
    const uint64_t sum = SaveLoadGameProgressSystem::checksum(b.data() + 12, b.size() - 12);
    for (int i = 0; i < 8; ++i) b[4 + size_t(i)] = uint8_t(sum >> (8 * i));
}

// A file that can't be opened gives the same empty result as a file of no bytes.
Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Replaces what was there. The stream is a temporary, so the file is flushed and closed by the end
// of the statement and the next line may load it.
void put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Where each section of the world's save starts.
struct Offsets {
    // Journal and stack sizes come from the world; the rest assumes the world's usual content: two
    // notebook pages, one tutorial, one extension. Build it from a world in the state it was saved
    // in, since one view more on the stack moves each later section by 4 bytes.
    explicit Offsets(const HOGTest::SaveGameWorld& world) {
        journal = 12 + PoolImages::kTriggerSectionSize;
        items = journal + world.journal.sectionSize();
        area = items + PoolImages::kItemSectionSize;
        stack = area + 4096;
        notebook = stack + 4 + 4 * world.stack.size();
        // A page is a 12-byte head followed by 128 bytes per record. The first page has two
        // records and the second none, so the section takes 4 + 268 + 12 = 284 bytes.
        tutorials = notebook + 4 + (12 + 2 * 128) + 12;
        // One tutorial record is 135 bytes: a 128-byte name, the ended and active bytes, a 4-byte
        // part index and the window-closed byte.
        extensions = tutorials + 4 + 135;
        cutScene = extensions + 4 + 16;
        // The last section is a 4-byte mode, a 255-byte name and a 4-byte view id, 263 bytes
        // together.
        end = cutScene + 263;
    }
    size_t journal, items, area, stack, notebook, tutorials, extensions, cutScene, end;
};

// Each test gets a fresh folder and log capture, so no save or log line carries over from one test
// to another.
class SaveGameTest : public testing::Test {
protected:
    std::string path() const { return mDir.file("savegame3.sav"); }
    // Gives the image in memory without touching the disk, so a test can change bytes first and
    // then `put` them where the loader looks.
    Bytes build(HOGTest::SaveGameWorld& world) {
        SaveLoadGameProgressSystem system(world.parts());
        return *system.buildImage();
    }

    QXTest::TempDir mDir;
    QXTest::LogCapture mLog;
};

TEST_F(SaveGameTest, EverySectionIsAtItsOffset) {
    HOGTest::SaveGameWorld world(path());
    const Bytes b = build(world);
    const Offsets at(world);
    // Fatal on purpose: the reads below index the buffer without a range check, so they may run
    // only once the size is known to be right.
    ASSERT_EQ(b.size(), at.end);
    EXPECT_EQ(u32At(b, 0), 60u);
    uint64_t sum = 0;
    for (int i = 0; i < 8; ++i) sum |= uint64_t(b[4 + size_t(i)]) << (8 * i);
    EXPECT_EQ(sum, SaveLoadGameProgressSystem::checksum(b.data() + 12, b.size() - 12));
    // Section 1's free head and the class word of block 0 (an area trigger).
    EXPECT_EQ(u32At(b, 12), 6u);
    // The pool's blocks start at 16, right after the free head, and are 768 bytes each. A used
    // block begins with its class word.
    EXPECT_EQ(u32At(b, 16), 1u);
    // Section 2.
    EXPECT_EQ(u32At(b, at.journal), 2u);
    EXPECT_EQ(u32At(b, at.journal + 4), world.journal.capacity());
    EXPECT_EQ(u32At(b, at.journal + 8), 1u);
    EXPECT_EQ(textAt(b, at.journal + 16), "door");
    // Entries are 84 bytes long after an 8-byte section head, with the text 8 bytes into each. The
    // first text is therefore at 16 and the second at 8 + 84 + 8 = 100.
    EXPECT_EQ(textAt(b, at.journal + 8 + 84 + 8), "clock");
    // Section 3.
    EXPECT_EQ(u32At(b, at.items), 3u);
    EXPECT_EQ(u32At(b, at.items + 4), 100u);
    // Section 4.
    EXPECT_EQ(u32At(b, at.area), 100u);
    // Byte 44 is word 11 of the area, the last one the world fills here; the word after it is
    // still zero.
    EXPECT_EQ(u32At(b, at.area + 44), 111u);
    EXPECT_EQ(u32At(b, at.area + 48), 0u);
    // Section 5.
    EXPECT_EQ(u32At(b, at.stack), 3u);
    EXPECT_EQ(u32At(b, at.stack + 4), 1u);
    // Ids are stored from the bottom of the stack to its top, so the third view is at 4 + 2 * 4 =
    // 12.
    EXPECT_EQ(u32At(b, at.stack + 12), 3u);
    // Section 6.
    EXPECT_EQ(u32At(b, at.notebook), 2u);
    EXPECT_EQ(u32At(b, at.notebook + 4), 2u);
    EXPECT_EQ(u32At(b, at.notebook + 8), 1u);
    EXPECT_FLOAT_EQ(f32At(b, at.notebook + 12), 320.0f);
    EXPECT_EQ(textAt(b, at.notebook + 16), "first_clue");
    EXPECT_EQ(textAt(b, at.notebook + 16 + 128), "second_clue");
    // The second page begins after the first one's two records, at 16 + 2 * 128 = 272. It is
    // empty, and an empty page is still written.
    EXPECT_EQ(u32At(b, at.notebook + 16 + 256), 0u);
    // Section 7.
    EXPECT_EQ(u32At(b, at.tutorials), 1u);
    EXPECT_EQ(textAt(b, at.tutorials + 4), "tutorial0_xml");
    EXPECT_EQ(b[at.tutorials + 4 + 128], 0);  // not ended
    EXPECT_EQ(b[at.tutorials + 4 + 129], 1);  // active
    // The index follows two single bytes, so it is not on a 4-byte boundary; the record has no
    // padding.
    EXPECT_EQ(u32At(b, at.tutorials + 4 + 130), 1u);
    EXPECT_EQ(b[at.tutorials + 4 + 134], 1);  // window closed
    // Section 8.
    EXPECT_EQ(u32At(b, at.extensions), 1u);
    // The record is tied to its extension by view id. The three words after it are flags: the zero
    // is the suspend request, the two ones are suspendable and finished.
    EXPECT_EQ(u32At(b, at.extensions + 4), 4u);
    EXPECT_EQ(u32At(b, at.extensions + 8), 0u);
    EXPECT_EQ(u32At(b, at.extensions + 12), 1u);
    EXPECT_EQ(u32At(b, at.extensions + 16), 1u);
    // Section 9.
    EXPECT_EQ(u32At(b, at.cutScene), 1u);
    EXPECT_EQ(textAt(b, at.cutScene + 4), "cutscene_intro_xml");
    // The name field fills bytes 4 to 258 whatever the length of the name, which puts the view id
    // at 4 + 255 = 259.
    EXPECT_EQ(u32At(b, at.cutScene + 259), 4u);
}

TEST_F(SaveGameTest, ASaveLoadedAndSavedAgainIsTheSameBytes) {
    HOGTest::SaveGameWorld world(path());
    // With the world's usual stack the close-ups on top would be dropped by the load, and the
    // second save would be shorter than the first. Ending on a location keeps all three views.
    world.stack = {world.views[0], world.views[1], world.views[3]};  // the top is a location
    SaveLoadGameProgressSystem saver(world.parts());
    ASSERT_EQ(saver.saveGame(), 0);
    EXPECT_TRUE(mLog.contains("savegame in "));
    const Bytes first = slurp(path());

    HOGTest::SaveGameWorld other(path());
    // From here to the mode, values are moved away from what the file holds. Without that, a
    // section the loader skipped would still match, because both worlds start out alike.
    other.item->delay = 3.0f;
    other.journal.clear();
    other.area4096[0] = -1;
    other.tutorials[0]->restart();
    other.tutorials[0]->enabled = false;
    other.cutScene.restore("other", 1);
    other.notebook.pages.clear();
    other.mode = 1;
    SaveLoadGameProgressSystem loader(other.parts());
    ASSERT_EQ(loader.loadGame(), 0);
    EXPECT_TRUE(other.resume);
    EXPECT_EQ(other.stack, (std::vector<View*>{other.views[0], other.views[1], other.views[3]}));
    EXPECT_EQ(other.tutorials[0]->currentPartIndex(), 1);
    EXPECT_EQ(other.tutorials[0]->nextIndex, 2);
    EXPECT_TRUE(other.tutorials[0]->currentPart->windowClosed);
    EXPECT_TRUE(other.tutorials[0]->enabled);
    EXPECT_EQ(other.journal.count(), 2u);
    EXPECT_EQ(other.cutScene.fileName(), "cutscene_intro_xml");
    EXPECT_EQ(other.cutScene.viewId(), 4u);
    EXPECT_TRUE(other.extension.suspendable);
    EXPECT_TRUE(other.extension.finished);
    EXPECT_FALSE(other.extension.suspendRequest);

    ASSERT_EQ(loader.saveGame(), 0);
    // Comparing whole files also covers the fields that have no check of their own above.
    EXPECT_EQ(slurp(path()), first);
}

TEST_F(SaveGameTest, ALoadFollowsTheHubsSteps) {
    HOGTest::SaveGameWorld world(path());
    // Location 1, close-up 2 on it, then location 4 on top, so the load has both kinds of view to
    // push.
    world.stack = {world.views[0], world.views[1], world.views[3]};
    put(path(), build(world));
    HOGTest::SaveGameWorld other(path());
    SaveLoadGameProgressSystem loader(other.parts());
    ASSERT_EQ(loader.loadGame(), 0);
    // All views are unloaded before the stack is closed, and each one is unloaded again just
    // before its push. Location 1 is deactivated because close-up 2 opens over it; location 4
    // needs no such step. Extensions are remade after the stack stands, and the unlock comes last.
    const std::vector<std::string> expected = {"reset",
                                               "lock",
                                               "unload 1",
                                               "unload 2",
                                               "unload 3",
                                               "unload 4",
                                               "close",
                                               "unload 1",
                                               "push 1",
                                               "unload 2",
                                               "deactivate 1",
                                               "push 2",
                                               "unload 4",
                                               "push 4",
                                               "hide tutorial box",
                                               "remake extensions",
                                               "unlock"};
    EXPECT_EQ(other.calls, expected);
    // A push counts as one visit. View 3 was not on the saved stack, so it must stay at zero.
    for (int i : {0, 1, 3}) EXPECT_EQ(other.views[size_t(i)]->visits, 1);
    EXPECT_EQ(other.views[2]->visits, 0);
}

TEST_F(SaveGameTest, CloseUpsAboveTheTopLocationAreNotRestored) {
    HOGTest::SaveGameWorld world(path());  // location 1, close-ups 2 and 3
    put(path(), build(world));
    HOGTest::SaveGameWorld other(path());
    SaveLoadGameProgressSystem loader(other.parts());
    ASSERT_EQ(loader.loadGame(), 0);
    // The saved stack is 1, 2, 3 and its topmost location is 1, at the bottom, so both views above
    // it are dropped.
    EXPECT_EQ(other.stack, std::vector<View*>{other.views[0]});
}

// A close-up has a location beneath it: one saved below every location is not brought back.
TEST_F(SaveGameTest, CloseUpsBelowTheFirstLocationAreNotRestored) {
    HOGTest::SaveGameWorld world(path());
    // From the bottom: close-up 2, location 1, close-up 3. The first has no location under it and
    // the last lies above the top location, so both rules apply and only location 1 is left.
    world.stack = {world.views[1], world.views[0], world.views[2]};
    put(path(), build(world));
    HOGTest::SaveGameWorld other(path());
    SaveLoadGameProgressSystem loader(other.parts());
    ASSERT_EQ(loader.loadGame(), 0);
    EXPECT_EQ(other.stack, std::vector<View*>{other.views[0]});
}

// A file that is there but refused goes to the hub with what was wrong, before anything else can
// write over it; a missing file or a sound one does not.
TEST_F(SaveGameTest, ARefusedFileIsHandedOverWithWhatWasWrong) {
    HOGTest::SaveGameWorld world(path());
    const Bytes good = build(world);
    Bytes flipped = good;
    // The sum is left as it was, so the file is refused for its sum before the pool is looked at.
    flipped[5000] ^= 0x10;
    Bytes looped = good;
    // Free blocks are chained through their first word, and the chain starts at block 6. Pointing
    // block 9 back to 6 closes a loop. The reseal after it lets the file pass the sum, so the pool
    // check has to find the fault.
    setU32(looped, 16 + 9 * 768, 6);
    reseal(looped);
    const struct {
        const char* what;
        // No value means there is no file at all, which differs from a file of zero bytes: the
        // first is normal for a new player, the second is a damaged save.
        std::optional<Bytes> file;
        const char* problem;
    } cases[] = {
        {"missing", std::nullopt, ""},
        {"sound", good, ""},
        {"a byte flipped", flipped, "its byte sum does not match"},
        {"a chain cycle", looped, "its trigger pool does not fit the game's"},
        {"empty", Bytes{}, "shorter than its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so the file of the case before must go or "missing" would
        // depend on its place in the list.
        std::filesystem::remove(path());
        if (c.file) put(path(), *c.file);
        HOGTest::SaveGameWorld other(path());
        SaveGameParts parts = other.parts();
        std::vector<std::string> handed;
        parts.keepDamaged = [&handed](const std::string& file, const std::string& problem) {
            handed.push_back(file + ": " + problem);
        };
        SaveLoadGameProgressSystem(std::move(parts)).loadGame();
        // An empty problem text marks the cases in which nothing may be handed over.
        if (*c.problem)
            EXPECT_EQ(handed, std::vector<std::string>{path() + ": " + c.problem});
        else
            EXPECT_TRUE(handed.empty());
    }
}

// A tutorial with no part to show (the content has none) is not taken for one that ran out: its
// active flag holds over any number of reloads.
TEST_F(SaveGameTest, ATutorialWithoutPartsKeepsItsActiveFlag) {
    HOGTest::SaveGameWorld world(path());
    world.tutorials[0] = std::make_unique<Tutorial>("tutorial0_xml");
    world.tutorials[0]->restart();
    world.tutorials[0]->enabled = true;
    for (int reload = 1; reload <= 3; ++reload) {
        SCOPED_TRACE(reload);
        ASSERT_EQ(SaveLoadGameProgressSystem(world.parts()).saveGame(), 0);
        // Cleared between the save and the load, so a true flag afterwards can only have come from
        // the file.
        world.tutorials[0]->enabled = false;
        ASSERT_EQ(SaveLoadGameProgressSystem(world.parts()).loadGame(), 0);
        EXPECT_TRUE(world.tutorials[0]->enabled);
    }
    // A file an older build wrote, with the ended flag set for it, loads active too.
    const Offsets at(world);
    // The image and its offsets are both taken after the reloads, when the stack has shrunk from
    // three views to one. The sections behind it now start 8 bytes earlier than in a new world's
    // save.
    Bytes old = build(world);
    // Byte 128 of the record, right after the name, is the ended flag.
    old[at.tutorials + 4 + 128] = 1;
    reseal(old);
    put(path(), old);
    world.tutorials[0]->enabled = false;
    ASSERT_EQ(SaveLoadGameProgressSystem(world.parts()).loadGame(), 0);
    EXPECT_TRUE(world.tutorials[0]->enabled);
}

TEST_F(SaveGameTest, AnUnknownTutorialIsSkippedWhole) {
    HOGTest::SaveGameWorld world(path());
    // Placed first so that its record lies ahead of the known tutorial's. If the loader did not
    // step over all 135 bytes, it would read the next record from the wrong place.
    world.tutorials.insert(world.tutorials.begin(), std::make_unique<Tutorial>("gone_xml"));
    put(path(), build(world));

    HOGTest::SaveGameWorld other(path());
    // Put back to the start and switched off, so the part and the flag checked below must come
    // from the second record.
    other.tutorials[0]->restart();
    other.tutorials[0]->enabled = false;
    SaveLoadGameProgressSystem loader(other.parts());
    ASSERT_EQ(loader.loadGame(), 0);
    EXPECT_EQ(other.tutorials[0]->currentPartIndex(), 1);
    EXPECT_TRUE(other.tutorials[0]->enabled);
}

// The world starts at part index 1, so two advances run the tutorial out. The load must keep it
// switched off while still restoring its index of 2.
TEST_F(SaveGameTest, AnEndedTutorialComesBackInactive) {
    HOGTest::SaveGameWorld world(path());
    Tutorial& tutorial = *world.tutorials[0];
    tutorial.advance();
    tutorial.advance();  // past the last part
    ASSERT_TRUE(tutorial.isEnded());
    put(path(), build(world));
    HOGTest::SaveGameWorld other(path());
    SaveLoadGameProgressSystem loader(other.parts());
    ASSERT_EQ(loader.loadGame(), 0);
    EXPECT_FALSE(other.tutorials[0]->enabled);
    EXPECT_EQ(other.tutorials[0]->currentPartIndex(), 2);
}

TEST_F(SaveGameTest, AMissingNotebookRecordIsLoggedAndSkipped) {
    HOGTest::SaveGameWorld world(path());
    put(path(), build(world));
    HOGTest::SaveGameWorld other(path());
    // The loading game knows just one of the two records the saved page lists, as if its content
    // had changed since the save.
    other.notebook.clearRecords();
    other.notebook.pushRecordImmediately("notes", "second_clue");
    SaveLoadGameProgressSystem loader(other.parts());
    ASSERT_EQ(loader.loadGame(), 0);
    ASSERT_EQ(other.notebook.pages.size(), 2u);
    EXPECT_EQ(other.notebook.pages[0].records, std::vector<std::string>{"second_clue"});
    EXPECT_TRUE(other.notebook.pages[0].full);
    // Height and full flag are taken from the file and not worked out again from the records that
    // were found: the page stays at 320 with one record fewer.
    EXPECT_FLOAT_EQ(other.notebook.pages[0].usedHeight, 320.0f);
    EXPECT_TRUE(mLog.contains("ERROR: Can't find notebook record 'first_clue' for loading!"));
}

TEST_F(SaveGameTest, ExtensionsAreRemadeAndRecordsOfNoExtensionSkipped) {
    HOGTest::SaveGameWorld world(path());
    put(path(), build(world));
    HOGTest::SaveGameWorld other(path());
    // The file's one extension record names view 4, which is `views[3]`, so it now finds no owner.
    other.views[3]->extension = nullptr;  // the view has no extension in this content
    SaveLoadGameProgressSystem loader(other.parts());
    ASSERT_EQ(loader.loadGame(), 0);
    // The remade extension keeps its fresh flags: nothing was given to it.
    EXPECT_FALSE(other.extension.suspendable);
    // The file holds the opposite values, suspendable set and no suspend request, so either check
    // would show a record that was applied by mistake.
    EXPECT_TRUE(other.extension.suspendRequest);
}

// Values that can be replaced by a harmless default do not cost the player the save: a bad height
// or mode becomes 0, while the damage in the next test refuses the whole file.
TEST_F(SaveGameTest, OddValuesAreMadeSafe) {
    HOGTest::SaveGameWorld world(path());
    Bytes b = build(world);
    const Offsets at(world);
    setU32(b, at.notebook + 12, 0x7FC00000);     // a NaN page height
    setU32(b, at.cutScene, 7);                   // no such mode
    // Fills the field to its last byte, right up against the view id. The name must stop at 255
    // characters and the id behind it must still read as 4.
    std::memset(&b[at.cutScene + 4], 'z', 255);  // a name without a terminator
    reseal(b);
    const RunningShape shape{&world.pool, &world.views};
    // Starts at a value that is neither success nor a known failure, so the zero below shows that
    // the parser set it.
    int32_t error = 5;
    const auto image = SaveLoadGameProgressSystem::parseSaveImage(b, shape, &error);
    ASSERT_TRUE(image);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(image->pages[0].usedHeight, 0.0f);
    EXPECT_EQ(image->mode, 0u);
    EXPECT_EQ(image->cutSceneName, std::string(255, 'z'));
    EXPECT_EQ(image->cutSceneViewId, 4u);
}

struct DamagedFile {
    const char* name;
    // 1 for a file turned away by its size, tag or byte sum; -1 for one that passes those but has
    // a section that does not fit.
    int32_t result;
    std::function<void(Bytes&, const Offsets&)> damage;
    // False leaves the old sum in place, for cases that must fail before the sections are read.
    // Otherwise the file is resealed, so the sum can't hide the check under test.
    bool seal = true;
};

TEST_F(SaveGameTest, ADamagedOrForeignFileFailsBeforeAnythingIsApplied) {
    HOGTest::SaveGameWorld world(path());
    const Bytes good = build(world);
    const Offsets at(world);
    std::vector<DamagedFile> cases = {
        {"a byte flipped", 1, [](Bytes& b, const Offsets&) { b[5000] ^= 0x10; }, false},
        {"11 bytes", 1, [](Bytes& b, const Offsets&) { b.resize(11); }, false},
        {"tag 61", 1, [](Bytes& b, const Offsets&) { setU32(b, 0, 61); }},
        {"over 64 MiB", 1, [](Bytes& b, const Offsets&) { b.resize((64u << 20) + 1, 0); }},
        {"journal count over capacity", -1,
         [](Bytes& b, const Offsets& o) { setU32(b, o.journal, u32At(b, o.journal + 4) + 1); }},
        {"journal capacity past the end", -1, [](Bytes& b, const Offsets& o) { setU32(b, o.journal + 4, 0x7FFFFFFF); }},
        {"stack of 6", -1, [](Bytes& b, const Offsets& o) { setU32(b, o.stack, 6); }},
        {"an empty stack", -1, [](Bytes& b, const Offsets& o) { setU32(b, o.stack, 0); }},
        {"a stack of close-ups only", -1,
         [](Bytes& b, const Offsets& o) {
             // Ids 2, 3, 2 are known views but all close-ups, so no location is left to stand on.
             // A stack that would come back empty refuses the file.
             setU32(b, o.stack + 4, 2);
             setU32(b, o.stack + 8, 3);
             setU32(b, o.stack + 12, 2);
         }},
        {"a stack of unknown views", -1,
         [](Bytes& b, const Offsets& o) {
             for (int i = 0; i < 3; ++i) setU32(b, o.stack + 4 + 4 * size_t(i), 77);
         }},
        {"a page of 2^31 records", -1, [](Bytes& b, const Offsets& o) { setU32(b, o.notebook + 4, 0x80000000u); }},
        {"a huge page count", -1, [](Bytes& b, const Offsets& o) { setU32(b, o.notebook, 0xFFFFFFFFu); }},
        {"a huge tutorial count", -1, [](Bytes& b, const Offsets& o) { setU32(b, o.tutorials, 0x40000000u); }},
        {"a huge extension count", -1, [](Bytes& b, const Offsets& o) { setU32(b, o.extensions, 0xFFFFFFFFu); }},
        {"class 6", -1, [](Bytes& b, const Offsets&) { setU32(b, 16 + 768, 6); }},
        {"a chain cycle", -1, [](Bytes& b, const Offsets&) { setU32(b, 16 + 9 * 768, 6); }},
        {"an item chain cycle", -1, [](Bytes& b, const Offsets& o) { setU32(b, o.items + 4 + 5 * 284, 3); }},
        {"another view list", -1, [](Bytes& b, const Offsets&) { setU32(b, 16 + 2 * 768 + 4, 9); }},
    };
    // Where one section starts the one before it ends, so `at.journal` is the end of section 1 and
    // `at.end` that of section 9.
    const size_t ends[] = {at.journal,   at.items,      at.area,     at.stack, at.notebook,
                           at.tutorials, at.extensions, at.cutScene, at.end};
    for (size_t i = 0; i < std::size(ends); ++i) {
        // One byte short of a section's end, so that section has its start but not its last byte.
        // The lambda copies `cut`, since it runs after this loop is over.
        const size_t cut = ends[i] - 1;
        cases.push_back({"a section cut by a byte", -1, [cut](Bytes& b, const Offsets&) { b.resize(cut); }});
    }

    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.damage(b, at);
        // The size check matters because `reseal` subtracts 12 from the size.
        if (c.seal && b.size() >= 12) reseal(b);
        put(path(), b);

        HOGTest::SaveGameWorld other(path());
        // These four values differ from what the good file would load (0.25, two entries, 100,
        // three views), so any partly applied section shows up.
        other.item->delay = 99.0f;
        other.journal.clear();
        other.area4096[0] = -5;
        other.stack.clear();
        SaveLoadGameProgressSystem loader(other.parts());
        EXPECT_EQ(loader.loadGame(), c.result);
        EXPECT_FLOAT_EQ(other.item->delay, 99.0f);
        EXPECT_EQ(other.journal.count(), 0u);
        EXPECT_EQ(other.area4096[0], -5);
        EXPECT_TRUE(other.stack.empty());
        EXPECT_EQ(std::count(other.calls.begin(), other.calls.end(), "remake extensions"), 0);
        EXPECT_EQ(other.calls.front(), "reset");
        // A refused load must still release the lock it took, or the game would stay locked.
        EXPECT_EQ(other.calls.back(), "unlock");
    }
}

TEST_F(SaveGameTest, WithoutAPathNothingIsTouched) {
    HOGTest::SaveGameWorld world("");
    SaveLoadGameProgressSystem system(world.parts());
    EXPECT_EQ(system.saveGame(), 1);
    EXPECT_EQ(system.loadGame(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(mDir.path()));
    HOGTest::SaveGameWorld missing(path());
    SaveLoadGameProgressSystem none(missing.parts());
    // A missing file gives the same result as having no path at all.
    EXPECT_EQ(none.loadGame(), 1);
}

TEST_F(SaveGameTest, AFailedWriteIsReportedAndKeepsTheOldSave) {
    HOGTest::SaveGameWorld world(path());
    SaveLoadGameProgressSystem system(world.parts());
    ASSERT_EQ(system.saveGame(), 0);
    const Bytes before = slurp(path());
    // Makes the new image differ from the one on disk, so the comparison below can tell an old
    // save from a new one.
    world.item->delay = 8.0f;
    // Returning false makes the write give up when the new bytes are written but not yet renamed
    // over the save.
    QX::Platform::setBeforeRenameHook([](const std::string&) { return false; });
    // Not a fatal check: returning here would leave the hook set for later writes.
    EXPECT_EQ(system.saveGame(), 1);
    QX::Platform::setBeforeRenameHook({});
    EXPECT_TRUE(mLog.contains("ERROR: Failed to write savegame " + path()));
    EXPECT_EQ(slurp(path()), before);
    EXPECT_EQ(world.calls.back(), "unlock");
}

TEST_F(SaveGameTest, ASaveKilledBeforeItsRenameLeavesThePreviousSaveLoadable) {
    // In this style the child runs the test binary anew and repeats this test up to the death
    // statement, instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HOGTest::SaveGameWorld world(path());
    SaveLoadGameProgressSystem system(world.parts());
    ASSERT_EQ(system.saveGame(), 0);
    const Bytes before = slurp(path());
    EXPECT_EXIT(
        {
            world.item->delay = 8.0f;
            QX::Platform::setBeforeRenameHook([](const std::string&) {
                // SIGKILL can't be caught, so no destructor or cleanup runs, as in a real kill. If
                // the hook were not reached, the child would exit with 0 and the check for the
                // signal would fail.
                std::raise(SIGKILL);
                return true;
            });
            system.saveGame();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(slurp(path()), before);
    HOGTest::SaveGameWorld other(path());
    SaveLoadGameProgressSystem loader(other.parts());
    EXPECT_EQ(loader.loadGame(), 0);
    // 0.25 is the delay of the first save; 8 would mean the killed save had got through.
    EXPECT_FLOAT_EQ(other.item->delay, 0.25f);
}

}  // namespace
}  // namespace HOG
