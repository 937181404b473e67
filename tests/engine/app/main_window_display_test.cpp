// The main window on a real X server: placed inside the work area once a window manager frames it, also
// on the way back from full screen; drawn at the size the server gave it where full screen is not
// granted (no window manager); and a pump that rests where the swap does not wait for the display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>

#include "app/application.h"
#include "app/main_window.h"
#include "files/config_manager.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_window.h"
#include "support/private_display.h"
#include "support/test_support.h"

namespace {

class SwappingApp : public Application {
public:
    explicit SwappingApp(QX::Vector2i resolution) { configManager->currentPlatform->resolution = resolution; }
    void update() override {}
    void render() override {
        if (window) SDL_GL_SwapWindow(window);
        ++presents;
    }
    SDL_Window* window = nullptr;
    int presents = 0;
};

// Runs the pump's passes for a while, as the program does between its frames. `keepActive`: other
// tests' windows on the shared display may take the focus, which would stop the frames.
void pumpFor(QX::MainWindow& main, std::chrono::milliseconds time, Application* keepActive = nullptr) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        if (keepActive && !keepActive->active) keepActive->activate();
        if (!main.runPass()) return;
    }
}

// The window's frame, from the window manager's extents around SDL's client area, lies in the work area.
void expectFrameInsideWorkArea(QX::Platform::Window& window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(QX::Platform::sdlWindow(window), &top, &left, &bottom, &right);
    int x = 0, y = 0;
    SDL_GetWindowPosition(QX::Platform::sdlWindow(window), &x, &y);
    QX::Vector2i size;
    ASSERT_TRUE(QX::Platform::x11WindowSize(QX::Platform::sdlWindow(window), size));
    const QX::Platform::ScreenRect work = window.workArea();
    EXPECT_GT(top, 0) << "the window manager drew no caption";
    EXPECT_GE(x - left, work.left);
    EXPECT_GE(y - top, work.top);
    EXPECT_LE(x + size.x + right, work.left + work.width)
        << "the frame runs off the screen: " << x << "," << y << " " << size.x << "x" << size.y << ", borders " << top
        << "," << left << "," << bottom << "," << right;
    EXPECT_LE(y + size.y + bottom, work.top + work.height)
        << "the frame runs below the screen: " << x << "," << y << " " << size.x << "x" << size.y << ", borders " << top
        << "," << left << "," << bottom << "," << right;
}

// A first start asks for full screen once the window is up (the profile says so), as the program does.
struct FullscreenStart {
    explicit FullscreenStart(QX::Vector2i resolution) : app(resolution) {
        QX::fullscreenRequested = false;
        window = QX::Platform::Window::create("full screen", resolution);
        if (!window) return;
        app.windowInfo->window = window.get();
        main = std::make_unique<QX::MainWindow>(app, *window);
        app.running = false;
        main->create();
        app.running = true;
        pumpFor(*main, std::chrono::milliseconds(300));
        QX::fullscreenRequested = true;
        pumpFor(*main, std::chrono::milliseconds(800));
    }
    ~FullscreenStart() {
        QX::fullscreenRequested = false;
        app.windowInfo->window = nullptr;
        main.reset();
        app.shutdown();
    }
    QX::Vector2i drawnSize() const { return {app.windowInfo->width, app.windowInfo->height}; }

    SwappingApp app;
    std::unique_ptr<QX::Platform::Window> window;
    std::unique_ptr<QX::MainWindow> main;
};

}  // namespace

// With no window manager nobody grants full screen: the frame is drawn at the size the window has,
// not at the desktop's, which would cut its top off.
TEST(MainWindowDisplayTest, OnABareServerTheFrameIsDrawnIntoTheWindowThereIs) {
    QXTest::PrivateDisplay display(false);
    ASSERT_TRUE(display.ready()) << display.why();
    ASSERT_TRUE(QX::Platform::initVideo());
    FullscreenStart start({1680, 1050});
    ASSERT_NE(start.window, nullptr);
    QX::Vector2i real;
    ASSERT_TRUE(QX::Platform::x11WindowSize(QX::Platform::sdlWindow(*start.window), real));
    EXPECT_NE(real, start.window->desktopSize()) << "full screen was granted after all";
    EXPECT_EQ(start.drawnSize(), real) << "drawn at " << start.drawnSize().x << "x" << start.drawnSize().y
                                       << " into a window of " << real.x << "x" << real.y;
}

