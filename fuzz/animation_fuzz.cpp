// Fuzzes the animation-file reader with parameters of the four types bound, then plays what it read.
#include "sprite/animation.h"
#include "image_fuzz_support.h"
#include "lua_table_fuzz_support.h"

// Loads one input as an animation and advances it twelve times. The input's size picks the
// smoothing and the last load argument, so a given input takes the same options each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!QXFuzz::reachesHost(text)) return 0;
    QXFuzz::World& w = QXFuzz::world();
    w.setInput(text);
    float alpha = 0;
    QX::Vector2f pos;
    QX::Color color;
    QX::Rect src;
    try {
        // Declared after the bound variables, so it is destroyed before them.
        QX::Animation a;
        a.bindParameter("alpha", &alpha);
        a.bindParameter("pos", &pos);
        a.bindParameter("color", &color);
        a.bindParameter("src", &src);
        a.setSmooth(size % 2 == 1);
        a.load("input", "default", size % 3 == 0 ? "u" : "");
        for (int i = 0; i < 8; ++i) a.update(0.37f);
        // The start now lies past the end for the last four updates.
        a.rangeStart = 0.5f;
        a.rangeEnd = 0.1f;
        for (int i = 0; i < 4; ++i) a.update(0.2f);
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
