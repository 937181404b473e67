// A generated movie played on OpenGL and read back: the frame of a known time fitted with bars, its
// subtitle and the skip caption; the sound track heard through the loopback device; a click on the
// caption skips it; and the 640 x 360 movie's texture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "platform/sdl/mouse.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite_manager.h"
#include "support/font_fixtures.h"
#include "support/gl_window_host.h"
#include "support/movie_fixture.h"
#include "support/sound_world.h"
#include "render/texture_manager.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"
#include "media/video_player.h"
#include "media/video_surface.h"
#include "media/video_surface_streamer.h"

namespace {

using MovieTool::Rgb;
using QXTest::FakeClock;

constexpr int kW = 256, kH = 192;

// The window; it keeps what the end of each scene showed, read before the present.
class WindowHost : public QXTest::GLWindowHost {
public:
    WindowHost() : GLWindowHost("movie test", kW, kH) {}
    void afterScreenBlit(float) override { shown = QXTest::readWindow(QX::RenderSystem::instance(), 0, 0, kW, kH); }
    Rgb at(int x, int y) const {
        const uint32_t p = shown[size_t(y) * kW + x];
        return Rgb{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    }
    int countOf(Rgb colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == colour;
        return n;
    }
    std::vector<uint32_t> shown;
};

struct NoMouse : QX::Platform::MouseSource {
    bool read(QX::Platform::MouseState&) override { return true; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

class VideoPlayerDisplayTest : public QXTest::DisplayTest {
protected:
    VideoPlayerDisplayTest() : config(QXTest::platformOfSize({kW, kH}), "en") { allocators.init(); }
    QXTest::MemoryFileSystem& files() { return sound.files(); }
    void addFont(const std::string& name, int w, int h) {
        files().addFile(name, QXTest::monospaceFontFile(name + "_png", 32, 126, w, h));
        files().addFile(name + "_png", QXTest::whitePng(uint32_t(16 * w), uint32_t(6 * h)));
    }
    bool start() {
        rs = host.createRenderSystem();
        if (!rs) return false;
        textures = std::make_unique<QX::TextureManager>();
        sprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
        fastSprites = std::make_unique<QX::SpriteManager<QX::FastSprite>>();
        texts = std::make_unique<QX::TextManager>();
        fonts = std::make_unique<QX::UIFontManager>();
        streamer = std::make_unique<QX::VideoSurfaceStreamer>(QXTest::handDrivenStreamerSettings());
        input = std::make_unique<QX::InputManager>(nullptr);
        input->startDevices(&mouseSource, nullptr);
        player = std::make_unique<QX::VideoPlayer>();

        addFont("system_font_fnt", 8, 12);
        files().addFile("font_presets_lua",
                        "Skip = { font = 'system_font_fnt', color = { 0, 255, 0, 255 } }\n"
                        "Sub = { font = 'system_font_fnt', halign = 1, valign = 1, color = { 255, 0, 255, 255 } }\n");
        files().addFile("strings_xml",
                        "<root><x><text>SKIP</text><translate>SKIP</translate></x>"
                        "<x><text>SUB1</text><translate>Hello</translate></x></root>",
                        "en");
        texts->loadStrings("strings_xml", "localization");
        return true;
    }
    void TearDown() override {
        player.reset();
        streamer.reset();
        input.reset();
        fonts.reset();
        sprites.reset();
        fastSprites.reset();
        textures.reset();
        texts.reset();
        rs.reset();
    }
    // Moves the movie clock to `seconds` and runs passes until the frames due are decoded.
    void playTo(QX::VideoSurface* s, double seconds) {
        const double step = 0.01;
        for (double t = s->movieTime(); t + step <= seconds + 1e-9; t += step) {
            FakeClock::advanceSeconds(step);
            streamer->decodePass();
        }
        for (int i = 0; i < 10; ++i) streamer->decodePass();
    }

    QXTest::LogCapture log;
    QX::EngineAllocators allocators;
    QX::ConfigManager config;
    QXTest::SoundWorld sound;
    WindowHost host;
    NoMouse mouseSource;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> sprites;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSprites;
    std::unique_ptr<QX::TextManager> texts;
    std::unique_ptr<QX::UIFontManager> fonts;
    std::unique_ptr<QX::VideoSurfaceStreamer> streamer;
    std::unique_ptr<QX::InputManager> input;
    std::unique_ptr<QX::VideoPlayer> player;
};

TEST_F(VideoPlayerDisplayTest, AMoviePlaysWithItsPictureSubtitleCaptionAndSoundAndAClickSkipsIt) {
    ASSERT_TRUE(start());
    MovieTool::MovieSpec spec;
    spec.pictureWidth = 64;
    spec.pictureHeight = 36;
    spec.frames = 25;
    spec.sound = true;
    files().addFile("intro_ogv", QXTest::movieBytes(spec));
    files().addFile("intro_snd", QXTest::toString(MovieTool::encodeSoundTrack(2.0, 44100, 441.0)));
    files().addFile("intro_xml",
                    "<root><Movie><VideoFilename v=\"intro_ogv\"/><SoundTrackFilename v=\"intro_snd\"/>"
                    "<fontPresetFile v=\"font_presets_lua\"/><fontPresetTable v=\"Skip\"/>"
                    "<FontProperties><FontPresetFile v=\"font_presets_lua\"/><FontPresetTable v=\"Sub\"/>"
                    "</FontProperties><Subtitles><v0><beg v=\"0\"/><end v=\"3\"/><text v=\"SUB1\"/></v0>"
                    "</Subtitles></Movie></root>");
    ASSERT_EQ(player->addMovie("intro_xml"), 0u);
    EXPECT_TRUE(player->hasMovies());

    player->update();  // starts the movie and its sound track
    QX::VideoSurface* s = player->slot(0).stream;
    ASSERT_NE(s, nullptr);
    // At 0.13 s frames 0 to 3 are due: the fourth frame shows.
    playTo(s, 0.13);
    ASSERT_EQ(s->frameCount(), 4u);
    player->render();  // the texture is made and the frame written at the end of this scene
    player->render();
    ASSERT_FALSE(host.shown.empty());

    // 64 x 36 in 256 x 192: 256 x 144 with 24-pixel bars above and below.
    EXPECT_EQ(host.at(128, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(host.at(128, 181), (Rgb{0, 0, 0}));
    const Rgb white = host.at(40, 50), body = host.at(230, 150);
    EXPECT_TRUE(MovieTool::closeTo(white, Rgb{255, 255, 255}, 24));
    EXPECT_TRUE(MovieTool::closeTo(body, MovieTool::frameColour(3), 24))
        << int(body.r) << "," << int(body.g) << "," << int(body.b);
    // The subtitle in the bottom box, the caption at the upper right (x from 256 - 64 - 32).
    EXPECT_GT(host.countOf(Rgb{255, 0, 255}, 0, 64, kW, kH), 40);
    EXPECT_GT(host.countOf(Rgb{0, 255, 0}, 160, 64, 192, 76), 40);
    EXPECT_EQ(host.countOf(Rgb{0, 255, 0}, 0, 0, 150, kH), 0);

    // The sound track plays through the loopback device.
    const uint32_t handle = player->slot(0).soundHandle;
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(sound.sounds().isPlaying(handle));
    sound.sounds().update();
    EXPECT_GT(sound.render(), 0.05);

    // A later time shows a later frame.
    playTo(s, 0.33);
    ASSERT_EQ(s->frameCount(), 9u);
    player->render();  // frames reach the texture at the end of the scene: the next one shows it
    player->render();
    EXPECT_TRUE(MovieTool::closeTo(host.at(230, 150), MovieTool::frameColour(8), 24));

    // A fresh left press on the caption skips: picture and sound end at once.
    QX::MouseDevice& mouse = *input->mouse();
    mouse.x = 176;
    mouse.y = 70;
    mouse.leftButton = 0x80;
    mouse.previousLeftButton = 0;
    player->update();
    EXPECT_FALSE(player->hasMovies());
    EXPECT_FALSE(sound.sounds().isPlaying(handle));
    EXPECT_EQ(streamer->streamCount(), 0u);
    sound.sounds().update();
    sound.render();
    EXPECT_LT(sound.render(), 0.01);
}

TEST_F(VideoPlayerDisplayTest, A640x360MovieGetsA1024x512TextureShowingTheFrameTopLeft) {
    ASSERT_TRUE(start());
    MovieTool::MovieSpec spec;
    spec.pictureWidth = 640;
    spec.pictureHeight = 360;
    spec.frames = 2;
    spec.quality = 20;
    files().addFile("big_ogv", QXTest::movieBytes(spec));
    QX::VideoSurface* s = streamer->openStream("big_ogv");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->texture(), nullptr);
    EXPECT_EQ(s->texture()->getWidth(), 1024u);
    EXPECT_EQ(s->texture()->getHeight(), 512u);
    EXPECT_FLOAT_EQ(s->getFrameSize().x, 640.0f);
    EXPECT_FLOAT_EQ(s->getFrameSize().y, 360.0f);
    playTo(s, 0.05);
    ASSERT_EQ(s->frameCount(), 2u);
    // Drawn at 1:4 into the 256 x 192 screen: 160 x 90 at the top left.
    s->setFrameRect({0, 0}, {160, 90});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(rs->beginScene());
        s->render();
        rs->endScene();
        rs->getDevice()->present();
    }
    EXPECT_FALSE(s->isFrameReady());  // written into the texture
    EXPECT_TRUE(MovieTool::closeTo(host.at(20, 20), Rgb{255, 255, 255}, 24));
    EXPECT_TRUE(MovieTool::closeTo(host.at(150, 80), MovieTool::frameColour(1), 24));
    EXPECT_EQ(host.at(200, 150), (Rgb{0, 0, 0}));
    streamer->closeStream(s);
}

}  // namespace
