// The light drawable of the UI and the fonts: one textured quad whose four vertices are written at
// each draw; no grid, no cached transform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/rect.h"
#include "render/render_data.h"
#include "base/vector2.h"
#include "render/vertex_layout.h"

namespace QX {

class LuaScript;
class TextureBase;

class FastSprite {
public:
    FastSprite();
    virtual ~FastSprite();
    // Shares the textures; the copy is opaque white whatever the source's colour.
    FastSprite(const FastSprite& other);
    FastSprite& operator=(const FastSprite&) = delete;

    // A quad over the whole texture; null gives an untextured 32 x 32 quad.
    void create(TextureBase* texture);
    void loadTexture(const std::string& name, const std::string& package);
    // From a sprite table; any failure fails an assertion.
    void create(const std::string& script, const std::string& table, const std::string& package);
    // As create, but a missing script or table is logged and gives 1 (0 when loaded).
    int load(const std::string& script, const std::string& table, const std::string& package);
    void loadFromTable(LuaScript& script);

    void draw();
    // The unrotated corners through a 3 x 3 matrix stored by rows, in place of the angle.
    void drawTransformed(const float matrix[9]);
    void setColor(Color color);
    // An index past the frames appends the rectangle.
    void setSourceRect(uint32_t index, const Rect& rect);
    Rect getSourceRect() const;
    void updateTexCoords();

    // The vertex i of the quad: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    const Vertex& vertex(int i) const { return renderData->vertices->vertices()[i]; }

    float angle = 0.0f;  // degrees; only beyond one degree either way
    std::vector<Rect> frames;
    Vector2f position{0.0f, 0.0f};
    Vector2f rotationCenter{0.0f, 0.0f};
    Vector2f scale{1.0f, 1.0f};
    Vector2f size{0.0f, 0.0f};
    Rect clipRect;
    bool clipEnabled = false;
    // Mirroring applies to clipped draws only, after the clip.
    bool mirrorH = false;
    bool mirrorV = false;
    Vector2f texelScale{0.0f, 0.0f};
    std::unique_ptr<RenderData> renderData;
    Vertex* cornerPositions[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    void pointIntoRecord();
    // Clips the placed quad, mirrors a clipped one, and hands it to the batch.
    void finishDraw();
};

}  // namespace QX
