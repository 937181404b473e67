// The credits' settings ("authors_movie_config_xml") of any bytes: a refused document, or a scene name
// cut to its limit; loading plays the scene when the name is one the content has, and unloading
// leaves nothing loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/core/authors_movie.h"
#include "game_settings_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (QXFuzz::addWorldFile("credits_scene_xml", QXFuzz::kPlainScene), true);
    (void)ready;
    QXFuzz::settingsWorld("authors_movie_config_xml", data, size);
    try {
        HOG::AuthorsMovie credits;
        credits.load();
        if (credits.animSceneFileName().size() > HOG::AuthorsMovie::kMaxSceneFileName) std::abort();
        if (credits.creditsLoaded() != (credits.scene() != nullptr)) std::abort();
        credits.update(0.5f);
        credits.unload();
        if (credits.creditsLoaded() || credits.scene()) std::abort();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
