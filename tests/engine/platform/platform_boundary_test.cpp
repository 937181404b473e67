// The platform boundary as scripts/check-layers checks it: SDL, GL, OpenAL and system headers only inside
// engine/src/platform (OpenAL also in the sound system's OpenAL sources), none in the game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Runs scripts/check-layers in a shell and checks its exit status and printed lines, first on the
// source tree, then on a small tree planted in a temporary folder. checkLayers returns a CheckRun,
// whose status stays -1 when the script could not be started or did not exit normally. plant
// writes the files, some allowed and some not, and they must all be in place before the first run
// on that tree. Offenders are expected as path:line:header, followed by one closing line.
struct CheckRun {
    int status = -1;
    std::vector<std::string> lines;
};

// The arguments go to the shell as they stand, so callers put quotes around paths themselves.
// Error output is merged into the lines.
CheckRun checkLayers(const std::string& arguments) {
    const std::string command =
        std::string("bash '") + QX_TEST_SOURCE_DIR + "/scripts/check-layers' " + arguments + " 2>&1";
    CheckRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // pclose gives a wait status, from which the exit code has to be taken. It comes after the
    // read loop, because closing the pipe early could break off a script that is still writing.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

void plant(const std::string& root, const std::string& file, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(root) / file;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before the script reads the file.
    std::ofstream(path) << text;
}

TEST(PlatformBoundaryTest, TheTreeIncludesForeignHeadersOnlyInsideThePlatform) {
    const CheckRun run = checkLayers("--only platform");
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so a single offender line would fail the test too.
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{"check-layers: SDL, GL, OpenAL and system headers are included only inside the "
                                        "platform layer"}));
}

TEST(PlatformBoundaryTest, EveryPlantedOffenderIsNamedWithItsLineAndHeader) {
    QXTest::TempDir dir;
    const std::string root = dir.path();
    std::filesystem::create_directories(root + "/engine");
    std::filesystem::copy_file(std::string(QX_TEST_SOURCE_DIR) + "/engine/layers.txt", root + "/engine/layers.txt");
    // A game tree brings its own layering, which its one planted file keeps.
    std::filesystem::create_directories(root + "/game");
    std::filesystem::copy_file(std::string(QX_TEST_SOURCE_DIR) + "/game/layers.txt", root + "/game/layers.txt");
    // Allowed: the platform layer, OpenAL in the sound system's OpenAL sources, standard and library headers.
    plant(root, "engine/src/platform/sdl/window.cpp", "#include <SDL.h>\n#include <unistd.h>\n#include <sys/stat.h>\n");
    plant(root, "engine/src/platform/gl/device.cpp", "#include <epoxy/gl.h>\n#include <SDL2/SDL.h>\n");
    plant(root, "engine/src/sound_system/sound_oal.cpp", "#include <AL/al.h>\n#include <AL/alext.h>\n");
    // None of these may be reported: an include inside a comment, csignal as the C++ form of
    // signal.h, and a library header.
    plant(root, "engine/src/files/reader.cpp",
          "// #include <unistd.h> in a comment\n#include <cstdio>\n#include <csignal>\n#include <lua.hpp>\n"
          "#include \"files/reader.h\"\n");
    // Offenders.
    plant(root, "engine/src/sound_system/sound_oal.h", "#pragma once\n#include <AL/al.h>\n");
    // The OpenAL exception covers sound_oal.cpp, not its header or its neighbours in the folder.
    plant(root, "engine/src/sound_system/sound_manager.cpp", "#include <AL/alc.h>\n");
    plant(root, "engine/src/base/job.h", "#include <atomic>\n#include <pthread.h>\n");
    // The second line has spaces around the # and quotes instead of angle brackets, and must still
    // be found as unistd.h.
    plant(root, "engine/src/files/local.cpp",
          "#include <fcntl.h>\n  #  include \"unistd.h\"\n#include <sys/stat.h>\n#include <netinet/in.h>\n");
    plant(root, "engine/src/render/gl.cpp", "#include <SDL_video.h>\n#include <GL/gl.h>\n#include <epoxy/gl.h>\n");
    plant(root, "engine/src/app/application.cpp", "#include <SDL2/SDL.h>\n#include <dlfcn.h>\n");
    plant(root, "game/src/game/system/main.cpp", "#include <memory>\n#include <signal.h>\n#include <SDL.h>\n");

    const std::vector<std::string> offenders = {
        "engine/src/app/application.cpp:1:SDL2/SDL.h",
        "engine/src/app/application.cpp:2:dlfcn.h",
        "engine/src/base/job.h:2:pthread.h",
        "engine/src/files/local.cpp:1:fcntl.h",
        "engine/src/files/local.cpp:2:unistd.h",
        "engine/src/files/local.cpp:3:sys/stat.h",
        "engine/src/files/local.cpp:4:netinet/in.h",
        "engine/src/render/gl.cpp:1:SDL_video.h",
        "engine/src/render/gl.cpp:2:GL/gl.h",
        "engine/src/render/gl.cpp:3:epoxy/gl.h",
        "engine/src/sound_system/sound_manager.cpp:1:AL/alc.h",
        "engine/src/sound_system/sound_oal.h:2:AL/al.h",
        "game/src/game/system/main.cpp:2:signal.h",
        "game/src/game/system/main.cpp:3:SDL.h",
    };
    const std::string failed =
        "check-layers: SDL, GL, OpenAL or system headers are included outside the platform layer";

    // Only the engine folder is named, yet the game's two offenders are expected as well: the game
    // folder beside it is checked too.
    CheckRun run = checkLayers("--only platform '" + root + "/engine'");
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> expected = offenders;
    expected.push_back(failed);
    EXPECT_EQ(run.lines, expected);

    // Both rules by default: the planted tree keeps the layering, so only the platform rule fails.
    run = checkLayers("'" + root + "/engine'");
    EXPECT_EQ(run.status, 1);
    // Stops the test here, as front and back may not be called on an empty vector.
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front(), "check-layers: every engine include follows engine/layers.txt");
    EXPECT_EQ(run.lines.back(), failed);

    EXPECT_EQ(checkLayers("--only layers '" + root + "/engine'").status, 0);

    // The game folder can be named; where there is none, only the engine is checked.
    run = checkLayers("--only platform '" + root + "/engine' '" + root + "/no-game'");
    EXPECT_EQ(run.status, 1);
    // The 14 offenders without the game's two, plus the closing line: 13.
    EXPECT_EQ(run.lines.size(), offenders.size() - 2 + 1);

    // An unknown rule name exits with 2, apart from the 1 that reports offenders.
    EXPECT_EQ(checkLayers("--only everything").status, 2);
}

}  // namespace
