// The call journal of the game features' stand-ins.
#include "game/core/game_state/services/feature_call_journal.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace HOG {

namespace {

struct Entries {
    std::mutex lock;
    std::vector<std::string> list;
};

// The journal is a local static, made on the first call. The language makes that first call
// thread-safe, so no start-up step is needed.
Entries& entries() {
    static Entries journal;
    return journal;
}

}  // namespace

void FeatureCallJournal::record(std::string call) {
    Entries& journal = entries();
    std::lock_guard<std::mutex> guard(journal.lock);
    journal.list.push_back(std::move(call));
}

// The copy is made while the guard still holds the lock, so the caller can walk it while other
// threads go on recording.
std::vector<std::string> FeatureCallJournal::calls() {
    Entries& journal = entries();
    std::lock_guard<std::mutex> guard(journal.lock);
    return journal.list;
}

// Compares whole entries, so an entry with arguments does not match its bare operation name.
size_t FeatureCallJournal::count(std::string_view call) {
    Entries& journal = entries();
    std::lock_guard<std::mutex> guard(journal.lock);
    return static_cast<size_t>(std::count(journal.list.begin(), journal.list.end(), call));
}

void FeatureCallJournal::clear() {
    Entries& journal = entries();
    std::lock_guard<std::mutex> guard(journal.lock);
    journal.list.clear();
}

}  // namespace HOG
