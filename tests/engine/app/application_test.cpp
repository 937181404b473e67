// The application frame: the managers' start and end orders, and the tick and frame gating.
#include "app/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/job_manager.h"
#include "base/log_system.h"
#include "base/timer_manager.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "files/xml_cached_files_manager.h"
#include "input/input_manager_win_mac.h"
#include "media/video_player.h"
#include "media/video_surface_streamer.h"
#include "memory/engine_allocators.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "platform/posix/clock.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "script/lex_binder.h"
#include "sound_system/resource_group_manager.h"
#include "sound_system/sound_manager.h"
#include "sprite/fast_sprite.h"
#include "sprite/font.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "support/test_support.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"
#include "ui/ui_manager.h"

namespace {

// The tests construct a real Application, which starts the engine's managers in its constructor
// and ends them in shutdown or, failing that, in its destructor. CountingApp overrides the
// per-frame hooks with counters, so a test can call tick and renderFrame by hand and see which
// path was taken. Journal records the start and end of managers, and initLines filters the
// captured log. The managers are process-wide singletons and gApplication is a global, so each
// test must leave them empty for the next. A Journal or LogCapture has to exist before the
// application whose start it observes.
class CountingApp : public Application {
public:
    void update() override { ++updates; }
    void render() override { ++renders; }
    void updateLoading() override { ++loadingUpdates; }
    void renderLoadingScreen() override { ++loadingRenders; }
    void onShutdown() override {
        // Every manager still exists here.
        managersAliveAtShutdown = QX::TimerManager::instancePtr() && QX::UIManager::instancePtr() &&
                                  QX::InputManager::instancePtr() && QX::ConfigManager::instancePtr();
    }
    int updates = 0, renders = 0, loadingUpdates = 0, loadingRenders = 0;
    // Starts as false, so the check also fails if shutdown never calls the hook.
    bool managersAliveAtShutdown = false;
};

// Installs a process-wide callback that captures this object, so only one Journal can listen at a
// time and the destructor must clear the callback before the entries go away. Declare it outside
// the application's scope: the end entries are written while the application is being torn down,
// and the journal has to outlive that.
struct Journal {
    Journal() {
        Application::setManagerJournal([this](const std::string& e) { entries.push_back(e); });
    }
    ~Journal() { Application::setManagerJournal(nullptr); }
    std::vector<std::string> entries;
};

// Keeps the lines that begin with "Init ". Calling rfind with position 0 lets a match start only
// at the first character, so a line with the word further in is dropped.
std::vector<std::string> initLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.rfind("Init ", 0) == 0; });
    return out;
}

// Holds a job open for 200 ms, long enough for the test thread to tick and draw once while the job
// is still running.
void sleeper() { QX::Platform::sleepMilliseconds(200); }

}  // namespace