// A window manager grants it: the frame fills the screen.
TEST(MainWindowDisplayTest, UnderAWindowManagerFullScreenFillsTheScreen) {
    if (!QXTest::PrivateDisplay::haveWindowManager())
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps --test installs it)";
    QXTest::PrivateDisplay display(true);
    ASSERT_TRUE(display.ready()) << display.why();
    ASSERT_TRUE(QX::Platform::initVideo());
    FullscreenStart start({1680, 1050});
    ASSERT_NE(start.window, nullptr);
    QX::Vector2i real;
    ASSERT_TRUE(QX::Platform::x11WindowSize(QX::Platform::sdlWindow(*start.window), real));
    EXPECT_EQ(real, start.window->desktopSize());
    EXPECT_EQ(start.drawnSize(), real);
}

// Leaving full screen: the window manager frames the window again, and the frame counts in its
// placement (without it the window stood a frame's width off the screen).
TEST(MainWindowDisplayTest, LeavingFullScreenPlacesTheFramedWindowInsideTheWorkArea) {
    if (!QXTest::PrivateDisplay::haveWindowManager())
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps --test installs it)";
    QXTest::PrivateDisplay display(true);
    ASSERT_TRUE(display.ready()) << display.why();
    ASSERT_TRUE(QX::Platform::initVideo());
    FullscreenStart start({1680, 1050});
    ASSERT_NE(start.window, nullptr);
    QX::fullscreenRequested = false;
    pumpFor(*start.main, std::chrono::milliseconds(800));
    expectFrameInsideWorkArea(*start.window);
    QX::Vector2i real;
    ASSERT_TRUE(QX::Platform::x11WindowSize(QX::Platform::sdlWindow(*start.window), real));
    EXPECT_EQ(start.drawnSize(), real);
}

TEST(MainWindowDisplayTest, AWindowFramedByAWindowManagerEndsInsideTheWorkArea) {
    if (!QXTest::PrivateDisplay::haveWindowManager())
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps --test installs it)";
    QXTest::PrivateDisplay display(true);
    ASSERT_TRUE(display.ready()) << display.why();
    ASSERT_TRUE(QX::Platform::initVideo());
    {
        QX::fullscreenRequested = false;
        // The configuration asks for the whole screen: the frame must come off it.
        SwappingApp app({1280, 1024});
        std::unique_ptr<QX::Platform::Window> window = QX::Platform::Window::create("framed", {1280, 1024});
        ASSERT_NE(window, nullptr);
        app.windowInfo->window = window.get();
        QX::MainWindow main(app, *window);
        app.running = false;
        main.create();
        app.running = true;
        pumpFor(main, std::chrono::milliseconds(500));

        const QX::Platform::FrameMetrics metrics = window->frameMetrics();
        EXPECT_GT(metrics.caption, 0) << "the window manager drew no caption";
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(QX::Platform::sdlWindow(*window), &top, &left, &bottom, &right);
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(QX::Platform::sdlWindow(*window), &x, &y);
        SDL_GetWindowSize(QX::Platform::sdlWindow(*window), &w, &h);
        const QX::Platform::ScreenRect work = window->workArea();
        EXPECT_LT(w, 1280);
        EXPECT_LT(h, 1024);
        EXPECT_GE(x - left, work.left);
        EXPECT_GE(y - top, work.top);
        EXPECT_LE(x + w + right, work.left + work.width);
        EXPECT_LE(y + h + bottom, work.top + work.height)
            << "the frame runs below the screen: " << x << "," << y << " " << w << "x" << h << ", borders " << top
            << "," << left << "," << bottom << "," << right;
        app.windowInfo->window = nullptr;
        app.shutdown();
    }
    // No quitVideo: it unloads the GL driver, whose leftovers leak checking then cannot name.
}

