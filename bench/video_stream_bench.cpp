// Decoding every frame of a 640 x 360, 300-frame movie through the engine's stream (Ogg reading in
// chunks, Theora decoding, conversion to RGBA), against the same steps by hand on bare libogg and
// libtheora.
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

// The same work by hand: the file's bytes fed to the Ogg sync layer in the same chunks, the video
// stream's pages demultiplexed into packets, each decoded, and each frame converted to RGBA by the
// same integer formula, each chroma sample's sums worked out once a row, in portable code.
void Base_TheoraDecode(benchmark::State& state) {
    const MovieTool::MovieFile& file = movie();
    constexpr size_t kChunk = 4096;
    for (auto _ : state) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        ogg_stream_state stream;
        bool streamReady = false;
        theora_info info;
        theora_comment comment;
        theora_info_init(&info);
        theora_comment_init(&comment);
        theora_state decoder;
        bool decoderReady = false;
        int headers = 0, frames = 0;
        std::vector<uint8_t> rgba;
        size_t fed = 0;
        std::vector<int> chromaR, chromaG, chromaB;
        auto convert = [&](const yuv_buffer& yuv) {
            const int w = int(info.frame_width), h = int(info.frame_height);
            rgba.resize(size_t(w) * size_t(h) * 4);
            const int sx = yuv.uv_width < yuv.y_width ? 1 : 0, sy = yuv.uv_height < yuv.y_height ? 1 : 0;
            auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            // Each chroma sample's three sums once a row, as a careful hand-written converter does.
            const int x0 = int(info.offset_x) >> sx, samples = ((int(info.offset_x) + w - 1) >> sx) - x0 + 1;
            chromaR.resize(size_t(samples));
            chromaG.resize(size_t(samples));
            chromaB.resize(size_t(samples));
            for (int y = 0; y < h; ++y) {
                const int py = y + int(info.offset_y);
                const unsigned char* luma = yuv.y + ptrdiff_t(py) * yuv.y_stride + info.offset_x;
                if (y == 0 || ((py >> sy) != ((py - 1) >> sy))) {
                    const unsigned char* u = yuv.u + ptrdiff_t(py >> sy) * yuv.uv_stride + x0;
                    const unsigned char* v = yuv.v + ptrdiff_t(py >> sy) * yuv.uv_stride + x0;
                    for (int c = 0; c < samples; ++c) {
                        const int U = u[c] - 128, V = v[c] - 128;
                        chromaR[size_t(c)] = (V * 175) >> 7;
                        chromaG[size_t(c)] = -((U * 44) >> 7) - ((V * 91) >> 7);
                        chromaB[size_t(c)] = (U * 226) >> 7;
                    }
                }
                uint8_t* out = rgba.data() + size_t(y) * size_t(w) * 4;
                const int first = int(info.offset_x);
                auto pixel = [&](int x, size_t c) {
                    const int Y = luma[x];
                    out[4 * x + 0] = clamp(Y + chromaR[c]);
                    out[4 * x + 1] = clamp(Y + chromaG[c]);
                    out[4 * x + 2] = clamp(Y + chromaB[c]);
                    out[4 * x + 3] = 255;
                };
                if (sx == 1 && (first & 1) == 0 && (w & 1) == 0) {
                    // Two pixels share each chroma sample: walked a pair at a time.
                    for (int c = 0; c < w / 2; ++c) {
                        pixel(2 * c, size_t(c));
                        pixel(2 * c + 1, size_t(c));
                    }
                } else {
                    for (int x = 0; x < w; ++x) pixel(x, size_t(((first + x) >> sx) - x0));
                }
            }
            benchmark::DoNotOptimize(rgba.data());
        };
        while (fed < file.bytes.size()) {
            const size_t n = std::min(kChunk, file.bytes.size() - fed);
            char* buffer = ogg_sync_buffer(&sync, long(n));
            std::memcpy(buffer, file.bytes.data() + fed, n);
            ogg_sync_wrote(&sync, long(n));
            fed += n;
            ogg_page page;
            while (ogg_sync_pageout(&sync, &page) > 0) {
                if (!streamReady) {
                    ogg_stream_init(&stream, ogg_page_serialno(&page));
                    streamReady = true;
                }
                if (ogg_stream_pagein(&stream, &page) != 0) continue;
                ogg_packet packet;
                while (ogg_stream_packetout(&stream, &packet) > 0) {
                    if (headers < 3) {
                        theora_decode_header(&info, &comment, &packet);
                        if (++headers == 3) decoderReady = theora_decode_init(&decoder, &info) == 0;
                        continue;
                    }
                    yuv_buffer yuv;
                    if (decoderReady && theora_decode_packetin(&decoder, &packet) == 0 &&
                        theora_decode_YUVout(&decoder, &yuv) == 0) {
                        convert(yuv);
                        ++frames;
                    }
                }
            }
        }
        if (decoderReady) theora_clear(&decoder);
        theora_info_clear(&info);
        theora_comment_clear(&comment);
        if (streamReady) ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
        if (frames != kFrames) {
            state.SkipWithError("frames lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(Base_TheoraDecode)->Unit(benchmark::kMillisecond);

}  // namespace
