// save_dump: prints the game's own user files as text, for checking them by eye or against stored
// expectations.
//   save_dump [-o OUT] [--list|--options|--save] FILE
// Without a kind, "profilelist.dat" is read as the profile list, "*.opt" as an options file and
// "*.sav" as a saved game.
// Exit status: 0 printed, 1 unreadable or damaged (what could be read is still printed), 2 usage.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/user_files.h"
#include "game/core/game_state/saves/pool_images.h"
#include "game/core/game_state/saves/profile_files.h"
#include "game/core/game_state/saves/profile_options.h"
#include "game/core/game_state/saves/save_load_game_progress_system.h"

namespace {

// 64 MiB, or 67108864 bytes, given to the file reader as its limit.
constexpr uint64_t kMaxFileSize = 64u << 20;

// Guess is just the starting value; main replaces it with one of the others or gives up before any
// file is read.
enum class Kind { Guess, List, Options, Save };

// Status 2 sets a wrong command line apart from a damaged file, which ends with 1.
int usage() {
    std::fprintf(stderr, "usage: save_dump [-o OUT] [--list|--options|--save] FILE\n");
    return 2;
}

// Printable ASCII as it is, every other code unit (and the quote and backslash) as \uXXXX, so a
// damaged name still prints on one line.
std::string quoted(const std::u16string& name) {
    std::string out = "\"";
    // An escape is a backslash, a u and four hex digits, seven bytes with the terminator. A code
    // unit is at most FFFF, so it does not grow beyond that.
    char escape[8];
    for (char16_t unit : name) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'"' && unit != u'\\') {
            out.push_back(static_cast<char>(unit));
        } else {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
            out += escape;
        }
    }
    return out + "\"";
}

// Nine significant digits are enough to tell any two different floats apart, so 0.1f prints as
// 0.100000001. Text compared with a stored expectation then shows even the smallest change.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Prints whatever could be read and reports damage through its result, which main turns into the
// exit status. A wrong checksum therefore does not stop the records from being printed.
bool dumpList(const std::vector<uint8_t>& bytes, std::ostream& out) {
    out << "profile list, " << bytes.size() << " bytes\n";
    const auto image = HOG::parseProfileList(bytes.data(), bytes.size());
    if (!image) {
        out << "too short for its header: counts as missing\n";
        return false;
    }
    out << "checksum " << image->storedChecksum << " (body " << image->bodyChecksum << ", "
        << (image->checksumMatches() ? "ok" : "MISMATCH") << ")\n";
    out << "count " << image->storedCount << "\n";
    // Both values are shown because the loaded one may differ from the one in the file.
    out << "current " << image->storedCurrent << " (as loaded " << image->current << ")\n";
    for (size_t i = 0; i < image->records.size(); ++i) {
        // The index is the position among the records kept, which skipped duplicates do not take
        // part in.
        const HOG::ProfileListRecord& r = image->records[i];
        out << "profile " << i << ": name " << quoted(r.name) << " number " << static_cast<int32_t>(r.number)
            << " newGame " << r.newGame << "\n";
    }
    if (image->duplicatesSkipped > 0) out << "skipped " << image->duplicatesSkipped << " repeated numbers\n";
    // Skipped duplicates were present in the body, so they count as found. The expected number is
    // capped at 10: with a stored count of 12, eight records and one duplicate make 9, and the
    // line is printed.
    if (image->records.size() + image->duplicatesSkipped < std::min<uint64_t>(image->storedCount, 10))
        out << "the body ends before the count's records\n";
    const std::string damage = image->damage();
    if (!damage.empty()) out << "damaged: " << damage << "\n";
    // An empty damage text is the sign of an undamaged list.
    return damage.empty();
}

