// Test and demo movies: Ogg files with a Theora video stream of generated frames and, optionally, a
// Vorbis sound stream, encoded in memory with libtheoraenc, libvorbisenc and libogg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MovieTool {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour of frame n in the default painting: a short palette of clearly different colours.
Rgb frameColour(int frame);

// The colour of picture pixel (x, y) of frame n; coordinates are in the picture, (0, 0) top left.
using Painter = std::function<Rgb(int frame, int x, int y)>;

// The default painting: frame n is frameColour(n), with the top-left quadrant white so that the
// picture's orientation and placement can be checked.
Rgb defaultPainter(int frame, int x, int y, int width, int height);

// The chroma planes' resolution: half width and height, half width, or full.
enum class ChromaFormat { Yuv420, Yuv422, Yuv444 };

struct MovieSpec {
    int pictureWidth = 64;
    int pictureHeight = 48;
    // The picture's top-left corner inside the coded frame; the coded frame is the picture plus its
    // offsets rounded up to 16, or at least codedWidth x codedHeight when those are larger.
    int pictureX = 0;
    int pictureY = 0;
    int codedWidth = 0;
    int codedHeight = 0;
    uint32_t fpsNumerator = 25;
    uint32_t fpsDenominator = 1;
    int frames = 10;
    int colorspace = 0;  // 0 unspecified, 1 Rec 470M, 2 Rec 470BG
    ChromaFormat chroma = ChromaFormat::Yuv420;
    int quality = 48;    // 0 .. 63
    int keyframeInterval = 32;
    Painter painter;                 // empty: defaultPainter
    Rgb outside{255, 0, 255};        // the coded area around the picture
    std::vector<std::string> comments{"TITLE=generated movie"};
    // A Vorbis sound stream (a sine tone) in the same file; its first page comes before Theora's.
    bool sound = false;
    double soundSeconds = 0.0;  // 0: as long as the video
    long soundRate = 22050;
    double toneHz = 440.0;
    // Frame n's packet gets a broken first byte: the decoder refuses it as a bad packet.
    int corruptFrame = -1;
};

struct MovieFile {
    std::vector<unsigned char> bytes;
    // Byte range of the page that carries the third (setup) Theora header, and the offset just
    // after the last header page of any stream.
    size_t setupPageBegin = 0;
    size_t setupPageEnd = 0;
    size_t headersEnd = 0;
    uint32_t theoraSerial = 0;
    // Each frame's packet as the encoder made it, in order (for decoding without the Ogg layer).
    std::vector<std::vector<unsigned char>> framePackets;
    std::vector<std::vector<unsigned char>> headerPackets;
};

// Empty bytes when the encoder refuses the settings.
MovieFile encodeMovie(const MovieSpec& spec);

// A sound track alone: an Ogg Vorbis file of a mono sine tone.
std::vector<unsigned char> encodeSoundTrack(double seconds, long rate = 22050, double toneHz = 440.0);

// The file cut in the middle of the page that carries the third header.
std::vector<unsigned char> cutInsideSetupHeader(const MovieFile& movie);

// Whether two colours differ by at most tolerance in every channel (decoded colours are not exact).
bool closeTo(Rgb a, Rgb b, int tolerance);

}  // namespace MovieTool
