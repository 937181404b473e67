// Encodes tones and sample buffers with libvorbisenc and measures files with vorbisfile, all in memory.
#include "writers/ogg_encoder.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OggTool {

namespace {

// Turns generated or given samples into Ogg Vorbis files held in byte vectors, and reads such
// vectors back to count or decode their frames. Encoding runs through encodeFrames, which sets up
// libvorbis and libogg, asks a fill callback for blocks of planar floats and appends finished
// pages to the result; encodeTone and encodeSamples differ in that callback, and encodeChain joins
// several encodeTone results. Reading goes through vorbisfile, with a MemorySource and three
// callbacks standing in for a file. Pages are copied at once because their header and body point
// into memory that the Ogg stream owns and reuses.
void appendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A read cursor over a vector it does not own, so the vector must outlive the vorbisfile handle.
// position stays between 0 and the vector's size, which keeps the subtraction in memoryRead from
// wrapping.
struct MemorySource {
    const std::vector<unsigned char>* data;
    size_t position;
};

size_t memoryRead(void* destination, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    if (size == 0 || count == 0) return 0;
    // As with fread, whole elements are delivered and counted. With 10 bytes left and a size of 4,
    // two elements (8 bytes) are copied and 2 bytes stay unread.
    const size_t elements = std::min(count, (m->data->size() - m->position) / size);
    std::memcpy(destination, m->data->data() + m->position, elements * size);
    m->position += elements * size;
    return elements;
}

int memorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->position) : int64_t(m->data->size());
    const int64_t target = base + offset;
    // The end itself is a valid target, since vorbisfile seeks there to learn the length. A
    // refused seek leaves position unchanged.
    if (target < 0 || target > int64_t(m->data->size())) return -1;
    m->position = size_t(target);
    return 0;
}

long memoryTell(void* source) { return long(static_cast<MemorySource*>(source)->position); }

}  // namespace

namespace {

// Encodes frames that `fill` writes block by block (fill(buffers, first frame, count)).
template <typename Fill>
std::vector<unsigned char> encodeFrames(int channels, long rate, int64_t frames, float quality, uint32_t serial,
                                        Fill fill) {
    std::vector<unsigned char> out;
    // Zero frames are accepted and give headers and an end of stream without sound.
    if (channels < 1 || rate < 1 || frames < 0) return out;

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "make_ogg");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(serial));

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces the headers out before they fill a page, so that the first audio packet
    // starts on a fresh page, as Vorbis in Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    const int64_t blockFrames = 1024;
    int64_t written = 0;
    bool ended = false;
    // 2500 frames go in as 1024, 1024 and 452; the next turn has a count of 0 and signals the end.
    while (!ended) {
        const int64_t count = std::min(blockFrames, frames - written);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            fill(buffer, written, count);
            vorbis_analysis_wrote(&dsp, int(count));
            written += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream: the last page carries the exact length
        }
        // A submitted block need not yield a packet at once, because libvorbis holds samples back
        // until it can analyse a window; these loops drain whatever is ready.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // The packet argument is null because the packets are fetched through the bitrate
            // management calls below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // The end has been signalled, so the rest is flushed and the loop stops even if pageout
        // gave no page with the end flag.
        if (count <= 0 && !ended) {
            while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);
            ended = true;
        }
    }

    // info is cleared last because dsp and block still refer to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace

std::vector<unsigned char> encodeTone(const ToneSpec& spec) {
    // Radians per frame: 441 Hz at a rate of 44100 repeats after 100 frames.
    const double step = 2.0 * M_PI * spec.frequency / double(spec.rate);
    // A fixed generator, so the same spec always gives the same bytes.
    uint32_t noiseState = 0x9e3779b9u;
    const auto noiseSample = [&noiseState] {
        noiseState = noiseState * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and are scaled to -1 up to, but not including, 1:
        // 0x800000 becomes 0.5 and then 0.
        return float(noiseState >> 8) / float(1u << 24) * 2.0f - 1.0f;
    };
    return encodeFrames(spec.channels, spec.rate, spec.frames, spec.quality, spec.serial,
                        [&](float** buffer, int64_t first, int64_t count) {
                            for (int64_t i = 0; i < count; ++i) {
                                // Counted from the start of the sound, not of the block, so phase
                                // and fade run on across block edges.
                                const double t = double(first + i);
                                float value = 0.0f;
                                if (spec.frequency > 0.0) {
                                    const float tone = float(std::sin(step * t));
                                    const float mixed = spec.noise > 0.0f
                                                            ? (1.0f - spec.noise) * tone + spec.noise * noiseSample()
                                                            : tone;
                                    // With a decay of 0.5 s at 44100, frame 22050 has the level
                                    // 1/e, about 0.37.
                                    const double level =
                                        spec.decay > 0.0 ? std::exp(-t / (spec.decay * double(spec.rate))) : 1.0;
                                    value = float(spec.amplitude * level * mixed);
                                }
                                for (int c = 0; c < spec.channels; ++c) buffer[c][i] = value;
                            }
                        });
}

std::vector<unsigned char> encodeSamples(const SampleSpec& spec) {
    // The channel count is tested first because it is the divisor; a buffer that ends inside a
    // frame is refused.
    if (spec.channels < 1 || spec.samples.size() % size_t(spec.channels) != 0) return {};
    const int64_t frames = int64_t(spec.samples.size() / size_t(spec.channels));
    return encodeFrames(spec.channels, spec.rate, frames, spec.quality, spec.serial,
                        [&](float** buffer, int64_t first, int64_t count) {
                            for (int64_t i = 0; i < count; ++i) {
                                const size_t at = size_t(first + i) * size_t(spec.channels);
                                for (int c = 0; c < spec.channels; ++c) buffer[c][i] = spec.samples[at + size_t(c)];
                            }
                        });
}

std::vector<unsigned char> encodeChain(const std::vector<ToneSpec>& links) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i < links.size(); ++i) {
        ToneSpec link = links[i];
        // Links that share a starting serial s are written as s, s + 1 and so on, which lets a
        // reader tell the streams apart.
        link.serial += uint32_t(i);
        const std::vector<unsigned char> bytes = encodeTone(link);
        if (bytes.empty()) return {};
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

int64_t measureFrames(const std::vector<unsigned char>& file) {
    MemorySource source{&file, 0};
    // There is no close callback because the vector belongs to the caller.
    ov_callbacks callbacks{memoryRead, memorySeek, nullptr, memoryTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return -1;
    // -1 asks for the whole file, so the lengths of chained links are added up.
    const int64_t total = ov_pcm_total(&vf, -1);
    ov_clear(&vf);
    return total < 0 ? -1 : total;
}

std::vector<float> decodeSamples(const std::vector<unsigned char>& file, int& channels) {
    std::vector<float> samples;
    channels = 0;
    MemorySource source{&file, 0};
    ov_callbacks callbacks{memoryRead, memorySeek, nullptr, memoryTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return samples;
    const vorbis_info* info = ov_info(&vf, -1);
    channels = info ? info->channels : 0;
    int section = 0;
    while (channels > 0) {
        float** pcm = nullptr;
        const long frames = ov_read_float(&vf, &pcm, 4096, &section);
        // 0 is the end of the stream and a negative value an error; both end the loop and keep the
        // samples decoded so far.
        if (frames <= 0) break;
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return samples;
}

}  // namespace OggTool
