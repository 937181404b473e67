// One open movie: an Ogg file read in chunks, its Theora stream decoded through libtheora's legacy
// interface, each frame converted to RGBA and shown through a sprite over a texture of its own.
#pragma once

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/scoped_lock.h"
#include "base/vector2.h"

namespace QX {

class File;
class Sprite;
class Texture;

class VideoSurface {
public:
    // The counter the movie clock reads, in ticks of kClockFrequency a second.
    using Clock = int64_t (*)();
    static constexpr uint32_t kChunkSize = 4096;
    // Larger coded frames are refused: a hostile header must not make the decoder allocate gigabytes.
    static constexpr uint32_t kMaxFrameSide = 4096;

    // Takes the open file; a null clock reads the monotonic clock.
    explicit VideoSurface(std::unique_ptr<File> file, Clock clock = nullptr);
    ~VideoSurface();
    VideoSurface(const VideoSurface&) = delete;
    VideoSurface& operator=(const VideoSurface&) = delete;

    // 0 when the Theora headers were read and decoding can start, else non-zero.
    uint32_t open();
    // Decoding thread: one pacing step; decodes at most one frame.
    void decodeStep();
    // Decoding thread: the clock starts counting from now.
    void restartClock();
    // Main thread: gives a ready frame to the texture.
    void uploadFrame();
    // Main thread: draws the frame sprite at the size and place the player gave it.
    void render();
    Vector2f getFrameSize();
    // The player's fit of the frame into the screen.
    void setFrameRect(Vector2f position, Vector2f size);
    // Releases the Ogg and Theora state and the file.
    void close();

    bool isPlaying();
    bool isFinished();
    bool isClockRunning();
    void setClockRunning(bool running);
    float movieTime();
    uint32_t frameCount();
    uint32_t fps();
    float secondsPerFrame();
    Sprite* sprite() { return mSprite; }
    Texture* texture() { return mTexture; }

    // The picture's size and a copy of the last converted frame (RGBA rows without gaps).
    uint32_t frameWidth() const { return mWidth; }
    uint32_t frameHeight() const { return mHeight; }
    std::vector<uint8_t> copyFrame();
    bool isFrameReady();

    // Lock order: decode, then frame, then sprite.
    RecursiveMutex decodeLock;
    RecursiveMutex frameLock;
    RecursiveMutex spriteLock;

private:
    bool readChunk();      // false at the end of the file or on a read error
    int pullPages();       // every page already read goes to the video stream; the number taken
    bool readHeaders();
    void decodeFrame();
    void convertFrame();
    void makeFrameSprite();
    void releaseFrameSprite();
    void finish();         // closes and counts as finished
    void clearState();

    // Ogg
    ogg_sync_state mSync{};
    ogg_stream_state mVideoStream{};
    ogg_page mPage{};
    ogg_packet mPacket{};
    bool mSyncReady = false;
    bool mStreamReady = false;
    // Theora
    theora_info mInfo{};
    theora_comment mComment{};
    theora_state mDecoder{};
    yuv_buffer mYuv{};
    bool mInfoReady = false;
    bool mDecoderReady = false;

    Sprite* mSprite = nullptr;
    Texture* mTexture = nullptr;  // the sprite's, held through the sprite's references
    std::unique_ptr<File> mFile;
    Clock mClock;

    std::vector<uint8_t> mFrameBuffer;
    std::vector<int16_t> mChromaR, mChromaG, mChromaB;  // one chroma row's sums per column, then per sample
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mOffsetX = 0;
    uint32_t mOffsetY = 0;
    // The chroma planes' subsampling, from the stream's pixel format: 4:2:0 halves both directions,
    // 4:2:2 the width only, 4:4:4 neither.
    int mChromaShiftX = 1;
    int mChromaShiftY = 1;

    uint32_t mFrameCount = 0;
    bool mFrameReady = false;
    bool mPlaying = false;
    bool mFinished = false;
    bool mClockRunning = false;
    int64_t mFrequency = 0;
    int64_t mLastCounter = 0;
    float mTime = 0.0f;
    uint32_t mFps = 0;
    float mSecondsPerFrame = 0.0f;
};

}  // namespace QX