// Unlike a profile list, a file that fails its check prints no values at all, since the parse then
// gives no body.
bool dumpOptions(const std::vector<uint8_t>& bytes, std::ostream& out) {
    out << "options, " << bytes.size() << " bytes\n";
    const auto body = HOG::parseOptionsFile(bytes.data(), bytes.size());
    if (!body) {
        // The parse gives the same empty result for both cases, so the length decides which
        // message fits: 4 bytes or fewer leave no options to check.
        out << (bytes.size() <= 4 ? "no option bytes\n" : "checksum MISMATCH\n");
        return false;
    }
    // An unusual length is mentioned but is no failure; the options are still read and the result
    // stays true.
    if (body->size() != HOG::ProfileOptions::kSize)
        out << body->size() << " option bytes ("
            << (body->size() < HOG::ProfileOptions::kSize ? "the rest default" : "the first 32 count") << ")\n";
    const HOG::ProfileOptions o = HOG::ProfileOptions::fromBytes(body->data(), body->size());
    // unsigned() makes a field print as a number; a stream would write a byte-sized one as a
    // character.
    out << "fullscreen " << unsigned(o.fullscreen) << "\n";
    out << "musicVolume " << number(o.musicVolume) << "\n";
    out << "soundVolume " << number(o.soundVolume) << "\n";
    out << "ambientVolume " << number(o.ambientVolume) << "\n";
    out << "difficulty " << unsigned(o.difficulty) << "\n";
    out << "useSystemCursor " << unsigned(o.useSystemCursor) << "\n";
    out << "amuletsShown " << o.amuletsShown << "\n";
    out << "firstHint " << unsigned(o.firstHint) << "\n";
    out << "gameCompleted " << unsigned(o.gameCompleted) << "\n";
    return true;
}

// Puts the value together byte by byte, lowest first, so neither the host's byte order nor the
// pointer's alignment matters: 01 02 00 00 gives 513. The casts come before the shifts so that a
// top byte of 80 or more does not shift into the sign of an int.
uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A text field of at most size bytes, up to its first zero, with the same escapes as a name.
std::string fieldText(const uint8_t* p, size_t size) {
    std::u16string units;
    for (size_t i = 0; i < size && p[i] != 0; ++i) units.push_back(p[i]);
    return quoted(units);
}

