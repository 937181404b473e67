// The open movies and the one thread that decodes them: each pass steps every playing stream while
// the application is active; frames reach their textures on the main thread at the end of the frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "render/render_host.h"
#include "base/scoped_lock.h"
#include "base/singleton.h"
#include "media/video_surface.h"

namespace QX {

class VideoSurfaceStreamer : public Singleton<VideoSurfaceStreamer>, public DeviceListener {
public:
    static constexpr uint32_t kSlots = 128;
    static constexpr uint32_t kMaxStreams = 127;
    static constexpr unsigned kBusySleepMs = 25;
    static constexpr unsigned kIdleSleepMs = 100;

    // Whoever makes the streamer says how it learns that the application is active; tests may also run
    // the passes themselves and give the clock.
    struct Settings {
        bool startThread = true;
        std::function<bool()> isActive;  // called by the decoding thread; empty: never active
        VideoSurface::Clock clock = nullptr;
    };

    explicit VideoSurfaceStreamer(Settings settings);
    ~VideoSurfaceStreamer() override;

    // A new playing stream of the movie with this logical name in package "default", or null (no file,
    // no Theora stream, broken headers, or 127 streams open).
    VideoSurface* openStream(const char* name);
    // Destroys the stream; a pointer that is not in the list is ignored.
    void closeStream(VideoSurface* surface);
    // Main thread, at the end of the scene: every ready frame goes to its texture.
    void update();
    // The render system's end of scene, after the texture manager's uploads (it joined before us).
    void endOfScene() override { update(); }

    // One pass of the decoding thread; true when some stream took part.
    bool decodePass();
    uint32_t streamCount();
    bool threadStarted() const { return mThreadStarted; }
    // The thread's sleeps so far (tests of the pacing of the thread itself).
    uint64_t busyPasses() const { return mBusyPasses.load(); }
    uint64_t idlePasses() const { return mIdlePasses.load(); }

    // Lock order: the movie player's lock, then this one, then a stream's own locks.
    RecursiveMutex lock;

private:
    void run();
    bool applicationActive() const;

    VideoSurface* mStreams[kSlots] = {};
    uint32_t mCount = 0;
    Settings mSettings;
    std::thread mThread;
    bool mThreadStarted = false;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mBusyPasses{0};
    std::atomic<uint64_t> mIdlePasses{0};
};

}  // namespace QX
