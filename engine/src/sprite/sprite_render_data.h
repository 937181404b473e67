// The render-record operations sprites need: a fresh record of n vertices, a full copy that shares the
// textures, and adding another record's textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/vector2.h"
#include "render/render_data.h"
#include "render/vertex_layout.h"

namespace QX {

class TextureBase;

// A sprite's record: its vertex array (a quad's vertices inside it) and texture list lie in the record's
// own block. Given another array, the record frees that one and keeps its own until it goes.
class SpriteRenderData final : public RenderData {
public:
    explicit SpriteRenderData(uint32_t count);
    ~SpriteRenderData() override;

private:
    VertexArray mArray;
};

// How a sprite lets go of a record: one placed in the sprite's own storage is only destroyed there,
// any other is deleted; so a record a caller puts in its place works as before. A record placed in a
// sprite stays with that sprite: it is never moved out to a handle that outlives it.
struct SpriteRecordRelease {
    SpriteRecordRelease() = default;
    SpriteRecordRelease(std::default_delete<RenderData>) {}  // from std::make_unique's pointers
    void operator()(RenderData* record) const {
        if (inPlace)
            std::destroy_at(record);
        else
            delete record;
    }

    bool inPlace = false;
};
using SpriteRecordPtr = std::unique_ptr<RenderData, SpriteRecordRelease>;

// Room for one record inside its owner.
struct SpriteRecordSlot {
    alignas(SpriteRenderData) std::byte bytes[sizeof(SpriteRenderData)];
};

// A record of `count` zeroed vertices, quads, blend mode alpha, no textures. Sprites draw the 24-byte
// vertex only.
std::unique_ptr<RenderData> makeSpriteRenderData(uint32_t count);
// The same, made in `slot`, which must hold no record.
SpriteRecordPtr makeSpriteRenderDataIn(SpriteRecordSlot& slot, uint32_t count);
// The same vertices, primitive type and blend mode; every texture gains a reference.
std::unique_ptr<RenderData> copyRenderData(const RenderData& other);
// The same, made in `slot`, which must hold no record.
SpriteRecordPtr copyRenderDataIn(SpriteRecordSlot& slot, const RenderData& other);
// Appends each non-null texture of `other`, each gaining a reference.
void addTextures(RenderData& to, const RenderData& other);
// The record's first texture, or null.
TextureBase* firstTexture(const RenderData* data);
// (1 / width, 1 / height) of the record's first texture, (0, 0) without one.
Vector2f texelScaleOf(const RenderData* data);

}  // namespace QX