TEST(ApplicationTest, ManagersStartAndEndInTheirOrders) {
    Journal journal;
    // The capture installs a log system before the application is built, so the application adopts
    // it and creates none. That is why the journal below has no LogSystem entries.
    QXTest::LogCapture log;
    {
        CountingApp app;
        // The lines are compared character for character, so changing the wording or spacing of a
        // start message fails here. There are 17 lines against 22 starts in the journal:
        // Benchmarker, ObjectFactory, ResourceGroupManager and XmlCachedFilesManager have no line,
        // and the two sprite managers share one.
        EXPECT_EQ(initLines(log.lines()),
                  (std::vector<std::string>{
                      "Init EngineAllocators ...", "Init LexBindedFunctionManager...", "Init JobManager...",
                      "Init TimerManager...", "Init FileSystem...", "Init TextManager...", "Init ConfigManager...",
                      "Init RenderSystem...", "Init SoundManager...", "Init ParticleSystem...", "Init InputManager...",
                      "Init SpriteManager...", "Init TextureManager...", "Init UIManager...", "Init UIFontManager...",
                      "Init VideoSurfaceStreame...", "Init VideoPlayer..."}));
        EXPECT_TRUE(app.running);
        EXPECT_TRUE(app.active);
        EXPECT_FALSE(app.quitRequested);
        EXPECT_EQ(gApplication, &app);
        EXPECT_EQ(app.configManager->vertexFormat, 21u);
        // The strings of the language and the loading screen's system font, from the demo content.
        EXPECT_EQ(QX::TextManager::instance().getText("menu_new_game"), u"New game");
        ASSERT_NE(app.systemFont, nullptr);
        EXPECT_EQ(app.systemFont->slotCount, 95u);
        // One placed glyph for each character, dots included: 7 letters and 3 dots.
        EXPECT_EQ(app.systemFont->placeText({0, 20}, "Loading...", 1.0f).size(), 10u);
        ASSERT_NE(app.configManager->currentPlatform, nullptr);
        EXPECT_EQ(app.configManager->currentPlatform->resolution, (QX::Vector2i{1680, 1050}));
        EXPECT_EQ(app.windowInfo->hideSystemCursor, 0);
        EXPECT_EQ(app.logSystem, nullptr);  // the capture's log system is used, not replaced
        EXPECT_EQ(QX::ResourceGroupManager::instance().groupCount(), 0u);

        // The singletons are already gone when this returns, although the application object
        // itself lives on to the end of the block.
        app.shutdown();
        EXPECT_TRUE(app.managersAliveAtShutdown);
        EXPECT_FALSE(app.running);
        EXPECT_EQ(QX::UIManager::instancePtr(), nullptr);
        EXPECT_EQ(QX::TimerManager::instancePtr(), nullptr);
        EXPECT_EQ(QX::LexBindedFunctionManager::instancePtr(), nullptr);
        EXPECT_EQ(QX::Benchmarker::instancePtr(), nullptr);
    }
    // The end order is a list of its own, not the start order reversed. UIManager ends before
    // UIFontManager although it started first, and XmlCachedFilesManager starts last but ends
    // third from last. A new manager therefore needs a place chosen in both orders. The journal is
    // read after the application is destroyed, so it also shows that the destructor does not end a
    // second time what shutdown has ended: 22 starts, 22 ends.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"+Benchmarker",
                                                         "+ObjectFactory",
                                                         "+EngineAllocators",
                                                         "+LexBindedFunctionManager",
                                                         "+JobManager",
                                                         "+TimerManager",
                                                         "+FileSystem",
                                                         "+TextManager",
                                                         "+ConfigManager",
                                                         "+RenderSystem",
                                                         "+SoundManager",
                                                         "+ResourceGroupManager",
                                                         "+ParticleSystem",
                                                         "+InputManager",
                                                         "+SpriteManager<Sprite>",
                                                         "+SpriteManager<FastSprite>",
                                                         "+TextureManager",
                                                         "+UIManager",
                                                         "+UIFontManager",
                                                         "+VideoSurfaceStreamer",
                                                         "+VideoPlayer",
                                                         "+XmlCachedFilesManager",
                                                         "-VideoPlayer",
                                                         "-VideoSurfaceStreamer",
                                                         "-UIManager",
                                                         "-UIFontManager",
                                                         "-ParticleSystem",
                                                         "-SpriteManager<Sprite>",
                                                         "-SpriteManager<FastSprite>",
                                                         "-TextureManager",
                                                         "-SoundManager",
                                                         "-RenderSystem",
                                                         "-ResourceGroupManager",
                                                         "-InputManager",
                                                         "-ConfigManager",
                                                         "-FileSystem",
                                                         "-TextManager",
                                                         "-TimerManager",
                                                         "-JobManager",
                                                         "-ObjectFactory",
                                                         "-LexBindedFunctionManager",
                                                         "-XmlCachedFilesManager",
                                                         "-EngineAllocators",
                                                         "-Benchmarker"}));
    EXPECT_EQ(gApplication, nullptr);
}

TEST(ApplicationTest, AnApplicationWithoutALogSystemMakesAndDeletesItsOwn) {
    // A log system left behind by an earlier test would be adopted, and the application would then
    // have none of its own to check. Hence an assertion that stops the test.
    ASSERT_EQ(QX::LogSystem::instancePtr(), nullptr);
    Journal journal;
    {
        Application app;
        EXPECT_NE(app.logSystem, nullptr);
        EXPECT_EQ(QX::LogSystem::instancePtr(), app.logSystem.get());
    }  // no shutdown: the destructor still deletes every manager
    EXPECT_EQ(QX::LogSystem::instancePtr(), nullptr);
    EXPECT_EQ(QX::InputManager::instancePtr(), nullptr);
    const auto& e = journal.entries;
    // Gives the position of an entry, or the list's size if it is absent. An absent entry on the
    // left of a comparison makes it fail, but on the right it could let it pass. Each LogSystem
    // entry is used once on either side, so a missing one is caught.
    const auto at = [&](const char* s) { return std::find(e.begin(), e.end(), s) - e.begin(); };
    EXPECT_LT(at("+Benchmarker"), at("+LogSystem"));
    EXPECT_LT(at("+LogSystem"), at("+LexBindedFunctionManager"));
    EXPECT_LT(at("-JobManager"), at("-LogSystem"));
    EXPECT_LT(at("-LogSystem"), at("-LexBindedFunctionManager"));
}

