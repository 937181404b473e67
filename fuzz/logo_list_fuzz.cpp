// The start-up logo list: any bytes give a refusal or records whose image paths stay in the logo
// and localisation folders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/core/logo_state/logo_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const HOG::LogoList list = HOG::parseLogoList(data, size);
    if (!list.parsed) {
        if (!list.entries.empty() || list.error.empty()) std::abort();
        return 0;
    }
    for (const HOG::LogoListEntry& entry : list.entries) {
        for (const char* language : {"local", "en"}) {
            const std::string path = HOG::logoImagePath(entry, language);
            if (path.rfind("/pc_logo/", 0) != 0 && path.rfind("/pc_localization/", 0) != 0) std::abort();
            if (path.size() < entry.name.size()) std::abort();
        }
    }
    return 0;
}
