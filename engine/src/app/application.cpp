// The managers' start and end, the tick and the render dispatch.
#include "app/application.h"

#include <algorithm>

#include "files/config_manager.h"
#include "base/crash_handler.h"
#include "memory/engine_allocators.h"
#include "sprite/fast_sprite.h"
#include "files/file_system.h"
#include "sprite/font.h"
#include "input/input_manager_win_mac.h"
#include "base/job_manager.h"
#include "script/lex_binder.h"
#include "base/log_system.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "platform/gl/gl_render_device.h"
#include "platform/sdl/window.h"
#include "render/render_system_dx8.h"
#include "sound_system/resource_group_manager.h"
#include "sound_system/sound_manager.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "base/string_utils.h"
#include "render/texture_manager.h"
#include "base/timer_manager.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "media/video_player.h"
#include "media/video_surface_streamer.h"
#include "files/xml_cached_files_manager.h"

Application* gApplication = nullptr;

namespace {

std::function<void(const std::string&)>& journal() {
    static std::function<void(const std::string&)> j;
    return j;
}

void note(const char* sign, const char* manager) {
    if (journal()) journal()(std::string(sign) + manager);
}

template <typename T>
void destroy(T*& field, const char* manager) {
    if (!field) return;
    delete field;
    field = nullptr;
    note("-", manager);
}

}  // namespace

void Application::setManagerJournal(std::function<void(const std::string&)> j) { journal() = std::move(j); }

Application::Application() {
    // 1. Nothing set yet.
    name.clear();
    active = running = quitRequested = false;
    gApplication = this;

    // 2. The crash handler replaces the system's fault handling for this process.
    QX::installCrashHandler();

    // 3. The window record.
    windowInfo = new WindowInfo();
    windowInfo->hideSystemCursor = 0;

    // 4. The managers.
    initEngine();

    // 5. The package map is loaded a second time: the same scripts refill the same entries.
    fileSystem->loadFileLists();
    // 6. The localised strings.
    QX::TextManager::instance().loadLocale();
    // 7. The vertex format of the sprite batch.
    configManager->vertexFormat = 21;
    // 8. The system font of the loading screen.
    systemFont = new QX::Font();
    systemFont->load("system_font_fnt");
}

Application::~Application() {
    // An application ended without shutdown still gives its font back.
    delete systemFont;
    systemFont = nullptr;
    deleteManagers();
    delete windowInfo;
    windowInfo = nullptr;
    if (gApplication == this) gApplication = nullptr;
}

// The start order. Each manager still to come joins at its place in this list.
void Application::initEngine() {
    benchmarker = new QX::Benchmarker();
    note("+", "Benchmarker");
    objectFactory = new QX::ObjectFactory();
    note("+", "ObjectFactory");

    // A log system made before the application (a tool or a test) is kept and left to its maker.
    if (!QX::LogSystem::instancePtr()) {
        logSystem = new QX::LogSystem();
        note("+", "LogSystem");
    }

    QX::log("Init EngineAllocators ...");
    engineAllocators = new QX::EngineAllocators();
    engineAllocators->init();
    note("+", "EngineAllocators");

    QX::log("Init LexBindedFunctionManager...");
    lexBindedFunctionManager = new QX::LexBindedFunctionManager();
    note("+", "LexBindedFunctionManager");

    QX::log("Init JobManager...");
    jobManager = new QX::JobManager();
    note("+", "JobManager");

    QX::log("Init TimerManager...");
    timerManager = new QX::TimerManager();
    note("+", "TimerManager");

    QX::log("Init FileSystem...");
    fileSystem = new QX::FileSystem();
    note("+", "FileSystem");

    QX::log("Init TextManager...");
    new QX::TextManager();  // reached and deleted through its singleton
    note("+", "TextManager");

    QX::log("Init ConfigManager...");
    configManager = new QX::ConfigManager();
    note("+", "ConfigManager");

    QX::log("Init RenderSystem...");
    renderSystem = new QX::RenderSystem(this);  // its device comes once the window exists
    note("+", "RenderSystem");
    QX::log("Init SoundManager...");
    soundManager = new QX::SoundManager();
    note("+", "SoundManager");
    resourceGroupManager = new QX::ResourceGroupManager();
    note("+", "ResourceGroupManager");

    QX::log("Init ParticleSystem...");
    particleSystem = new QX::ParticleSystem();
    note("+", "ParticleSystem");

    QX::log("Init InputManager...");
    inputManager = new QX::InputManager(this);
    note("+", "InputManager");

    QX::log("Init SpriteManager...");
    spriteManager = new QX::SpriteManager<QX::Sprite>();
    note("+", "SpriteManager<Sprite>");
    fastSpriteManager = new QX::SpriteManager<QX::FastSprite>();
    note("+", "SpriteManager<FastSprite>");
    QX::log("Init TextureManager...");
    textureManager = new QX::TextureManager();
    note("+", "TextureManager");

    QX::log("Init UIManager...");
    uiManager = new QX::UIManager();
    note("+", "UIManager");

    QX::log("Init UIFontManager...");
    new QX::UIFontManager();  // reached and deleted through its singleton
    note("+", "UIFontManager");
    QX::log("Init VideoSurfaceStreame...");
    videoSurfaceStreamer = new QX::VideoSurfaceStreamer();  // starts the movie decoding thread
    note("+", "VideoSurfaceStreamer");
    QX::log("Init VideoPlayer...");
    videoPlayer = new QX::VideoPlayer();
    note("+", "VideoPlayer");
    xmlCachedFilesManager = new QX::XmlCachedFilesManager();
    note("+", "XmlCachedFilesManager");
    fileSystem->loadFileLists();

    running = true;
    activate();
}

