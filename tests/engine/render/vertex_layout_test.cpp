// The vertex layout: offsets in bit order, the stride, and the configured mask.
#include "render/vertex_layout.h"

#include <gtest/gtest.h>

#include <cstring>

#include "files/config_manager.h"

// Checks how a vertex mask becomes byte offsets and a stride, and how vertex arrays follow it. The
// layout is shared state reached through vertexLayout(): the first test writes its mask directly,
// while the others set vertexFormat on a configuration object and let each new array pick it up,
// so the order of setting the format and building an array matters.
TEST(VertexLayoutTest, OffsetsRunInBitOrderAndCountOnlyComponentsInTheMask) {
    struct Case {
        uint32_t mask;
        uint32_t stride, position, normal, color, specular, texCoord;
    };
    // Mask 21 has bits 0, 2 and 4: position takes 12 bytes, color 4 and texture coordinates 8, so
    // 24 in all. An absent component gets the offset where it would have started, which is why
    // specular and texCoord are both 16.
    for (const Case c : {Case{21, 24, 0, 12, 12, 16, 16}, Case{31, 40, 0, 12, 24, 28, 32},
                         Case{1, 12, 0, 12, 12, 12, 12}, Case{20, 12, 0, 0, 0, 4, 4}}) {
        QX::VertexLayout& l = QX::vertexLayout();
        l.previousMask = 0;
        l.mask = c.mask;
        EXPECT_EQ(QX::updateVertexLayout(), c.stride) << c.mask;
        EXPECT_EQ(l.positionOffset, c.position) << c.mask;
        EXPECT_EQ(l.normalOffset, c.normal) << c.mask;
        EXPECT_EQ(l.colorOffset, c.color) << c.mask;
        EXPECT_EQ(l.specularOffset, c.specular) << c.mask;
        EXPECT_EQ(l.texCoordOffset, c.texCoord) << c.mask;
    }
}

TEST(VertexLayoutTest, VertexArraysUseTheConfiguredMask) {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    QX::ConfigManager config(p, "en");
    QX::VertexArray first(1);
    EXPECT_EQ(first.stride(), 24u);
    config.vertexFormat = 31;
    QX::VertexArray wide(3);
    EXPECT_EQ(wide.stride(), 40u);
    // previousMask holds the mask in force before the last change, so it is 21 once an array has
    // taken 31.
    EXPECT_EQ(QX::vertexLayout().previousMask, 21u);
    config.vertexFormat = 21;
    QX::VertexArray normal(4);
    EXPECT_EQ(normal.stride(), 24u);
    EXPECT_EQ(normal.count(), 4u);
    EXPECT_EQ(QX::vertexLayout().previousMask, 31u);
}

// Small arrays keep their bytes inside the array, larger ones on the heap: either way every byte starts
// zero, writing the last one leaves the array's own fields alone, and two arrays never share bytes.
TEST(VertexLayoutTest, VertexArraysOfEverySizeStartZeroAndKeepTheirBytesApart) {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    QX::ConfigManager config(p, "en");
    struct Case {
        uint32_t mask, count;
    };
    for (const Case c : {Case{21, 1}, Case{21, 4}, Case{21, 5}, Case{21, 300}, Case{31, 2}, Case{31, 4}}) {
        config.vertexFormat = c.mask;
        QX::VertexArray a(c.count);
        QX::VertexArray b(c.count);
        const size_t bytes = size_t(a.count()) * a.stride();
        for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(a.data()[i], 0) << c.mask << " " << c.count << " @" << i;
        // Both arrays exist before a is filled, so a shared byte would show up as 0xAB in b.
        std::memset(a.data(), 0xAB, bytes);
        EXPECT_EQ(a.count(), c.count) << c.mask;
        EXPECT_EQ(a.stride(), c.mask == 21 ? 24u : 40u) << c.mask;
        for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(b.data()[i], 0) << c.mask << " " << c.count << " @" << i;
        EXPECT_EQ(reinterpret_cast<uint8_t*>(a.vertices()), a.data());
    }
    // The last case leaves 31 in the shared layout, so 21 is applied again while config still
    // exists.
    config.vertexFormat = 21;
    QX::applyConfiguredVertexLayout();
}
