// A scene whose one node has many key frames, loaded by AE::loadScene from memory, against a bare
// pugixml parse of the same bytes: the load grows with the count of frames as the parse does. The
// demo's largest scene has 12 key frames; the runs take 10x, 100x and a long cut scene's 20,000.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "bytes_file.h"
#include "files/file_system.h"
#include "memory/engine_allocators.h"

namespace {

// Measures how scene loading scales with the number of key frames on a single node. The XML for
// each frame count is generated once and kept, then read by both benchmarks: one through a file
// system whose reader serves it under a fixed path, the other directly by pugixml. Each passes its
// frame count to the library, which fits a growth curve over the three sizes.
constexpr int kDemoKeyFrames = 12;

const std::vector<unsigned char>& sceneBytes(int frames) {
    // Callers keep references to these vectors, which stays valid because a std::map does not move
    // its elements when others are inserted.
    static std::map<int, std::vector<unsigned char>> made;
    auto known = made.find(frames);
    if (known != made.end()) return known->second;
    std::string text =
        "<?xml version=\"1.0\"?>\n<Scene><Object name=\"mover\"><Parameters X=\"0\" Y=\"0\" Z=\"0\" angle=\"0\""
        " scaleX=\"1\" scaleY=\"1\" A=\"1\" B=\"1\" G=\"1\" R=\"1\" Enable=\"1\"/><frames loop=\"1\">";
    // Key frames start two apart and positions wrap at 640 and 480. Frame 700 starts at 1400 with
    // X = 60 and Y = 220.
    for (int f = 0; f < frames; ++f) {
        const std::string x = std::to_string(f % 640);
        text += "<frame StartFrame=\"" + std::to_string(f * 2) + "\"><Attributes X=\"" + x + "\" Y=\"" +
                std::to_string(f % 480) +
                "\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\" bezierCoeffX=\"0.5\"/></frame>";
    }
    text += "</frames></Object></Scene>\n";
    return made[frames] = std::vector<unsigned char>(text.begin(), text.end());
}

class MemoryReader : public QX::FileReader {
public:
    // Holds a reference only, so the bytes must outlive the reader; those from sceneBytes last
    // until the process ends.
    explicit MemoryReader(const std::vector<unsigned char>& bytes) : mBytes(bytes) {}
    std::unique_ptr<QX::File> open(const std::string& fileName) override {
        if (fileName != "/scene.xml") return nullptr;
        return std::make_unique<QXBench::BytesFile>(mBytes);
    }

private:
    const std::vector<unsigned char>& mBytes;
};

}  // namespace

static void Ours_LoadSceneKeyFrames(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    QX::FileSystem files(QX::FileSystem::Chain::Empty);
    files.addReader(std::make_unique<MemoryReader>(sceneBytes(frames)));
    files.registerFile("scene_xml", "/scene.xml");
    QX::EngineAllocators allocators;
    allocators.init();
    for (auto _ : state) {
        // The tree is freed at the end of each pass, so its destruction is part of the measured
        // time, as the document's is in the bare parse.
        std::unique_ptr<AE::ISceneNode> root(AE::loadScene("scene_xml"));
        // The one child expected is the mover object; its key frames are not children, so the
        // check is the same for every size.
        if (!root || root->getChildren().size() != 1) state.SkipWithError("scene did not load");
        benchmark::DoNotOptimize(root.get());
    }
    state.SetComplexityN(frames);
}
BENCHMARK(Ours_LoadSceneKeyFrames)
    ->Arg(kDemoKeyFrames * 10)
    ->Arg(kDemoKeyFrames * 100)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

static void Base_LoadSceneKeyFrames(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = sceneBytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a copy of its own, so the shared bytes stay intact for the next pass.
        if (!document.load_buffer(bytes.data(), bytes.size())) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(Base_LoadSceneKeyFrames)
    ->Arg(kDemoKeyFrames * 10)
    ->Arg(kDemoKeyFrames * 100)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
