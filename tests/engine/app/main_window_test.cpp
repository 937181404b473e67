// The window procedure and the pump, fed with the messages the platform makes of SDL's events.
#include "app/main_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/application.h"
#include "files/config_manager.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window.h"
#include "support/fake_window_system.h"
#include "support/test_support.h"

using QX::Platform::MessageKind;
using QX::Platform::WindowMessage;
using QXTest::message;

namespace {

class CountingApp : public Application {
public:
    // The placement cases below are worked out for a 1024 x 768 virtual screen.
    CountingApp() { configManager->currentPlatform->resolution = {1024, 768}; }
    void update() override { ++updates; }
    void render() override { ++renders; }
    void onWindowClosing() override { ++closings; }
    int updates = 0;
    int renders = 0;
    int closings = 0;
};

SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

SDL_Event keyDown(SDL_Keycode key, Uint16 mod, Uint8 repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QX::fullscreenRequested = false;
        app.running = false;  // as the entry does before the window exists
        window.create();
        app.running = true;
        log.clear();
    }
    void TearDown() override { QX::fullscreenRequested = false; }

    void queue(const SDL_Event& e) { system.events.push_back(QX::Platform::translateEvent(e, system.drawable)); }
    void queue(std::vector<WindowMessage> messages) { system.events.push_back(std::move(messages)); }

    QXTest::LogCapture log;
    CountingApp app;
    QXTest::FakeWindowSystem system;
    QX::MainWindow window{app, system};
};

}  // namespace

TEST_F(MainWindowTest, CreatePlacesTheConfiguredSizeWindowed) {
    EXPECT_EQ(app.windowInfo->style, 0x10CA0000u);
    EXPECT_EQ(app.windowInfo->width, 1024);
    EXPECT_EQ(app.windowInfo->height, 768);
    EXPECT_EQ(system.placedSize, (QX::Vector2i{1024, 768}));
    EXPECT_EQ(system.placedAt, (QX::Vector2i{960 - 512, 525 - 384}));
    EXPECT_FALSE(system.fullscreen);
    EXPECT_EQ(system.minimumSize, (QX::Vector2i{640, 480}));
    EXPECT_EQ(system.maximumSize, window.lastOuterSize());
    EXPECT_EQ(system.screenSaver, 1);
    EXPECT_EQ(window.deviceResets(), 0);  // not running while the window is made
    EXPECT_EQ(window.activationBits(), 0x0E);
    EXPECT_EQ(window.desktopResolution(), system.desktop);
    EXPECT_TRUE(app.active);
}

TEST_F(MainWindowTest, TranslationFollowsWindowsOrder) {
    using K = MessageKind;
    auto kinds = [](const std::vector<WindowMessage>& ms) {
        std::vector<std::pair<K, int>> out;
        for (const auto& m : ms) out.push_back({m.kind, m.value});
        return out;
    };
    const QX::Vector2i drawable{1000, 700};
    EXPECT_EQ(kinds(QX::Platform::translateEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), drawable)),
              (std::vector<std::pair<K, int>>{{K::ActivateApp, 1}, {K::NcActivate, 1}, {K::Activate, 1}}));
    EXPECT_EQ(kinds(QX::Platform::translateEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), drawable)),
              (std::vector<std::pair<K, int>>{{K::NcActivate, 0}, {K::Activate, 0}, {K::ActivateApp, 0}}));
    const auto minimised = QX::Platform::translateEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED), drawable);
    ASSERT_EQ(minimised.size(), 4u);
    EXPECT_EQ(minimised[0].kind, K::Size);
    EXPECT_EQ(minimised[0].width, 0);
    // Size changes carry the drawable size (HiDPI), not the window's.
    const auto sized = QX::Platform::translateEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 350), drawable);
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(sized[0].width, 1000);
    EXPECT_EQ(sized[0].height, 700);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(kinds(QX::Platform::translateEvent(quit, drawable)), (std::vector<std::pair<K, int>>{{K::Destroy, 0}}));
    EXPECT_EQ(QX::Platform::translateEvent(keyDown(SDLK_RETURN, KMOD_LALT, 0), drawable).at(0).value, 13);
    EXPECT_TRUE(QX::Platform::translateEvent(keyDown(SDLK_RETURN, KMOD_LALT, 1), drawable).empty());
    EXPECT_TRUE(QX::Platform::translateEvent(keyDown(SDLK_RETURN, KMOD_NONE, 0), drawable).empty());
}

