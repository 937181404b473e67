// The base folders come from the running program's own location.
#include "files/base_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/posix/paths.h"

// Checks that initPaths derives the program folder and the media folder below it from the
// executable's path, both ending in a slash, with /proc/self/exe as independent evidence.
TEST(BasePathsTest, ContentFolderIsBesideTheProgram) {
    const auto exe = QX::Platform::executablePath();
    ASSERT_TRUE(exe.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(*exe, "/proc/self/exe"));
    QX::initPaths();
    const std::string folder = std::filesystem::path(*exe).parent_path().string();
    EXPECT_EQ(QX::programFolder(), folder + "/");
    EXPECT_EQ(QX::contentFolder(), folder + "/media/");
}
