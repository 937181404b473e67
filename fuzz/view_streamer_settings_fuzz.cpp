// The view streamer's settings ("view_streamer_config_xml") of any bytes: a refused document, or a
// view count and a walking depth within their limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/core/game_state/views/view_streamer.h"
#include "game_settings_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::settingsWorld(HOG::ViewStreamer::kConfigName, data, size);
    try {
        HOG::ViewStreamer streamer{HOG::ViewStreamer::Links{}};
        if (streamer.maxLoadedViewCount() > HOG::ViewStreamer::kMaxLoadedViewCountLimit) std::abort();
        if (streamer.maxStreamingDepth() > HOG::ViewStreamer::kMaxStreamingDepthLimit) std::abort();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
