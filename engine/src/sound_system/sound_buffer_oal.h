// A loaded sound: its whole Ogg Vorbis file in memory and the chunks of 8,192 frames it is decoded in,
// each one an OpenAL buffer that exists only while a playing instance has it queued.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct OggVorbis_File;

namespace QX {

class File;
class SoundBuffer;

// What a caller passes to load a sound.
struct SoundDesc {
    std::string name;  // logical file name in the package "default"
    int32_t group = 0;
    float volume = 1.0f;
    bool looped = false;
    uint32_t priority = 0;
};

// The decoder over a file kept whole in memory, read through stdio-like callbacks.
class VorbisStream {
public:
    VorbisStream();
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Takes the file's bytes and opens the decoder; false (with everything freed) when they are not an
    // Ogg Vorbis stream of known length whose decoder can be set up.
    bool open(std::vector<unsigned char> bytes);
    void close();
    OggVorbis_File* decoder() { return mDecoder.get(); }

    // The memory callbacks, with the semantics of fread, fseek, fclose and ftell.
    size_t read(void* destination, size_t elementSize, size_t count);
    int seek(int64_t offset, int whence);
    long tell() const { return long(position); }

    bool isOpen = false;
    bool linksDiffer = false;  // the last open refused a chain whose links change format
    std::vector<unsigned char> data;
    size_t size = 0;
    size_t position = 0;
    int channels = 0;
    long rate = 0;
    int32_t totalFrames = 0;

private:
    // Whether every link's decoder tables can be built.
    bool decodersCanBeMade();

    std::unique_ptr<OggVorbis_File> mDecoder;
};

struct SoundChunk {
    uint32_t alBuffer = 0;  // the OpenAL buffer name
    bool loaded = false;
    SoundBuffer* owner = nullptr;
    uint32_t startFrame = 0;
    uint32_t frameCount = 0;
    int32_t useCount = 0;  // queue entries of playing instances that hold it
    uint32_t byteSize = 0;
};

class SoundBuffer {
public:
    static constexpr uint32_t kChunkFrames = 8192;
    static constexpr uint32_t kDecodeBytes = 32768;

    explicit SoundBuffer(const SoundDesc& desc);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Opens the logical name in the package "default" through the file system. A missing or unusable
    // file leaves the sound without chunks: it plays silence.
    void openData(const std::string& fileName);
    // The same from a file opened already; the file is closed, not deleted.
    void openData(File& file, const std::string& fileName);

    // Decodes the chunk's frames as 16-bit signed little-endian PCM into the destination (at most
    // capacity bytes, whole frames); the number of bytes written.
    uint32_t decodeChunk(const SoundChunk& chunk, char* destination, uint32_t capacity);
    // Decodes the chunk into a new OpenAL buffer; false when OpenAL refused.
    bool loadChunk(SoundChunk& chunk);
    // Drops one use; the last one deletes the chunk's OpenAL buffer.
    void releaseChunk(SoundChunk& chunk);
    void freeData();

    int32_t chunkCount() const { return int32_t(chunks.size()); }

    std::string name;
    int32_t group;
    float volume;
    bool looped;
    uint32_t priority;
    int32_t refCount = 0;

    VorbisStream stream;
    std::vector<SoundChunk> chunks;

    // Set while another thread opens the data outside the manager's lock; abandoned when the sound was
    // unloaded meanwhile, so the loader frees it.
    bool loading = false;
    bool abandoned = false;
};

}  // namespace QX
