// The byte layout of render records and their containers: the sizes every sprite carries, the texture
// list across its inline room (growth, clearing that keeps the storage, growing again) and vertex arrays
// whose bytes lie inside them or on the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "render/render_data.h"
#include "render/texture_base.h"
#include "render/vertex_layout.h"

namespace {

using QX::RenderData;
using QX::TextureBase;
using QX::TextureList;
using QX::VertexArray;

bool inside(const void* p, const void* object, size_t size) {
    const auto* at = static_cast<const char*>(p);
    const auto* begin = static_cast<const char*>(object);
    return at >= begin && at < begin + size;
}

TEST(RenderDataLayout, SizesOnSixtyFourBit) {
    if constexpr (sizeof(void*) == 8) {
        EXPECT_EQ(sizeof(TextureList), 32u);
        EXPECT_EQ(sizeof(VertexArray), 112u);
        EXPECT_EQ(sizeof(RenderData), 56u);
    } else {
        GTEST_SKIP() << "sizes are pinned for 64-bit only";
    }
}

// Each step either appends, assigns or clears; after every step the list holds what a vector would,
// its storage lies inside it while the entries fit, and a clear keeps what was grown.
TEST(RenderDataLayout, TextureListFollowsAVectorAcrossItsInlineRoom) {
    TextureBase a(8, 8), b(4, 4);
    enum class Op { Push, Assign, Clear };
    struct Step {
        Op op;
        size_t count;  // for Assign
        TextureBase* texture;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"none", {}},
        {"one", {{Op::Push, 0, &a}}},
        {"two, all inline", {{Op::Push, 0, &a}, {Op::Push, 0, nullptr}}},
        {"three, past the room", {{Op::Push, 0, &a}, {Op::Push, 0, &b}, {Op::Push, 0, &a}}},
        {"assign two", {{Op::Assign, 2, &b}}},
        {"assign three", {{Op::Assign, 3, &b}}},
        {"assign many then fewer", {{Op::Assign, 9, &a}, {Op::Assign, 1, &b}}},
        {"grow, clear, push", {{Op::Assign, 5, &a}, {Op::Clear, 0, nullptr}, {Op::Push, 0, &b}}},
        {"grow twice",
         {{Op::Push, 0, &a}, {Op::Push, 0, &b}, {Op::Push, 0, &a}, {Op::Assign, 20, &b}, {Op::Push, 0, nullptr}}},
        {"assign none", {{Op::Push, 0, &a}, {Op::Assign, 0, &b}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureList list;
        std::vector<TextureBase*> expected;
        size_t grown = 2;
        for (const Step& s : c.steps) {
            switch (s.op) {
                case Op::Push:
                    list.push_back(s.texture);
                    expected.push_back(s.texture);
                    break;
                case Op::Assign:
                    list.assign(s.count, s.texture);
                    expected.assign(s.count, s.texture);
                    break;
                case Op::Clear: {
                    TextureBase* const* storage = list.data();
                    list.clear();
                    expected.clear();
                    EXPECT_EQ(list.data(), storage);
                    break;
                }
            }
            grown = std::max(grown, expected.size());
            ASSERT_EQ(list.size(), expected.size());
            EXPECT_EQ(list.empty(), expected.empty());
            EXPECT_EQ(std::vector<TextureBase*>(list.begin(), list.end()), expected);
            EXPECT_EQ(list.end() - list.begin(), std::ptrdiff_t(expected.size()));
            for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list[i], expected[i]) << i;
            if (!expected.empty()) {
                EXPECT_EQ(list.front(), expected.front());
            }
            EXPECT_GE(list.capacity(), grown);  // never shrinks
            EXPECT_EQ(inside(list.data(), &list, sizeof(list)), grown <= 2);
        }
    }
}

// A list that grew and was cleared reuses its block: filling it again up to what it held moves nothing.
TEST(RenderDataLayout, AClearedTextureListRefillsInItsOwnStorage) {
    TextureBase a(8, 8);
    for (const size_t count : {size_t(1), size_t(2), size_t(3), size_t(17)}) {
        SCOPED_TRACE(count);
        TextureList list;
        list.assign(count, &a);
        TextureBase* const* storage = list.data();
        const size_t capacity = list.capacity();
        list.clear();
        for (size_t i = 0; i < count; ++i) list.push_back(nullptr);
        EXPECT_EQ(list.data(), storage);
        EXPECT_EQ(list.capacity(), capacity);
        for (TextureBase* t : list) EXPECT_EQ(t, nullptr);
    }
}

// Arrays up to 96 bytes keep them inside, larger ones on the heap, whatever the stride; the last byte of
// either kind can be written (the sanitizers see an overrun) and the count and stride read back whole.
TEST(RenderDataLayout, VertexArraysKeepSmallBlocksInsideAndLargeOnesApart) {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    QX::ConfigManager config(p, "en");
    struct Case {
        uint32_t mask, count, stride;
        bool inlined;
    };
    const Case cases[] = {{21, 0, 24, true},  {21, 1, 24, true},      {21, 4, 24, true},
                          {21, 5, 24, false}, {21, 70000, 24, false}, {31, 2, 40, true},
                          {31, 3, 40, false}, {1, 8, 12, true},       {1, 9, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " x" << c.count);
        config.vertexFormat = c.mask;
        VertexArray array(c.count);
        EXPECT_EQ(array.count(), c.count);
        EXPECT_EQ(array.stride(), c.stride);
        EXPECT_FALSE(array.partOfRecord());
        EXPECT_EQ(inside(array.data(), &array, sizeof(array)), c.inlined);
        const size_t bytes = size_t(c.count) * c.stride;
        if (bytes > 0) {
            array.data()[bytes - 1] = 0x5A;
            array.data()[0] = 0xA5;
        }
        EXPECT_EQ(array.count(), c.count);
        EXPECT_EQ(array.stride(), c.stride);
        array.markPartOfRecord();
        EXPECT_TRUE(array.partOfRecord());
    }
    config.vertexFormat = 21;
    QX::applyConfiguredVertexLayout();
}

// A record frees a heap array it is given and its texture references, however long its list.
TEST(RenderDataLayout, ARecordLetsGoOfItsArrayAndEveryReference) {
    TextureBase a(8, 8), b(4, 4);
    for (const size_t length : {size_t(0), size_t(2), size_t(3), size_t(8)}) {
        SCOPED_TRACE(length);
        {
            RenderData record;
            record.vertices = std::make_unique<VertexArray>(uint32_t(length + 3));
            for (size_t i = 0; i < length; ++i) record.addTexture(i % 2 ? &b : &a);
            EXPECT_EQ(a.references(), int((length + 1) / 2));
            EXPECT_EQ(b.references(), int(length / 2));
            record.releaseTextures();
            EXPECT_EQ(a.references(), 0);
            EXPECT_EQ(b.references(), 0);
            for (size_t i = 0; i < length; ++i) record.addTexture(&a);
            EXPECT_EQ(a.references(), int(length));
        }
        EXPECT_EQ(a.references(), 0);
    }
}

}  // namespace