TEST(ApplicationTest, EachManagerFieldIsTheObjectItsSingletonReaches) {
    // Built without a LogCapture on purpose: with one, the logSystem field would be null and its
    // row below would fail.
    Application app;
    // The pointers are stored as const void* so that unrelated manager types fit in one table. The
    // 23 rows are the 22 managers of the journal in the first test plus the log system. Both
    // pointers are read once, while the application is alive.
    const std::pair<const char*, std::pair<const void*, const void*>> managers[] = {
        {"Benchmarker", {app.benchmarker.get(), QX::Benchmarker::instancePtr()}},
        {"EngineAllocators", {app.engineAllocators.get(), QX::EngineAllocators::instancePtr()}},
        {"XmlCachedFilesManager", {app.xmlCachedFilesManager.get(), QX::XmlCachedFilesManager::instancePtr()}},
        {"LexBindedFunctionManager", {app.lexBindedFunctionManager.get(), QX::LexBindedFunctionManager::instancePtr()}},
        {"LogSystem", {app.logSystem.get(), QX::LogSystem::instancePtr()}},
        {"ObjectFactory", {app.objectFactory.get(), QX::ObjectFactory::instancePtr()}},
        {"JobManager", {app.jobManager.get(), QX::JobManager::instancePtr()}},
        {"TimerManager", {app.timerManager.get(), QX::TimerManager::instancePtr()}},
        {"TextManager", {app.textManager.get(), QX::TextManager::instancePtr()}},
        {"FileSystem", {app.fileSystem.get(), QX::FileSystem::instancePtr()}},
        {"ConfigManager", {app.configManager.get(), QX::ConfigManager::instancePtr()}},
        {"InputManager", {app.inputManager.get(), QX::InputManager::instancePtr()}},
        {"ResourceGroupManager", {app.resourceGroupManager.get(), QX::ResourceGroupManager::instancePtr()}},
        {"RenderSystem", {app.renderSystem.get(), QX::RenderSystem::instancePtr()}},
        {"SoundManager", {app.soundManager.get(), QX::SoundManager::instancePtr()}},
        {"TextureManager", {app.textureManager.get(), QX::TextureManager::instancePtr()}},
        {"SpriteManager<FastSprite>", {app.fastSpriteManager.get(), QX::SpriteManager<QX::FastSprite>::instancePtr()}},
        {"SpriteManager<Sprite>", {app.spriteManager.get(), QX::SpriteManager<QX::Sprite>::instancePtr()}},
        {"ParticleSystem", {app.particleSystem.get(), QX::ParticleSystem::instancePtr()}},
        {"UIFontManager", {app.uiFontManager.get(), QX::UIFontManager::instancePtr()}},
        {"UIManager", {app.uiManager.get(), QX::UIManager::instancePtr()}},
        {"VideoSurfaceStreamer", {app.videoSurfaceStreamer.get(), QX::VideoSurfaceStreamer::instancePtr()}},
        {"VideoPlayer", {app.videoPlayer.get(), QX::VideoPlayer::instancePtr()}},
    };
    for (const auto& [manager, objects] : managers) {
        SCOPED_TRACE(manager);
        // Checked separately because two null pointers would compare equal and hide a manager that
        // was never created.
        EXPECT_NE(objects.first, nullptr);
        EXPECT_EQ(objects.first, objects.second);
    }
}

