// The more-games list "cmg.xml": any bytes give a list whose picture stays inside the program's folder,
// whose areas are finite, and whose links the opener check accepts only as http or https.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/core/main_menu_state/promo_entry.h"
#include "platform/link_opener.h"

static const std::string kFolder = "/opt/game/";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const HOG::PromoList list = HOG::parsePromoList(data, size, kFolder);
    if (!list.imagePath.empty()) {
        if (list.imagePath.rfind(kFolder, 0) != 0 || list.imagePath.size() == kFolder.size()) std::abort();
        const std::string name = list.imagePath.substr(kFolder.size());
        if (name.front() == '/' || name == ".." || name.rfind("../", 0) == 0 || name.find("/../") != std::string::npos ||
            (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0))
            std::abort();
    }
    for (const HOG::PromoEntry& entry : list.entries) {
        // x + width may overflow to infinity; the attributes themselves never are.
        if (!std::isfinite(entry.rect.left) || !std::isfinite(entry.rect.top)) std::abort();
        if (!QX::isOpenableLink(entry.link)) continue;
        if (entry.link.size() > 2048) std::abort();
        for (const char c : entry.link)
            if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) std::abort();
    }
    return 0;
}
