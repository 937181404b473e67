// The vertex layout every drawable writes in: components chosen by the configured mask, laid out in bit
// order; with mask 21 a vertex is position, colour and one texture coordinate, 24 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace QX {

enum VertexComponent : uint32_t {
    kVertexPosition = 1,
    kVertexNormal = 2,
    kVertexColor = 4,
    kVertexSpecular = 8,
    kVertexTexCoord = 16,
};

struct VertexLayout {
    uint32_t mask = 0;          // in force
    uint32_t previousMask = 0;  // before it
    uint32_t stride = 0;
    uint32_t positionOffset = 0, normalOffset = 0, colorOffset = 0, specularOffset = 0, texCoordOffset = 0;
};

// The process-wide layout.
VertexLayout& vertexLayout();
// Recomputes the offsets and stride when the mask changed (or none was in force before) and returns the stride.
uint32_t updateVertexLayout();
// Puts the configured mask in force (21 without a configuration) and returns the stride.
uint32_t applyConfiguredVertexLayout();

// The vertex of mask 21, for writers that fill whole vertices.
struct Vertex {
    float x, y, z;
    uint32_t color;  // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the vertex of mask 21 is 24 bytes");

// A quad of corners all of this colour leaves the picture as it is: no alpha (the renderer's alpha test
// holds back every fragment), or black added (blend mode 2).
inline bool quadShowsNothing(uint32_t color, uint32_t blendMode) {
    return (color >> 24) == 0 || (blendMode == 2 && (color & 0x00FFFFFFu) == 0);
}

// The vertices of one drawable, in one block of count * stride bytes; a quad's worth lies inside the
// array itself, so a small record reads no block of its own for its vertices. A larger block is owned
// through the data pointer.
class VertexArray {
public:
    explicit VertexArray(uint32_t count);
    ~VertexArray();
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;
    uint8_t* data() { return mBytes; }
    const uint8_t* data() const { return mBytes; }
    uint32_t count() const { return mCount; }
    uint32_t stride() const { return mStride; }
    // The vertex i as the 24-byte layout; only for mask 21.
    Vertex* vertices() { return reinterpret_cast<Vertex*>(mBytes); }

    // An array that lives inside its record (a sprite's) is never freed on its own.
    void markPartOfRecord() { mPartOfRecord = true; }
    bool partOfRecord() const { return mPartOfRecord; }

private:
    static constexpr size_t kInlineBytes = 4 * sizeof(Vertex);

    uint8_t* mBytes = nullptr;  // mInline, or a heap block of count * stride bytes
    uint32_t mCount;
    uint16_t mStride = 0;  // every component at once is 40 bytes
    bool mPartOfRecord = false;
    alignas(Vertex) uint8_t mInline[kInlineBytes];
};

// How a record lets go of its vertex array: a heap array is deleted, one that is part of the record
// is left to it, so giving such a record another array frees nothing it should not.
struct VertexArrayRelease {
    VertexArrayRelease() = default;
    VertexArrayRelease(std::default_delete<VertexArray>) {}  // from std::make_unique's pointers
    void operator()(VertexArray* array) const {
        if (!array->partOfRecord()) delete array;
    }
};

}  // namespace QX
