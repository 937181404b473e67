// Fuzzes the XML animation keys: each child of the document's root is a frame whose keys are read by
// a parameter of each of the four types, and the keys read are then blended, linearly and smoothly.
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>

#include "fuzz_support.h"
#include "sprite/animation.h"

namespace {

template <typename T>
void readAndBlend(const pugi::xml_node& root, const char* name, bool smooth) {
    QX::Animation::Container<T> parameter(name, smooth);
    T target{};
    parameter.targets.push_back(&target);
    int frames = 0;
    try {
        for (const pugi::xml_node& frame : root.children()) {
            if (++frames > 64) break;
            parameter.loadKey(frame);
        }
    } catch (const QXFuzz::AssertionThrown&) {
        // a later frame without the key
    }
    const int count = static_cast<int>(parameter.keys.size());
    for (int i = 0; i < count; ++i) {
        for (float u : {0.0f, 0.5f, 1.0f}) parameter.interpolate(i, i + 1 < count ? i + 1 : i, u);
    }
    parameter.interpolate(count, 0, 0.5f);  // past the keys: nothing written
    if (count > 0) {
        parameter.insertKey(count / 2);
        parameter.removeKey(0);
        parameter.removeKey(count + 5);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (QXFuzz::installThrowingAsserts(), true);
    (void)ready;
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) return 0;
    const pugi::xml_node root = document.first_child();
    const bool smooth = size % 2 == 1;
    readAndBlend<float>(root, "alpha", smooth);
    readAndBlend<QX::Vector2f>(root, "pos", smooth);
    readAndBlend<QX::Color>(root, "color", smooth);
    readAndBlend<QX::Rect>(root, "src", smooth);
    return 0;
}
