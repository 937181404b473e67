// The movie queue on the recording device: refusals, the next movie in slot 0, the fitted frame, the
// skip caption (a fresh press skips, a held button does not; dimmed while hovered), font references
// of refused and finished movies, and the sound track.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "platform/sdl/mouse.h"
#include "sprite/sprite.h"
#include "support/font_fixtures.h"
#include "support/movie_fixture.h"
#include "support/sound_world.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"
#include "media/video_player.h"
#include "media/video_surface.h"
#include "media/video_surface_streamer.h"

namespace {

using QXTest::FakeClock;

// Builds the XML that addMovie reads. Both font references lead to font_presets_lua: table Skip
// for the caption, table Sub for the subtitles. An empty video name gives a description that is
// refused; an empty sound name gives one that is queued without a sound track. The arguments are
// pasted in unescaped, which is what lets subtitles be raw elements.
std::string description(const std::string& video, const std::string& sound = "",
                        const std::string& subtitles = "<v0><beg v=\"0\"/><end v=\"3\"/><text v=\"SUB1\"/></v0>") {
    return "<root><Movie><VideoFilename v=\"" + video + "\"/><SoundTrackFilename v=\"" + sound +
           "\"/><fontPresetFile v=\"font_presets_lua\"/><fontPresetTable v=\"Skip\"/>"
           "<FontProperties><FontPresetFile v=\"font_presets_lua\"/><FontPresetTable v=\"Sub\"/></FontProperties>"
           "<Subtitles>" +
           subtitles + "</Subtitles></Movie></root>";
}

class VideoPlayerTest : public ::testing::Test {
protected:
    // The player takes no arguments, so the streamer and the input manager it works with are made
    // before it, and the files, fonts and strings are in place before a movie is queued.
    VideoPlayerTest() {
        // The sound world's file system is the one in use from here on: every file goes there.
        addFont("system_font_fnt", 10, 20);
        // Differs from the subtitle font in name and size: a queued movie then loads two fonts,
        // and a caption width of 4 x 12 = 48 cannot come from the 10-pixel font, which would give
        // 40.
        addFont("caption_fnt", 12, 16);
        files().addFile("font_presets_lua",
                        "Skip = { font = 'caption_fnt', color = { 200, 100, 50, 255 } }\n"
                        "Sub = { font = 'system_font_fnt', halign = 1 }\n");
        files().addFile("strings_xml",
                        "<root><x><text>SKIP</text><translate>SKIP</translate></x>"
                        "<x><text>SUB1</text><translate>Hello</translate></x></root>",
                        "en");
        world.texts->loadStrings("strings_xml", "localization");
        MovieTool::MovieSpec spec;
        // A 16:9 picture on a 4:3 screen, so fitting it has to leave bars.
        spec.pictureWidth = 64;
        spec.pictureHeight = 36;
        spec.frames = 5;
        files().addFile("wide_ogv", QXTest::movieBytes(spec));
        files().addFile("intro_snd", QXTest::oggTone(44100));
        files().addFile("intro_xml", description("wide_ogv", "intro_snd"));
        files().addFile("second_xml", description("wide_ogv"));
        // An empty video name is refused by addMovie, while the name of an absent file in the next
        // description is accepted and fails only when update opens it.
        files().addFile("empty_video_xml", description(""));
        files().addFile("missing_video_xml", description("nothing_ogv"));
        files().addFile("no_movie_xml", "<root><Film/></root>");

        streamer = std::make_unique<QX::VideoSurfaceStreamer>(QXTest::handDrivenStreamerSettings());
        input = std::make_unique<QX::InputManager>(nullptr);
        input->startDevices(&mouseSource, nullptr);
        player = std::make_unique<QX::VideoPlayer>();
    }
    // The player goes first because its slots point to streams that belong to the streamer. The
    // other members follow in reverse order of declaration, so mouseSource outlives the input
    // manager that was given its address.
    ~VideoPlayerTest() override {
        player.reset();
        streamer.reset();
    }
    QXTest::MemoryFileSystem& files() { return sound.files(); }
    // Characters 32 to 126 are 95 glyphs and fit the 16 x 6 = 96 cells of the sheet. A 12 x 16
    // font gets a picture of 192 x 96.
    void addFont(const std::string& name, int w, int h) {
        files().addFile(name, QXTest::monospaceFontFile(name + "_png", 32, 126, w, h));
        files().addFile(name + "_png", QXTest::whitePng(uint32_t(16 * w), uint32_t(6 * h)));
    }
    QX::MouseDevice& mouse() { return *input->mouse(); }
    // Writes the device state directly, the previous button included: left with leftBefore false
    // is a fresh press, both true is a held button. The right button is cleared so that nothing is
    // left over from an earlier step.
    void pointAt(int x, int y, bool left, bool leftBefore) {
        mouse().x = x;
        mouse().y = y;
        mouse().leftButton = left ? 0x80 : 0;
        mouse().previousLeftButton = leftBefore ? 0x80 : 0;
        mouse().rightButton = mouse().previousRightButton = 0;
    }
    // Plays the current stream to its end on the hand-moved clock.
    void finishCurrent() {
        QX::VideoSurface* s = player->slot(0).stream;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(s, nullptr);
        // The limit turns a stream that never ends into a failure instead of a hang. A pass
        // decodes at most one frame, so five frames need at least five rounds.
        for (int i = 0; i < 1000 && !s->isFinished(); ++i) {
            FakeClock::advanceSeconds(0.05);
            streamer->decodePass();
        }
        ASSERT_TRUE(s->isFinished());
    }

