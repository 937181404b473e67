// Sprite records: their size, and the texture references they take and give back through making,
// copying (to the heap or into a slot), adding another record's textures and releasing, for lists
// inside the record and past it.
#include "sprite/sprite_render_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/texture_base.h"

namespace {

using QX::RenderData;
using QX::TextureBase;

// Counts the references that sprite records hold on two plain textures while records are made,
// copied, extended and released. A record takes one reference for each non-null entry in its list,
// so repeated textures count repeatedly and null entries not at all. Copies go either to the heap
// or into the bytes of a slot, and a slot has to outlive the record made in it. Sizes are pinned
// too, with the slot exactly as large as the record it holds.
TEST(SpriteRenderDataLayout, SizesOnSixtyFourBit) {
    if constexpr (sizeof(void*) == 8) {
        EXPECT_EQ(sizeof(QX::SpriteRenderData), 168u);
        EXPECT_EQ(sizeof(QX::SpriteRecordSlot), 168u);
    } else {
        GTEST_SKIP() << "sizes are pinned for 64-bit only";
    }
}

std::vector<TextureBase*> texturesOf(const RenderData& r) { return {r.textures.begin(), r.textures.end()}; }

TEST(SpriteRenderDataLayout, EveryCopyAndAdditionCountsItsReferences) {
    TextureBase a(8, 8), b(16, 4);
    // The textures to add, in order, and whether the record is made with four vertices or as a
    // bare RenderData without any.
    struct Case {
        std::vector<TextureBase*> textures;
        bool withVertices;
    };
    // The lists cover none, one, nulls, repeats and a length well past what fits inside the
    // record.
    const std::vector<Case> cases = {
        {{}, true},
        {{&a}, true},
        {{&a, nullptr}, true},
        {{&a, &b, &a}, true},
        {{nullptr, &b, &a, &b, &a, nullptr, &a}, true},
        {{&b, &a, &b}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.textures.size() << " textures, vertices " << c.withVertices);
        int inA = 0, inB = 0, nonNull = 0;
        for (TextureBase* t : c.textures) {
            // A true comparison adds 1, so this counts how often each texture occurs in the list.
            inA += t == &a;
            inB += t == &b;
            nonNull += t != nullptr;
        }
        {
            std::unique_ptr<RenderData> source =
                c.withVertices ? QX::makeSpriteRenderData(4) : std::make_unique<RenderData>();
            for (TextureBase* t : c.textures) source->addTexture(t);
            source->blendMode = 2;
            EXPECT_EQ(a.references(), inA);
            EXPECT_EQ(b.references(), inB);

            auto heapCopy = QX::copyRenderData(*source);
            EXPECT_EQ(texturesOf(*heapCopy), c.textures);
            EXPECT_EQ(heapCopy->blendMode, 2u);
            EXPECT_EQ(heapCopy->vertices != nullptr, c.withVertices);
            // Source and copy hold the same list. For {a, b, a}, inA is 2 and the count on a runs
            // 2, 4 with the heap copy, 6 with the slot copy and 8 after the addition.
            EXPECT_EQ(a.references(), 2 * inA);
            EXPECT_EQ(b.references(), 2 * inB);

            // Declared outside the inner block, so its bytes are still there when slotCopy is
            // destroyed.
            QX::SpriteRecordSlot slot;
            {
                QX::SpriteRecordPtr slotCopy = QX::copyRenderDataIn(slot, *source);
                EXPECT_EQ(static_cast<void*>(slotCopy.get()), static_cast<void*>(slot.bytes));
                EXPECT_EQ(texturesOf(*slotCopy), c.textures);
                EXPECT_EQ(a.references(), 3 * inA);

                // Adding skips the null entries.
                QX::addTextures(*slotCopy, *source);
                // For {a, null} the copy has 2 entries, null included, and the addition brings 1
                // more, making 3.
                EXPECT_EQ(slotCopy->textures.size(), c.textures.size() + size_t(nonNull));
                EXPECT_EQ(a.references(), 4 * inA);
                EXPECT_EQ(b.references(), 4 * inB);
            }
            // The end of slotCopy returns its copied and its added references together.
            EXPECT_EQ(a.references(), 2 * inA);
            EXPECT_EQ(b.references(), 2 * inB);

            heapCopy->releaseTextures();
            EXPECT_TRUE(heapCopy->textures.empty());
            EXPECT_EQ(a.references(), inA);
            // A released record takes references again.
            QX::addTextures(*heapCopy, *source);
            EXPECT_EQ(a.references(), 2 * inA);
            EXPECT_EQ(b.references(), 2 * inB);
            // The first entry counts as it stands, so a list beginning with null gives null, as an
            // empty one does.
            EXPECT_EQ(QX::firstTexture(source.get()), c.textures.empty() ? nullptr : c.textures.front());
        }
        // Leaving the block has destroyed source and heap copy, so nothing may remain.
        EXPECT_EQ(a.references(), 0);
        EXPECT_EQ(b.references(), 0);
    }
}

// A record made in a slot keeps its vertices and texture list in the slot's bytes.
TEST(SpriteRenderDataLayout, ARecordInASlotKeepsItsQuadInside) {
    TextureBase a(8, 8);
    QX::SpriteRecordSlot slot;
    QX::SpriteRecordPtr record = QX::makeSpriteRenderDataIn(slot, 4);
    const auto* begin = reinterpret_cast<const char*>(slot.bytes);
    // True for an address within the slot's bytes; the end itself is outside.
    const auto inSlot = [&](const void* p) {
        const auto* at = static_cast<const char*>(p);
        return at >= begin && at < begin + sizeof(slot);
    };
    EXPECT_TRUE(inSlot(record->vertices.get()));
    EXPECT_TRUE(inSlot(record->vertices->data()));
    record->addTexture(&a);
    record->addTexture(&a);
    EXPECT_TRUE(inSlot(record->textures.data()));
    record->addTexture(&a);
    // Two entries fit inside the record; the third moves the list out of the slot.
    EXPECT_FALSE(inSlot(record->textures.data()));
    EXPECT_EQ(a.references(), 3);
    // Has to give back all three references although the list now lives elsewhere.
    record.reset();
    EXPECT_EQ(a.references(), 0);
}

}  // namespace
