// Vorbis streams in memory and sound chunks: the callbacks, the chunk table, decoding, refused files.
#include "sound_system/sound_buffer_oal.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/memory_file_reader.h"
#include "support/sound_world.h"
#include "support/test_support.h"

namespace {

using QX::SoundBuffer;

// The MemoryFile dies when this returns, so later decodeChunk calls can rely only on the bytes
// that openData took into the stream.
std::unique_ptr<SoundBuffer> openFromMemory(const std::string& bytes, const std::string& name = "sound_ogg") {
    auto buffer = std::make_unique<SoundBuffer>(QX::SoundDesc{name});
    QXTest::MemoryFile file(std::make_shared<const std::string>(bytes));
    buffer->openData(file, name);
    return buffer;
}

// The whole stream as plain vorbisfile decodes it from start to end.
std::vector<char> bareDecode(const std::string& bytes) {
    struct Source {
        const std::string* data;
        size_t position;
    } source{&bytes, 0};
    // Only the read callback is set. Without a seek callback vorbisfile treats the source as
    // unseekable and decodes it straight through, which makes this an independent reference for
    // the chunk decoder.
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* s) -> size_t {
        auto* src = static_cast<Source*>(s);
        // The result counts elements, as with fread, so the bytes left are divided by the element
        // size and a trailing part of an element stays unread.
        const size_t n = std::min(count, (src->data->size() - src->position) / size);
        std::memcpy(out, src->data->data() + src->position, n * size);
        src->position += n * size;
        return n;
    };
    std::vector<char> pcm;
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return pcm;
    char block[4096];
    int link = 0;
    // ov_read is asked for little-endian, two-byte, signed samples. It returns the bytes written,
    // 0 at the end and a negative value on an error, so the loop stops on both of the last two.
    long n;
    while ((n = ov_read(&vf, block, sizeof block, 0, 2, 1, &link)) > 0) pcm.insert(pcm.end(), block, block + n);
    ov_clear(&vf);
    return pcm;
}

