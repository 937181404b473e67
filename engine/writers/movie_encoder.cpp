// Encodes generated frames to Theora and a tone to Vorbis, and interleaves both in one Ogg file.
#include "writers/movie_encoder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace MovieTool {

namespace {

constexpr uint32_t kTheoraSerial = 0x4d4f5649;  // any two distinct serial numbers do
constexpr uint32_t kVorbisSerial = 0x534e4431;

// A finished Ogg page with its time in seconds, by which encodeMovie merges the two streams.
struct TimedPage {
    double time;
    std::vector<unsigned char> bytes;
};

// libogg's page points into the stream's own buffers, which later calls on that stream may reuse,
// so the bytes are copied out at once.
std::vector<unsigned char> pageBytes(const ogg_page& page) {
    std::vector<unsigned char> out(page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
    return out;
}

void append(std::vector<unsigned char>& out, const std::vector<unsigned char>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

uint8_t clampByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Full-range YCbCr, the inverse of the engine's conversion.
void toYuv(Rgb c, double& y, double& u, double& v) {
    y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    u = (c.b - y) / 1.772 + 128.0;
    v = (c.r - y) / 1.402 + 128.0;
}

// Theora codes whole 16 x 16 macroblocks, so coded sizes must be multiples of 16: 100 becomes 112,
// while 112 stays.
int roundUp16(int v) { return (v + 15) & ~15; }

// The Vorbis side: header packets, then the tone's pages with their end times.
struct SoundStream {
    std::vector<unsigned char> firstPage;  // the identification header alone
    std::vector<unsigned char> headerPages;
    std::vector<TimedPage> pages;
};

// Encodes a mono sine tone into pages, keeping the headers apart so that encodeMovie can place
// them around Theora's. Returns false if the settings are refused; zero seconds still gives a
// valid, empty stream.
bool encodeSound(long rate, double toneHz, double seconds, SoundStream& out) {
    vorbis_info info;
    vorbis_info_init(&info);
    // The info struct is the one thing set up so far, so it is all this exit has to release.
    if (rate < 1 || seconds < 0.0 || vorbis_encode_init_vbr(&info, 1, rate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "make_movie");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(kVorbisSerial));

    ogg_packet id, commentPacket, code;
    vorbis_analysis_headerout(&dsp, &comment, &id, &commentPacket, &code);
    ogg_page page;
    // The identification header is flushed by itself because an Ogg stream's first page may carry
    // nothing else. The second flush below likewise makes the audio start on a fresh page.
    ogg_stream_packetin(&stream, &id);
    while (ogg_stream_flush(&stream, &page) != 0) append(out.firstPage, pageBytes(page));
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &code);
    while (ogg_stream_flush(&stream, &page) != 0) append(out.headerPages, pageBytes(page));

    // The fraction of a sample is dropped: 1.5 s at 44100 Hz is 66150 samples.
    const int64_t total = int64_t(seconds * double(rate));
    const double step = 2.0 * M_PI * toneHz / double(rate);
    int64_t written = 0;
    bool ended = false;
    auto takePage = [&](const ogg_page& p) {
        // A Vorbis granule position counts samples up to the page's last finished packet, so
        // dividing by the rate gives the page's end time.
        out.pages.push_back({double(ogg_page_granulepos(&p)) / double(rate), pageBytes(p)});
        if (ogg_page_eos(&p)) ended = true;
    };
    while (!ended) {
        const int64_t count = std::min<int64_t>(1024, total - written);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            // The phase comes from the absolute sample number, so the sine runs on without a click
            // from one batch of 1024 to the next.
            for (int64_t i = 0; i < count; ++i) buffer[0][i] = float(0.25 * std::sin(step * double(written + i)));
            vorbis_analysis_wrote(&dsp, int(count));
            written += count;
        } else {
            // Writing zero samples declares the end of input; the encoder then releases its
            // remaining blocks and marks the last packet as end of stream.
            vorbis_analysis_wrote(&dsp, 0);
        }
        // One batch may yield no block or several, since the encoder holds samples back until a
        // block is complete. Packets go through the bitrate calls, which is why vorbis_analysis
        // gets no packet to fill.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) takePage(page);
            }
        }
        // Pushes out what is still buffered after the end of input, and ends the loop even if no
        // page carried the end mark.
        if (count <= 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) takePage(page);
            ended = true;
        }
    }
    // Released in reverse order of setup: the block depends on the dsp state and that on info, so
    // info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

}  // namespace

