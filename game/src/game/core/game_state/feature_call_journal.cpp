// The call journal of the game features' stand-ins.
#include "game/core/game_state/feature_call_journal.h"

#include <algorithm>
#include <utility>

namespace HOG {

namespace {
// Keeps one list of call texts for the whole program, created on first use, which the class's
// static functions append to, read, count and clear.
std::vector<std::string>& entries() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

void FeatureCallJournal::record(std::string call) { entries().push_back(std::move(call)); }

// This is the live list, so later records and clear() show through the reference.
const std::vector<std::string>& FeatureCallJournal::calls() { return entries(); }

size_t FeatureCallJournal::count(std::string_view call) {
    const auto& list = entries();
    return static_cast<size_t>(std::count(list.begin(), list.end(), call));
}

void FeatureCallJournal::clear() { entries().clear(); }

}  // namespace HOG
