// The hint search over a view graph shaped like the demo's (ten views: a location with a close-up,
// a hidden-object hall and study, a garden and a hall of four puzzles, 45 triggers), repeated and
// chained location to location, with the only target at the far end so that every view is
// walked. A hundred copies must still be searched well inside a frame (16 ms); each exit's target is
// looked up once a visit, by name over the whole list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/core/game_state/hints/hint_search.h"
#include "game/core/game_state/hints/hint_world.h"

namespace {

using HOG::AnimationTrigger;
using HOG::AreaTrigger;
using HOG::HOSItemTrigger;
using HOG::ItemTrigger;
using HOG::TriggerObject;
using HOG::View;
using HOG::Testing::HintWorld;

// One copy of the demo's views, the names suffixed with the copy's number; nothing in it is usable.
void addDemoCopy(HintWorld& world, int copy, bool last) {
    std::string n = "_";
    n += std::to_string(copy);
    View& first = world.view("location01" + n);
    View& hall = world.view("location02" + n);
    View& closeUp = world.view("closeup01" + n, View::kTypeCloseUp);
    View& garden = world.view("garden" + n);
    View& study = world.view("study" + n);
    View& puzzles = world.view("mg_hall" + n);
    for (int i = 1; i <= 4; ++i) world.add<AreaTrigger>(first, i).interact = false;
    world.exit(first, 5, "location02" + n);
    world.exit(first, 6, "closeup01" + n);
    world.add<AnimationTrigger>(first, 7).interact = false;
    for (int i = 8; i <= 10; ++i) world.add<AreaTrigger>(first, i).interact = false;
    world.exit(first, 11, "garden" + n);
    std::string next = "location01_";
    next += std::to_string(copy + 1);
    world.exit(first, 12, next);  // on to the next copy
    world.exit(hall, 1, "location01" + n);
    world.add<TriggerObject>(hall, 2);
    world.add<ItemTrigger>(hall, 3).interact = false;
    world.add<HOSItemTrigger>(hall, 4);
    world.exit(hall, 5, "study" + n);
    world.add<AreaTrigger>(closeUp, 1).interact = false;
    // The one thing to do, at the far end of the chain.
    world.add<ItemTrigger>(closeUp, 2).interact = last;
    world.exit(garden, 1, "location01" + n);
    world.add<AreaTrigger>(garden, 2).interact = false;
    world.exit(garden, 3, "mg_hall" + n);
    world.exit(study, 1, "location02" + n);
    for (int i = 2; i <= 11; ++i) world.add<HOSItemTrigger>(study, i);
    world.exit(puzzles, 1, "garden" + n);
    for (int i = 0; i < 4; ++i) {
        std::string name = "mg_";
        name += std::to_string(i) + n;
        View& puzzle = world.view(name);
        world.exit(puzzles, 2 + i, name);
        world.exit(puzzle, 1, "mg_hall" + n);
    }
}

void Game_HintSearch(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    HintWorld world;
    for (int copy = 0; copy < copies; ++copy) addDemoCopy(world, copy, copy + 1 == copies);
    world.push("location01_0");
    HOG::HintSearch search(world.game);
    search.logResult = false;
    HOG::HintResult result;
    for (auto _ : state) {
        search.findHint(result);
        benchmark::DoNotOptimize(result.targetTrigger);
    }
    if (result.type != HOG::HT_CHANGE_LOCATION) state.SkipWithError("the far target was not found");
    state.counters["views"] = static_cast<double>(world.game.views.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.game.views.size()));
}
BENCHMARK(Game_HintSearch)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