TEST(ApplicationTest, AStartThatFailsPartWayEndsWhatItStartedInTheEndOrder) {
    // No "config.lua" in the content folder: the configuration's assertion fails (and throws here).
    const std::string content = QX::contentFolder();
    QXTest::TempDir empty;
    // The content folder is global state that later tests read, so the old value is saved above
    // and put back below. The path is given with a trailing slash.
    QX::setContentFolder(empty.path() + "/");
    Journal journal;
    QXTest::LogCapture log;
    // C++ does not run the destructor of an object whose constructor throws, so the managers
    // already started must be ended by the constructor's own unwinding. EXPECT_THROW does not
    // leave the test on failure, which means the content folder is restored either way.
    EXPECT_THROW(Application app, QXTest::AssertionFailure);
    QX::setContentFolder(content);

    // ConfigManager has neither a start nor an end entry, because it failed before its start was
    // recorded. The eight managers before it end in the same relative order as in a full shutdown,
    // so FileSystem still goes before TextManager although it started earlier.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{
                  "+Benchmarker", "+ObjectFactory", "+EngineAllocators", "+LexBindedFunctionManager", "+JobManager",
                  "+TimerManager", "+FileSystem", "+TextManager", "-FileSystem", "-TextManager", "-TimerManager",
                  "-JobManager", "-ObjectFactory", "-LexBindedFunctionManager", "-EngineAllocators", "-Benchmarker"}));
    EXPECT_EQ(gApplication, nullptr);
    EXPECT_EQ(QX::FileSystem::instancePtr(), nullptr);
    EXPECT_EQ(QX::TextManager::instancePtr(), nullptr);
    EXPECT_EQ(QX::Benchmarker::instancePtr(), nullptr);
}

TEST(ApplicationTest, NothingTicksOrDrawsUnlessRunningAndActive) {
    CountingApp app;
    app.inputManager->startDevices();
    // Covers the three states in which at least one flag is false. Both flags are needed, for
    // ticking as well as for drawing.
    for (auto [running, active] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        app.running = running;
        app.active = active;
        app.tick();
        app.renderFrame();
    }
    // The counters only ever grow from 0, so a sum of 0 proves that each of them is 0.
    EXPECT_EQ(app.updates + app.renders + app.loadingUpdates + app.loadingRenders, 0);
    app.running = app.active = true;
    app.tick();
    app.renderFrame();
    EXPECT_EQ(app.updates, 1);
    EXPECT_EQ(app.renders, 1);
    app.shutdown();
}

TEST(ApplicationTest, RunningJobsReplaceTheGameWithTheLoadingScreen) {
    CountingApp app;
    QX::Job* job = app.jobManager->addJob(new QX::Function<QX::Dummy>(&sleeper));
    // A started job may not have reached its function yet, so the loop below waits until it is
    // seen running. It also stops on hasRun, otherwise a job that finished between two polls would
    // keep it waiting forever.
    job->start();
    while (!job->running() && !job->hasRun()) QX::Platform::sleepMilliseconds(1);
    app.tick();
    app.renderFrame();
    EXPECT_EQ(app.loadingUpdates, 1);
    EXPECT_EQ(app.loadingRenders, 1);
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(app.renders, 0);
    app.shutdown();  // waits for the job
    // Waiting for the job during shutdown must not run a game update once the job is done.
    EXPECT_EQ(app.updates, 0);
}

// The frame time is measured from the last tick that read the clock. The first tick sets that
// starting point, and the 250 ms sleep then falls between it and the tick after activate. If the
// inactive tick read the clock too, the last frame would be close to zero. The limit of 0.245 s
// leaves 5 ms for timer inaccuracy.
TEST(ApplicationTest, TheFirstFrameAfterAPauseCoversTheWholePause) {
    CountingApp app;
    app.tick();
    app.deactivate();
    QX::Platform::sleepMilliseconds(250);
    app.tick();  // inactive: the clock is not read
    app.activate();
    app.tick();
    EXPECT_GE(QX::TimerManager::instance().frameTime(), 0.245f);
    app.shutdown();
}

// Deactivating mutes through the listener gain, 1 to 0, and activating brings it back to 1. No
// shutdown call is needed here, since the destructor ends the managers.
TEST(ApplicationTest, ActivationSwitchesTheSound) {
    Application app;
    EXPECT_FLOAT_EQ(app.listenerGain(), 1.0f);  // the engine start activates
    app.deactivate();
    EXPECT_FALSE(app.active);
    EXPECT_FLOAT_EQ(app.listenerGain(), 0.0f);
    app.activate();
    EXPECT_TRUE(app.active);
    EXPECT_FLOAT_EQ(app.listenerGain(), 1.0f);
}
