// The movie decoding thread and the list of open streams.
#include "media/video_surface_streamer.h"

#include <system_error>

#include "base/crash_handler.h"
#include "files/file_system.h"
#include "base/log_system.h"
#include "platform/posix/clock.h"
#include "render/render_system_dx8.h"

namespace QX {

// A single thread steps the playing streams pass after pass, while callers open and close streams
// and update() hands finished frames to the textures. All of them hold `lock` for their whole run,
// so a stream cannot be deleted in the middle of a decode, and opening or closing one waits for a
// running pass to end. Live streams fill mStreams from index 0 without gaps, which lets each loop
// stop at mCount.
VideoSurfaceStreamer::VideoSurfaceStreamer(Settings settings) : mSettings(std::move(settings)) {
    if (RenderSystem* renderSystem = RenderSystem::instancePtr()) renderSystem->addDeviceListener(this);
    if (mSettings.startThread) {
        try {
            mThread = std::thread(&VideoSurfaceStreamer::run, this);
            mThreadStarted = true;
        } catch (const std::system_error&) {
            // Without the thread movies never advance; the player still drops them when they cannot open.
        }
    }
}

VideoSurfaceStreamer::~VideoSurfaceStreamer() {
    if (RenderSystem* renderSystem = RenderSystem::instancePtr()) renderSystem->removeDeviceListener(this);
    mStop.store(true);
    // Joined before `lock` is taken: the thread needs that lock to finish its pass, so waiting for
    // it with the lock held could deadlock. The wait can include a sleep of up to kIdleSleepMs.
    if (mThread.joinable()) mThread.join();
    mThreadStarted = false;
    ScopedLock guard(lock);
    for (uint32_t i = 0; i < mCount; ++i) {
        delete mStreams[i];
        mStreams[i] = nullptr;
    }
    mCount = 0;
}

bool VideoSurfaceStreamer::applicationActive() const { return mSettings.isActive && mSettings.isActive(); }

void VideoSurfaceStreamer::run() {
    prepareThreadForCrashReport();
    while (!mStop.load()) {
        const bool busy = decodePass();
        (busy ? mBusyPasses : mIdlePasses).fetch_add(1);
        // Sleeps after decodePass() has released the lock, which gives the other threads their
        // turn at the list.
        Platform::sleepMilliseconds(busy ? kBusySleepMs : kIdleSleepMs);
    }
}

bool VideoSurfaceStreamer::decodePass() {
    const bool active = applicationActive();
    bool anyTookPart = false;
    ScopedLock guard(lock);
    for (uint32_t i = 0; i < mCount; ++i) {
        VideoSurface* surface = mStreams[i];
        ScopedLock decode(surface->decodeLock);
        if (active && surface->isPlaying() && !surface->isFinished()) {
            anyTookPart = true;
            // A clock that stood still restarts from now, so the movie resumes without a jump.
            if (!surface->isClockRunning()) surface->restartClock();
            surface->setClockRunning(true);
            surface->decodeStep();
        } else {
            // Paused and finished streams come here, and every stream while the application is
            // inactive. The cleared flag makes the next active pass restart the clock.
            surface->setClockRunning(false);
        }
    }
    return anyTookPart;
}

VideoSurface* VideoSurfaceStreamer::openStream(const char* name) {
    ScopedLock guard(lock);
    if (!name || mCount >= kMaxStreams) return nullptr;
    FileSystem* fileSystem = FileSystem::instancePtr();
    std::unique_ptr<File> file = fileSystem ? fileSystem->openFile(name, "default") : nullptr;
    if (!file) return nullptr;
    VideoSurface* surface = new VideoSurface(std::move(file), mSettings.clock);
    if (surface->open() != 0) {
        delete surface;  // and its file
        return nullptr;
    }
    mStreams[mCount++] = surface;
    return surface;
}

void VideoSurfaceStreamer::closeStream(VideoSurface* surface) {
    ScopedLock guard(lock);
    for (uint32_t i = 0; i < mCount; ++i) {
        if (mStreams[i] != surface) continue;
        delete surface;
        // Closes the gap and keeps the order: with 4 streams, closing index 1 moves 2 and 3 down,
        // then slot 3 is nulled and mCount is 3.
        for (uint32_t j = i + 1; j < mCount; ++j) mStreams[j - 1] = mStreams[j];
        mStreams[--mCount] = nullptr;
        return;
    }
}

void VideoSurfaceStreamer::update() {
    ScopedLock guard(lock);
    for (uint32_t i = 0; i < mCount; ++i) mStreams[i]->uploadFrame();
}

uint32_t VideoSurfaceStreamer::streamCount() {
    ScopedLock guard(lock);
    return mCount;
}

}  // namespace QX
