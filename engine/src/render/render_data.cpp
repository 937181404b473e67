// Render data records and the references they hold.
#include "render/render_data.h"

#include <algorithm>
#include <limits>

#include "base/assertion.h"
#include "render/texture_base.h"

namespace QX {

// The sizes every sprite carries; a change that grows them shows up here.
static_assert(sizeof(void*) != 8 || sizeof(TextureList) == 32, "a texture list is 32 bytes on 64-bit");
static_assert(sizeof(void*) != 8 || sizeof(RenderData) == 56, "a render record is 56 bytes on 64-bit");

TextureList::~TextureList() {
    // The inline array is part of the object, so only a heap array may be deleted.
    if (onHeap()) delete[] mData;
}

void TextureList::reserve(size_t count) {
    if (count <= mCapacity) return;
    QX_ASSERT(count <= std::numeric_limits<uint32_t>::max(), "Too many textures in one record");
    // Doubling keeps repeated push_back calls cheap: the third texture moves the list from 2
    // inline entries to 4 on the heap, the fifth to 8.
    const size_t capacity =
        std::min<size_t>(std::max<size_t>(count, size_t(mCapacity) * 2), std::numeric_limits<uint32_t>::max());
    auto* heap = new TextureBase*[capacity]();
    std::copy(mData, mData + mSize, heap);
    if (onHeap()) delete[] mData;
    mData = heap;
    mCapacity = static_cast<uint32_t>(capacity);
}

void TextureList::push_back(TextureBase* texture) {
    reserve(mSize + 1);
    mData[mSize++] = texture;
}

// Overwrites the entries without touching reference counts, so whoever held references through
// them must give them back first.
void TextureList::assign(size_t count, TextureBase* texture) {
    reserve(count);
    std::fill(mData, mData + count, texture);
    mSize = static_cast<uint32_t>(count);
}

RenderData::~RenderData() { releaseTextures(); }

void RenderData::addTexture(TextureBase* texture) {
    textures.push_back(texture);
    if (texture) texture->addReference();
}

// Emptying the list afterwards keeps a second call, or the destructor, from giving the same
// references back twice.
void RenderData::releaseTextures() {
    for (TextureBase* t : textures) {
        if (t) t->releaseReference();
    }
    textures.clear();
}

}  // namespace QX
