// The view list's neighbour document read by the view factory, against a bare pugixml parse of the
// same bytes: the read grows with the count of entries as the parse does. The demo names 6
// neighbours of its 4 views; the runs take 10x, 100x and 100,000 entries.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bytes_file.h"
#include "files/file_system.h"
#include "game/core/game_state/views/view_factory.h"
#include "memory/engine_allocators.h"

namespace {

// Times HOG::ViewFactory loading views and their neighbours from memory, then pugixml parsing the
// same neighbour bytes alone. MemoryReader serves both documents under fixed paths, which the
// benchmark registers under the factory's ids before the first load. The neighbour document is
// built before the timed loop starts, while the small view list is built when it is first opened.
constexpr int kDemoNeighbours = 6;
constexpr int kViews = 4;

std::string viewName(int i) { return "location0" + std::to_string(i + 1); }

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

const std::vector<unsigned char>& viewList() {
    static const std::vector<unsigned char> bytes = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<root><views>";
        for (int i = 0; i < kViews; ++i) {
            const std::string v = "v" + std::to_string(i);
            text += "<" + v + "><name v=\"" + viewName(i) + "\"/><id v=\"" + std::to_string(i + 1) +
                    "\"/><type v=\"0\"/></" + v + ">";
        }
        return bytesOf(text + "</views></root>\n");
    }();
    return bytes;
}

// `entries` neighbour entries in all, spread over the views.
const std::vector<unsigned char>& neighbourList(int entries) {
    // A std::map keeps its elements in place as others are added, so a reference returned for one
    // size stays valid when the next is built.
    static std::map<int, std::vector<unsigned char>> made;
    auto known = made.find(entries);
    if (known != made.end()) return known->second;
    std::string text = "<?xml version=\"1.0\"?>\n<root><views>";
    for (int i = 0; i < kViews; ++i) {
        const std::string v = "v" + std::to_string(i);
        text += "<" + v + "><name v=\"" + viewName(i) + "\"/><neighbors>";
        // The first entries % kViews views take one entry more, which keeps the total exact: 6
        // entries give 2, 2, 1 and 1, and 60 give 15 each.
        for (int n = 0; n < entries / kViews + (i < entries % kViews ? 1 : 0); ++n) {
            const std::string e = "v" + std::to_string(n);
            // Steps through the three other views and never names view i itself: for i = 3 the
            // indices run 0, 1, 2, 0 and so on, so names repeat in a long list.
            text += "<" + e + "><name v=\"" + viewName((i + 1 + n % (kViews - 1)) % kViews) + "\"/></" + e + ">";
        }
        text += "</neighbors></" + v + ">";
    }
    return made[entries] = bytesOf(text + "</views></root>\n");
}

class MemoryReader : public QX::FileReader {
public:
    explicit MemoryReader(const std::vector<unsigned char>& neighbours) : mNeighbours(neighbours) {}
    // Compares the whole path, so the names registered in the benchmark must equal these strings;
    // another path gives null.
    std::unique_ptr<QX::File> open(const std::string& fileName) override {
        if (fileName == "/views.xml") return std::make_unique<QXBench::BytesFile>(viewList());
        if (fileName == "/view_neighbors.xml") return std::make_unique<QXBench::BytesFile>(mNeighbours);
        return nullptr;
    }

private:
    // Held by reference, so the bytes must outlive the reader; neighbourList's static map sees to
    // that.
    const std::vector<unsigned char>& mNeighbours;
};

}  // namespace

static void Ours_LoadViewNeighbours(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    QX::FileSystem files(QX::FileSystem::Chain::Empty);
    files.addReader(std::make_unique<MemoryReader>(neighbourList(entries)));
    files.registerFile(HOG::ViewFactory::kViewList, "/views.xml");
    files.registerFile(HOG::ViewFactory::kNeighbourList, "/view_neighbors.xml");
    QX::EngineAllocators allocators;
    allocators.init();
    HOG::ViewFactory factory;
    for (auto _ : state) {
        factory.loadViews(nullptr);
        // One factory loads again on each pass, so this also catches a load that adds to the
        // earlier views: the second pass would count 8.
        if (factory.views().size() != kViews) state.SkipWithError("views did not load");
        benchmark::DoNotOptimize(factory.views().data());
    }
    state.SetComplexityN(entries);
}
BENCHMARK(Ours_LoadViewNeighbours)
    ->Arg(kDemoNeighbours * 10)
    ->Arg(kDemoNeighbours * 100)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

static void Base_LoadViewNeighbours(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = neighbourList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a copy of its own, so the cached bytes stay unchanged between passes.
        if (!document.load_buffer(bytes.data(), bytes.size())) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(Base_LoadViewNeighbours)
    ->Arg(kDemoNeighbours * 10)
    ->Arg(kDemoNeighbours * 100)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
