// Fast sprites: the quad written at each draw, its rotation threshold, the clip in texels, copies and
// the sprite-table loader.
#include "sprite/fast_sprite.h"

#include <algorithm>
#include <cmath>

#include "base/assertion.h"
#include "base/geometry.h"
#include "script/lua_script_2.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite_render_data.h"
#include "sprite/sprite_table.h"
#include "render/texture_base.h"

namespace QX {
namespace {

// Texture coordinates by corner: top-left, top-right, bottom-left, bottom-right go to these vertices.
constexpr int kCornerVertex[4] = {0, 1, 3, 2};

}  // namespace

FastSprite::FastSprite() = default;

FastSprite::~FastSprite() = default;

// The copy takes the values but none of the pointers: cornerPositions and texelScale are left out
// of the list and worked out again from the copy's own record.
FastSprite::FastSprite(const FastSprite& other)
    : angle(other.angle),
      frames(other.frames),
      position(other.position),
      rotationCenter(other.rotationCenter),
      scale(other.scale),
      size(other.size),
      clipRect(other.clipRect),
      clipEnabled(other.clipEnabled),
      mirrorH(other.mirrorH),
      mirrorV(other.mirrorV) {
    // A source that was never created has no record. The copy then keeps null corner pointers,
    // which setColor, updateTexCoords and draw guard against by testing renderData first.
    if (other.renderData) {
        renderData = copyRenderData(*other.renderData);
        pointIntoRecord();
        texelScale = texelScaleOf(renderData.get());
        setColor(Color::fromFloats(1, 1, 1, 1));
        updateTexCoords();
    }
}

// Has to follow each replacement of renderData, and come before setColor, updateTexCoords or a
// draw, since those write through cornerPositions and would otherwise reach the old record's
// vertices.
void FastSprite::pointIntoRecord() {
    Vertex* v = renderData->vertices->vertices();
    for (int i = 0; i < 4; ++i) cornerPositions[i] = &v[i];
}

void FastSprite::create(TextureBase* texture) {
    renderData = makeSpriteRenderData(4);
    position = Vector2f(0, 0);
    angle = 0;
    mirrorH = mirrorV = false;
    float w = 32, h = 32;
    if (texture) {
        renderData->addTexture(texture);
        w = static_cast<float>(texture->width());
        h = static_cast<float>(texture->height());
    }
    // A first create finds no frames, so one is made to give index 0 something to refer to; a
    // later create reuses it.
    if (frames.empty()) frames.emplace_back();
    frames[0] = Rect(0, 0, w, h);
    size = Vector2f(frames[0].width(), frames[0].height());
    // An offset from position, not a point on the screen: the 32 x 32 quad turns about position +
    // (16, 16).
    rotationCenter = size * 0.5f;
    clipRect = Rect(0, 0, 1024, 768);
    pointIntoRecord();
    // The order matters: the scale is taken once the record has its texture, and updateTexCoords
    // multiplies by it.
    texelScale = texelScaleOf(renderData.get());
    setColor(Color::fromFloats(1, 1, 1, 1));
    updateTexCoords();
}

void FastSprite::loadTexture(const std::string& name, const std::string& package) {
    TextureBase* texture = takeSpriteTexture(name, package);
    QX_ASSERT_AT(texture, "Failed to load texture", "src/fast_sprite", __LINE__);
    create(texture);
    texture->releaseReference();  // the record holds its own now
}

void FastSprite::create(const std::string& script, const std::string& table, const std::string& package) {
    LuaScript lua;
    SpriteTable::open(lua, script, table, package, true, "src/fast_sprite");
    loadFromTable(lua);
}

int FastSprite::load(const std::string& script, const std::string& table, const std::string& package) {
    LuaScript lua;
    // A failed open returns before loadFromTable, so the sprite keeps the record and values it
    // had.
    if (!SpriteTable::open(lua, script, table, package, false, "src/fast_sprite")) return 1;
    loadFromTable(lua);
    return 0;
}

// Expects the sprite's table to be open in lua already. The new record comes first because the
// blend mode, frames and extent are read with it at hand; scale and clipEnabled are not touched.
void FastSprite::loadFromTable(LuaScript& lua) {
    renderData = makeSpriteRenderData(4);
    const SpriteTable::Placement placement = SpriteTable::readPlacement(lua);
    position = placement.position;
    mirrorH = placement.mirrorH;
    mirrorV = placement.mirrorV;
    angle = placement.angle;
    // Kept aside until pointIntoRecord has run: up to then cornerPositions are null or still aim
    // at the previous record.
    const Color color = SpriteTable::readColor(lua);
    renderData->blendMode = SpriteTable::readBlendMode(lua);
    SpriteTable::readFrames(lua, *renderData, frames, "src/fast_sprite");
    SpriteTable::readExtent(lua, *renderData, frames, size, rotationCenter, clipRect);
    pointIntoRecord();
    texelScale = texelScaleOf(renderData.get());
    setColor(color);
    updateTexCoords();
}

// The colour lies in the vertices and stays from draw to draw, as drawing rewrites positions and,
// when clipping, texture coordinates, but not colours.
void FastSprite::setColor(Color color) {
    if (!renderData) return;
    for (Vertex* v : cornerPositions) v->color = color.value;
}

void FastSprite::setSourceRect(uint32_t index, const Rect& rect) {
    if (index >= frames.size()) {
        // With two frames, index 7 becomes index 2, so no gap of unset frames can arise.
        index = static_cast<uint32_t>(frames.size());
        frames.emplace_back();
    }
    frames[index] = rect;
    updateTexCoords();
}

Rect FastSprite::getSourceRect() const { return frames.empty() ? Rect() : frames[0]; }

// Frames are in pixels and vertices in texture units: with texelScale.x at 1/128, left 64 gives u
// 0.5 and right 96 gives 0.75. All frames write the same four vertices, so the last frame's values
// stay.
void FastSprite::updateTexCoords() {
    if (!renderData) return;
    for (const Rect& f : frames) {
        const float us[4] = {f.left, f.right, f.left, f.right};
        const float vs[4] = {f.top, f.top, f.bottom, f.bottom};
        for (int corner = 0; corner < 4; ++corner) {
            Vertex* v = cornerPositions[kCornerVertex[corner]];
            v->u = us[corner] * texelScale.x;
            v->v = vs[corner] * texelScale.y;
        }
    }
}

void FastSprite::draw() {
    if (!renderData) return;
    // The centre uses the unscaled rotationCenter, while the quad below grows with scale from its
    // top-left corner.
    const Vector2f centre = position + rotationCenter;
    const bool rotate = std::fabs(angle) > 1.0f;
    float cs = 1, sn = 0;
    if (rotate) {
        const float a = angle * kDegToRad;
        cs = std::cos(a);
        sn = std::sin(a);
    }
    const float w = size.x * scale.x;
    const float h = size.y * scale.y;
    const Vector2f corners[4] = {position, position + Vector2f(w, 0), position + Vector2f(w, h),
                                 position + Vector2f(0, h)};
    for (int i = 0; i < 4; ++i) {
        Vertex* v = cornerPositions[i];
        if (rotate) {
            const float dx = corners[i].x - centre.x;
            const float dy = corners[i].y - centre.y;
            // With angle 90, position (10, 10) and rotationCenter (16, 16), the centre is (26,
            // 26); the top-left corner has dx = dy = -16 and lands on (42, 10), a clockwise turn
            // with y pointing down.
            v->x = dx * cs - dy * sn + centre.x;
            v->y = dy * cs + dx * sn + centre.y;
        } else {
            v->x = corners[i].x;
            v->y = corners[i].y;
        }
    }
    finishDraw();
}

// The position is still added before the matrix, but rotationCenter is not used. The translation
// sits in m[6] and m[7]; m[2], m[5] and m[8] are not read.
void FastSprite::drawTransformed(const float m[9]) {
    if (!renderData) return;
    const float w = size.x * scale.x;
    const float h = size.y * scale.y;
    const Vector2f corners[4] = {position, position + Vector2f(w, 0), position + Vector2f(w, h),
                                 position + Vector2f(0, h)};
    for (int i = 0; i < 4; ++i) {
        cornerPositions[i]->x = m[0] * corners[i].x + m[3] * corners[i].y + m[6];
        cornerPositions[i]->y = m[1] * corners[i].x + m[4] * corners[i].y + m[7];
    }
    finishDraw();
}

void FastSprite::finishDraw() {
    if (clipEnabled) {
        // Measured before the loop, which overwrites the vertices with their clipped places.
        const float w = cornerPositions[1]->x - cornerPositions[0]->x;
        const float h = cornerPositions[3]->y - cornerPositions[0]->y;
        // The loop adds to u and v and mirrors them in place, so they must start fresh; without
        // this each clipped draw would build on the last one's result.
        updateTexCoords();
        for (Vertex* v : cornerPositions) {
            // When a vertex at x 90 is brought to 100, ou is +10 texels: the picture stays where
            // it was and its edge is cut, instead of being squeezed.
            const float cx = middleOf(v->x, clipRect.left, clipRect.right);
            const float cy = middleOf(v->y, clipRect.top, clipRect.bottom);
            // One texel per screen unit: exact at scale 1, not in proportion at other scales.
            const float ou = std::fabs(w) > 1e-10f ? -(v->x - cx) * texelScale.x : 0.0f;
            const float ov = std::fabs(h) > 1e-10f ? -(v->y - cy) * texelScale.y : 0.0f;
            v->x = cx;
            v->y = cy;
            v->u += ou;
            v->v += ov;
            // Mirrors about the middle of the whole texture, not of the frame: u from 0.25 to 0.5
            // becomes 0.75 to 0.5.
            if (mirrorH) v->u = 1.0f - v->u;
            if (mirrorV) v->v = 1.0f - v->v;
        }
    }
    if (RenderSystem* renderSystem = RenderSystem::instancePtr()) renderSystem->addToBatch(renderData.get());
}

}  // namespace QX
