// The managers' start and end, the tick and the render dispatch.
#include "app/application.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/crash_handler.h"
#include "base/job_manager.h"
#include "base/log_system.h"
#include "base/string_utils.h"
#include "base/timer_manager.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "files/xml_cached_files_manager.h"
#include "input/input_manager_win_mac.h"
#include "media/video_player.h"
#include "media/video_surface_streamer.h"
#include "memory/engine_allocators.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "platform/gl/gl_render_device.h"
#include "platform/sdl/window.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "script/lex_binder.h"
#include "sound_system/resource_group_manager.h"
#include "sound_system/sound_manager.h"
#include "sprite/fast_sprite.h"
#include "sprite/font.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"
#include "ui/ui_manager.h"

Application* gApplication = nullptr;

namespace {

std::function<void(const std::string&)>& journal() {
    static std::function<void(const std::string&)> j;
    return j;
}

void note(const char* sign, const char* manager) {
    if (journal()) journal()(std::string(sign) + manager);
}

// Makes a manager and notes its start.
template <typename T, typename... Args>
void create(std::unique_ptr<T>& field, const char* manager, Args&&... args) {
    field = std::make_unique<T>(std::forward<Args>(args)...);
    note("+", manager);
}

// Ends a manager, if it is there, and notes its end.
template <typename T>
void destroy(std::unique_ptr<T>& field, const char* manager) {
    if (!field) return;
    field.reset();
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
    windowInfo = std::make_unique<WindowInfo>();
    windowInfo->hideSystemCursor = 0;

    try {
        // 4. The managers.
        initEngine();

        // 5. The package map is loaded a second time: the same scripts refill the same entries.
        fileSystem->loadFileLists();
        // 6. The localised strings.
        QX::TextManager::instance().loadLocale();
        // 7. The vertex format of the sprite batch.
        configManager->vertexFormat = 21;
        // 8. The system font of the loading screen.
        systemFont = std::make_unique<QX::Font>();
        systemFont->load("system_font_fnt");
    } catch (...) {
        // A start that fails part-way (an assertion that throws) ends what it started, in the end order,
        // and leaves no global pointing at the unfinished object.
        systemFont.reset();
        deleteManagers();
        if (gApplication == this) gApplication = nullptr;
        throw;
    }
}

Application::~Application() {
    // An application ended without shutdown still gives its font back.
    systemFont.reset();
    deleteManagers();
    windowInfo.reset();
    if (gApplication == this) gApplication = nullptr;
}

// The start order, step by step; each step's managers end in its end step below.
void Application::initEngine() {
    startBenchmarker();
    startObjectFactoryAndLog();
    startAllocators();
    startScriptBindings();
    startServices();
    startDevices();
    startParticles();
    startInput();
    startSprites();
    startUserInterface();
    startMovies();
    startXmlCache();
    fileSystem->loadFileLists();

    running = true;
    activate();
}

void Application::shutdown() {
    if (jobManager) jobManager->clear();
    onShutdown();
    running = false;
    systemFont.reset();
    if (renderSystem) renderSystem->releasePrimitiveBuffers();
    deleteManagers();
}

// The end order: nothing is deleted while another manager may still reach it.
void Application::deleteManagers() {
    running = false;
    endMovies();
    endUserInterface();
    endParticles();
    endSprites();
    endDevices();
    endInput();
    endServices();
    endObjectFactoryAndLog();
    endScriptBindings();
    endXmlCache();
    endAllocators();
    endBenchmarker();
}

// Each start step, then its end step.

void Application::startBenchmarker() { create(benchmarker, "Benchmarker"); }

void Application::endBenchmarker() { destroy(benchmarker, "Benchmarker"); }

void Application::startObjectFactoryAndLog() {
    create(objectFactory, "ObjectFactory");
    // A log system made before the application (a tool or a test) is kept and left to its maker.
    if (!QX::LogSystem::instancePtr()) create(logSystem, "LogSystem");
}

void Application::endObjectFactoryAndLog() {
    destroy(objectFactory, "ObjectFactory");
    destroy(logSystem, "LogSystem");
}

void Application::startAllocators() {
    QX::log("Init EngineAllocators ...");
    engineAllocators = std::make_unique<QX::EngineAllocators>();
    engineAllocators->init();
    note("+", "EngineAllocators");
}

void Application::endAllocators() { destroy(engineAllocators, "EngineAllocators"); }

void Application::startScriptBindings() {
    QX::log("Init LexBindedFunctionManager...");
    create(lexBindedFunctionManager, "LexBindedFunctionManager");
}

void Application::endScriptBindings() { destroy(lexBindedFunctionManager, "LexBindedFunctionManager"); }

void Application::startServices() {
    QX::log("Init JobManager...");
    create(jobManager, "JobManager");
    QX::log("Init TimerManager...");
    create(timerManager, "TimerManager");
    QX::log("Init FileSystem...");
    create(fileSystem, "FileSystem");
    QX::log("Init TextManager...");
    create(textManager, "TextManager");
    QX::log("Init ConfigManager...");
    create(configManager, "ConfigManager");
}

void Application::endServices() {
    destroy(configManager, "ConfigManager");
    destroy(fileSystem, "FileSystem");
    destroy(textManager, "TextManager");
    destroy(timerManager, "TimerManager");
    destroy(jobManager, "JobManager");
}

void Application::startDevices() {
    QX::log("Init RenderSystem...");
    create(renderSystem, "RenderSystem", this);  // its device comes once the window exists
    // The program's frames go straight into the window wherever no effect needs a picture of the scene.
    if (renderSystem) renderSystem->setOnePass(true);
    QX::log("Init SoundManager...");
    create(soundManager, "SoundManager");
    create(resourceGroupManager, "ResourceGroupManager");
}

void Application::endDevices() {
    destroy(soundManager, "SoundManager");
    destroy(renderSystem, "RenderSystem");
    destroy(resourceGroupManager, "ResourceGroupManager");
}

void Application::startParticles() {
    QX::log("Init ParticleSystem...");
    create(particleSystem, "ParticleSystem");
}

void Application::endParticles() { destroy(particleSystem, "ParticleSystem"); }

void Application::startInput() {
    QX::log("Init InputManager...");
    create(inputManager, "InputManager", this);
}

void Application::endInput() { destroy(inputManager, "InputManager"); }

void Application::startSprites() {
    QX::log("Init SpriteManager...");
    create(spriteManager, "SpriteManager<Sprite>");
    create(fastSpriteManager, "SpriteManager<FastSprite>");
    QX::log("Init TextureManager...");
    create(textureManager, "TextureManager");
}

void Application::endSprites() {
    destroy(spriteManager, "SpriteManager<Sprite>");
    destroy(fastSpriteManager, "SpriteManager<FastSprite>");
    destroy(textureManager, "TextureManager");
}

void Application::startUserInterface() {
    QX::log("Init UIManager...");
    create(uiManager, "UIManager");
    QX::log("Init UIFontManager...");
    create(uiFontManager, "UIFontManager");
}

void Application::endUserInterface() {
    destroy(uiManager, "UIManager");
    destroy(uiFontManager, "UIFontManager");
}

void Application::startMovies() {
    QX::log("Init VideoSurfaceStreame...");
    QX::VideoSurfaceStreamer::Settings movies;
    movies.isActive = [this] { return active.load(); };            // read on the decoding thread
    create(videoSurfaceStreamer, "VideoSurfaceStreamer", movies);  // starts the movie decoding thread
    QX::log("Init VideoPlayer...");
    create(videoPlayer, "VideoPlayer");
}

void Application::endMovies() {
    destroy(videoPlayer, "VideoPlayer");
    destroy(videoSurfaceStreamer, "VideoSurfaceStreamer");  // its thread is joined
}

void Application::startXmlCache() { create(xmlCachedFilesManager, "XmlCachedFilesManager"); }

void Application::endXmlCache() { destroy(xmlCachedFilesManager, "XmlCachedFilesManager"); }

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
    renderDispatch();
}

void Application::redrawExposed() {
    // An active game draws its next frame in the pump anyway.
    if (!running || active) return;
    renderDispatch();
}

void Application::renderDispatch() {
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
    return QX::Platform::createGLRenderBackend(*windowInfo->window);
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