// The stream with the lengths of its first code book's first three entries set to one bit: the set-up
// header still reads, but no code can be built from three one-bit words. The page's CRC is made again.
std::string withUnbuildableCodeBook(std::string bytes) {
    // The packet type byte and the six letters take seven bytes and the book count takes the
    // eighth, hence the step of 8 to the first code book.
    const size_t setup = bytes.find("\x05vorbis");
    if (setup == std::string::npos) return std::string();
    const size_t book = setup + 8;  // after the packet type, the name and the book count
    if (bytes.compare(book, 3, "BCV") != 0) return std::string();
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    // A code book starts with three sync bytes, two bytes of dimensions and three of entry count,
    // so byte 8 holds the flags in its two lowest bits. If either flag is set, the lengths that
    // follow are stored in another form.
    if ((data[book + 8] & 3) != 0) return std::string();  // ordered or sparse: not this layout
    const size_t first = (book + 8) * 8 + 2;                // the 5-bit lengths, least significant bit first
    // A length is stored less one, so five zero bits mean one bit. Three lengths make 15 bits: six
    // in byte book + 8, eight in the next and one in the byte after. Only two distinct one-bit
    // words exist, so the third entry can get none.
    for (size_t bit = first; bit < first + 15; ++bit) data[bit / 8] &= static_cast<unsigned char>(~(1u << (bit % 8)));
    for (size_t page = bytes.find("OggS"); page != std::string::npos; page = bytes.find("OggS", page + 4)) {
        // An Ogg page header has 27 fixed bytes, the last of them the number of segments, followed
        // by one length byte per segment. The sum of those bytes is the size of the body.
        const size_t segments = data[page + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += data[page + 27 + i];
        // Pages that do not hold the changed book are passed over, since their checksums still
        // match.
        if (book < page || book >= page + 27 + segments + body) continue;
        ogg_page og{data + page, long(27 + segments), data + page + 27 + segments, long(body)};
        // The ogg_page only points into bytes, so the new checksum lands in the string that is
        // returned. With the old one libogg would drop the page, and the stream would fail for a
        // lost header instead of for its code book.
        ogg_page_checksum_set(&og);
        return bytes;
    }
    return std::string();
}

TEST(VorbisStreamTest, ReadCopiesWholeElementsOnly) {
    QX::VorbisStream stream;
    stream.data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    stream.size = stream.data.size();
    unsigned char out[16] = {};
    EXPECT_EQ(stream.read(out, 3, 4), 3u);  // 9 of 10 bytes: the tenth is not a whole element
    EXPECT_EQ(out[8], 8);
    EXPECT_EQ(stream.tell(), 9);
    EXPECT_EQ(stream.read(out, 3, 1), 0u);
    // One byte is left at position 9, so a request for five single bytes gets one.
    EXPECT_EQ(stream.read(out, 1, 5), 1u);
    EXPECT_EQ(stream.read(out, 1, 1), 0u);  // at the end
    // The rewind matters: with data available again, the three zeros that follow come from the
    // null destination, the zero size and the zero count, not from reaching the end. The last tell
    // shows that none of them moved the position.
    EXPECT_EQ(stream.seek(0, SEEK_SET), 0);
    EXPECT_EQ(stream.read(nullptr, 1, 4), 0u);
    EXPECT_EQ(stream.read(out, 0, 4), 0u);
    EXPECT_EQ(stream.read(out, 1, 0), 0u);
    EXPECT_EQ(stream.tell(), 0);
}

TEST(VorbisStreamTest, SeekTakesOnlyPositionsInsideTheData) {
    struct Case {
        long start;
        int64_t offset;
        int whence;
        int result;
        long position;
    };
    // Every case starts at 3 in ten bytes. Position 10, just past the last byte, is allowed and 11
    // is not. A refused seek returns -1 and leaves the position at 3. The whence value 42 is none
    // of the three known ones, and 3 + INT64_MAX does not fit in int64_t, so a range check must
    // not depend on that sum.
    const Case cases[] = {
        {3, 5, SEEK_SET, 0, 5},   {3, 10, SEEK_SET, 0, 10}, {3, 11, SEEK_SET, -1, 3}, {3, -1, SEEK_SET, -1, 3},
        {3, 4, SEEK_CUR, 0, 7},   {3, -3, SEEK_CUR, 0, 0},  {3, -4, SEEK_CUR, -1, 3}, {3, 0, SEEK_END, 0, 10},
        {3, -10, SEEK_END, 0, 0}, {3, 1, SEEK_END, -1, 3},  {3, 0, 42, -1, 3},        {3, INT64_MAX, SEEK_CUR, -1, 3},
    };
    for (const Case& c : cases) {
        QX::VorbisStream stream;
        stream.data.assign(10, 0);
        stream.size = 10;
        stream.position = size_t(c.start);
        EXPECT_EQ(stream.seek(c.offset, c.whence), c.result) << c.offset << " " << c.whence;
        EXPECT_EQ(stream.tell(), c.position) << c.offset << " " << c.whence;
    }
}

TEST(SoundBufferTest, ChunksAreAdjacentAndCoverTheStream) {
    struct Case {
        int64_t frames;
        int channels;
        long rate;
        size_t chunks;
        uint32_t lastFrames;
    };
    // A chunk holds at most 8192 frames whatever the channels and rate, and the last one takes the
    // rest: 16385 frames give 8192, 8192 and 1, while 16384 give two full chunks and no empty
    // third.
    const Case cases[] = {
        {100, 1, 44100, 1, 100}, {8191, 1, 44100, 1, 8191},  {8192, 1, 44100, 1, 8192}, {16384, 1, 44100, 2, 8192},
        {16385, 1, 44100, 3, 1}, {16384, 2, 44100, 2, 8192}, {8192, 1, 22050, 1, 8192}, {16385, 2, 22050, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " channels, " << c.rate);
        auto buffer = openFromMemory(QXTest::oggTone(c.frames, c.channels, c.rate));
        ASSERT_TRUE(buffer->stream.isOpen);
        EXPECT_EQ(buffer->stream.totalFrames, c.frames);
        EXPECT_EQ(buffer->stream.channels, c.channels);
        EXPECT_EQ(buffer->stream.rate, c.rate);
        ASSERT_EQ(buffer->chunks.size(), c.chunks);
        uint32_t next = 0;
        for (const QX::SoundChunk& chunk : buffer->chunks) {
            // next is where the previous chunk ended, so a gap or an overlap fails here, and the
            // sum after the loop shows that the chunks reach the end of the stream.
            EXPECT_EQ(chunk.startFrame, next);
            EXPECT_EQ(chunk.owner, buffer.get());
            EXPECT_FALSE(chunk.loaded);
            EXPECT_EQ(chunk.useCount, 0);
            next += chunk.frameCount;
        }
        EXPECT_EQ(next, uint32_t(c.frames));
        EXPECT_EQ(buffer->chunks.back().frameCount, c.lastFrames);
    }
}

TEST(SoundBufferTest, ChunksDecodedInAnyOrderMatchAPlainDecode) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string bytes = QXTest::oggTone(20000, channels, 22050);
        const std::vector<char> expected = bareDecode(bytes);
        ASSERT_EQ(expected.size(), size_t(20000 * channels * 2));
        auto buffer = openFromMemory(bytes);
        // 20000 frames split into 8192, 8192 and 3616.
        ASSERT_EQ(buffer->chunks.size(), 3u);
        std::vector<char> pcm(expected.size());
        for (int i = 2; i >= 0; --i) {  // backwards: every chunk needs a seek
            const QX::SoundChunk& chunk = buffer->chunks[size_t(i)];
            std::vector<char> out(SoundBuffer::kDecodeBytes);
            const uint32_t n = buffer->decodeChunk(chunk, out.data(), uint32_t(out.size()));
            ASSERT_EQ(n, chunk.frameCount * uint32_t(channels) * 2);
            // The start frame times the frame size gives the place in the whole stream, so chunks
            // decoded backwards still land in order. In stereo the third chunk starts at frame
            // 16384, which is byte 65536.
            std::memcpy(pcm.data() + size_t(chunk.startFrame) * size_t(channels) * 2, out.data(), n);
        }
        EXPECT_EQ(pcm, expected);
    }
}

