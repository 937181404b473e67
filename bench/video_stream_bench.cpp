// Decoding every frame of a 640 x 360, 300-frame movie through the engine's stream (Ogg reading in
// chunks, Theora decoding, conversion to RGBA), against bare libtheora decoding the same packets.
#include <benchmark/benchmark.h>
#include <theora/theora.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bytes_file.h"
#include "writers/movie_encoder.h"
#include "media/video_surface.h"

namespace {

constexpr int kFrames = 300;

const MovieTool::MovieFile& movie() {
    static const MovieTool::MovieFile file = [] {
        MovieTool::MovieSpec spec;
        spec.pictureWidth = 640;
        spec.pictureHeight = 360;
        spec.frames = kFrames;
        spec.quality = 40;
        spec.keyframeInterval = 64;
        // A gradient with a square moving across it, so that frames differ as in a real movie.
        spec.painter = [](int f, int x, int y) {
            const int sx = (f * 4) % 640, sy = 120;
            if (x >= sx && x < sx + 80 && y >= sy && y < sy + 80) return MovieTool::Rgb{240, 240, 240};
            return MovieTool::Rgb{uint8_t(x * 255 / 640), uint8_t(y * 255 / 360), uint8_t((x + y + f) & 255)};
        };
        return MovieTool::encodeMovie(spec);
    }();
    return file;
}

int64_t gNow = 0;
int64_t steppingClock() { return gNow += 1000000000; }  // every step is due a frame

void Ours_TheoraDecode(benchmark::State& state) {
    const MovieTool::MovieFile& file = movie();
    for (auto _ : state) {
        QX::VideoSurface surface(std::make_unique<QXBench::BytesFile>(file.bytes), &steppingClock);
        if (surface.open() != 0) {
            state.SkipWithError("the movie does not open");
            return;
        }
        while (!surface.isFinished()) surface.decodeStep();
        if (surface.frameCount() != kFrames) {
            state.SkipWithError("frames lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(Ours_TheoraDecode)->Unit(benchmark::kMillisecond);

void Base_TheoraDecode(benchmark::State& state) {
    const MovieTool::MovieFile& file = movie();
    for (auto _ : state) {
        theora_info info;
        theora_comment comment;
        theora_info_init(&info);
        theora_comment_init(&comment);
        for (const std::vector<unsigned char>& h : file.headerPackets) {
            ogg_packet p{};
            p.packet = const_cast<unsigned char*>(h.data());
            p.bytes = long(h.size());
            p.b_o_s = &h == &file.headerPackets.front();
            theora_decode_header(&info, &comment, &p);
        }
        theora_state decoder;
        theora_decode_init(&decoder, &info);
        int frames = 0;
        for (const std::vector<unsigned char>& packet : file.framePackets) {
            ogg_packet p{};
            p.packet = const_cast<unsigned char*>(packet.data());
            p.bytes = long(packet.size());
            yuv_buffer yuv;
            if (theora_decode_packetin(&decoder, &p) == 0 && theora_decode_YUVout(&decoder, &yuv) == 0) ++frames;
            benchmark::DoNotOptimize(yuv.y);
        }
        theora_clear(&decoder);
        theora_info_clear(&info);
        theora_comment_clear(&comment);
        if (frames != kFrames) {
            state.SkipWithError("frames lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(Base_TheoraDecode)->Unit(benchmark::kMillisecond);

}  // namespace
