// The engine's application object: owns every engine manager from start-up to shut-down, starts and
// deletes them in fixed orders, and turns each pass of the pump into one tick and one frame. The game
// derives from it and fills the virtual operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
class TimerManager;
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
    void* glContext = nullptr;               // the render device's context
    uint32_t style = 0;
};

class Application : public QX::RenderHost {
public:
    Application();
    // Deletes whatever managers shutdown did not (an early exit), then the window record.
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The game's update and drawing of one frame.
    virtual void update() {}
    virtual void render() {}
    // Once, after the window, the device and the input devices exist.
    virtual void init() {}
    // First step of shutdown, while every manager still exists.
    virtual void onShutdown() {}
    // Replace update and render while background jobs run.
    virtual void updateLoading() {}
    virtual void renderLoadingScreen();
    // Around the blit of the virtual screen into the window, in window pixels.
    // What the render system asks of its owner (window pixels around the fitted picture).
    QX::Vector2i clientSize() const override;
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override;
    void beforeScreenBlit(QX::Vector2f& size, QX::Vector2f& offset) override;
    void afterScreenBlit(float scale) override;
    // The window is being closed by the user or the system; the game saves its profile list here.
    virtual void onWindowClosing() {}

    void initEngine();
    void shutdown();
    // One engine tick; nothing unless running and active.
    void tick();
    // The render dispatch; nothing unless running and active.
    void renderFrame();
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
    WindowInfo* windowInfo = nullptr;

    // The managers, one owning pointer each, in the order of their fields. Those still to come:
    // RenderSystem, FileSystem, TextureManager,
    // ParticleSystem, ObjectFactory, SoundManager, XmlCachedFilesManager, VideoSurfaceStreamer,
    // VideoPlayer, EngineAllocators.
    QX::EngineAllocators* engineAllocators = nullptr;
    QX::XmlCachedFilesManager* xmlCachedFilesManager = nullptr;
    QX::FileSystem* fileSystem = nullptr;
    QX::RenderSystem* renderSystem = nullptr;
    QX::SoundManager* soundManager = nullptr;
    QX::ParticleSystem* particleSystem = nullptr;
    QX::SpriteManager<QX::Sprite>* spriteManager = nullptr;
    QX::SpriteManager<QX::FastSprite>* fastSpriteManager = nullptr;
    QX::TextureManager* textureManager = nullptr;
    QX::ConfigManager* configManager = nullptr;
    QX::LogSystem* logSystem = nullptr;  // null when a log system made before the application is used
    QX::TimerManager* timerManager = nullptr;
    QX::InputManager* inputManager = nullptr;
    QX::JobManager* jobManager = nullptr;
    QX::ResourceGroupManager* resourceGroupManager = nullptr;
    QX::UIManager* uiManager = nullptr;
    QX::VideoSurfaceStreamer* videoSurfaceStreamer = nullptr;
    QX::VideoPlayer* videoPlayer = nullptr;
    QX::Font* systemFont = nullptr;  // the loading screen's font
    QX::LexBindedFunctionManager* lexBindedFunctionManager = nullptr;
    QX::Benchmarker* benchmarker = nullptr;
    QX::ObjectFactory* objectFactory = nullptr;

private:
    void deleteManagers();
    bool hasQueuedMovies() const;
    void setListenerGain(float gain);

    float mListenerGain = 0.0f;
};

// The application of this process, set while one exists.
extern Application* gApplication;