// Xvfb's swap does not wait for a refresh: the pump rests so that the frames keep to the display's
// rate instead of running as fast as the processor allows.
TEST(MainWindowDisplayTest, ThePumpKeepsToTheRefreshRateWhenTheSwapDoesNotWait) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    unsetenv("QX_VSYNC");
    ASSERT_TRUE(QX::Platform::initVideo());
    {
        QX::fullscreenRequested = false;
        SwappingApp app({64, 64});
        std::unique_ptr<QX::Platform::Window> window = QX::Platform::Window::create("paced", {64, 64});
        ASSERT_NE(window, nullptr);
        SDL_GLContext context = SDL_GL_CreateContext(QX::Platform::sdlWindow(*window));
        ASSERT_NE(context, nullptr) << SDL_GetError();
        SDL_GL_SetSwapInterval(1);
        app.window = QX::Platform::sdlWindow(*window);
        QX::MainWindow main(app, *window);
        ASSERT_TRUE(main.framePacer().enabled());
        app.running = false;
        main.create();
        app.running = true;
        app.activate();
        pumpFor(main, std::chrono::milliseconds(200), &app);
        const int before = app.presents;
        const auto start = std::chrono::steady_clock::now();
        pumpFor(main, std::chrono::milliseconds(1000), &app);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double perSecond = (app.presents - before) / seconds;
        const double refresh = 1e9 / static_cast<double>(window->refreshPeriod());
        EXPECT_GT(perSecond, refresh * 0.3);
        EXPECT_LT(perSecond, refresh * 1.3) << "the frame loop never rests";

        // QX_VSYNC=0 turns the rest off with the swap interval.
        setenv("QX_VSYNC", "0", 1);
        QX::MainWindow unpaced(app, *window);
        EXPECT_FALSE(unpaced.framePacer().enabled());
        unsetenv("QX_VSYNC");
        SDL_GL_DeleteContext(context);
        app.shutdown();
    }
}

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// On a server that draws no window off screen, a window that another covers whole shows nothing: the
// pump draws no frame and sleeps until the server has news, and draws again once it is uncovered.
TEST(MainWindowDisplayTest, AWindowCoveredWholeByAnotherDrawsNothingUntilItShowsAgain) {
    QXTest::PrivateDisplay display(false);
    ASSERT_TRUE(display.ready()) << display.why();
    ASSERT_TRUE(QX::Platform::initVideo());
    unsetenv("QX_VSYNC");
    QX::fullscreenRequested = false;
    SwappingApp app({160, 120});
    std::unique_ptr<QX::Platform::Window> window = QX::Platform::Window::create("covered", {160, 120});
    ASSERT_NE(window, nullptr);
    SDL_GLContext context = SDL_GL_CreateContext(QX::Platform::sdlWindow(*window));
    ASSERT_NE(context, nullptr) << SDL_GetError();
    app.window = QX::Platform::sdlWindow(*window);
    QX::MainWindow main(app, *window);
    app.running = false;
    main.create();
    app.running = true;
    app.activate();
    pumpFor(main, std::chrono::milliseconds(300), &app);
    ASSERT_TRUE(window->isShowing());
    ASSERT_GT(app.presents, 0);

    const QX::Vector2i desktop = window->desktopSize();
    SDL_Window* cover = SDL_CreateWindow("cover", 0, 0, desktop.x, desktop.y, SDL_WINDOW_BORDERLESS);
    ASSERT_NE(cover, nullptr) << SDL_GetError();
    const auto noticed = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (window->isShowing() && std::chrono::steady_clock::now() < noticed)
        pumpFor(main, std::chrono::milliseconds(50), &app);
    EXPECT_FALSE(window->isShowing()) << "the server never said the window was covered";

    const int before = app.presents;
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    pumpFor(main, std::chrono::milliseconds(1000), &app);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(app.presents, before) << "frames were drawn under the cover";
    std::printf("covered: %.2f %% of a core over %.2f s\n", 100.0 * (cpuSeconds() - cpuBefore) / wall, wall);

    SDL_DestroyWindow(cover);
    const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!window->isShowing() && std::chrono::steady_clock::now() < shown)
        pumpFor(main, std::chrono::milliseconds(50), &app);
    EXPECT_TRUE(window->isShowing()) << "the server never said the window shows again";
    pumpFor(main, std::chrono::milliseconds(200), &app);
    EXPECT_GT(app.presents, before) << "no frame once uncovered";
    SDL_GL_DeleteContext(context);
    app.shutdown();
}
