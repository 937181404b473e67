// A scene of 2,000 plain nodes (groups of ten children, two key frames each) loaded into a tree by
// AE::loadScene from a file in memory, against a bare pugixml parse of the same bytes.
#include <benchmark/benchmark.h>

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

// Measures loading a wide, shallow scene tree. The XML is built from the inside out: each group's
// children are written into a string of their own, which is then placed inside the group's object,
// and the finished text is cached as bytes. One benchmark loads it through a file system backed by
// an in-memory reader and checks the tree's top level, the other only parses it.
constexpr int kGroups = 200;
// 200 groups * (1 + 9) objects gives the 2,000 nodes.
constexpr int kPerGroup = 9;  // with its group, ten nodes a group

// Appends one object with two key frames, at 0 and 48, the second moving X to 100. The index only
// varies the numbers: i = 1998 gives X = 58 and Z = 9. The inner text goes in unescaped just
// before the closing tag, so it must be well-formed XML or empty, as it is for the leaves.
void appendObject(std::string& text, const std::string& name, int i, const std::string& inner) {
    const std::string x = std::to_string(i % 97);
    for (const std::string& part : {std::string("<Object name=\""), name, std::string("\"><Parameters X=\""), x,
                                    std::string("\" Y=\"4.5\" Z=\""), std::to_string(i % 13),
                                    std::string("\" angle=\"0\" scaleX=\"1\" scaleY=\"1\" A=\"1\" B=\"1\" G=\"1\""
                                                " R=\"1\" Enable=\"1\"/><frames loop=\"1\"><frame StartFrame=\"0\">"
                                                "<Attributes X=\""),
                                    x,
                                    std::string("\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\""
                                                " bezierCoeffX=\"0.5\"/></frame><frame StartFrame=\"48\"><Attributes"
                                                " X=\"100\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\" G=\"1\""
                                                " B=\"1\" bezierCoeffX=\"0.5\"/></frame></frames>"),
                                    inner, std::string("</Object>")})
        text += part;
}

const std::vector<unsigned char>& sceneBytes() {
    static const std::vector<unsigned char> bytes = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<Scene>";
        for (int g = 0; g < kGroups; ++g) {
            std::string children = "<Childs>";
            for (int c = 0; c < kPerGroup; ++c)
                appendObject(children, std::string(1, 'n').append(std::to_string(c)), g * 10 + c, "");
            children += "</Childs>";
            appendObject(text, std::string(1, 'g').append(std::to_string(g)), g, children);
        }
        text += "</Scene>\n";
        return std::vector<unsigned char>(text.begin(), text.end());
    }();
    return bytes;
}

class MemoryReader : public QX::FileReader {
public:
    std::unique_ptr<QX::File> open(const std::string& fileName) override {
        if (fileName != "/scene.xml") return nullptr;
        // Each open gets a new file object over the same cached bytes, so every pass starts
        // reading from the beginning.
        return std::make_unique<QXBench::BytesFile>(sceneBytes());
    }
};

}  // namespace

static void Ours_LoadScene2000(benchmark::State& state) {
    QX::FileSystem files(QX::FileSystem::Chain::Empty);
    files.addReader(std::make_unique<MemoryReader>());
    files.registerFile("scene_xml", "/scene.xml");
    QX::EngineAllocators allocators;
    allocators.init();
    for (auto _ : state) {
        std::unique_ptr<AE::ISceneNode> root(AE::loadScene("scene_xml"));
        // Only the groups are direct children of the root, so 200 is expected here rather than
        // 2,000.
        if (!root || root->getChildren().size() != kGroups) state.SkipWithError("scene did not load");
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(Ours_LoadScene2000)->Unit(benchmark::kMillisecond);

static void Bare_PugixmlParse2000(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = sceneBytes();
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(bytes.data(), bytes.size())) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.first_child());
    }
}
BENCHMARK(Bare_PugixmlParse2000)->Unit(benchmark::kMillisecond);
