// Vorbis streams in memory and the sound chunks decoded from them on demand.
#include "sound_system/sound_buffer_oal.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>

#include "files/file.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "base/log_system.h"
#include "sound_system/sound_device_oal.h"

namespace QX {

// SoundChunk::alBuffer is handed to OpenAL by address.
static_assert(std::is_same_v<decltype(SoundChunk::alBuffer), ALuint>);

namespace {

size_t streamRead(void* destination, size_t elementSize, size_t count, void* source) {
    return static_cast<VorbisStream*>(source)->read(destination, elementSize, count);
}
int streamSeek(void* source, ogg_int64_t offset, int whence) {
    return static_cast<VorbisStream*>(source)->seek(offset, whence);
}
int streamClose(void*) { return 0; }
long streamTell(void* source) { return static_cast<VorbisStream*>(source)->tell(); }

}  // namespace

VorbisStream::VorbisStream() : mDecoder(std::make_unique<OggVorbis_File>()) {}

VorbisStream::~VorbisStream() { close(); }

bool VorbisStream::open(std::vector<unsigned char> bytes) {
    close();
    linksDiffer = false;
    data = std::move(bytes);
    size = data.size();
    position = 0;
    const ov_callbacks callbacks{streamRead, streamSeek, streamClose, streamTell};
    if (ov_open_callbacks(this, mDecoder.get(), nullptr, 0, callbacks) != 0) {
        close();  // vorbisfile cleared its own state already
        return false;
    }
    isOpen = true;
    const vorbis_info* info = ov_info(mDecoder.get(), -1);
    const ogg_int64_t total = ov_pcm_total(mDecoder.get(), -1);
    if (!info || total < 0 || total > std::numeric_limits<int32_t>::max() || !decodersCanBeMade()) {
        close();
        return false;
    }
    // Chunks are played at one format: a chain whose links change channels or rate would decode
    // only part of its frames, or play at the wrong speed.
    for (long link = 1; link < ov_streams(mDecoder.get()); ++link) {
        const vorbis_info* other = ov_info(mDecoder.get(), int(link));
        if (!other || other->channels != info->channels || other->rate != info->rate) {
            close();
            linksDiffer = true;
            return false;
        }
    }
    channels = info->channels;
    rate = info->rate;
    totalFrames = int32_t(total);
    return true;
}

bool VorbisStream::decodersCanBeMade() {
    // vorbisfile opens a stream whose set-up header reads but whose code books cannot be built, and
    // later decodes it with half-made tables when seeking (a division by zero among other faults).
    const long links = ov_streams(mDecoder.get());
    for (long link = 0; link < links; ++link) {
        vorbis_info* info = ov_info(mDecoder.get(), int(link));
        vorbis_dsp_state probe;
        if (!info || vorbis_synthesis_init(&probe, info) != 0) return false;  // a failed init cleans up
        vorbis_dsp_clear(&probe);
    }
    return true;
}

void VorbisStream::close() {
    if (isOpen) ov_clear(mDecoder.get());
    isOpen = false;
    std::vector<unsigned char>().swap(data);
    size = 0;
    position = 0;
    channels = 0;
    rate = 0;
    totalFrames = 0;
}

size_t VorbisStream::read(void* destination, size_t elementSize, size_t count) {
    if (!destination || elementSize == 0 || count == 0 || position >= size) return 0;
    const size_t elements = std::min(count, (size - position) / elementSize);
    std::memcpy(destination, data.data() + position, elements * elementSize);
    position += elements * elementSize;
    return elements;
}

int VorbisStream::seek(int64_t offset, int whence) {
    int64_t base;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = int64_t(position);
            break;
        case SEEK_END:
            base = int64_t(size);
            break;
        default:
            return -1;
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > int64_t(size)) return -1;
    position = size_t(target);
    return 0;
}

SoundBuffer::SoundBuffer(const SoundDesc& desc)
    : name(desc.name), group(desc.group), volume(desc.volume), looped(desc.looped), priority(desc.priority) {}

SoundBuffer::~SoundBuffer() { freeData(); }

