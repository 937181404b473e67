// Reading, pacing, decoding and converting one movie; the frame reaches its texture on the main thread.
#include "media/video_surface.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "files/file.h"
#include "base/log_system.h"
#include "platform/posix/clock.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "render/texture_manager.h"

namespace QX {

namespace {

// One row of pixels: Y (0..255) plus each colour's chroma sum (-226..224), clamped to 0..255, as
// R, G, B, A in memory order. Sixteen-bit lanes hold every sum; packing with unsigned saturation is
// the clamp.
void convertRow(const unsigned char* luma, const int16_t* r, const int16_t* g, const int16_t* b, uint8_t* out,
                int columns) {
    int column = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi8(char(0xFF));
    for (; column + 8 <= columns; column += 8) {
        const __m128i y16 =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + column)), zero);
        const auto channel = [&](const int16_t* sums) {
            const __m128i sum = _mm_add_epi16(y16, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + column)));
            return _mm_packus_epi16(sum, sum);  // the low 8 bytes hold the 8 clamped values
        };
        const __m128i rg = _mm_unpacklo_epi8(channel(r), channel(g));
        const __m128i ba = _mm_unpacklo_epi8(channel(b), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * column), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * column + 16), _mm_unpackhi_epi16(rg, ba));
    }
#endif
    const auto clamp = [](int v) { return uint8_t(std::min(std::max(v, 0), 255)); };
    for (; column < columns; ++column) {
        const int Y = luma[column];
        out[4 * column + 0] = clamp(Y + r[column]);
        out[4 * column + 1] = clamp(Y + g[column]);
        out[4 * column + 2] = clamp(Y + b[column]);
        out[4 * column + 3] = 255;
    }
}

void logColorSpace(theora_colorspace space) {
    switch (space) {
    case OC_CS_UNSPECIFIED: logLine("VideoSurface: colorspace not specified."); break;
    case OC_CS_ITU_REC_470M: logLine("VideoSurface: colorspace ITU Rec 470M (NTSC)"); break;
    case OC_CS_ITU_REC_470BG: logLine("VideoSurface: colorspace ITU Rec 470BG (PAL)"); break;
    default: logLine("VideoSurface: Warning! unknown colorspace specified"); break;
    }
}

void logComments(const theora_comment& comment) {
    logLine("VideoSurface: dump comments");
    logLine("--BEGIN --");
    logLine(std::string("Vendor: ") + (comment.vendor ? comment.vendor : ""));
    for (int i = 0; i < comment.comments; ++i) {
        if (!comment.user_comments || !comment.user_comments[i]) continue;
        const int length = comment.comment_lengths ? comment.comment_lengths[i] : 0;
        logLine(std::string(comment.user_comments[i], size_t(std::max(length, 0))));
    }
    logLine("--END --");
}

}  // namespace

VideoSurface::VideoSurface(std::unique_ptr<File> file, Clock clock)
    : mFile(std::move(file)), mClock(clock ? clock : &Platform::monotonicNanoseconds) {}

VideoSurface::~VideoSurface() {
    {
        ScopedLock frame(frameLock);
        mFrameBuffer.clear();
        mFrameBuffer.shrink_to_fit();
    }
    close();
    releaseFrameSprite();
}

void VideoSurface::clearState() {
    if (mDecoderReady) theora_clear(&mDecoder);
    if (mInfoReady) {
        theora_info_clear(&mInfo);
        theora_comment_clear(&mComment);
    }
    if (mStreamReady) ogg_stream_clear(&mVideoStream);
    if (mSyncReady) ogg_sync_clear(&mSync);
    mDecoderReady = mInfoReady = mStreamReady = mSyncReady = false;
    mDecoder = theora_state{};
    mYuv = yuv_buffer{};
}

void VideoSurface::close() {
    ScopedLock lock(decodeLock);
    clearState();
    mFile.reset();
    mPlaying = false;
    mFinished = false;
}

void VideoSurface::finish() {
    close();
    mFinished = true;
}

bool VideoSurface::readChunk() {
    if (!mFile || !mSyncReady) return false;
    char* buffer = ogg_sync_buffer(&mSync, long(kChunkSize));
    if (!buffer) return false;
    const int32_t bytes = mFile->read(buffer, int32_t(kChunkSize));
    if (bytes <= 0) return false;
    ogg_sync_wrote(&mSync, long(std::min<int32_t>(bytes, int32_t(kChunkSize))));
    return true;
}

