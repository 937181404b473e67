// The more-games list's reader, pure over the bytes so that it can be fuzzed.
#include "game/core/main_menu_state/promo_entry.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

#include "base/log_system.h"

namespace HOG {

namespace {

std::string trimmed(const char* text) {
    std::string s(text ? text : "");
    const char* space = " \t\r\n\f\v";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// A decimal attribute; missing, unreadable or not finite counts as 0.
float number(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return 0.0f;
    const float value = attribute.as_float(0.0f);
    return std::isfinite(value) ? value : 0.0f;
}

// A name relative to the program's folder that stays inside it.
bool safeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

}  // namespace

bool promoRectContains(const QX::Rect& rect, float x, float y) {
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

PromoList parsePromoList(const uint8_t* bytes, size_t count, const std::string& folder) {
    PromoList list;
    pugi::xml_document document;
    if (!bytes || !document.load_buffer(bytes, count)) {
        QX::log("Failed to parse XML");
        return list;
    }
    const pugi::xml_node root = document.child("CrenvikMoreGames");
    if (!root) return list;

    const std::string image = trimmed(root.child("image").text().get());
    if (!image.empty()) {
        if (safeRelativeName(image))
            list.imagePath = folder + image;
        else
            QX::log("cmg.xml: the picture \"%s\" is not a name inside the program's folder", image.substr(0, 80).c_str());
    }

    // The first child counts whatever its name; the ones after it only as "URL".
    const pugi::xml_node links = root.child("links");
    const pugi::xml_node first =
        links.find_child([](const pugi::xml_node& node) { return node.type() == pugi::node_element; });
    for (pugi::xml_node url = first; url; url = url.next_sibling("URL")) {
        const float x = number(url, "x");
        const float y = number(url, "y");
        const float width = number(url, "width");
        const float height = number(url, "height");
        list.entries.push_back({QX::Rect(x, y, x + width, y + height), trimmed(url.text().get())});
    }
    return list;
}

}  // namespace HOG
