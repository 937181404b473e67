// A drawable batch record: vertices in the shared layout, textures (only the first is drawn), primitive
// type and blend mode.
#pragma once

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

    std::unique_ptr<VertexArray> vertices;
    std::vector<TextureBase*> textures;
    uint32_t primitiveType = 0;  // PrimitiveKind; other values are never drawn
    uint32_t blendMode = 0;      // BlendMode
};

}  // namespace QX
