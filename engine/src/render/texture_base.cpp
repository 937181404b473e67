// Texture identities.
#include "render/texture_base.h"

#include <atomic>

namespace QX {

// Numbers textures from one shared atomic counter starting at 1, so concurrent constructions get
// distinct serials.
TextureBase::TextureBase(int width, int height) : mWidth(width), mHeight(height) {
    static std::atomic<uint64_t> next{1};
    mSerial = next++;
}

TextureBase::~TextureBase() = default;

}  // namespace QX