// The saved game, section by section. It is checked on its own (no running game), so the trigger
// blocks are not matched against any content.
bool dumpSave(const std::vector<uint8_t>& bytes, std::ostream& out) {
    using HOG::SaveLoadGameProgressSystem;
    namespace Images = HOG::PoolImages;
    out << "saved game, " << bytes.size() << " bytes\n";
    int32_t error = 0;
    std::string problem;
    const auto image = SaveLoadGameProgressSystem::parseSaveImage(bytes, HOG::RunningShape{}, &error, &problem);
    if (!image) {
        // A refused file still shows its tag and byte sums, which helps to tell a wrong file from
        // a damaged one. The length test comes first because these reads need a whole header.
        if (bytes.size() >= SaveLoadGameProgressSystem::kHeaderSize) {
            uint64_t stored = 0;
            // The stored sum takes eight bytes from offset 4, lowest first. With the four-byte tag
            // before it, the summed body starts at byte 12.
            for (int i = 0; i < 8; ++i) stored |= static_cast<uint64_t>(bytes[4 + size_t(i)]) << (8 * i);
            out << "tag " << u32At(bytes.data()) << "\n";
            out << "byte sum " << stored << " (body "
                << SaveLoadGameProgressSystem::checksum(bytes.data() + 12, bytes.size() - 12) << ")\n";
        }
        // Error 1 is reported as load result 1; any other failure of the parse counts as a damaged
        // section, load result -1.
        out << (error == 1 ? "not a saved game, or damaged: load result 1" : "a damaged section: load result -1")
            << " (" << problem << ")\n";
        return false;
    }
    out << "tag " << u32At(bytes.data()) << "\n";

    const uint8_t* pool = image->triggerPool;
    // A pool starts with four bytes for the head of its free list, and the slots follow at pool +
    // 4. Following that list tells which slots are in use.
    const auto liveBlocks = Images::liveSlots(static_cast<int32_t>(u32At(pool)), pool + 4, Images::kTriggerBlockCount,
                                              Images::kTriggerBlockSize);
    out << "triggers: free head " << static_cast<int32_t>(u32At(pool)) << "\n";
    const auto liveItems = Images::liveSlots(static_cast<int32_t>(u32At(image->itemPool)), image->itemPool + 4,
                                             Images::kItemRecordCount, Images::kItemRecordSize);
    // The parse refuses broken free chains; a tool still never walks one.
    if (!liveBlocks || !liveItems) {
        out << "a broken free chain\n";
        return false;
    }
    for (uint32_t i = 0; i < Images::kTriggerBlockCount; ++i) {
        // Free slots are left out, so the printed block numbers may have gaps.
        if (!(*liveBlocks)[i]) continue;
        // Block i starts after the four-byte head and the i blocks before it; the item records
        // below are found the same way.
        const uint8_t* b = pool + 4 + size_t(i) * Images::kTriggerBlockSize;
        // The casts to a signed type make a stored FFFFFFFF print as -1 and not as 4294967295.
        out << "  block " << i << ": class " << static_cast<int32_t>(u32At(b)) << " view "
            << static_cast<int32_t>(u32At(b + 4)) << " trigger " << static_cast<int32_t>(u32At(b + 8)) << " enabled "
            << static_cast<int32_t>(u32At(b + 32)) << " dead " << static_cast<int32_t>(u32At(b + 36)) << " state "
            << static_cast<int32_t>(u32At(b + 40)) << " " << static_cast<int32_t>(u32At(b + 44)) << " "
            << static_cast<int32_t>(u32At(b + 48)) << "\n";
    }

    out << "journal: " << image->journal.count() << " of " << image->journal.capacity() << "\n";
    for (uint32_t i = 0; i < image->journal.count(); ++i) {
        const HOG::AnimationStateRecord& r = image->journal.record(i);
        // The name is a fixed array, so its size is passed along as the limit in case no zero ends
        // it.
        out << "  view " << r.viewId << " action " << r.action << " node "
            << fieldText(reinterpret_cast<const uint8_t*>(r.name), sizeof r.name) << " flag " << unsigned(r.flag)
            << "\n";
    }

    const uint8_t* items = image->itemPool;
    out << "items: free head " << static_cast<int32_t>(u32At(items)) << "\n";
    for (uint32_t i = 0; i < Images::kItemRecordCount; ++i) {
        if (!(*liveItems)[i]) continue;
        const uint8_t* r = items + 4 + size_t(i) * Images::kItemRecordSize;
        // The numbers are byte offsets within the record: the id at 0, a text of 64 bytes at 4,
        // flags at 196 and 198, two counters from 200, a second text from 208 to 271 and two more
        // counters from 272. The flags print as 0 or 1, whatever non-zero byte is stored.
        out << "  record " << i << ": id " << static_cast<int32_t>(u32At(r)) << " name " << fieldText(r + 4, 64)
            << " held " << unsigned(r[196] != 0) << " group " << unsigned(r[198] != 0) << " parts " << u32At(r + 200)
            << "/" << u32At(r + 204) << " of " << fieldText(r + 208, 64) << " uses " << u32At(r + 272) << "/"
            << u32At(r + 276) << "\n";
    }

    out << "view states:\n";
    // Each view has three values in a row, so k = 6 belongs to view 2. Writing the test as k + 2 <
    // size avoids a subtraction that would wrap on an empty area, and ignores an incomplete group
    // at the end.
    for (size_t k = 0; k + 2 < image->stateArea.size(); k += 3) {
        const int32_t* v = &image->stateArea[k];
        // Views with three zeros are not printed, so a missing view number means all its values
        // are zero.
        if (v[0] != 0 || v[1] != 0 || v[2] != 0)
            out << "  view " << k / 3 << ": " << v[0] << " " << v[1] << " " << v[2] << "\n";
    }
    out << "stack:";
    for (uint32_t id : image->stack) out << " " << id;
    out << "\n";
    out << "notebook: " << image->pages.size() << " pages\n";
    for (size_t p = 0; p < image->pages.size(); ++p) {
        out << "  page " << p << ": full " << image->pages[p].full << " height " << number(image->pages[p].usedHeight)
            << "\n";
        // Names from the file go through the same escapes as the fixed fields, so an odd byte
        // cannot break the line layout.
        for (const std::string& name : image->pages[p].records)
            out << "    " << fieldText(reinterpret_cast<const uint8_t*>(name.c_str()), name.size()) << "\n";
    }
    out << "tutorials: " << image->tutorials.size() << "\n";
    for (const auto& t : image->tutorials)
        out << "  " << fieldText(reinterpret_cast<const uint8_t*>(t.name.c_str()), t.name.size()) << " ended "
            << t.ended << " active " << t.active << " part " << t.partIndex << " windowClosed " << t.windowClosed
            << "\n";
    out << "extensions: " << image->extensions.size() << "\n";
    for (const auto& e : image->extensions)
        out << "  view " << e.viewId << " suspendRequest " << e.suspendRequest << " finished " << e.finished
            << " suspendable " << e.suspendable << "\n";
    out << "cut scene: mode " << image->mode << " description "
        << fieldText(reinterpret_cast<const uint8_t*>(image->cutSceneName.c_str()), image->cutSceneName.size())
        << " view " << image->cutSceneViewId << "\n";
    return true;
}