    // Reports success and leaves the state as it was passed in, so no real mouse takes part and
    // positions come from pointAt.
    struct NoMouse : QX::Platform::MouseSource {
        bool read(QX::Platform::MouseState&) override { return true; }
        void cursorPosition(int& x, int& y) override { x = y = 0; }
    } mouseSource;
    QXTest::FontWorld world;
    // Members are constructed in declaration order, so this comes after world, and its file system
    // is the current one when the constructor body adds files.
    QXTest::SoundWorld sound;
    std::unique_ptr<QX::VideoSurfaceStreamer> streamer;
    std::unique_ptr<QX::InputManager> input;
    std::unique_ptr<QX::VideoPlayer> player;
};

TEST_F(VideoPlayerTest, RefusalsAnswerOneAndQueueNothing) {
    // addMovie answers 1 for a refusal and 0 for a queued movie. The four refusals are an absent
    // file, a null name, a file without a Movie element and an empty video name.
    EXPECT_EQ(player->addMovie("absent_xml"), 1u);
    EXPECT_EQ(player->addMovie(nullptr), 1u);
    EXPECT_EQ(player->addMovie("no_movie_xml"), 1u);
    EXPECT_EQ(player->addMovie("empty_video_xml"), 1u);
    EXPECT_EQ(player->movieCount(), 0u);
    EXPECT_FALSE(player->hasMovies());
    // Eight movies fill the queue, so the ninth is refused and the count stays at 8.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(player->addMovie("second_xml"), 0u) << i;
    EXPECT_EQ(player->addMovie("intro_xml"), 1u);
    EXPECT_EQ(player->movieCount(), 8u);
    EXPECT_EQ(player->slot(7).videoFile, "wide_ogv");
    // Only the refused intro_xml names a sound track: an empty name here shows that it did not
    // overwrite the last slot.
    EXPECT_TRUE(player->slot(7).soundTrackFile.empty());
}

// A font is deleted with its last reference: the count of loaded fonts shows what is still held.
TEST_F(VideoPlayerTest, RefusedAndFinishedMoviesGiveTheirFontsBack) {
    // The counts are compared with this start value, since fonts may be loaded before a movie is
    // queued.
    const size_t before = world.fonts->fontCount();
    EXPECT_EQ(player->addMovie("empty_video_xml"), 1u);
    EXPECT_EQ(player->addMovie("empty_video_xml"), 1u);
    EXPECT_EQ(world.fonts->fontCount(), before);
    ASSERT_EQ(player->addMovie("second_xml"), 0u);
    EXPECT_EQ(world.fonts->fontCount(), before + 2);  // the caption's and the subtitles'
    player->update();
    finishCurrent();
    player->update();  // the movie leaves the queue: its slot is emptied
    EXPECT_FALSE(player->hasMovies());
    EXPECT_EQ(world.fonts->fontCount(), before);
}

TEST_F(VideoPlayerTest, QueuingReadsNamesCaptionAndSubtitles) {
    ASSERT_EQ(player->addMovie("intro_xml"), 0u);
    const QX::MovieSlot& slot = player->slot(0);
    EXPECT_EQ(slot.videoFile, "wide_ogv");
    EXPECT_EQ(slot.soundTrackFile, "intro_snd");
    // The description does not contain the caption; it comes from the string table under the key
    // SKIP.
    EXPECT_EQ(slot.captionText, QX::toWideString("SKIP"));
    // Four 12-pixel glyphs (the spacing coefficient 0 leaves no gap), and the height of 'A'.
    EXPECT_FLOAT_EQ(slot.captionWidth, 48.0f);
    EXPECT_FLOAT_EQ(slot.captionHeight, 16.0f);
    ASSERT_EQ(slot.subtitles.entries.size(), 1u);
    // The description holds the key SUB1, and the entry already points to its translation.
    EXPECT_EQ(*slot.subtitles.entries[0].text, QX::toWideString("Hello"));
    // -1 means that no movie is playing: queuing starts nothing, the next update does.
    EXPECT_EQ(player->currentIndex(), -1);
}

// Only the first movie has a sound track, so the sound name in slot 0 tells which of the two
// movies the slot holds.
TEST_F(VideoPlayerTest, TheSecondMovieStartsInSlotZeroOnTheTickAfterTheFirstEnds) {
    ASSERT_EQ(player->addMovie("intro_xml"), 0u);
    ASSERT_EQ(player->addMovie("second_xml"), 0u);
    player->update();
    EXPECT_EQ(player->currentIndex(), 0);
    ASSERT_NE(player->slot(0).stream, nullptr);
    EXPECT_EQ(player->slot(0).soundTrackFile, "intro_snd");
    EXPECT_NE(player->slot(0).soundHandle, 0u);
    EXPECT_TRUE(sound.sounds().isPlaying(player->slot(0).soundHandle));
    // Copied now, because slot 0 is taken over by the second movie when the first one leaves.
    const uint32_t handle = player->slot(0).soundHandle;

    finishCurrent();
    // This tick closes the stream, stops the sound and moves the second movie down, but starts
    // nothing. A skip differs: there the next movie starts in the same tick.
    player->update();
    EXPECT_EQ(player->movieCount(), 1u);
    EXPECT_EQ(player->currentIndex(), -1);
    EXPECT_EQ(player->slot(0).stream, nullptr);
    EXPECT_TRUE(player->slot(0).soundTrackFile.empty());
    EXPECT_FALSE(sound.sounds().isPlaying(handle));
    EXPECT_EQ(streamer->streamCount(), 0u);
    // The slot freed at the end is empty.
    EXPECT_TRUE(player->slot(1).videoFile.empty());
    EXPECT_EQ(player->slot(1).captionPreset.font, nullptr);

    player->update();
    EXPECT_EQ(player->currentIndex(), 0);
    EXPECT_NE(player->slot(0).stream, nullptr);
    EXPECT_EQ(streamer->streamCount(), 1u);
}

TEST_F(VideoPlayerTest, AMissingVideoLeavesTheQueueInTheSameTick) {
    ASSERT_EQ(player->addMovie("missing_video_xml"), 0u);
    ASSERT_EQ(player->addMovie("second_xml"), 0u);
    player->update();
    EXPECT_EQ(player->movieCount(), 1u);
    // The failed movie is gone, but the one behind it waits for the next update.
    EXPECT_EQ(player->currentIndex(), -1);
    player->update();
    EXPECT_NE(player->slot(0).stream, nullptr);
}

// The expected size follows the smaller of the two scales 1024 / 64 = 16 and 768 / 36 = 21.3; the
// larger would make the picture 1365 pixels wide.
TEST_F(VideoPlayerTest, AWideMovieIsFittedFullWidthWithBarsAboveAndBelow) {
    ASSERT_EQ(player->addMovie("second_xml"), 0u);
    player->update();
    QX::VideoSurface* s = player->slot(0).stream;
    ASSERT_NE(s, nullptr);
    // 64 x 36 (16:9) in 1024 x 768 (4:3): 1024 x 576, 96 above and below.
    EXPECT_FLOAT_EQ(s->getFrameSize().x, 1024.0f);
    EXPECT_FLOAT_EQ(s->getFrameSize().y, 576.0f);
    EXPECT_FLOAT_EQ(s->sprite()->position.x, 0.0f);
    EXPECT_FLOAT_EQ(s->sprite()->position.y, 96.0f);
    // The frame texture has power-of-two sides and the sprite shows only the picture's part of it.
    EXPECT_EQ(s->texture()->getWidth(), 64u);
    EXPECT_EQ(s->texture()->getHeight(), 64u);
    // The height 36 is rounded up to 64 in the texture, so without this limit 28 rows that hold no
    // picture would be drawn too.
    EXPECT_FLOAT_EQ(s->sprite()->frames[0].right, 64.0f);
    EXPECT_FLOAT_EQ(s->sprite()->frames[0].bottom, 36.0f);
}

TEST_F(VideoPlayerTest, AFreshPressOnTheCaptionSkipsAndAHeldButtonDoesNot) {
    ASSERT_EQ(player->addMovie("second_xml"), 0u);
    ASSERT_EQ(player->addMovie("second_xml"), 0u);
    player->update();
    const QX::MovieSlot& slot = player->slot(0);
    // The caption is 48 wide and ends 64 pixels from the right edge, so it spans x 912 to 960 and
    // y 64 to 80. The point used is (936, 72).
    const int inside = int(1024 - 64 - slot.captionWidth / 2), middle = 64 + 8;

    // Held down while moving onto the caption: no skip.
    pointAt(inside, middle, true, true);
    player->update();
    EXPECT_TRUE(player->isCaptionHovered());
    EXPECT_EQ(player->movieCount(), 2u);
    // A press away from it: no skip.
    pointAt(100, 300, true, false);
    player->update();
    EXPECT_FALSE(player->isCaptionHovered());
    EXPECT_EQ(player->movieCount(), 2u);
    // The edges are outside.
    pointAt(int(1024 - 64 - slot.captionWidth), middle, true, false);
    player->update();
    EXPECT_EQ(player->movieCount(), 2u);
    // A fresh press on it: the movie leaves the queue at once, and the next one starts in the same tick.
    pointAt(inside, middle, true, false);
    player->update();
    EXPECT_EQ(player->movieCount(), 1u);
    ASSERT_EQ(player->currentIndex(), 0);
    // And the right button does the same.
    pointAt(inside, middle, false, false);
    // Set after pointAt, which clears both right-button fields, so this too is a fresh press.
    mouse().rightButton = 0x80;
    player->update();
    EXPECT_EQ(player->movieCount(), 0u);
}

TEST_F(VideoPlayerTest, TheHoveredCaptionIsDimmedInEveryChannel) {
    ASSERT_EQ(player->addMovie("second_xml"), 0u);
    player->update();
    pointAt(10, 10, false, false);
    player->update();
    player->render();
    // The colour is read after update, which follows the mouse, and render, which draws with it.
    // Away from the caption it is the preset's own colour.
    EXPECT_EQ(player->captionColor().value, QX::Color::fromBytes(200, 100, 50, 255).value);
    const int inside = int(1024 - 64 - player->slot(0).captionWidth / 2);
    pointAt(inside, 70, false, false);
    player->update();
    player->render();
    // Integer division drops the fraction: (200, 100, 50, 255) becomes (169, 84, 42, 216). Alpha
    // is dimmed like the other channels.
    EXPECT_EQ(player->captionColor().value,
              QX::Color::fromBytes(200 * 216 / 255, 100 * 216 / 255, 50 * 216 / 255, 255 * 216 / 255).value);
}

TEST_F(VideoPlayerTest, StopAllEmptiesTheQueueAndClosesTheStream) {
    ASSERT_EQ(player->addMovie("intro_xml"), 0u);
    ASSERT_EQ(player->addMovie("second_xml"), 0u);
    player->update();
    EXPECT_EQ(streamer->streamCount(), 1u);
    // One movie is playing and one is waiting; both go at once, and the stream is closed without
    // another update.
    player->stopAll();
    EXPECT_FALSE(player->hasMovies());
    EXPECT_EQ(player->currentIndex(), -1);
    EXPECT_EQ(streamer->streamCount(), 0u);
}

}  // namespace
