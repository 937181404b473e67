// Render data records and the references they hold.
#include "render/render_data.h"

#include "render/texture_base.h"

namespace QX {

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
