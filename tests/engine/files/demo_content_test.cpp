// The built demo content read the way the program starts: the pack over bin/media, the
// configuration, the file lists, and a settings document of each package.
#include <string>

#include <gtest/gtest.h>

#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "support/movie_fixture.h"
#include "media/video_surface.h"
#include "media/video_surface_streamer.h"
#include "files/xml_data_reader.h"

// Runs the startup sequence against the content made by the build, then reads documents and plays
// a movie from it. The order matters: the file system comes first, the configuration is read
// through it, and the file lists are loaded last because they depend on the current platform's
// directories. Only after that can documents be opened by package and name.
TEST(DemoContent, StartsFromThePackedContent) {
    QX::setContentFolder(std::string(QX_TEST_BINARY_DIR) + "/bin/media/");
    QX::FileSystem fileSystem;
    QX::ConfigManager config;
    ASSERT_NE(config.currentPlatform, nullptr);
    EXPECT_EQ(config.currentPlatform->resolution, QX::Vector2i(1680, 1050));
    EXPECT_EQ(config.currentLanguage, "en");
    fileSystem.loadFileLists();
    EXPECT_TRUE(fileSystem.hasFile("default", "demo_settings_xml"));
    EXPECT_TRUE(fileSystem.hasFile("en", "language_xml"));

    QX::XmlDataReader reader;
    // The document is listed in package "en" but opened through "localization", which here leads
    // to the English one, as its code shows.
    ASSERT_TRUE(reader.open("language_xml", "localization"));
    reader.cursor = reader.cursor.child("Language");
    std::string code;
    EXPECT_TRUE(reader.readString("code", &code));
    EXPECT_EQ(code, "en");
    ASSERT_TRUE(reader.open("demo_settings_xml", "default"));
    reader.cursor = reader.cursor.child("Demo");
    QX::Color background;
    EXPECT_TRUE(reader.readColor("background", &background));
    EXPECT_EQ(background.value, 0xFF182030u);
}

// The credits movie made at build time plays from the pack to its last frame.
TEST(DemoContent, TheCreditsMoviePlaysToItsEnd) {
    QX::FileSystem fileSystem;
    QX::ConfigManager config;
    fileSystem.loadFileLists();

    QX::XmlDataReader reader;
    ASSERT_TRUE(reader.open("credits_movie_xml", "default"));
    reader.cursor = reader.cursor.child("Movie");
    std::string video, sound;
    ASSERT_TRUE(reader.readString("VideoFilename", &video));
    ASSERT_TRUE(reader.readString("SoundTrackFilename", &sound));
    // The sound track is checked only for its entry in the package; the video is actually opened
    // and decoded below.
    EXPECT_TRUE(fileSystem.hasFile("default", sound));

    QX::VideoSurfaceStreamer streamer(QXTest::handDrivenStreamerSettings());
    QX::VideoSurface* movie = streamer.openStream(video.c_str());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->frameWidth(), 320u);
    EXPECT_EQ(movie->frameHeight(), 180u);
    int passes = 0;
    // Time moves only by these steps of 0.04 s, with one decoding pass after each, so the result
    // does not depend on the machine's speed. The limit of 1000 passes, 40 s of fake time, ends
    // the loop for a movie that never finishes, and the check after it then fails.
    while (!movie->isFinished() && passes < 1000) {
        QXTest::FakeClock::advanceSeconds(0.04);
        streamer.decodePass();
        ++passes;
    }
    EXPECT_TRUE(movie->isFinished());
    EXPECT_EQ(movie->frameCount(), 75u);
}