int VideoSurface::pullPages() {
    int taken = 0;
    int result;
    // A negative answer only reports skipped bytes; the pages after them still come out.
    while ((result = ogg_sync_pageout(&mSync, &mPage)) != 0) {
        if (result < 0) continue;
        ++taken;
        // Pages of other logical streams (a sound track) are refused here and so ignored.
        if (mStreamReady) ogg_stream_pagein(&mVideoStream, &mPage);
    }
    return taken;
}

bool VideoSurface::readHeaders() {
    int headers = 0;
    // Beginning-of-stream pages: the first whose first packet is a Theora header is the video.
    bool beginningsDone = false;
    while (!beginningsDone) {
        if (!readChunk()) return false;
        int result;
        while ((result = ogg_sync_pageout(&mSync, &mPage)) != 0) {
            if (result < 0) continue;
            if (!ogg_page_bos(&mPage)) {
                if (mStreamReady) ogg_stream_pagein(&mVideoStream, &mPage);
                beginningsDone = true;
                break;
            }
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&mPage));
            ogg_stream_pagein(&test, &mPage);
            const int packet = ogg_stream_packetout(&test, &mPacket);
            if (packet < 0) {
                ogg_stream_clear(&test);
                return false;
            }
            if (!mStreamReady && packet > 0 && theora_decode_header(&mInfo, &mComment, &mPacket) >= 0) {
                mVideoStream = test;  // the stream state moves into the surface
                mStreamReady = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
    if (!mStreamReady) return false;

    // The comment and setup headers follow in the video stream.
    while (headers < 3) {
        int packet;
        while (headers < 3 && (packet = ogg_stream_packetout(&mVideoStream, &mPacket)) != 0) {
            if (packet < 0 || theora_decode_header(&mInfo, &mComment, &mPacket) < 0) return false;
            ++headers;
        }
        if (headers >= 3) break;
        const int page = ogg_sync_pageout(&mSync, &mPage);
        if (page > 0) {
            ogg_stream_pagein(&mVideoStream, &mPage);
        } else if (page == 0 && !readChunk()) {
            return false;  // the file ended inside the headers
        }
    }
    return true;
}

uint32_t VideoSurface::open() {
    ScopedLock lock(decodeLock);
    clearState();
    mPlaying = mFinished = false;
    if (!mFile) return 1;
    ogg_sync_init(&mSync);
    mSyncReady = true;
    theora_info_init(&mInfo);
    theora_comment_init(&mComment);
    mInfoReady = true;

    if (!readHeaders()) {
        clearState();
        return 1;
    }
    // The picture must lie inside the coded frame, and neither may be absurdly large.
    if (mInfo.width == 0 || mInfo.height == 0 || mInfo.width > kMaxFrameSide || mInfo.height > kMaxFrameSide ||
        mInfo.frame_width == 0 || mInfo.frame_height == 0 ||
        uint64_t(mInfo.offset_x) + mInfo.frame_width > mInfo.width ||
        uint64_t(mInfo.offset_y) + mInfo.frame_height > mInfo.height) {
        log("ERROR: VideoSurface: unusable frame size %ux%u (picture %ux%u at %u,%u)", mInfo.width, mInfo.height,
            mInfo.frame_width, mInfo.frame_height, mInfo.offset_x, mInfo.offset_y);
        clearState();
        return 1;
    }
    int shiftX = 1, shiftY = 1;
    switch (mInfo.pixelformat) {
    case OC_PF_420: break;
    case OC_PF_422: shiftY = 0; break;
    case OC_PF_444: shiftX = shiftY = 0; break;
    default:
        log("ERROR: VideoSurface: unsupported pixel format %d (not 4:2:0, 4:2:2 or 4:4:4)", int(mInfo.pixelformat));
        clearState();
        return 1;
    }
    if (theora_decode_init(&mDecoder, &mInfo) != 0) {
        clearState();
        return 1;
    }
    mDecoderReady = true;
    logColorSpace(mInfo.colorspace);
    logComments(mComment);

    mTime = 0.0f;
    mPlaying = true;
    mFinished = false;
    mClockRunning = true;
    mFrameCount = 0;
    mFps = mInfo.fps_denominator ? mInfo.fps_numerator / mInfo.fps_denominator : 0;
    mSecondsPerFrame = float(mFps) > 1.1920929e-07f ? 1.0f / float(mFps) : 0.0f;
    {
        // Only the picture region is kept: the coded frame may be larger (a multiple of 16).
        ScopedLock frame(frameLock);
        mWidth = mInfo.frame_width;
        mHeight = mInfo.frame_height;
        mOffsetX = mInfo.offset_x;
        mOffsetY = mInfo.offset_y;  // from the top, in the top-down planes the decoder gives
        mChromaShiftX = shiftX;
        mChromaShiftY = shiftY;
        mFrameBuffer.assign(size_t(mWidth) * mHeight * 4, 0);
        mFrameReady = false;
    }
    makeFrameSprite();
    restartClock();
    return 0;
}

void VideoSurface::restartClock() {
    ScopedLock lock(decodeLock);
    mFrequency = Platform::kClockFrequency;
    mLastCounter = mClock();
}

void VideoSurface::decodeStep() {
    ScopedLock lock(decodeLock);
    if (!mPlaying || mFinished) return;
    const int64_t now = mClock();
    if (mFrequency > 0) mTime += float(double(now - mLastCounter) / double(mFrequency));
    mLastCounter = now;
    if (float(mFrameCount) * mSecondsPerFrame < mTime) decodeFrame();
}

void VideoSurface::decodeFrame() {
    for (;;) {
        const int packet = ogg_stream_packetout(&mVideoStream, &mPacket);
        if (packet > 0) {
            if (theora_decode_packetin(&mDecoder, &mPacket) == OC_BADPACKET) {
                finish();
                return;
            }
            if (theora_decode_YUVout(&mDecoder, &mYuv) != 0) {
                finish();
                return;
            }
            convertFrame();
            ++mFrameCount;
            return;
        }
        if (packet < 0) continue;  // a gap in the stream: the next packet follows
        // Pages already read come first; only then more of the file.
        if (pullPages() > 0) continue;
        if (!readChunk()) {
            finish();
            return;
        }
    }
}

void VideoSurface::convertFrame() {
    ScopedLock lock(frameLock);
    // The picture region, bounded by the planes the decoder gave and by the buffer.
    const int yWidth = std::max(mYuv.y_width, 0), yHeight = std::max(mYuv.y_height, 0);
    const int uvWidth = std::max(mYuv.uv_width, 0), uvHeight = std::max(mYuv.uv_height, 0);
    if (!mYuv.y || !mYuv.u || !mYuv.v || uvWidth == 0 || uvHeight == 0) return;
    if (mFrameBuffer.size() < size_t(mWidth) * mHeight * 4) return;
    const int x0 = int(mOffsetX), y0 = int(mOffsetY);
    const int columns = std::min<int>(int(mWidth), yWidth - x0);
    const int rows = std::min<int>(int(mHeight), yHeight - y0);
    if (columns <= 0 || rows <= 0) return;
    // A chroma row may serve two luma rows: its three sums are made once, spread to one per picture
    // column, so that the pixel loop below is straight arithmetic the compiler turns into vector code.
    const size_t cols = size_t(columns);
    mChromaR.resize(cols + size_t(uvWidth));
    mChromaG.resize(cols + size_t(uvWidth));
    mChromaB.resize(cols + size_t(uvWidth));
    int16_t* r = mChromaR.data();
    int16_t* g = mChromaG.data();
    int16_t* b = mChromaB.data();
    int16_t* sampleR = r + cols;
    int16_t* sampleG = g + cols;
    int16_t* sampleB = b + cols;
    const int shiftX = mChromaShiftX;
    int chromaRow = -1;
    for (int row = 0; row < rows; ++row) {
        const int y = y0 + row;
        const int cy = std::min(y >> mChromaShiftY, uvHeight - 1);
        if (cy != chromaRow) {
            const unsigned char* u = mYuv.u + ptrdiff_t(cy) * mYuv.uv_stride;
            const unsigned char* v = mYuv.v + ptrdiff_t(cy) * mYuv.uv_stride;
            // Right shifts of negative values round toward minus infinity (arithmetic shift).
            for (int cx = 0; cx < uvWidth; ++cx) {
                const int cu = u[cx] - 128, cv = v[cx] - 128;
                sampleR[cx] = int16_t((cv * 175) >> 7);
                sampleG[cx] = int16_t(-((cu * 44) >> 7) - ((cv * 91) >> 7));
                sampleB[cx] = int16_t((cu * 226) >> 7);
            }
            if (shiftX == 0 && x0 == 0 && columns <= uvWidth) {
                std::memcpy(r, sampleR, cols * sizeof(int16_t));
                std::memcpy(g, sampleG, cols * sizeof(int16_t));
                std::memcpy(b, sampleB, cols * sizeof(int16_t));
            } else {
                for (int column = 0; column < columns; ++column) {
                    const int cx = std::min((x0 + column) >> shiftX, uvWidth - 1);
                    r[column] = sampleR[cx];
                    g[column] = sampleG[cx];
                    b[column] = sampleB[cx];
                }
            }
            chromaRow = cy;
        }
        const unsigned char* luma = mYuv.y + ptrdiff_t(y) * mYuv.y_stride + x0;
        convertRow(luma, r, g, b, mFrameBuffer.data() + size_t(row) * mWidth * 4, columns);
    }
    mFrameReady = true;
}

bool VideoSurface::isPlaying() {
    ScopedLock lock(decodeLock);
    return mPlaying;
}

bool VideoSurface::isFinished() {
    ScopedLock lock(decodeLock);
    return mFinished;
}

bool VideoSurface::isClockRunning() {
    ScopedLock lock(decodeLock);
    return mClockRunning;
}

void VideoSurface::setClockRunning(bool running) {
    ScopedLock lock(decodeLock);
    mClockRunning = running;
}

float VideoSurface::movieTime() {
    ScopedLock lock(decodeLock);
    return mTime;
}

uint32_t VideoSurface::frameCount() {
    ScopedLock lock(decodeLock);
    return mFrameCount;
}

uint32_t VideoSurface::fps() {
    ScopedLock lock(decodeLock);
    return mFps;
}

float VideoSurface::secondsPerFrame() {
    ScopedLock lock(decodeLock);
    return mSecondsPerFrame;
}

std::vector<uint8_t> VideoSurface::copyFrame() {
    ScopedLock lock(frameLock);
    return mFrameBuffer;
}

bool VideoSurface::isFrameReady() {
    ScopedLock lock(frameLock);
    return mFrameReady;
}

namespace {

uint32_t nextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

}  // namespace

// The frame sprite: an empty texture of power-of-two sides and a sprite over the picture's part.
// Without a texture manager or sprite manager (tools, the fuzz target) the movie plays unseen.
void VideoSurface::makeFrameSprite() {
    ScopedLock lock(spriteLock);
    TextureManager* textures = TextureManager::instancePtr();
    SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::instancePtr();
    if (!textures || !sprites || mSprite) return;
    Texture* texture = textures->createEmptyTexture(nextPowerOfTwo(mWidth), nextPowerOfTwo(mHeight));
    if (!texture) return;
    mSprite = sprites->createSprite(texture);
    if (!mSprite) return;
    mTexture = texture;
    const float w = float(mWidth), h = float(mHeight);
    if (mSprite->frames.empty()) mSprite->frames.emplace_back();
    mSprite->frames[0] = Rect(0.0f, 0.0f, w, h);
    mSprite->updateTexCoords();
    mSprite->setSize(Vector2f(w, h));
}

void VideoSurface::releaseFrameSprite() {
    ScopedLock lock(spriteLock);
    if (mSprite) {
        // Giving the sprite back gives back its references to the texture.
        if (SpriteManager<Sprite>* sprites = SpriteManager<Sprite>::instancePtr()) sprites->releaseSprite(mSprite);
    }
    mSprite = nullptr;
    mTexture = nullptr;
}

void VideoSurface::uploadFrame() {
    ScopedLock frame(frameLock);
    ScopedLock sprite(spriteLock);
    if (!mFrameReady || !mTexture) return;
    // True while the texture has no device texture yet: the frame stays ready for the next time.
    if (!mTexture->updatePixels(mFrameBuffer.data(), mWidth, mHeight)) mFrameReady = false;
}

void VideoSurface::render() {
    ScopedLock lock(spriteLock);
    if (!mSprite) return;
    mSprite->updateTransform();
    mSprite->render();
}

Vector2f VideoSurface::getFrameSize() {
    ScopedLock lock(spriteLock);
    return mSprite ? mSprite->size : Vector2f(0.0f, 0.0f);
}

void VideoSurface::setFrameRect(Vector2f position, Vector2f size) {
    ScopedLock lock(spriteLock);
    if (!mSprite) return;
    mSprite->setSize(size);
    mSprite->setPosition(position);
}

}  // namespace QX