void Application::shutdown() {
    if (jobManager) jobManager->clear();
    onShutdown();
    running = false;
    delete systemFont;
    systemFont = nullptr;
    if (renderSystem) renderSystem->releasePrimitiveBuffers();
    deleteManagers();
}

// The end order: nothing is deleted while another manager may still reach it.
void Application::deleteManagers() {
    running = false;
    destroy(videoPlayer, "VideoPlayer");
    destroy(videoSurfaceStreamer, "VideoSurfaceStreamer");  // its thread is joined
    destroy(uiManager, "UIManager");
    if (QX::UIFontManager* fonts = QX::UIFontManager::instancePtr()) destroy(fonts, "UIFontManager");
    destroy(particleSystem, "ParticleSystem");
    destroy(spriteManager, "SpriteManager<Sprite>");
    destroy(fastSpriteManager, "SpriteManager<FastSprite>");
    destroy(textureManager, "TextureManager");
    destroy(soundManager, "SoundManager");
    destroy(renderSystem, "RenderSystem");
    destroy(resourceGroupManager, "ResourceGroupManager");
    destroy(inputManager, "InputManager");
    destroy(configManager, "ConfigManager");
    destroy(fileSystem, "FileSystem");
    if (QX::TextManager* texts = QX::TextManager::instancePtr()) destroy(texts, "TextManager");
    destroy(timerManager, "TimerManager");
    destroy(jobManager, "JobManager");
    destroy(objectFactory, "ObjectFactory");
    destroy(logSystem, "LogSystem");
    destroy(lexBindedFunctionManager, "LexBindedFunctionManager");
    destroy(xmlCachedFilesManager, "XmlCachedFilesManager");
    destroy(engineAllocators, "EngineAllocators");
    destroy(benchmarker, "Benchmarker");
}

bool Application::hasQueuedMovies() const {
    if (videoPlayer) return videoPlayer->hasMovies();
    return false;
}

void Application::tick() {
    if (!running || !active) return;
    if (videoPlayer) videoPlayer->update();
    timerManager->tick();
    if (QX::MouseDevice* mouse = inputManager->mouse()) mouse->poll();
    if (QX::KeyboardDevice* keyboard = inputManager->keyboard()) keyboard->update();
    particleSystem->update();
    if (jobManager->update() == 0) {
        soundManager->update();
        if (hasQueuedMovies()) return;
        uiManager->update();
        update();
    } else {
        updateLoading();
    }
}

void Application::renderFrame() {
    if (!running || !active) return;
    if (jobManager->update() > 0) {
        renderLoadingScreen();
    } else if (hasQueuedMovies()) {
        videoPlayer->render();
    } else {
        render();
    }
}

void Application::renderLoadingScreen() {
    // A lost device that cannot be reset yet skips the frame: nothing drawn, no end, no present.
    if (!renderSystem || !renderSystem->beginScene()) return;
    const float frame = timerManager ? timerManager->frameTime() : 0.0f;
    const float dt = frame < 0.1f ? frame : 0.1f;
    const std::string fps = QX::formatString("FPS %f", dt > 0.0f ? 1.0f / dt : 0.0f);
    if (systemFont) {
        systemFont->drawText(QX::Vector2f(0, 0), fps, 1.0f, QX::kWhite);
        systemFont->drawText(QX::Vector2f(0, 20), "Loading...", 1.0f, QX::kWhite);
    }
    renderSystem->endScene();
    renderSystem->present();
}

QX::Vector2i Application::clientSize() const {
    return windowInfo ? QX::Vector2i{windowInfo->width, windowInfo->height} : QX::Vector2i{};
}

std::unique_ptr<QX::Platform::RenderBackend> Application::createRenderBackend() {
    if (!windowInfo || !windowInfo->window) return nullptr;
    return QX::Platform::createGLRenderBackend(windowInfo->window->sdlWindow());
}

void Application::beforeScreenBlit(QX::Vector2f&, QX::Vector2f&) {}

void Application::afterScreenBlit(float) {}

void Application::activate() {
    active = true;
    setListenerGain(1.0f);
}

void Application::deactivate() {
    active = false;
    setListenerGain(0.0f);
}

void Application::setListenerGain(float gain) {
    // The sound manager takes its lock and touches the listener only while its device is open.
    mListenerGain = gain;
    if (soundManager) soundManager->applyListenerGain(gain > 0.0f);
}
