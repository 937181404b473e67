// The test main: no dialogs, assertions that throw, user data in a private temporary folder, and the
// built demo content as the content folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "files/base_paths.h"
#include "support/test_support.h"

// Leak reports from the display libraries (D-Bus and X connections that SDL and Mesa keep for the life of
// the process) are not ours. Kept here, with main, so that every test program links them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libSDL2\n"
           "leak:libX11.so\n"
           "leak:libGLX\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n";
}

int main(int argc, char** argv) {
    setenv("QX_NO_DIALOGS", "1", 1);
    // No sound server is needed: tests render through OpenAL's loopback device or its null output.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // A failed assertion on the default path ends at once, as if Cancel was pressed, so that no dump
    // lands in the test folder; tests of the OK path script "ok" themselves.
    setenv("QX_MSGBOX_ANSWER", "cancel", 0);
    std::string data = (std::filesystem::temp_directory_path() / "qxtest-data-XXXXXX").string();
    if (mkdtemp(data.data())) setenv("XDG_DATA_HOME", data.c_str(), 1);
    QX::setContentFolder(std::string(QX_TEST_BINARY_DIR) + "/bin/media/");
    QXTest::installThrowingAssertHandler();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return result;
}