// Cycles through eight colours, so frame 8 looks like frame 0. The unsigned cast keeps a negative
// frame inside the table: -1 gives entry 7.
Rgb frameColour(int frame) {
    static const Rgb palette[] = {
        {200, 30, 30}, {30, 170, 40}, {40, 60, 210}, {220, 200, 40}, {30, 190, 200}, {180, 50, 190},
        {240, 140, 30}, {90, 90, 90},
    };
    return palette[unsigned(frame) % (sizeof palette / sizeof palette[0])];
}

// Whitens the top left quarter; the halves are integer divisions, so at width 5 columns 0 and 1
// are white.
Rgb defaultPainter(int frame, int x, int y, int width, int height) {
    if (x < width / 2 && y < height / 2) return Rgb{255, 255, 255};
    return frameColour(frame);
}

// Each channel is checked separately and a difference equal to the tolerance still passes.
bool closeTo(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Sets up Theora, encodes the whole tone, writes both streams' headers, then encodes the frames
// and merges the data pages by time. Empty bytes in the result mean failure; zero frames is valid
// and gives headers without pictures.
MovieFile encodeMovie(const MovieSpec& spec) {
    MovieFile movie;
    if (spec.pictureWidth < 2 || spec.pictureHeight < 2 || spec.frames < 0 || spec.pictureX < 0 ||
        spec.pictureY < 0 || spec.fpsNumerator == 0 || spec.fpsDenominator == 0)
        return movie;
    // The coded frame must contain the picture at its offset: width 100 at x = 4 needs 104,
    // rounded up to 112. A larger size in spec wins.
    const int codedWidth = std::max(roundUp16(spec.pictureX + spec.pictureWidth), roundUp16(spec.codedWidth));
    const int codedHeight = std::max(roundUp16(spec.pictureY + spec.pictureHeight), roundUp16(spec.codedHeight));

    th_info info;
    th_info_init(&info);
    info.frame_width = uint32_t(codedWidth);
    info.frame_height = uint32_t(codedHeight);
    info.pic_width = uint32_t(spec.pictureWidth);
    info.pic_height = uint32_t(spec.pictureHeight);
    info.pic_x = uint32_t(spec.pictureX);
    info.pic_y = uint32_t(spec.pictureY);
    info.colorspace = th_colorspace(spec.colorspace);
    info.pixel_fmt = spec.chroma == ChromaFormat::Yuv444   ? TH_PF_444
                     : spec.chroma == ChromaFormat::Yuv422 ? TH_PF_422
                                                           : TH_PF_420;
    // A target bitrate of 0 leaves the quality setting in charge.
    info.target_bitrate = 0;
    info.quality = spec.quality;
    info.fps_numerator = spec.fpsNumerator;
    info.fps_denominator = spec.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    // Finds the smallest power of two not below the keyframe interval: 30 gives shift 5. Theora's
    // granule position counts the frames since the last keyframe in that many low bits.
    int shift = 0;
    while ((1 << shift) < spec.keyframeInterval && shift < 31) ++shift;
    info.keyframe_granule_shift = shift;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    // The encoder keeps its own copy of the settings, so info can go before the result is checked.
    th_info_clear(&info);
    if (!encoder) return movie;

    SoundStream sound;
    // 60 frames at 30/1 last 2.0 seconds; the sound gets this length unless spec asks for a
    // positive one of its own.
    const double videoSeconds = double(spec.frames) * spec.fpsDenominator / spec.fpsNumerator;
    const double soundSeconds = spec.soundSeconds > 0.0 ? spec.soundSeconds : videoSeconds;
    if (spec.sound && !encodeSound(spec.soundRate, spec.toneHz, soundSeconds, sound)) {
        th_encode_free(encoder);
        return movie;
    }

    ogg_stream_state stream;
    ogg_stream_init(&stream, int(kTheoraSerial));
    movie.theoraSerial = kTheoraSerial;
    th_comment comment;
    th_comment_init(&comment);
    for (const std::string& c : spec.comments) th_comment_add(&comment, const_cast<char*>(c.c_str()));

    // Every stream's first page comes first; the sound stream's leads when there is one.
    std::vector<unsigned char>& out = movie.bytes;
    append(out, sound.firstPage);
    ogg_packet packet;
    ogg_page page;
    int header = 0;
    // Theora yields three header packets in fixed order: identification, comment, setup. Flushing
    // after each gives it pages of its own, so the offsets taken around number 2 enclose exactly
    // the setup header.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        movie.headerPackets.emplace_back(packet.packet, packet.packet + packet.bytes);
        ogg_stream_packetin(&stream, &packet);
        if (header == 2) movie.setupPageBegin = out.size();
        while (ogg_stream_flush(&stream, &page) != 0) append(out, pageBytes(page));
        if (header == 2) movie.setupPageEnd = out.size();
        ++header;
    }
    th_comment_clear(&comment);
    // The sound's remaining headers must precede data pages of either stream; headersEnd marks
    // that border.
    append(out, sound.headerPages);
    movie.headersEnd = out.size();

    // The frames, in the coded size; chroma at the format's resolution.
    const int shiftX = spec.chroma == ChromaFormat::Yuv444 ? 0 : 1;
    // 4:2:2 halves the width alone, 4:2:0 both directions: a coded 112 x 64 has chroma planes of
    // 56 x 64 or 56 x 32. Sizes in multiples of 16 always halve evenly.
    const int shiftY = spec.chroma == ChromaFormat::Yuv420 ? 1 : 0;
    const int cw = codedWidth >> shiftX, ch = codedHeight >> shiftY;
    std::vector<unsigned char> y(size_t(codedWidth) * codedHeight), u(size_t(cw) * ch), v(size_t(cw) * ch);
    // Chroma stays unrounded at full resolution until it is averaged, so rounding happens once.
    std::vector<double> us(y.size()), vs(y.size());
    const Painter painter = spec.painter ? spec.painter : Painter([&](int f, int x, int py) {
        return defaultPainter(f, x, py, spec.pictureWidth, spec.pictureHeight);
    });
    std::vector<TimedPage> videoPages;
    // A page that ends no packet has no time of its own: it keeps its predecessor's.
    auto takeVideoPage = [&](const ogg_page& p) {
        // This is the time at which the page's last finished frame ends, so it compares directly
        // with the end times of the sound pages.
        double time = th_granule_time(encoder, ogg_page_granulepos(&p));
        if (time < 0.0) time = videoPages.empty() ? 0.0 : videoPages.back().time;
        videoPages.push_back({time, pageBytes(p)});
    };
    for (int f = 0; f < spec.frames; ++f) {
        for (int py = 0; py < codedHeight; ++py) {
            for (int px = 0; px < codedWidth; ++px) {
                // Painters get coordinates relative to the picture; the coded area around it is
                // filled with spec.outside.
                const int x = px - spec.pictureX, yy = py - spec.pictureY;
                const bool inside = x >= 0 && yy >= 0 && x < spec.pictureWidth && yy < spec.pictureHeight;
                double ly, lu, lv;
                toYuv(inside ? painter(f, x, yy) : spec.outside, ly, lu, lv);
                const size_t i = size_t(py) * codedWidth + px;
                y[i] = clampByte(ly);
                us[i] = lu;
                vs[i] = lv;
            }
        }
        // Each chroma sample is the mean of the luma samples it covers.
        const int spanX = 1 << shiftX, spanY = 1 << shiftY;
        for (int py = 0; py < ch; ++py) {
            for (int px = 0; px < cw; ++px) {
                double su = 0.0, sv = 0.0;
                for (int dy = 0; dy < spanY; ++dy) {
                    for (int dx = 0; dx < spanX; ++dx) {
                        // For 4:2:0, chroma sample (3, 2) averages columns 6 and 7 of rows 4 and
                        // 5.
                        const size_t a = size_t(py * spanY + dy) * codedWidth + size_t(px * spanX + dx);
                        su += us[a];
                        sv += vs[a];
                    }
                }
                u[size_t(py) * cw + px] = clampByte(su / (spanX * spanY));
                v[size_t(py) * cw + px] = clampByte(sv / (spanX * spanY));
            }
        }
        th_ycbcr_buffer planes;
        planes[0] = {codedWidth, codedHeight, codedWidth, y.data()};
        planes[1] = {cw, ch, cw, u.data()};
        planes[2] = {cw, ch, cw, v.data()};
        if (th_encode_ycbcr_in(encoder, planes) != 0) {
            // Clearing the bytes marks the failure, while leaving the loop by break still passes
            // through the cleanup below.
            movie.bytes.clear();
            break;
        }
        // The flag on the last frame makes Theora mark the final packet as end of stream. Packets
        // are drained before the next frame is handed in.
        while (th_encode_packetout(encoder, f == spec.frames - 1, &packet) > 0) {
            // The change is made on a copy, leaving the encoder's buffer alone; framePackets and
            // the file both receive the altered bytes, so they agree.
            std::vector<unsigned char> bytes(packet.packet, packet.packet + packet.bytes);
            if (f == spec.corruptFrame && !bytes.empty()) bytes[0] |= 0x80;  // a header bit on a frame
            movie.framePackets.push_back(bytes);
            ogg_packet copy = packet;
            copy.packet = bytes.data();
            ogg_stream_packetin(&stream, &copy);
            while (ogg_stream_pageout(&stream, &page) != 0) takeVideoPage(page);
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) takeVideoPage(page);
    ogg_stream_clear(&stream);
    // Must come after the final flush, because takeVideoPage still asks the encoder for page
    // times.
    th_encode_free(encoder);
    if (movie.bytes.empty()) return movie;

    // Both streams' data pages in time order, sound first on a tie.
    size_t a = 0, b = 0;
    while (a < sound.pages.size() || b < videoPages.size()) {
        // A stream that has run out leaves the rest to the other. With sound pages at 0.5 and 1.0
        // and a video page at 0.5, the order is sound, video, sound.
        const bool takeSound =
            b >= videoPages.size() || (a < sound.pages.size() && sound.pages[a].time <= videoPages[b].time);
        append(out, takeSound ? sound.pages[a++].bytes : videoPages[b++].bytes);
    }
    return movie;
}

// A sound-only Ogg file with the pages in the order a decoder needs; empty when encodeSound
// refuses the settings.
std::vector<unsigned char> encodeSoundTrack(double seconds, long rate, double toneHz) {
    SoundStream sound;
    std::vector<unsigned char> out;
    if (!encodeSound(rate, toneHz, seconds, sound)) return out;
    append(out, sound.firstPage);
    append(out, sound.headerPages);
    for (const TimedPage& page : sound.pages) append(out, page.bytes);
    return out;
}

// Keeps the file up to the middle of the setup header's pages: offsets 4000 and 7000 cut at 5500.
// Needs a successfully encoded movie, as the offsets index into its bytes.
std::vector<unsigned char> cutInsideSetupHeader(const MovieFile& movie) {
    const size_t cut = movie.setupPageBegin + (movie.setupPageEnd - movie.setupPageBegin) / 2;
    return std::vector<unsigned char>(movie.bytes.begin(), movie.bytes.begin() + long(cut));
}

}  // namespace MovieTool
