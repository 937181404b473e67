// The settings of the built content are the loose "config.lua" and "filelist.lua" beside the pack: an
// edit there is what the program reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "files/qxp_reader.h"
#include "support/test_support.h"

namespace {

// Checks that the configuration and the file list lie loose beside the pack, and that an edit to
// them takes effect. The first test shows that the pack has no copy that could hide the loose
// files. The second builds a content folder of its own from an edited configuration, the unchanged
// list and a link to the pack, and starts from there.
const std::string kMedia = std::string(QX_TEST_BINARY_DIR) + "/bin/media/";

// Reads in binary mode so the bytes stay as they are. A file that cannot be opened gives an empty
// string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Switches the content folder for one scope. The old folder is saved in the initializer list,
// before the body replaces it, and comes back even when a failed ASSERT leaves the test early.
class ContentFolderScope {
public:
    explicit ContentFolderScope(const std::string& folder) : mOld(QX::contentFolder()) { QX::setContentFolder(folder); }
    ~ContentFolderScope() { QX::setContentFolder(mOld); }

private:
    std::string mOld;
};

}  // namespace

TEST(EditableSettings, ThePackHoldsNoCopyOfTheLists) {
    QX::QXPReader pack(kMedia + "data.qxp");
    // Shows that the pack was opened; without it, the null results below would prove nothing.
    ASSERT_NE(pack.table(), nullptr);
    EXPECT_EQ(std::unique_ptr<QX::File>(pack.open("/config.lua")), nullptr);
    EXPECT_EQ(std::unique_ptr<QX::File>(pack.open("/filelist.lua")), nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(kMedia + "config.lua"));
    EXPECT_TRUE(std::filesystem::is_regular_file(kMedia + "filelist.lua"));
}

TEST(EditableSettings, AResolutionEditedInTheLooseFileIsRead) {
    QXTest::TempDir dir;
    std::string config = slurp(kMedia + "config.lua");
    const std::string configured = "resolution = { 1680, 1050 }";
    const size_t at = config.find(configured);
    // The edit relies on the exact spelling and spacing in the built file. If that changes, the
    // test stops here and prints the text.
    ASSERT_NE(at, std::string::npos) << config;
    config.replace(at, configured.size(), "resolution = { 1024, 600 }");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(dir.file("config.lua")) << config;
    std::filesystem::copy_file(kMedia + "filelist.lua", dir.file("filelist.lua"));
    std::filesystem::create_symlink(kMedia + "data.qxp", dir.file("data.qxp"));

    // Has to come before the file system and the configuration, which look for their files while
    // being built.
    ContentFolderScope scope(dir.path() + "/");
    QX::FileSystem fileSystem;
    QX::ConfigManager settings;
    ASSERT_NE(settings.currentPlatform, nullptr);
    EXPECT_EQ(settings.currentPlatform->resolution, QX::Vector2i(1024, 600));
    // The lists beside the pack still lead to the packed files.
    fileSystem.loadFileLists();
    EXPECT_TRUE(fileSystem.hasFile("default", "demo_settings_xml"));
}