TEST_F(MainWindowTest, AltEnterIsAppliedOnTheNextPassWithOneDeviceReset) {
    queue(keyDown(SDLK_RETURN, KMOD_RALT, 0));
    ASSERT_TRUE(window.runPass());
    EXPECT_TRUE(QX::fullscreenRequested);
    EXPECT_EQ(system.count("fullscreen"), 0);  // only the wish so far
    EXPECT_EQ(window.deviceResets(), 0);

    ASSERT_TRUE(window.runPass());
    EXPECT_EQ(system.count("fullscreen"), 1);
    EXPECT_EQ(window.deviceResets(), 1);
    EXPECT_FALSE(window.windowedApplied());
    EXPECT_EQ(app.windowInfo->width, 1920);
    EXPECT_EQ(app.windowInfo->height, 1080);
    EXPECT_EQ(system.screenSaver, 0);
    EXPECT_TRUE(log.contains("resetWindow, fullscreen"));

    ASSERT_TRUE(window.runPass());
    EXPECT_EQ(window.deviceResets(), 1);  // nothing more while the wish stands

    queue(keyDown(SDLK_RETURN, KMOD_LALT, 0));
    ASSERT_TRUE(window.runPass());
    ASSERT_TRUE(window.runPass());
    EXPECT_TRUE(window.windowedApplied());
    EXPECT_EQ(window.deviceResets(), 2);
    EXPECT_EQ(system.screenSaver, 1);
    EXPECT_EQ(app.windowInfo->width, 1024);
}

// Full screen not granted (a bare X server): the frame is drawn at the size the window has.
TEST_F(MainWindowTest, FullScreenNotGrantedDrawsIntoTheWindowThereIs) {
    system.granted = QX::Vector2i{1024, 768};
    QX::fullscreenRequested = true;
    ASSERT_TRUE(window.runPass());
    EXPECT_EQ(system.count("await size"), 1);
    EXPECT_EQ(app.windowInfo->width, 1024);
    EXPECT_EQ(app.windowInfo->height, 768);
    EXPECT_TRUE(log.contains("full screen not granted, drawing into the window's 1024 x 768"));
}

// Leaving full screen: the window manager frames the window again before it is placed, so the frame
// counts (it reads as none while full screen).
TEST_F(MainWindowTest, LeavingFullScreenWaitsForTheFrameBeforeThePlacement) {
    system.frameOnceLeft = QX::Platform::FrameMetrics{4, 20};
    QX::fullscreenRequested = true;
    ASSERT_TRUE(window.runPass());
    ASSERT_EQ(system.metrics.frame, 0);
    system.calls.clear();
    QX::fullscreenRequested = false;
    ASSERT_TRUE(window.runPass());
    const auto at = [&](const char* call) {
        return std::find(system.calls.begin(), system.calls.end(), call) - system.calls.begin();
    };
    ASSERT_LT(at("leave fullscreen"), at("await frame"));
    ASSERT_LT(at("await frame"), at("windowed"));
    // 1024 x 768 with a 4-pixel frame and a 20-pixel caption, centred in the work area.
    EXPECT_EQ(window.lastOuterSize(), (QX::Vector2i{1032, 796}));
    EXPECT_EQ(system.placedAt, (QX::Vector2i{960 - 512, 525 - 10 - 384}));
}

