// A drawable batch record: vertices in the shared layout, textures (only the first is drawn), primitive
// type and blend mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/vertex_layout.h"

namespace QX {

class TextureBase;

// The destination blend factor of a record; the source factor is always the source alpha.
enum class BlendMode : uint32_t {
    Alpha = 0,               // inverse source alpha
    InverseSourceColor = 1,  // screen-like
    Additive = 2,            // one
    Keep = 3,                // any other value keeps the factor in force
};

enum class PrimitiveKind : uint32_t { Quads = 0, Lines = 1 };

// A record's texture pointers, contiguous; the usual one or two lie inside the list itself, more in a
// heap array the list owns through its data pointer.
class TextureList {
public:
    TextureList() = default;
    ~TextureList();
    TextureList(const TextureList&) = delete;
    TextureList& operator=(const TextureList&) = delete;

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    size_t capacity() const { return mCapacity; }
    TextureBase** data() { return mData; }
    TextureBase* const* data() const { return mData; }
    TextureBase*& operator[](size_t i) { return mData[i]; }
    TextureBase* operator[](size_t i) const { return mData[i]; }
    TextureBase*& front() { return mData[0]; }
    TextureBase* front() const { return mData[0]; }
    TextureBase** begin() { return mData; }
    TextureBase** end() { return mData + mSize; }
    TextureBase* const* begin() const { return mData; }
    TextureBase* const* end() const { return mData + mSize; }

    void push_back(TextureBase* texture);
    void assign(size_t count, TextureBase* texture);
    // Keeps the storage already grown.
    void clear() { mSize = 0; }

private:
    void reserve(size_t count);
    bool onHeap() const { return mData != mInline; }

    static constexpr uint32_t kInline = 2;
    TextureBase** mData = mInline;  // mInline, or a heap array of mCapacity entries
    uint32_t mSize = 0;
    uint32_t mCapacity = kInline;
    TextureBase* mInline[kInline] = {};
};

class RenderData {
public:
    RenderData() = default;
    virtual ~RenderData();
    RenderData(const RenderData&) = delete;
    RenderData& operator=(const RenderData&) = delete;

    // Takes a reference on the texture (a null entry is allowed and holds none).
    void addTexture(TextureBase* texture);
    // Gives back one reference for each entry and empties the list.
    void releaseTextures();

    std::unique_ptr<VertexArray, VertexArrayRelease> vertices;
    TextureList textures;
    uint32_t primitiveType = 0;  // PrimitiveKind; other values are never drawn
    uint32_t blendMode = 0;      // BlendMode
};

}  // namespace QX
