// The built demo content read the way the program starts: the pack over bin/media, the
// configuration, the file lists, and a settings document of each package.
#include <gtest/gtest.h>

#include <string>

#include "base_paths.h"
#include "config_manager.h"
#include "file_system.h"
#include "xml_data_reader.h"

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