// Comparing lengths first keeps the subtraction from wrapping when the text is shorter than the
// tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outPath, file;
    Kind kind = Kind::Guess;
    // Options may stand before or after FILE, and if several kinds are given the last one counts.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o") {
            // Steps on to the value, and refuses a -o that ends the command line.
            if (++i >= argc) return usage();
            outPath = argv[i];
        } else if (arg == "--list") {
            kind = Kind::List;
        } else if (arg == "--options") {
            kind = Kind::Options;
        } else if (arg == "--save") {
            kind = Kind::Save;
        } else if (!arg.empty() && arg[0] == '-') {
            // An unknown word with a dash is refused here instead of being taken for the file; a
            // second plain word is refused below.
            return usage();
        } else if (file.empty()) {
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.empty()) return usage();
    if (kind == Kind::Guess) {
        // Cuts off the folder, so that "saves/profilelist.dat" is recognised by its last part. A
        // name without a slash is taken whole.
        const std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
        if (base == "profilelist.dat")
            kind = Kind::List;
        else if (endsWith(base, ".opt"))
            kind = Kind::Options;
        else if (endsWith(base, ".sav"))
            kind = Kind::Save;
        else {
            // Asks for a kind instead of trying the formats in turn, and returns 2 because the
            // command line has to change.
            std::fprintf(stderr, "save_dump: cannot tell what %s is; give --list, --options or --save\n", file.c_str());
            return 2;
        }
    }
    const auto bytes = QX::readWholeFile(file, kMaxFileSize);
    if (!bytes) {
        std::fprintf(stderr, "save_dump: cannot read %s\n", file.c_str());
        return 1;
    }
    // The dump is collected in memory first, so the same text can go to either target and a
    // damaged file's partial dump is still written out.
    std::ostringstream text;
    const bool ok = kind == Kind::List      ? dumpList(*bytes, text)
                    : kind == Kind::Options ? dumpOptions(*bytes, text)
                                            : dumpSave(*bytes, text);
    if (outPath.empty()) {
        std::fputs(text.str().c_str(), stdout);
    } else {
        // Binary mode keeps the line ends as plain \n on any platform. A file that could not be
        // opened makes the write fail too, so the one test below covers both.
        std::ofstream out(outPath, std::ios::binary);
        out << text.str();
        if (!out) {
            std::fprintf(stderr, "save_dump: cannot write %s\n", outPath.c_str());
            return 1;
        }
    }
    // The text has been delivered by now; a damaged input still has to end with 1.
    return ok ? 0 : 1;
}
