// make_movie: writes Ogg Theora movies of generated frames (with an optional Vorbis stream), sound
// tracks, and the broken files the tests and the fuzz corpus use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "writers/movie_encoder.h"
#include "writers/tool_assertions.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: make_movie OUT.ogv [--size WxH] [--offset X,Y] [--coded WxH] [--fps N/D] [--frames N]\n"
                 "                          [--colorspace 0|1|2] [--chroma 420|422|444] [--quality Q] [--sound] [--corrupt-frame N]\n"
                 "                          [--cut-setup] [--truncate BYTES]\n"
                 "       make_movie --sound-track OUT.ogg SECONDS\n"
                 "       make_movie --fixtures FOLDER\n");
}

// True only when every byte was written and the file closed properly. Only a path that cannot be
// opened gets a message here; a later failure just returns false.
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_movie: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk only at this point.
    return std::fclose(file) == 0 && ok;
}

bool writeMovie(const std::string& path, const MovieTool::MovieSpec& spec, bool cutSetup, long truncate) {
    const MovieTool::MovieFile movie = MovieTool::encodeMovie(spec);
    // An empty result is how a failed encoding shows; returning here leaves any file already at
    // the path untouched.
    if (movie.bytes.empty()) {
        std::fprintf(stderr, "make_movie: the encoder refused %s\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> bytes = cutSetup ? MovieTool::cutInsideSetupHeader(movie) : movie.bytes;
    // The sign must be tested before the cast, since -1, meaning no cut, would become a huge
    // size_t. A length at or past the end changes nothing, so the file is never padded. With
    // cutSetup the limit applies to what cutInsideSetupHeader returned.
    if (truncate >= 0 && size_t(truncate) < bytes.size()) bytes.resize(size_t(truncate));
    return writeFile(path, bytes);
}

// The fixture set of the fuzz corpus: small movies of every kind the reader meets.
bool writeFixtures(const std::string& folder) {
    // The rows below fill these fields by position, so a new field must not be put in the middle.
    // chroma comes last and has a default, which lets a row leave it out.
    struct Entry {
        const char* name;
        int width, height, x, y;
        uint32_t num, den;
        int frames;
        bool sound;
        int corrupt;
        bool cutSetup;
        long truncate;
        MovieTool::ChromaFormat chroma = MovieTool::ChromaFormat::Yuv420;
    };
    // The first six rows omit chroma and get Yuv420. The rate is a fraction because 30000/1001,
    // about 29.97 frames a second, has no exact whole-number form.
    const Entry entries[] = {
        {"small_25fps.ogv", 32, 32, 0, 0, 25, 1, 6, false, -1, false, -1},
        {"ntsc_rate.ogv", 32, 32, 0, 0, 30000, 1001, 4, false, -1, false, -1},
        {"offset_picture.ogv", 40, 20, 8, 2, 25, 1, 3, false, -1, false, -1},
        {"sound_first.ogv", 32, 32, 0, 0, 25, 1, 6, true, -1, false, -1},
        {"bad_packet.ogv", 32, 32, 0, 0, 25, 1, 6, false, 2, false, -1},
        {"cut_in_setup.ogv", 32, 32, 0, 0, 25, 1, 2, false, -1, true, -1},
        {"chroma_422.ogv", 32, 32, 0, 0, 25, 1, 3, false, -1, false, -1, MovieTool::ChromaFormat::Yuv422},
        {"chroma_444.ogv", 32, 32, 0, 0, 25, 1, 3, false, -1, false, -1, MovieTool::ChromaFormat::Yuv444},
    };
    bool ok = true;
    for (const Entry& e : entries) {
        // Each row starts from a fresh spec, so nothing carries over from the row before; fields
        // not set here, such as the coded size and the colorspace, keep their defaults.
        MovieTool::MovieSpec spec;
        spec.pictureWidth = e.width;
        spec.pictureHeight = e.height;
        spec.pictureX = e.x;
        spec.pictureY = e.y;
        spec.fpsNumerator = e.num;
        spec.fpsDenominator = e.den;
        spec.frames = e.frames;
        spec.sound = e.sound;
        spec.corruptFrame = e.corrupt;
        spec.quality = 16;
        spec.chroma = e.chroma;
        // The call stands left of && so that it runs for every row; with ok first, one failure
        // would skip all the later movies.
        ok = writeMovie(folder + "/" + e.name, spec, e.cutSetup, e.truncate) && ok;
    }
    return ok;
}

// strtol stops at the first character that is not part of the number, which must be the separator,
// and the second number must end the text: "30000/1001" gives 30000 and 1001, while "32x32px"
// fails. On failure a and b may already have changed.
bool parsePair(const char* text, char separator, long& a, long& b) {
    char* end = nullptr;
    a = std::strtol(text, &end, 10);
    if (*end != separator) return false;
    b = std::strtol(end + 1, &end, 10);
    return *end == '\0';
}

}  // namespace

// The exit code is 0 when the output was written, 1 when encoding or writing failed and 2 when the
// command line was wrong.
int main(int argc, char** argv) {
    QX::installToolAssertHandler("make_movie");
    if (argc < 2) {
        usage();
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--fixtures" && argc == 3) return writeFixtures(argv[2]) ? 0 : 1;
    if (first == "--sound-track" && argc == 4) {
        const std::vector<unsigned char> bytes = MovieTool::encodeSoundTrack(std::strtod(argv[3], nullptr));
        return !bytes.empty() && writeFile(argv[2], bytes) ? 0 : 1;
    }
    // Searching from position 0 makes this a prefix test. It also catches --fixtures and
    // --sound-track with a wrong number of arguments, which would otherwise be taken for output
    // paths.
    if (first.rfind("--", 0) == 0) {
        usage();
        return 2;
    }

    MovieTool::MovieSpec spec;
    bool cutSetup = false;
    long truncate = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        long a = 0, b = 0;
        // The two flags without a value are tested before hasValue, so they may stand last on the
        // command line. The branches after that test can read argv[i + 1].
        if (option == "--sound") {
            spec.sound = true;
        } else if (option == "--cut-setup") {
            cutSetup = true;
        } else if (!hasValue) {
            usage();
            return 2;
        } else if (option == "--size" && parsePair(argv[++i], 'x', a, b)) {
            // The ++i in the condition runs only once the option's name has matched. A pair that
            // does not parse matches no later name either, so the chain ends at the usage message.
            spec.pictureWidth = int(a);
            spec.pictureHeight = int(b);
        } else if (option == "--offset" && parsePair(argv[++i], ',', a, b)) {
            spec.pictureX = int(a);
            spec.pictureY = int(b);
        } else if (option == "--coded" && parsePair(argv[++i], 'x', a, b)) {
            spec.codedWidth = int(a);
            spec.codedHeight = int(b);
        } else if (option == "--fps" && parsePair(argv[++i], '/', a, b) && a > 0 && b > 0) {
            // Both parts are above zero here; 0/1 or 25/0 ends at the usage message instead.
            spec.fpsNumerator = uint32_t(a);
            spec.fpsDenominator = uint32_t(b);
        } else if (option == "--frames") {
            spec.frames = std::atoi(argv[++i]);
        } else if (option == "--colorspace") {
            spec.colorspace = std::atoi(argv[++i]);
        } else if (option == "--chroma") {
            const std::string format = argv[++i];
            if (format == "420") spec.chroma = MovieTool::ChromaFormat::Yuv420;
            else if (format == "422") spec.chroma = MovieTool::ChromaFormat::Yuv422;
            else if (format == "444") spec.chroma = MovieTool::ChromaFormat::Yuv444;
            else {
                usage();
                return 2;
            }
        } else if (option == "--quality") {
            spec.quality = std::atoi(argv[++i]);
        } else if (option == "--corrupt-frame") {
            spec.corruptFrame = std::atoi(argv[++i]);
        } else if (option == "--truncate") {
            truncate = std::strtol(argv[++i], nullptr, 10);
        } else {
            usage();
            return 2;
        }
    }
    return writeMovie(first, spec, cutSetup, truncate) ? 0 : 1;
}
