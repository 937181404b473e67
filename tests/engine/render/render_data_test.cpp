// Render records: the texture list inside the record, its growth, and the references it holds.
#include "render/render_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/texture_base.h"

namespace {

using QX::RenderData;
using QX::TextureBase;

// Lists of every length up to and past the inline room keep their order, count and references.
TEST(RenderDataTest, TextureListsOfAnyLengthKeepOrderAndReferences) {
    TextureBase a(8, 8), b(16, 16), c(4, 4);
    // The null entry must keep its place in the list though it has nothing to count, and the
    // repeated texture must be counted once per entry.
    TextureBase* const pool[] = {&a, nullptr, &b, &c, &a};
    for (size_t length = 0; length <= 5; ++length) {
        {
            // The inner scope destroys the record before the final checks, so they see what its
            // destructor released. The textures are declared outside because they must outlive it.
            RenderData record;
            for (size_t i = 0; i < length; ++i) record.addTexture(pool[i]);
            ASSERT_EQ(record.textures.size(), length);
            EXPECT_EQ(record.textures.empty(), length == 0);
            std::vector<TextureBase*> seen(record.textures.begin(), record.textures.end());
            EXPECT_EQ(seen, std::vector<TextureBase*>(pool, pool + length)) << length;
            if (length > 0) {
                EXPECT_EQ(record.textures.front(), &a);
            }
            // At length 5 the texture is entry 0 and entry 4, giving 1 + 1 = 2 references.
            EXPECT_EQ(a.references(), int(length >= 1) + int(length >= 5)) << length;
            EXPECT_EQ(c.references(), int(length >= 4)) << length;
        }
        EXPECT_EQ(a.references(), 0) << length;
        EXPECT_EQ(b.references(), 0) << length;
        EXPECT_EQ(c.references(), 0) << length;
    }
}

TEST(RenderDataTest, TextureListsAssignClearAndGrowAgain) {
    TextureBase a(8, 8);
    RenderData record;
    record.textures.assign(1, nullptr);
    ASSERT_EQ(record.textures.size(), 1u);
    EXPECT_EQ(record.textures[0], nullptr);
    record.textures[0] = &a;
    EXPECT_EQ(record.textures.front(), &a);
    // Writing to the list directly takes no references, so clearing it below has none to give
    // back; counting is done by addTexture and releaseTextures.
    record.textures.assign(7, &a);
    ASSERT_EQ(record.textures.size(), 7u);
    for (TextureBase* t : record.textures) EXPECT_EQ(t, &a);
    record.textures.clear();
    EXPECT_TRUE(record.textures.empty());
    EXPECT_EQ(record.textures.begin(), record.textures.end());
    record.addTexture(&a);
    record.addTexture(nullptr);
    record.addTexture(&a);
    EXPECT_EQ(record.textures.size(), 3u);
    // Only the two non-null addTexture calls count; the eight direct writes before them left no
    // trace.
    EXPECT_EQ(a.references(), 2);
    record.releaseTextures();
    EXPECT_EQ(a.references(), 0);
    EXPECT_TRUE(record.textures.empty());
}

}  // namespace
