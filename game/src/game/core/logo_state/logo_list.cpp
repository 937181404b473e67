// The logo list of the start-up sequence.
#include "game/core/logo_state/logo_list.h"

#include <pugixml.hpp>

#include "base/number_conversion.h"

namespace HOG {

// Turns the bytes of an XML list into logo records and builds the image path for one of them. The
// parsed flag tells a malformed document from a well-formed one without entries.
LogoList parseLogoList(const void* data, size_t size) {
    LogoList list;
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(data, size);
    if (!result) {
        list.error = result.description();
        return list;
    }
    list.parsed = true;
    // A missing root yields a null node without children, so the list comes back parsed but empty.
    for (const pugi::xml_node child : document.child("root").children()) {
        if (child.type() != pugi::node_element) continue;
        LogoListEntry entry;
        entry.name = child.attribute("name").as_string("");
        entry.duration = child.attribute("duration").as_float(0.0f);
        entry.esc = QX::parseInt32(child.attribute("esc").as_string("0"));
        entry.localized = QX::parseInt32(child.attribute("localized").as_string("0"));
        entry.sound = child.attribute("sound").as_string("");
        list.entries.push_back(std::move(entry));
    }
    return list;
}

std::string logoImagePath(const LogoListEntry& entry, const std::string& language) {
    // For "a.png" and language "en": "/pc_logo/a.png" when not localized, else
    // "/pc_localization/en/a.png".
    if (entry.localized == 0) return "/pc_logo/" + entry.name;
    if (language == "local") return "/pc_localization/" + entry.name;
    return "/pc_localization/" + language + "/" + entry.name;
}

}  // namespace HOG
