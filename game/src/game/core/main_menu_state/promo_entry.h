// The more-games list "cmg.xml": a promotional picture beside the program and the link areas over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/rect.h"

namespace HOG {

// One clickable area and the link it opens.
struct PromoEntry {
    QX::Rect rect;  // left, top, right, bottom
    std::string link;
};

struct PromoList {
    std::string imagePath;  // the folder and the picture's name; empty without a usable one
    std::vector<PromoEntry> entries;
};

// Reads the document's bytes; `folder` is the program's folder with its trailing "/". The picture's
// and the links' texts lose their surrounding ASCII white space; a picture named by an absolute path
// or through ".." is refused with a log line. A document that does not parse logs "Failed to parse XML"
// and gives an empty list.
PromoList parsePromoList(const uint8_t* bytes, size_t count, const std::string& folder);

// Whether the point lies in the rectangle, edges included.
bool promoRectContains(const QX::Rect& rect, float x, float y);

}  // namespace HOG
