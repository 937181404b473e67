// The calls made into the game features' stand-ins, in order, so tests see what the game asked of
// them. Main thread only.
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
    static const std::vector<std::string>& calls();
    // How many entries equal the text.
    static size_t count(std::string_view call);
    static void clear();
};

}  // namespace HOG
