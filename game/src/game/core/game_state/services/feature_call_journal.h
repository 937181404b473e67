// The calls made into the game features' stand-ins, in order, so tests see what the game asked of
// them. Safe from several threads: item sprites are loaded on the view streamer's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace HOG {

class FeatureCallJournal {
public:
    // Appends "Class::operation" (with arguments where they matter).
    static void record(std::string call);
    // A copy of the entries so far.
    static std::vector<std::string> calls();
    // How many entries equal the text.
    static size_t count(std::string_view call);
    static void clear();
};

}  // namespace HOG
