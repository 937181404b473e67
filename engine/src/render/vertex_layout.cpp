// The vertex layout and vertex arrays.
#include "render/vertex_layout.h"

#include <cstring>
#include <limits>
#include <mutex>

#include "base/assertion.h"
#include "files/config_manager.h"

namespace QX {

VertexLayout& vertexLayout() {
    static VertexLayout layout;
    return layout;
}

uint32_t updateVertexLayout() {
    VertexLayout& l = vertexLayout();
    if (l.mask != l.previousMask || l.previousMask == 0) {
        struct Component {
            uint32_t bit;
            uint32_t size;
            uint32_t* offset;
        };
        const Component components[] = {{kVertexPosition, 12, &l.positionOffset},
                                        {kVertexNormal, 12, &l.normalOffset},
                                        {kVertexColor, 4, &l.colorOffset},
                                        {kVertexSpecular, 4, &l.specularOffset},
                                        {kVertexTexCoord, 8, &l.texCoordOffset}};
        uint32_t total = 0;
        for (const Component& c : components) {
            *c.offset = total;
            if (l.mask & c.bit) total += c.size;
        }
        l.stride = total;
    }
    return l.stride;
}

uint32_t applyConfiguredVertexLayout() {
    // Vertex arrays are made on the loading threads too (sprites of both managers at once).
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    VertexLayout& l = vertexLayout();
    const ConfigManager* config = ConfigManager::instancePtr();
    const uint32_t mask = config ? config->vertexFormat : 21;
    if (l.mask == mask && l.previousMask == mask) return l.stride;  // settled: nothing to write
    l.previousMask = l.mask;
    l.mask = mask;
    return updateVertexLayout();
}

// A sprite's record holds one array; a change that grows it shows up here.
static_assert(sizeof(void*) != 8 || sizeof(VertexArray) == 112, "a vertex array is 112 bytes on 64-bit");

VertexArray::VertexArray(uint32_t count) : mCount(count) {
    const uint32_t stride = applyConfiguredVertexLayout();
    QX_ASSERT(stride <= std::numeric_limits<uint16_t>::max(), "Vertex stride too large");
    mStride = static_cast<uint16_t>(stride);
    const size_t bytes = size_t(count) * mStride;
    if (bytes <= kInlineBytes) {
        std::memset(mInline, 0, sizeof(mInline));  // as the value-initialised heap block
        mBytes = mInline;
    } else {
        mBytes = new uint8_t[bytes]();
    }
}

VertexArray::~VertexArray() {
    if (mBytes != mInline) delete[] mBytes;
}

}  // namespace QX