void SoundBuffer::openData(const std::string& fileName) {
    stream.close();
    FileSystem* files = FileSystem::instancePtr();
    std::unique_ptr<File> file(files ? files->openFile(fileName, "default") : nullptr);
    if (!file) {
        log("WARNING. Sound not found %s", fileName.c_str());
        return;
    }
    openData(*file, fileName);
}

void SoundBuffer::openData(File& file, const std::string& fileName) {
    freeData();
    // Grown as the bytes arrive, so a file that states more than it holds allocates no more.
    std::vector<unsigned char> bytes;
    readFileBytes(file, bytes, file.size());
    file.close();

    if (!stream.open(std::move(bytes))) {
        if (stream.linksDiffer)
            log("WARNING. Sound is a chain of links with different channels or rates, only one format plays %s",
                fileName.c_str());
        else
            log("WARNING. Sound is not an Ogg Vorbis stream %s", fileName.c_str());
        return;
    }
    // A chunk's decode buffer holds 8,192 stereo frames, and OpenAL plays mono or stereo here.
    if (stream.channels < 1 || stream.channels > 2 || stream.rate < 1) {
        log("WARNING. Sound has %i channels at %li Hz, only mono and stereo play %s", stream.channels, stream.rate,
            fileName.c_str());
        stream.close();
        return;
    }
    const uint32_t total = uint32_t(stream.totalFrames);
    chunks.resize((total + kChunkFrames - 1) / kChunkFrames);
    for (size_t i = 0; i < chunks.size(); ++i) {
        SoundChunk& chunk = chunks[i];
        chunk.owner = this;
        chunk.startFrame = uint32_t(i) * kChunkFrames;
        chunk.frameCount = std::min(kChunkFrames, total - chunk.startFrame);
    }
}

uint32_t SoundBuffer::decodeChunk(const SoundChunk& chunk, char* destination, uint32_t capacity) {
    if (!stream.isOpen || !destination) return 0;
    OggVorbis_File* decoder = stream.decoder();
    const uint32_t frameBytes = uint32_t(stream.channels) * 2;
    if (ov_pcm_tell(decoder) != ogg_int64_t(chunk.startFrame) && ov_pcm_seek(decoder, chunk.startFrame) != 0) return 0;
    const uint32_t want = std::min<uint64_t>(uint64_t(chunk.frameCount) * frameBytes, capacity);
    uint32_t got = 0;
    while (got < want) {
        int link = 0;
        const long n = ov_read(decoder, destination + got, int(want - got), 0, 2, 1, &link);
        if (n <= 0) break;  // end of stream, or a hole or bad link: never counted
        // A later link of another channel count would be read as the wrong layout.
        const vorbis_info* info = ov_info(decoder, link);
        if (!info || info->channels != stream.channels) break;
        got += uint32_t(n);
    }
    return got - got % frameBytes;
}

bool SoundBuffer::loadChunk(SoundChunk& chunk) {
    if (chunk.loaded) return true;
    std::array<char, kDecodeBytes> pcm;
    chunk.byteSize = decodeChunk(chunk, pcm.data(), uint32_t(pcm.size()));
    alGenBuffers(1, &chunk.alBuffer);
    if (QX_AL_CHECK()) {
        chunk.alBuffer = 0;
        return false;
    }
    const ALenum format = stream.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(chunk.alBuffer, format, pcm.data(), ALsizei(chunk.byteSize), ALsizei(std::max(stream.rate, 1L)));
    if (QX_AL_CHECK()) {
        alDeleteBuffers(1, &chunk.alBuffer);
        QX_AL_CHECK();
        chunk.alBuffer = 0;
        return false;
    }
    chunk.loaded = true;
    return true;
}

void SoundBuffer::releaseChunk(SoundChunk& chunk) {
    if (chunk.useCount > 0) --chunk.useCount;
    if (chunk.useCount > 0 || !chunk.loaded) return;
    alDeleteBuffers(1, &chunk.alBuffer);
    QX_AL_CHECK();
    chunk.alBuffer = 0;
    chunk.loaded = false;
}

void SoundBuffer::freeData() {
    stream.close();
    for (SoundChunk& chunk : chunks) {
        if (!chunk.loaded) continue;
        alDeleteBuffers(1, &chunk.alBuffer);
        QX_AL_CHECK();
    }
    chunks.clear();
}

}  // namespace QX
