// Render data records and the references they hold.
#include "render/render_data.h"

#include <algorithm>

#include "render/texture_base.h"

namespace QX {

void TextureList::reserve(size_t count) {
    if (count <= mCapacity) return;
    const size_t capacity = std::max(count, mCapacity * 2);
    auto heap = std::make_unique<TextureBase*[]>(capacity);
    std::copy(mData, mData + mSize, heap.get());
    mHeap = std::move(heap);
    mData = mHeap.get();
    mCapacity = capacity;
}

void TextureList::push_back(TextureBase* texture) {
    reserve(mSize + 1);
    mData[mSize++] = texture;
}

void TextureList::assign(size_t count, TextureBase* texture) {
    reserve(count);
    std::fill(mData, mData + count, texture);
    mSize = count;
}

RenderData::~RenderData() { releaseTextures(); }

void RenderData::addTexture(TextureBase* texture) {
    textures.push_back(texture);
    if (texture) texture->addReference();
}

void RenderData::releaseTextures() {
    for (TextureBase* t : textures) {
        if (t) t->releaseReference();
    }
    textures.clear();
}

}  // namespace QX
