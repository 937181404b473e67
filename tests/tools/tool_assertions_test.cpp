// The tools on a pack that fails the reader's assertion: an error on standard error and status 1, no
// box to wait on and no crash dump.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_support.h"
#include "writers/qxp_writer.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs in `folder`, with every dialog setting cleared, so that a box would really be shown.
ToolRun runTool(const std::string& folder, const std::string& tool, const std::string& arguments) {
    const std::string command = "cd '" + folder + "' && env -u QX_NO_DIALOGS -u QX_MSGBOX_ANSWER timeout 60 " +
                                std::string(QX_TEST_BINARY_DIR) + "/tools/" + tool + " " + arguments + " 2>&1";
    ToolRun result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A pack whose header says it holds no entry.
std::string writeEmptyPack(const QXTest::TempDir& dir) {
    QX::QXPWriter writer;
    EXPECT_TRUE(writer.add("/a.txt", "a"));
    std::string image = writer.build();
    EXPECT_GE(image.size(), 12u);
    for (int i = 8; i < 12; ++i) image[i] = 0;
    const std::string path = dir.file("empty.qxp");
    std::ofstream(path, std::ios::binary) << image;
    return path;
}

TEST(ToolAssertionsTest, AFailedAssertionEndsTheToolWithStatusOneAndNoDump) {
    QXTest::TempDir dir;
    const std::string pack = writeEmptyPack(dir);
    struct Case {
        const char* tool;
        std::string arguments;
    };
    const Case cases[] = {{"qxpack", "list " + pack}, {"qxcontent", "check " + pack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const ToolRun run = runTool(dir.path(), c.tool, c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(std::string(c.tool) + ": failed assertion"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("QXP must contain at least one file"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Unhandled exception"), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir.file("QX.dmp")));
    }
}

}  // namespace
