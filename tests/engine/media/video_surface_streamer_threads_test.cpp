// The movie decoding thread against the main thread: frames decoded on the thread while the main
// thread reads them, opens and closes streams and uploads; the thread idles while inactive, also when
// the application's own flag says so.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/application.h"
#include "platform/posix/clock.h"
#include "platform/posix/crash_handler.h"
#include "support/movie_fixture.h"
#include "support/test_support.h"
#include "media/video_surface_streamer.h"

namespace {

// A small picture at low quality keeps encoding and decoding quick. The playing time is frames /
// fps: (12, 100) lasts 0.12 s, (50, 25) lasts 2 s.
MovieTool::MovieSpec movie(int frames, uint32_t fps) {
    MovieTool::MovieSpec spec;
    spec.pictureWidth = 48;
    spec.pictureHeight = 32;
    spec.frames = frames;
    spec.fpsNumerator = fps;
    spec.quality = 10;
    return spec;
}

// Polls every 2 ms in real time, as the decoding thread runs on its own. The condition is tested
// before the deadline, so one that already holds returns at once. It runs on the calling thread
// and may read only what can be shared with the decoding thread.
template <typename Predicate>
bool waitFor(Predicate done, int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(VideoSurfaceStreamerThreadsTest, TheThreadPlaysAMovieWhileTheMainThreadReadsAndCloses) {
    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    files.addFile("fast_ogv", QXTest::movieBytes(movie(12, 100)));
    files.addFile("slow_ogv", QXTest::movieBytes(movie(50, 25)));
    // Read by the decoding thread through the reference in the lambda, so it is atomic and
    // declared before the streamer, whose destructor ends that thread first.
    std::atomic<bool> active{true};
    QX::VideoSurfaceStreamer::Settings settings;
    settings.isActive = [&] { return active.load(); };
    QX::VideoSurfaceStreamer streamer(settings);
    ASSERT_TRUE(streamer.threadStarted());

    QX::VideoSurface* fast = streamer.openStream("fast_ogv");
    ASSERT_NE(fast, nullptr);
    // The main thread's side meanwhile: uploads, frame copies, and other streams coming and going.
    bool finished = false;
    // The limit makes a stuck decoding thread fail the test instead of hanging it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!finished && std::chrono::steady_clock::now() < until) {
        // The slow movie lasts 2 s and is closed after a few milliseconds, so it is removed while
        // the thread may still be working on it.
        QX::VideoSurface* slow = streamer.openStream("slow_ogv");
        ASSERT_NE(slow, nullptr);
        streamer.update();
        const std::vector<uint8_t> frame = fast->copyFrame();
        // The copy has its full size of 6144 bytes from the first round on, even if no frame has
        // been decoded yet.
        EXPECT_EQ(frame.size(), 48u * 32u * 4u);
        (void)fast->movieTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        streamer.closeStream(slow);
        finished = fast->isFinished();
    }
    ASSERT_TRUE(finished);
    // All twelve frames are counted, so the streams opened and closed alongside cost this one
    // nothing.
    EXPECT_EQ(fast->frameCount(), 12u);
    EXPECT_GT(streamer.busyPasses(), 0u);
    streamer.closeStream(fast);
    EXPECT_EQ(streamer.streamCount(), 0u);
}

TEST(VideoSurfaceStreamerThreadsTest, WhileInactiveNothingDecodesAndTheThreadIdles) {
    QXTest::MemoryFileSystem files;
    files.addFile("m_ogv", QXTest::movieBytes(movie(20, 25)));
    // Inactive from the start, so no frame can be decoded before the checks below.
    std::atomic<bool> active{false};
    QX::VideoSurfaceStreamer::Settings settings;
    settings.isActive = [&] { return active.load(); };
    QX::VideoSurfaceStreamer streamer(settings);
    QX::VideoSurface* s = streamer.openStream("m_ogv");
    ASSERT_NE(s, nullptr);

    // Idle passes prove that the thread is running and chooses not to decode. Without this wait, a
    // frame count of 0 could just mean that it had not started yet.
    ASSERT_TRUE(waitFor([&] { return streamer.idlePasses() >= 2; }, 5000));
    EXPECT_EQ(s->frameCount(), 0u);
    EXPECT_FALSE(s->isClockRunning());
    EXPECT_EQ(streamer.busyPasses(), 0u);
    const float paused = s->movieTime();

    active = true;
    // The second frame is due only after 0.04 s of movie time, so reaching it shows that the clock
    // is moving again.
    ASSERT_TRUE(waitFor([&] { return s->frameCount() >= 2; }, 5000));
    EXPECT_TRUE(s->isClockRunning());
    // Resuming starts from the paused time, not from the time spent inactive.
    EXPECT_LT(s->movieTime() - paused, 1.0f);
}

TEST(VideoSurfaceStreamerThreadsTest, DestroyingTheStreamerStopsItsThreadAndFreesOpenStreams) {
    QXTest::MemoryFileSystem files;
    files.addFile("m_ogv", QXTest::movieBytes(movie(30, 25)));
    // Each round needs the previous streamer to be completely gone, since there is one current
    // instance at a time.
    for (int round = 0; round < 3; ++round) {
        QX::VideoSurfaceStreamer::Settings settings;
        settings.isActive = [] { return true; };
        auto streamer = std::make_unique<QX::VideoSurfaceStreamer>(settings);
        ASSERT_NE(streamer->openStream("m_ogv"), nullptr);
        ASSERT_NE(streamer->openStream("m_ogv"), nullptr);
        // Gives the thread time to start decoding. The movies last 30 / 25 = 1.2 s, so both are
        // unfinished when the streamer is destroyed.
        QX::Platform::sleepMilliseconds(30);
        streamer.reset();  // joins while streams are still playing
        EXPECT_EQ(QX::VideoSurfaceStreamer::instancePtr(), nullptr);
    }
}

TEST(VideoSurfaceStreamerThreadsTest, TheApplicationsStreamerFollowsTheApplicationsActiveFlag) {
    Application app;  // on the demo content, whose credits movie plays here
    ASSERT_NE(app.videoSurfaceStreamer, nullptr);
    QX::VideoSurfaceStreamer& streamer = *app.videoSurfaceStreamer;
    ASSERT_TRUE(streamer.threadStarted());
    // Cleared before the stream is opened, so that the application's own thread has no chance to
    // decode a frame of it.
    app.active = false;
    QX::VideoSurface* s = streamer.openStream("credits_movie_ogv");
    ASSERT_NE(s, nullptr);
    const uint64_t idleBefore = streamer.idlePasses();
    // One more idle pass could have begun before the stream was opened; the second one began after
    // it.
    ASSERT_TRUE(waitFor([&] { return streamer.idlePasses() >= idleBefore + 2; }, 5000));
    EXPECT_EQ(s->frameCount(), 0u);
    EXPECT_FALSE(s->isClockRunning());

    app.active = true;
    ASSERT_TRUE(waitFor([&] { return s->frameCount() >= 2; }, 5000));

    app.active = false;
    // A stopped clock shows that the thread has noticed the flag. A frame count read straight
    // after clearing the flag could still be raised by a pass already under way.
    ASSERT_TRUE(waitFor([&] { return !s->isClockRunning(); }, 5000));
    const uint32_t frames = s->frameCount();
    const uint64_t idleAgain = streamer.idlePasses();
    ASSERT_TRUE(waitFor([&] { return streamer.idlePasses() >= idleAgain + 2; }, 5000));
    EXPECT_EQ(s->frameCount(), frames);
    streamer.closeStream(s);
}

// The activity is asked on the decoding thread, which is prepared for crash reports like every thread
// the engine starts; without a way to ask, the streamer counts the application as inactive.
TEST(VideoSurfaceStreamerThreadsTest, TheDecodingThreadIsPreparedForCrashReportsAndAsksForTheActivity) {
    std::atomic<int> asked{0};
    // Both flags start true and are only ever lowered, so a single wrong call is enough to fail
    // the checks below.
    std::atomic<bool> prepared{true};
    std::atomic<bool> onOtherThread{true};
    const std::thread::id main = std::this_thread::get_id();
    QX::VideoSurfaceStreamer::Settings settings;
    // Runs on the decoding thread and only records what it sees in atomics; the main thread checks
    // the results later.
    settings.isActive = [&] {
        if (!QX::Platform::threadPreparedForCrashes()) prepared = false;
        if (std::this_thread::get_id() == main) onOtherThread = false;
        asked.fetch_add(1);
        return false;
    };
    {
        QX::VideoSurfaceStreamer streamer(settings);
        ASSERT_TRUE(streamer.threadStarted());
        // Without at least two calls the flags would still be true simply because nothing had been
        // asked.
        ASSERT_TRUE(waitFor([&] { return asked.load() >= 2; }, 5000));
    }
    // The block above has ended the streamer and its thread, so the flags can no longer change.
    EXPECT_TRUE(prepared.load());
    EXPECT_TRUE(onOtherThread.load());

    QXTest::MemoryFileSystem files;
    files.addFile("m_ogv", QXTest::movieBytes(movie(10, 25)));
    QX::VideoSurfaceStreamer::Settings unasked = QXTest::handDrivenStreamerSettings();
    unasked.isActive = nullptr;
    QX::VideoSurfaceStreamer streamer(unasked);
    QX::VideoSurface* s = streamer.openStream("m_ogv");
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Half a second makes a dozen frames due at 25 fps, yet each pass reports no work and the
        // count stays 0.
        QXTest::FakeClock::advanceSeconds(0.5);
        EXPECT_FALSE(streamer.decodePass());
    }
    EXPECT_EQ(s->frameCount(), 0u);
}

}  // namespace
