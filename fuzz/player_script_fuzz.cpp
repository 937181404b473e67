// Fuzzes the scripted player's script: any text either parses or names its bad line, and a parsed
// script plays to its end against fakes whose clock moves a second a frame. Only the report is written.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/system/scripted_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string output = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "player_script_fuzz";
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    std::vector<HOG::PlayerStep> steps;
    std::string error;
    if (!HOG::parsePlayerScript(std::string(reinterpret_cast<const char*>(data), size), steps, error)) {
        if (error.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    // Each step ends within its own frames or its limit, which the parser keeps to ten minutes.
    if (steps.size() > 64) steps.resize(64);
    std::chrono::steady_clock::time_point clock{};
    HOG::PlayerQueries queries;
    queries.currentState = [] { return std::string("MainMenu"); };
    queries.widgetShown = [](const std::string& name) { return name.size() % 2 == 0; };
    queries.viewActive = [](const std::string& name) { return name == "location01"; };
    // No screen: a shot fails the script here (and leaves no files behind); the unit tests write them.
    queries.grabScreen = [](std::vector<uint32_t>&, int&, int&) { return false; };
    queries.now = [&clock] { return clock; };
    // A minigame whose solution is taken from the script's first bytes, so that moves, waits, bad lines
    // and nested solves all come in.
    const std::string solution(reinterpret_cast<const char*>(data), std::min<size_t>(size, 48));
    queries.minigameSolution = [solution, calls = 0]() mutable {
        if (++calls % 3 == 0) return std::vector<std::string>();
        std::vector<std::string> moves{"press 10 20", "move 30 40", "release 30 40", "rclick 5 5", "wait 0.5"};
        moves.push_back(solution.substr(0, solution.find('\n')));
        return moves;
    };
    HOG::ScriptedPlayer player(std::move(steps), output, std::move(queries));
    QX::Platform::MouseState mouse;
    uint8_t keys[256];
    char16_t typed[256];
    for (int frame = 0; frame < 100000 && !player.finished(); ++frame) {
        player.read(mouse);
        player.readKeyTable(keys);
        player.readTypedChars(typed);
        player.advance();
        player.afterDraw();
        clock += std::chrono::seconds(1);
    }
    if (!player.finished()) player.programEnded();
    return 0;
}
