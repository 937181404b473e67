// save_dump: prints the game's own user files as text, for checking them by eye or against stored
// expectations.
//   save_dump [-o OUT] [--list|--options] FILE
// Without a kind, "profilelist.dat" is read as the profile list and "*.opt" as an options file.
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
#include "game/core/game_state/profile_files.h"
#include "game/core/game_state/profile_options.h"

namespace {

constexpr uint64_t kMaxFileSize = 64u << 20;

enum class Kind { Guess, List, Options };

int usage() {
    std::fprintf(stderr, "usage: save_dump [-o OUT] [--list|--options] FILE\n");
    return 2;
}

// Printable ASCII as it is, every other code unit (and the quote and backslash) as \uXXXX, so a
// damaged name still prints on one line.
std::string quoted(const std::u16string& name) {
    std::string out = "\"";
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

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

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
    out << "current " << image->storedCurrent << " (as loaded " << image->current << ")\n";
    for (size_t i = 0; i < image->records.size(); ++i) {
        const HOG::ProfileListRecord& r = image->records[i];
        out << "profile " << i << ": name " << quoted(r.name) << " number " << static_cast<int32_t>(r.number)
            << " newGame " << r.newGame << "\n";
    }
    if (image->duplicatesSkipped > 0) out << "skipped " << image->duplicatesSkipped << " repeated numbers\n";
    if (image->records.size() + image->duplicatesSkipped < std::min<uint64_t>(image->storedCount, 10))
        out << "the body ends before the count's records\n";
    return image->checksumMatches();
}

bool dumpOptions(const std::vector<uint8_t>& bytes, std::ostream& out) {
    out << "options, " << bytes.size() << " bytes\n";
    const auto body = HOG::parseOptionsFile(bytes.data(), bytes.size());
    if (!body) {
        out << (bytes.size() <= 4 ? "no option bytes\n" : "checksum MISMATCH\n");
        return false;
    }
    if (body->size() != HOG::ProfileOptions::kSize)
        out << body->size() << " option bytes (" << (body->size() < HOG::ProfileOptions::kSize ? "the rest default" : "the first 32 count")
            << ")\n";
    const HOG::ProfileOptions o = HOG::ProfileOptions::fromBytes(body->data(), body->size());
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

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outPath, file;
    Kind kind = Kind::Guess;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o") {
            if (++i >= argc) return usage();
            outPath = argv[i];
        } else if (arg == "--list") {
            kind = Kind::List;
        } else if (arg == "--options") {
            kind = Kind::Options;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (file.empty()) {
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.empty()) return usage();
    if (kind == Kind::Guess) {
        const std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
        if (base == "profilelist.dat")
            kind = Kind::List;
        else if (endsWith(base, ".opt"))
            kind = Kind::Options;
        else {
            std::fprintf(stderr, "save_dump: cannot tell what %s is; give --list or --options\n", file.c_str());
            return 2;
        }
    }
    const auto bytes = QX::readWholeFile(file, kMaxFileSize);
    if (!bytes) {
        std::fprintf(stderr, "save_dump: cannot read %s\n", file.c_str());
        return 1;
    }
    std::ostringstream text;
    const bool ok = kind == Kind::List ? dumpList(*bytes, text) : dumpOptions(*bytes, text);
    if (outPath.empty()) {
        std::fputs(text.str().c_str(), stdout);
    } else {
        std::ofstream out(outPath, std::ios::binary);
        out << text.str();
        if (!out) {
            std::fprintf(stderr, "save_dump: cannot write %s\n", outPath.c_str());
            return 1;
        }
    }
    return ok ? 0 : 1;
}