TEST(SoundBufferTest, DecodingStopsAtTheDestinationsCapacityOnAWholeFrame) {
    auto buffer = openFromMemory(QXTest::oggTone(8192, 2));
    std::vector<char> out(1001, 'x');
    // A stereo frame takes four bytes, so 1001 bytes hold 250 whole frames, or 1000 bytes. The
    // byte left over must keep its 'x', as half a frame would put the channels out of step.
    EXPECT_EQ(buffer->decodeChunk(buffer->chunks[0], out.data(), 1001), 1000u);
    EXPECT_EQ(out[1000], 'x');
}

TEST(SoundBufferTest, UnusableFilesGiveNoChunksAndFreeTheirMemory) {
    QXTest::LogCapture log;
    std::string truncated = QXTest::oggTone(16384, 2);
    truncated.resize(3000);  // inside the headers
    struct Case {
        const char* name;
        std::string bytes;
        const char* warning;
    };
    const Case cases[] = {
        // (libvorbisenc's own 5.1 set-up at 44.1 kHz leaks, so the six channels are at 22.05 kHz)
        {"six_ogg", QXTest::oggTone(1000, 6, 22050),
         "WARNING. Sound has 6 channels at 22050 Hz, only mono and stereo play six_ogg"},
        {"three_ogg", QXTest::oggTone(1000, 3),
         "WARNING. Sound has 3 channels at 44100 Hz, only mono and stereo play three_ogg"},
        {"truncated_ogg", truncated, "WARNING. Sound is not an Ogg Vorbis stream truncated_ogg"},
        {"text_ogg", "RIFF....WAVEfmt not an Ogg stream", "WARNING. Sound is not an Ogg Vorbis stream text_ogg"},
        {"empty_ogg", "", "WARNING. Sound is not an Ogg Vorbis stream empty_ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = openFromMemory(c.bytes, c.name);
        EXPECT_TRUE(buffer->chunks.empty());
        EXPECT_FALSE(buffer->stream.isOpen);
        EXPECT_TRUE(buffer->stream.data.empty());
        // Clearing a vector keeps its storage, so the empty check alone would not show that a
        // refused file's memory was given back. The capacity does.
        EXPECT_EQ(buffer->stream.data.capacity(), 0u);
        EXPECT_TRUE(log.contains(c.warning));
        char out[64];
        // Asking a refused buffer to decode is allowed and gives 0 bytes, even for a chunk that is
        // not one of its own.
        EXPECT_EQ(buffer->decodeChunk(QX::SoundChunk{}, out, sizeof out), 0u);
    }
}

TEST(SoundBufferTest, AStreamWhoseCodeBooksCannotBeBuiltIsRefused) {
    QXTest::LogCapture log;
    const std::string bytes = withUnbuildableCodeBook(QXTest::oggTone(8192, 1, 22050));
    // The helper returns an empty string when the stream lacks the layout it expects. An empty
    // file is refused with the same warning, so without this check the test could pass and never
    // reach a broken code book.
    ASSERT_FALSE(bytes.empty());
    auto buffer = openFromMemory(bytes, "books_ogg");
    EXPECT_TRUE(buffer->chunks.empty());
    EXPECT_FALSE(buffer->stream.isOpen);
    EXPECT_TRUE(buffer->stream.data.empty());
    EXPECT_TRUE(log.contains("WARNING. Sound is not an Ogg Vorbis stream books_ogg"));
    // The same tone as made plays.
    EXPECT_FALSE(openFromMemory(QXTest::oggTone(8192, 1, 22050))->chunks.empty());
}

TEST(SoundBufferTest, AStreamCutInItsAudioPlaysWhatRemains) {
    std::string bytes = QXTest::oggTone(40000, 2);
    // The cut damages the last page, so the total has to come from the whole pages before it and
    // falls short of 40000.
    bytes.resize(bytes.size() - 400);
    auto buffer = openFromMemory(bytes);
    ASSERT_TRUE(buffer->stream.isOpen);
    EXPECT_LT(buffer->stream.totalFrames, 40000);
    std::vector<char> out(SoundBuffer::kDecodeBytes);
    // Only an upper bound is checked: a chunk of a damaged stream may give less than its frame
    // count, but never more than four bytes for each stereo frame.
    for (const QX::SoundChunk& chunk : buffer->chunks)
        EXPECT_LE(buffer->decodeChunk(chunk, out.data(), uint32_t(out.size())), chunk.frameCount * 4);
}

TEST(SoundBufferTest, AMissingFileIsLoggedAndGivesNoChunks) {
    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    SoundBuffer buffer(QX::SoundDesc{"missing_ogg"});
    buffer.openData("missing_ogg");
    EXPECT_TRUE(log.contains("WARNING. Sound not found missing_ogg"));
    EXPECT_TRUE(buffer.chunks.empty());

    files.addFile("tone_ogg", QXTest::oggTone(100));
    // The same buffer is used again after the failed open, so a missing file must leave it fit for
    // another try. Only the name that was found counts as an open.
    buffer.openData("tone_ogg");
    EXPECT_EQ(buffer.chunks.size(), 1u);
    EXPECT_EQ(files.reader().opens(), 1);
}

// A file that states far more than it holds, as a damaged archive's entry can.
class OverstatedFile : public QX::File {
public:
    explicit OverstatedFile(std::string bytes) : mBytes(std::move(bytes)) {}
    int32_t read(void* destination, int32_t count) override {
        // The count is cut to the bytes really held, so reads end with 0 although size() states
        // 4294967295. A loader has to stop at that 0 and not wait for the stated size.
        const size_t n = std::min<size_t>(static_cast<size_t>(count), mBytes.size() - mPosition);
        std::memcpy(destination, mBytes.data() + mPosition, n);
        mPosition += n;
        return static_cast<int32_t>(n);
    }
    int close() override { return 0; }
    uint32_t size() override { return 0xFFFFFFFFu; }
    int32_t tell() override { return static_cast<int32_t>(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    std::string mBytes;
    size_t mPosition = 0;
};

TEST(SoundBufferTest, AFileStatingMoreThanItHoldsKeepsOnlyItsBytes) {
    const std::string tone = QXTest::oggTone(20000, 2);
    SoundBuffer buffer(QX::SoundDesc{"overstated_ogg"});
    OverstatedFile file(tone);
    buffer.openData(file, "overstated_ogg");
    ASSERT_TRUE(buffer.stream.isOpen);
    EXPECT_EQ(buffer.stream.data.size(), tone.size());
    // The limit is 8 MiB. A vector reserved from the stated size would have a capacity of almost 4
    // GiB, even if its final size were right.
    EXPECT_LT(buffer.stream.data.capacity(), 8u << 20);
    EXPECT_EQ(buffer.stream.totalFrames, 20000);
}

// The links are complete Ogg streams laid end to end, each with its own headers, so the channels
// and the rate can change in the middle of the file.
std::string chain(const std::vector<OggTool::ToneSpec>& links) {
    const std::vector<unsigned char> bytes = OggTool::encodeChain(links);
    return std::string(bytes.begin(), bytes.end());
}

OggTool::ToneSpec link(int channels, long rate, int64_t frames) {
    OggTool::ToneSpec spec;
    spec.channels = channels;
    spec.rate = rate;
    spec.frames = frames;
    return spec;
}

TEST(SoundBufferTest, ChainsWhoseLinksChangeFormatAreRefused) {
    QXTest::LogCapture log;
    // A change of channels or of rate alone is enough for refusal. In the last case the first two
    // links agree, so comparing only the first pair would let the stream through.
    const struct {
        const char* name;
        std::vector<OggTool::ToneSpec> links;
    } cases[] = {
        {"mono_then_stereo_ogg", {link(1, 44100, 20000), link(2, 44100, 100000)}},
        {"stereo_then_mono_ogg", {link(2, 44100, 20000), link(1, 44100, 20000)}},
        {"rate_change_ogg", {link(1, 44100, 20000), link(1, 22050, 20000)}},
        {"third_link_ogg", {link(2, 44100, 10000), link(2, 44100, 10000), link(2, 22050, 10000)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = chain(c.links);
        ASSERT_FALSE(bytes.empty());
        auto buffer = openFromMemory(bytes, c.name);
        EXPECT_FALSE(buffer->stream.isOpen);
        EXPECT_TRUE(buffer->chunks.empty());
        EXPECT_EQ(buffer->stream.data.capacity(), 0u);
        EXPECT_TRUE(log.contains(
            std::string("WARNING. Sound is a chain of links with different channels or rates, only one format plays ") +
            c.name));
        // One log serves all the cases, and the name at the end of each message keeps them apart.
        // A mixed chain must be reported as such and not also as a file that is no Vorbis stream.
        EXPECT_FALSE(log.contains(std::string("WARNING. Sound is not an Ogg Vorbis stream ") + c.name));
    }
    // The same stream opened again alone is no longer marked.
    auto plain = openFromMemory(QXTest::oggTone(1000));
    EXPECT_TRUE(plain->stream.isOpen);
    EXPECT_FALSE(plain->stream.linksDiffer);
}

TEST(SoundBufferTest, AChainOfOneFormatPlaysEveryLinksFrames) {
    const std::string bytes = chain({link(2, 44100, 20000), link(2, 44100, 30000), link(2, 44100, 12345)});
    auto buffer = openFromMemory(bytes, "chain_ogg");
    ASSERT_TRUE(buffer->stream.isOpen);
    EXPECT_EQ(buffer->stream.channels, 2);
    EXPECT_EQ(buffer->stream.rate, 44100);
    // The total spans all three links: 20000 + 30000 + 12345.
    EXPECT_EQ(buffer->stream.totalFrames, 62345);
    uint32_t frames = 0;
    std::vector<char> out(SoundBuffer::kDecodeBytes);
    for (const QX::SoundChunk& chunk : buffer->chunks) {
        const uint32_t got = buffer->decodeChunk(chunk, out.data(), uint32_t(out.size()));
        // Link borders do not fall on chunk borders. The first link ends at frame 20000, inside
        // the chunk of frames 16384 to 24575, so decoding must carry on into the next link to fill
        // it.
        EXPECT_EQ(got, chunk.frameCount * 4);
        frames += got / 4;
    }
    EXPECT_EQ(frames, 62345u);
}

}  // namespace
