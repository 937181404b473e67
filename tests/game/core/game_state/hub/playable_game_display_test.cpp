// The running game on OpenGL with the packed demo content: switched straight to the game state, it
// opens "location01" and draws its background over the window.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "base/timer_manager.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "game/core/app_state_manager.h"
#include "game/core/game_application.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/views/view.h"
#include "script/lua_script_2.h"
#include "input/input_manager_win_mac.h"
#include "platform/sdl/window.h"
#include "render/render_system_dx8.h"
#include "support/gl_window_host.h"
#include "writers/png_writer.h"

namespace {

const std::string kMedia = std::string(QX_TEST_BINARY_DIR) + "/bin/media/";
constexpr int kW = 840, kH = 525;

class ContentFolderScope {
public:
    explicit ContentFolderScope(const std::string& folder) : mOld(QX::contentFolder()) { QX::setContentFolder(folder); }
    ~ContentFolderScope() { QX::setContentFolder(mOld); }

private:
    std::string mOld;
};

uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

class PlayableGameDisplayTest : public QXTest::DisplayTest {};

TEST_F(PlayableGameDisplayTest, EnteringTheGameShowsTheFirstLocation) {
    ContentFolderScope content(kMedia);
    auto app = std::make_unique<GameApplication>();
    app->running = false;
    std::unique_ptr<QX::Platform::Window> window = QX::Platform::Window::create(app->name, {kW, kH});
    ASSERT_NE(window, nullptr);
    app->windowInfo->window = window.get();
    {
        QX::MainWindow mainWindow(*app, *window, nullptr);
        mainWindow.create();
        app->renderSystem->createDevice();
        app->inputManager->startDevices();
        app->init();
        app->running = true;

        HOG::AppStateManager::instance().setState("Game");
        HOG::Game& game = HOG::Game::instance();
        for (int frame = 0; frame < 40; ++frame) {
            app->timerManager->setFrameTime(1.0f / 30.0f);
            app->tick();
            app->renderFrame();
        }
        HOG::View* top = game.getActiveView();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->nameString(), "location01");
        EXPECT_TRUE(top->isLoaded());
        EXPECT_TRUE(top->active);
        // The script API is in the game's script state, and its requests reach this game.
        EXPECT_FALSE(game.isLocked());
        ASSERT_TRUE(game.scriptState().script()->runText("gGame.lock(2)", "=test"));
        EXPECT_TRUE(game.isLocked());

        // One more frame drawn, read before it is shown.
        app->tick();
        QX::RenderSystem& rs = *app->renderSystem;
        ASSERT_TRUE(rs.beginScene());
        game.render();
        rs.endScene();
        const std::vector<uint32_t> pixels = QXTest::readWindow(rs, 0, 0, kW, kH);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kW * kH));
        // The window shows the view's top left quarter: the dusk sky of the painting is blue, the
        // panelling at the bottom brown: the location's picture, not black.
        const uint32_t sky = pixels[static_cast<size_t>(250 * kW + 300)];
        const uint32_t floor = pixels[static_cast<size_t>((kH - 20) * kW + kW / 2)];
        EXPECT_GT(channel(sky, 0), channel(sky, 16)) << std::hex << sky;
        EXPECT_GT(channel(floor, 16), channel(floor, 0)) << std::hex << floor;
        EXPECT_GT(channel(sky, 0) + channel(sky, 8) + channel(sky, 16), 60u) << std::hex << sky;

        std::vector<uint8_t> rgba;
        rgba.reserve(pixels.size() * 4);
        for (uint32_t p : pixels) {
            rgba.push_back(static_cast<uint8_t>(channel(p, 16)));
            rgba.push_back(static_cast<uint8_t>(channel(p, 8)));
            rgba.push_back(static_cast<uint8_t>(channel(p, 0)));
            rgba.push_back(255);
        }
        const QX::PngPicture picture = QX::PngPicture::fromRGBA(rgba.data(), kW, kH);
        std::ofstream(std::string(QX_TEST_BINARY_DIR) + "/game_location01.png", std::ios::binary)
            << QX::encodePng(picture);
        rs.present();
        app->shutdown();
    }
    app.reset();
}

}  // namespace
