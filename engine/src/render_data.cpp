// Render data records and the references they hold.
#include "render_data.h"

#include "texture_base.h"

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