TEST_F(MainWindowTest, FocusLostInFullScreenMinimisesAndMutesUntilAllThreeActivationsReturn) {
    QX::fullscreenRequested = true;
    ASSERT_TRUE(window.runPass());
    ASSERT_FALSE(window.windowedApplied());
    EXPECT_FLOAT_EQ(app.listenerGain(), 1.0f);

    queue(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_TRUE(window.runPass());
    EXPECT_FALSE(app.active);
    EXPECT_FLOAT_EQ(app.listenerGain(), 0.0f);
    EXPECT_EQ(system.count("minimize"), 1);
    EXPECT_EQ(window.activationBits(), 0);
    EXPECT_TRUE(log.contains("wParam = FALSE") == false);  // the window's loss deactivated it first
    EXPECT_EQ(system.waits, 1);                            // inactive: the pass waits

    // Each activation on its own is not enough.
    queue({message(MessageKind::ActivateApp, 1)});
    queue({message(MessageKind::NcActivate, 1)});
    window.runPass();
    window.runPass();
    EXPECT_FALSE(app.active);
    EXPECT_FLOAT_EQ(app.listenerGain(), 0.0f);
    EXPECT_EQ(window.activationBits(), 0x0C);
    queue({message(MessageKind::Activate, 1)});
    window.runPass();
    EXPECT_TRUE(app.active);
    EXPECT_FLOAT_EQ(app.listenerGain(), 1.0f);
    EXPECT_EQ(window.activationBits(), 0x0E);

    // The application's own loss alone clears two bits and deactivates with its log line.
    queue({message(MessageKind::ActivateApp, 0)});
    window.runPass();
    EXPECT_FALSE(app.active);
    EXPECT_TRUE(log.contains("wParam = FALSE"));
    EXPECT_EQ(window.activationBits(), 0x08);
    EXPECT_EQ(system.count("minimize"), 2);

    // SDL's focus event brings everything back at once.
    queue(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    window.runPass();
    EXPECT_TRUE(app.active);
    EXPECT_EQ(window.activationBits(), 0x0E);
}

TEST_F(MainWindowTest, WindowedFocusLossDoesNotMinimise) {
    queue(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    window.runPass();
    EXPECT_FALSE(app.active);
    EXPECT_EQ(system.count("minimize"), 0);
}

TEST_F(MainWindowTest, MinimiseKeepsTheLastSizeAndStopsTheFrames) {
    queue(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 900, 700));
    window.runPass();
    EXPECT_EQ(app.windowInfo->width, 1024);  // the drawable size the fake reports
    system.drawable = {900, 700};
    queue(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 900, 700));
    window.runPass();
    EXPECT_EQ(app.windowInfo->width, 900);
    EXPECT_TRUE(log.contains("windowSizeChanged 900; 700"));

    queue(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    window.runPass();
    EXPECT_EQ(app.windowInfo->width, 900);
    EXPECT_EQ(app.windowInfo->height, 700);
    EXPECT_FALSE(app.active);
    const int updates = app.updates, renders = app.renders;
    for (int i = 0; i < 3; ++i) window.runPass();  // no events: would tick if active
    EXPECT_EQ(app.updates, updates);
    EXPECT_EQ(app.renders, renders);
    EXPECT_EQ(system.waits, 4);
}

TEST_F(MainWindowTest, APassTicksAndDrawsOnlyWithoutAMessage) {
    window.runPass();
    EXPECT_EQ(app.updates, 1);
    EXPECT_EQ(app.renders, 1);
    queue(std::vector<WindowMessage>{});  // an event that makes no message still takes the pass
    window.runPass();
    EXPECT_EQ(app.updates, 1);
    queue({message(MessageKind::Paint)});
    window.runPass();
    EXPECT_EQ(app.renders, 2);
    EXPECT_EQ(app.updates, 1);
    EXPECT_EQ(system.waits, 0);
}

// A window in the background draws no frame of its own, but draws its picture once each time the window
// system exposes it (uncovered on a server without a compositor it would stay black); an active
// window's expose draws one frame, not two.
TEST_F(MainWindowTest, AnExposedWindowInTheBackgroundDrawsItsPictureOnce) {
    queue(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    window.runPass();
    ASSERT_FALSE(app.active);
    const int updates = app.updates, renders = app.renders;
    window.runPass();
    EXPECT_EQ(app.renders, renders);
    queue({message(MessageKind::Paint)});
    window.runPass();
    EXPECT_EQ(app.renders, renders + 1);
    EXPECT_EQ(app.updates, updates);
    // Hidden or minimised, an expose draws nothing.
    system.showing = false;
    queue({message(MessageKind::Paint)});
    window.runPass();
    EXPECT_EQ(app.renders, renders + 1);
    system.showing = true;

    queue(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    window.runPass();
    ASSERT_TRUE(app.active);
    const int active = app.renders;
    queue({message(MessageKind::Paint)});
    window.runPass();
    EXPECT_EQ(app.renders, active + 1);
}

// A hidden window that keeps the focus still ticks, draws nothing and sleeps each pass until it shows.
TEST_F(MainWindowTest, AHiddenActiveWindowTicksDrawsNothingAndSleeps) {
    ASSERT_TRUE(app.active);
    system.showing = false;
    for (int i = 0; i < 3; ++i) window.runPass();
    queue({message(MessageKind::Paint)});
    window.runPass();
    EXPECT_EQ(app.updates, 3);
    EXPECT_EQ(app.renders, 0);
    EXPECT_EQ(system.waits, 4);
    system.showing = true;
    window.runPass();
    EXPECT_EQ(app.renders, 1);
    EXPECT_EQ(system.waits, 4);
}

TEST_F(MainWindowTest, ClosingCallsTheHookOnceAndEndsTheLoop) {
    queue(windowEvent(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    queue(quit);
    EXPECT_TRUE(window.runPass());
    EXPECT_EQ(app.closings, 1);
    EXPECT_FALSE(window.runPass());  // the quit is taken on the next pass
    EXPECT_FALSE(app.running);
    EXPECT_EQ(app.closings, 1);
    EXPECT_EQ(window.runMessageLoop(), 0);
    EXPECT_EQ(app.closings, 1);
}

TEST_F(MainWindowTest, QuitRequestedEndsThePump) {
    window.runPass();
    app.quitRequested = true;
    EXPECT_EQ(window.runMessageLoop(), 0);
    EXPECT_FALSE(app.running);
    EXPECT_EQ(app.updates, 1);
}

TEST_F(MainWindowTest, ScreenSaverAndSuspendQueries) {
    WindowMessage saver = message(MessageKind::SysCommand);
    saver.command = QX::Platform::SysCommand::ScreenSave;
    EXPECT_FALSE(window.windowProc(saver).has_value());  // windowed: allowed
    QX::fullscreenRequested = true;
    window.runPass();
    EXPECT_EQ(window.windowProc(saver), 0L);  // full screen: refused

    WindowMessage power = message(MessageKind::PowerBroadcast, QX::Platform::kPowerQuerySuspend);
    power.flags = 1;
    EXPECT_EQ(window.windowProc(power), QX::Platform::kBroadcastQueryDeny);
    power.flags = 0;
    EXPECT_EQ(window.windowProc(power), 1L);
    EXPECT_TRUE(log.contains("WM_POWERBROADCAST lParam"));
    EXPECT_FALSE(window.windowProc(message(MessageKind::PowerBroadcast, 7)).has_value());
}

TEST_F(MainWindowTest, ADesktopResolutionChangeReplacesTheWindowOnActivation) {
    const int placements = system.count("windowed");
    system.desktop = {1280, 1024};
    system.work = {0, 0, 1280, 984};
    queue(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    window.runPass();
    EXPECT_TRUE(log.contains("resolution changed!!!! "));
    EXPECT_EQ(system.count("windowed"), placements + 1);
    EXPECT_EQ(window.deviceResets(), 1);
    EXPECT_EQ(window.desktopResolution(), (QX::Vector2i{1280, 1024}));
    EXPECT_EQ(system.placedAt, (QX::Vector2i{640 - 512, 492 - 384}));
}

TEST_F(MainWindowTest, MaximisePlacesAgainWhereTheWindowIsWithoutADeviceReset) {
    WindowMessage max = message(MessageKind::Size);
    max.width = 1024;
    max.height = 768;
    max.sizeKind = QX::Platform::SizeKind::Maximized;
    system.outer = {33, 44};
    window.windowProc(max);
    EXPECT_EQ(system.placedAt, (QX::Vector2i{33, 44}));
    EXPECT_EQ(window.deviceResets(), 0);
}

TEST_F(MainWindowTest, TheSystemCursorHidesOnlyWhileActive) {
    app.windowInfo->hideSystemCursor = 1;
    window.runPass();
    EXPECT_EQ(system.cursorVisible, 0);
    queue(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    window.runPass();
    window.runPass();
    EXPECT_EQ(system.cursorVisible, 1);
}

// A window manager frames the window after it is shown; until then its frame reads as none. The first
// placement waits for the frame and places again with it, so the framed window fits the work area.
TEST(MainWindowFramingTest, TheFirstPlacementIsRedoneWithTheFrameAWindowManagerReports) {
    struct Case {
        QX::Platform::FrameMetrics framed;
        int windowedPlacements;
        QX::Vector2i client;
    };
    const Case cases[] = {
        // The activation that ends a placement places once more, the first time: two placements
        // without a frame, one more with the frame the window manager drew.
        {{1, 19}, 3, {1253, 1003}},  // a caption of 19 and a frame of 1, as a small window manager draws
        {{4, 24}, 3, {1240, 992}},
        {{0, 0}, 2, {1280, 1024}},  // nothing frames it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framed.caption);
        QX::fullscreenRequested = false;
        CountingApp app;
        app.configManager->currentPlatform->resolution = {1280, 1024};
        QXTest::FakeWindowSystem system;
        system.work = {0, 0, 1280, 1024};
        system.desktop = {1280, 1024};
        system.framed = c.framed;
        QX::MainWindow window{app, system};
        app.running = false;
        window.create();
        EXPECT_EQ(system.count("await frame"), 1);
        EXPECT_EQ(system.count("windowed"), c.windowedPlacements);
        EXPECT_EQ(system.placedSize, c.client);
        EXPECT_EQ(app.windowInfo->width, c.client.x);
        // The outer window, frame and caption included, lies inside the work area.
        const QX::Vector2i outer = window.lastOuterSize();
        EXPECT_EQ(outer,
                  (QX::Vector2i{c.client.x + 2 * c.framed.frame, c.client.y + 2 * c.framed.frame + c.framed.caption}));
        EXPECT_GE(system.placedAt.x, 0);
        EXPECT_GE(system.placedAt.y, 0);
        EXPECT_LE(system.placedAt.x + outer.x, 1280);
        EXPECT_LE(system.placedAt.y + outer.y, 1024);
    }
}
