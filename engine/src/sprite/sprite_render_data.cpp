// Render-record operations shared by sprites and fast sprites.
#include "sprite/sprite_render_data.h"

#include <cstring>
#include <new>

#include "base/assertion.h"
#include "render/texture_base.h"

namespace QX {

// Two of these lie in every sprite's block; a change that grows them shows up here.
static_assert(sizeof(void*) != 8 || sizeof(SpriteRenderData) == 168, "a sprite's record is 168 bytes on 64-bit");

// Points the base's vertices at the member array, so code that knows only RenderData reaches it
// like a separately allocated one.
SpriteRenderData::SpriteRenderData(uint32_t count) : mArray(count) {
    mArray.markPartOfRecord();
    vertices.reset(&mArray);
}

// Lets go of vertices without freeing when it still points at mArray; an array put there by a
// caller stays in it for the base to free.
SpriteRenderData::~SpriteRenderData() {
    // The member is gone before the base lets go of its pointer.
    if (vertices.get() == &mArray) (void)vertices.release();
}

namespace {

void initSpriteRecord(RenderData& data, uint32_t count) {
    // The vertices are reached as the 24-byte layout; another configured layout would be overrun.
    QX_ASSERT(data.vertices->stride() == sizeof(Vertex), "Sprites need the position, colour and texture vertex");
    // Clears 4 x 24 = 96 bytes for a quad; the size is computed from Vertex, so it is right only
    // for the stride asserted above.
    std::memset(data.vertices->data(), 0, size_t(count) * sizeof(Vertex));
    data.primitiveType = static_cast<uint32_t>(PrimitiveKind::Quads);
    data.blendMode = static_cast<uint32_t>(BlendMode::Alpha);
}

// Copies as many vertices as other has, so data must have room for them; both callers size the new
// record from other's count. A source without vertices ends the test at once, so data.vertices may
// then be null too.
void copyInto(RenderData& data, const RenderData& other) {
    if (other.vertices && data.vertices->stride() == other.vertices->stride()) {
        const size_t bytes = size_t(other.vertices->count()) * other.vertices->stride();
        std::memcpy(data.vertices->data(), other.vertices->data(), bytes);
    }
    for (TextureBase* t : other.textures) data.addTexture(t);
    data.primitiveType = other.primitiveType;
    data.blendMode = other.blendMode;
}

// Wraps a record built in a slot so that release runs only its destructor: the bytes belong to the
// slot's owner and must not go to delete.
SpriteRecordPtr inSlot(RenderData* data) {
    SpriteRecordRelease release;
    release.inPlace = true;
    return SpriteRecordPtr(data, release);
}

}  // namespace

std::unique_ptr<RenderData> makeSpriteRenderData(uint32_t count) {
    auto data = std::make_unique<SpriteRenderData>(count);
    initSpriteRecord(*data, count);
    return data;
}

SpriteRecordPtr makeSpriteRenderDataIn(SpriteRecordSlot& slot, uint32_t count) {
    // Placement new does not destroy what the slot held before, which is why it must be empty. The
    // handle takes the record before it is initialised, so an exception there still destroys it.
    SpriteRecordPtr data = inSlot(new (slot.bytes) SpriteRenderData(count));
    initSpriteRecord(*data, count);
    return data;
}

std::unique_ptr<RenderData> copyRenderData(const RenderData& other) {
    std::unique_ptr<RenderData> data;
    if (!other.vertices) {
        data = std::make_unique<RenderData>();
    } else {
        data = std::make_unique<SpriteRenderData>(other.vertices->count());
    }
    copyInto(*data, other);
    return data;
}

SpriteRecordPtr copyRenderDataIn(SpriteRecordSlot& slot, const RenderData& other) {
    static_assert(sizeof(RenderData) <= sizeof(SpriteRecordSlot) && alignof(RenderData) <= alignof(SpriteRecordSlot));
    // Either kind of record fits, as the assertion above checks for the plain one; both are
    // destroyed through the same in-place handle.
    SpriteRecordPtr data = other.vertices ? inSlot(new (slot.bytes) SpriteRenderData(other.vertices->count()))
                                          : inSlot(new (slot.bytes) RenderData());
    copyInto(*data, other);
    return data;
}

// The two must be different records: appending to the list being walked would invalidate the loop.
void addTextures(RenderData& to, const RenderData& other) {
    for (TextureBase* t : other.textures) {
        if (t) to.addTexture(t);
    }
}

TextureBase* firstTexture(const RenderData* data) {
    if (!data || data->textures.empty()) return nullptr;
    return data->textures.front();
}

Vector2f texelScaleOf(const RenderData* data) {
    const TextureBase* t = firstTexture(data);
    // Also keeps a texture without extent from causing a division by zero. A 256 x 128 texture
    // gives (1/256, 1/128), so texel 64 across becomes 0.25.
    if (!t || t->width() <= 0 || t->height() <= 0) return {0.0f, 0.0f};
    return {1.0f / static_cast<float>(t->width()), 1.0f / static_cast<float>(t->height())};
}

}  // namespace QX
