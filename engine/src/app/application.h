// The engine's application object: owns every engine manager from start-up to shut-down, starts and
// deletes them in fixed orders, and turns each pass of the pump into one tick and one frame. The game
// derives from it and fills the virtual operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "render/render_host.h"
#include "base/vector2.h"

namespace QX {
class Benchmarker;
class ConfigManager;
class FileSystem;
class ObjectFactory;
class ParticleSystem;
class Sprite;
class FastSprite;
template <typename T>
class SpriteManager;
class Font;
class TextureManager;
class RenderSystem;
class XmlCachedFilesManager;
class EngineAllocators;
class SoundManager;
class InputManager;
class JobManager;
class LexBindedFunctionManager;
class LogSystem;
class ResourceGroupManager;
class TextManager;
class TimerManager;
class UIFontManager;
class UIManager;
class VideoPlayer;
class VideoSurfaceStreamer;
namespace Platform {
class Window;
}
}  // namespace QX

// The main window's record. The client size is the back buffer's.
struct WindowInfo {
    static constexpr uint32_t kWindowedStyle = 0x10CA0000;  // visible, caption, system menu, minimise box

    int32_t width = 0;
    int32_t height = 0;
    int32_t hideSystemCursor = 0;            // while set, the system arrow is hidden over the client area
    QX::Platform::Window* window = nullptr;  // not owned: made and destroyed by the entry
    uint32_t style = 0;                      // set when the main window is made
};

class Application : public QX::RenderHost {
public:
    // Becomes gApplication, installs the crash handler, makes the window record and starts every
    // manager (initEngine), then loads the file lists again, the localised strings and the loading
    // screen's font. A start that fails part-way ends what it started before the failure goes on.
    Application();
    // Ends the font and whatever managers shutdown did not (an early exit), then the window record.
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The game's update and drawing of one frame.
    virtual void update() {}
    virtual void render() {}
    // Once, after the window, the device and the input devices exist.
    virtual void init() {}
    // Called by shutdown once the queued jobs are cleared, while every manager still exists.
    virtual void onShutdown() {}
    // Replace update and render while background jobs run.
    virtual void updateLoading() {}
    virtual void renderLoadingScreen();
    // What the render system asks of its owner: the window's client size and a back end on the window.
    QX::Vector2i clientSize() const override;
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override;
    // Around the blit of the virtual screen into the window, in window pixels.
    void beforeScreenBlit(QX::Vector2f& size, QX::Vector2f& offset) override;
    void afterScreenBlit(float scale) override;
    // The window is being closed by the user or the system; the game saves its profile list here.
    virtual void onWindowClosing() {}

    // Starts the managers in the start order and sets the application running and active.
    void initEngine();
    // Clears the queued jobs, lets the game end (onShutdown), then ends the managers in the end order.
    void shutdown();
    // One engine tick; nothing unless running and active.
    void tick();
    // The render dispatch; nothing unless running and active.
    void renderFrame();
    // The window system asks for the window's picture again while the game is in the background
    // (running, not active): where no compositor keeps what a window showed, an uncovered window would
    // otherwise stay black until the game is active again. The same dispatch, without a tick.
    void redrawExposed();
    void activate();
    void deactivate();

    // The listener gain last asked of the sound device (1 while active, 0 while not).
    float listenerGain() const { return mListenerGain; }

    // Tests may watch each manager start ("+Name") and end ("-Name").
    static void setManagerJournal(std::function<void(const std::string&)> journal);

    std::string name;  // the window title
    std::atomic<bool> active{false};  // also read by the movie decoding thread
    bool running = false;
    bool quitRequested = false;
    std::unique_ptr<WindowInfo> windowInfo;

    // The managers, each owned here and also reached through its singleton. deleteManagers ends them
    // in a fixed order; the fields are declared in the reverse of that order, so that the language's
    // own order of destruction agrees with it.
    std::unique_ptr<QX::Benchmarker> benchmarker;
    std::unique_ptr<QX::EngineAllocators> engineAllocators;
    std::unique_ptr<QX::XmlCachedFilesManager> xmlCachedFilesManager;
    std::unique_ptr<QX::LexBindedFunctionManager> lexBindedFunctionManager;
    std::unique_ptr<QX::LogSystem> logSystem;  // null when a log system made before the application is used
    std::unique_ptr<QX::ObjectFactory> objectFactory;
    std::unique_ptr<QX::JobManager> jobManager;
    std::unique_ptr<QX::TimerManager> timerManager;
    std::unique_ptr<QX::TextManager> textManager;
    std::unique_ptr<QX::FileSystem> fileSystem;
    std::unique_ptr<QX::ConfigManager> configManager;
    std::unique_ptr<QX::InputManager> inputManager;
    std::unique_ptr<QX::ResourceGroupManager> resourceGroupManager;
    std::unique_ptr<QX::RenderSystem> renderSystem;
    std::unique_ptr<QX::SoundManager> soundManager;
    std::unique_ptr<QX::TextureManager> textureManager;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSpriteManager;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> spriteManager;
    std::unique_ptr<QX::ParticleSystem> particleSystem;
    std::unique_ptr<QX::UIFontManager> uiFontManager;
    std::unique_ptr<QX::UIManager> uiManager;
    std::unique_ptr<QX::VideoSurfaceStreamer> videoSurfaceStreamer;
    std::unique_ptr<QX::VideoPlayer> videoPlayer;
    std::unique_ptr<QX::Font> systemFont;  // the loading screen's font; ended before the managers

private:
    // The loading screen, the queued movies or the game's picture, whichever is up.
    void renderDispatch();
    // The start steps, called in this order by initEngine ...
    void startBenchmarker();
    void startObjectFactoryAndLog();
    void startAllocators();
    void startScriptBindings();
    void startServices();
    void startDevices();
    void startParticles();
    void startInput();
    void startSprites();
    void startUserInterface();
    void startMovies();
    void startXmlCache();
    // ... and the end step of each, called in this order by deleteManagers.
    void endMovies();
    void endUserInterface();
    void endParticles();
    void endSprites();
    void endDevices();
    void endInput();
    void endServices();
    void endObjectFactoryAndLog();
    void endScriptBindings();
    void endXmlCache();
    void endAllocators();
    void endBenchmarker();

    void deleteManagers();
    bool hasQueuedMovies() const;
    void setListenerGain(float gain);

    float mListenerGain = 0.0f;
};

// The application of this process, set while one exists.
extern Application* gApplication;
