// The tutorials in the saved game: every state a tutorial can be in comes back from a load and saves
// again to the same bytes; an ended tutorial comes back at its last part, inactive, which its ended and
// active bytes then say.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/saves/save_game_world.h"
#include "game/core/game_state/saves/save_load_game_progress_system.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_part.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the raw bytes: binary mode and stream buffer iterators keep line ends and white space as
// they are. A file that cannot be opened gives an empty result.
Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the tutorials' record starts in a file: found by its name, which opens it.
size_t recordAt(const Bytes& bytes) {
    const std::string name = "tutorial0_xml";
    // The bound keeps the whole name inside the data at each position tried, so the comparison
    // does not read past the end; data shorter than the name is not searched at all.
    for (size_t i = 0; i + name.size() < bytes.size(); ++i)
        if (std::equal(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    // The size stands for "not found", and the caller asserts that the position is below it before
    // using it as an offset.
    return bytes.size();
}

// Each case saves one world, loads the file into a second world built alike, saves that one and
// compares the two files. State lost or altered by the load shows up as a differing byte, without
// naming each field.
TEST(TutorialSavedTest, EveryStateRoundTripsByteForByteButTheEndedOne) {
    using HOG::Tutorial;
    struct Case {
        const char* what;
        size_t parts;
        std::function<void(Tutorial&)> state;
        // Marks the case whose second file may differ from the first, and then only in the bytes
        // excluded below.
        bool ended;
    };
    const Case cases[] = {
        {"running at its first part", 3, [](Tutorial& t) { t.enabled = true; }, false},
        {"running, its window closed", 3,
         [](Tutorial& t) {
             // After the restart the first part is current, so two advances lead to the third. The
             // flag is set afterwards because advancing clears the flags of the part it reaches.
             t.advance();
             t.advance();
             t.currentPart->windowClosed = true;
             t.enabled = true;
         },
         false},
        {"a shown part comes back waiting", 3,
         [](Tutorial& t) {
             // Set by hand, as no box is attached here. It must not survive the load, which is
             // checked on the loaded part below.
             t.enabled = true;
             t.currentPart->shown = true;
         },
         false},
        {"skipped at its second part", 3,
         [](Tutorial& t) {
             t.advance();
             t.turnOff();
         },
         false},
        {"disabled from the start (a hard game)", 3, [](Tutorial& t) { t.enabled = false; }, false},
        {"without parts, enabled", 0, [](Tutorial& t) { t.enabled = true; }, false},
        {"without parts, disabled", 0, [](Tutorial& t) { t.enabled = false; }, false},
        {"ended after its last part", 2,
         [](Tutorial& t) {
             // With two parts, the first advance reaches the second part and the second one runs
             // off the end, leaving no current part.
             t.advance();
             t.advance();
             t.enabled = true;
         },
         true},
    };
    QXTest::TempDir dir;
    QXTest::LogCapture log;
    const std::string path = dir.file("savegame1.sav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both worlds get the same view stack and the same number of parts, so a difference
        // between the files can only come from the tutorial's state. The restart makes the first
        // part current, or none when there are no parts.
        const auto make = [&](HOGTest::SaveGameWorld& world) {
            world.stack = {world.views[0], world.views[1], world.views[3]};
            world.tutorials[0] = std::make_unique<Tutorial>("tutorial0_xml");
            for (size_t i = 0; i < c.parts; ++i) world.tutorials[0]->addPart(std::make_unique<HOG::TutorialPart>());
            world.tutorials[0]->restart();
        };
        HOGTest::SaveGameWorld first(path);
        make(first);
        c.state(*first.tutorials[0]);
        ASSERT_EQ(HOG::SaveLoadGameProgressSystem(first.parts()).saveGame(), 0);
        // Read before the second world saves, because both use the same path and that save
        // replaces the file.
        const Bytes saved = slurp(path);

        HOGTest::SaveGameWorld second(path);
        make(second);
        // The second world starts with the opposite flag, so a load that failed to restore it
        // would not pass by luck.
        second.tutorials[0]->enabled = !first.tutorials[0]->enabled;
        ASSERT_EQ(HOG::SaveLoadGameProgressSystem(second.parts()).loadGame(), 0);
        const Tutorial& loaded = *second.tutorials[0];
        // There is no current part in the cases without parts.
        if (loaded.currentPart) {
            EXPECT_FALSE(loaded.currentPart->shown);
            EXPECT_FALSE(loaded.currentPart->finished);
        }
        ASSERT_EQ(HOG::SaveLoadGameProgressSystem(second.parts()).saveGame(), 0);
        const Bytes again = slurp(path);

        ASSERT_EQ(again.size(), saved.size());
        const size_t at = recordAt(saved);
        ASSERT_LT(at, saved.size());
        // Both offsets count from the first byte of the name: the ended flag is at 128 and the
        // enabled flag right behind it.
        const size_t endedByte = at + 128;
        const size_t enabledByte = at + 129;
        for (size_t i = 0; i < saved.size(); ++i) {
            if ((i == endedByte || i == enabledByte) && c.ended) continue;
            // The header's byte sum follows the enabled byte.
            if (c.ended && i >= 4 && i < 12) continue;
            // An assert, so the case stops at the first differing byte and names its position.
            ASSERT_EQ(again[i], saved[i]) << "byte " << i;
        }
        if (c.ended) {
            // Saved as ended and enabled, 1 and 1, then as 0 and 0 after the load. Checking the
            // values keeps the bytes skipped in the loop from going untested.
            EXPECT_EQ(saved[endedByte], 1);
            EXPECT_EQ(saved[enabledByte], 1);
            EXPECT_EQ(again[endedByte], 0) << "restored at its last part";
            EXPECT_EQ(again[enabledByte], 0) << "an ended tutorial comes back inactive";
        }
    }
}

}  // namespace
