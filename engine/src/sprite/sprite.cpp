// Sprites: creation over a texture, the cached transform, clipping, mirroring, the cell-by-cell
// drawing, copies and the animation bindings.
#include "sprite/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/assertion.h"
#include "base/function.h"
#include "base/geometry.h"
#include "base/string_utils.h"
#include "render/render_system_dx8.h"
#include "render/texture_base.h"
#include "script/lua_script_2.h"
#include "sprite/animation.h"
#include "sprite/sprite_render_data.h"
#include "sprite/sprite_table.h"

namespace QX {
namespace {

constexpr float kDirtyThreshold = 0.001f;

// Compares axis by axis, not by distance: a change of (0.0009, 0.0009) does not count, while one
// of 0.002 on a single axis does.
bool movedEnough(const Vector2f& a, const Vector2f& b) {
    return std::fabs(a.x - b.x) >= kDirtyThreshold || std::fabs(a.y - b.y) >= kDirtyThreshold;
}

// The single cell's texture coordinates from frame f, the same sums as the grid's general loop.
// The same bytes are not stored again: an animated source rectangle mostly holds still, and the
// coordinates' line then stays clean.
inline void singleCellTexCoords(const Rect& f, Vector2f out[4]) {
    const float w = f.right - f.left, h = f.bottom - f.top;
    // Grid order, row by row: the frame (64, 0, 96, 32) gives (64, 0), (96, 0), (64, 32), (96,
    // 32). These are still pixels; texelScale is applied when the quad is written.
    const Vector2f uv[4] = {Vector2f(0.0f * w / 1.0f + f.left, f.top + 0.0f * h / 1.0f),
                            Vector2f(1.0f * w / 1.0f + f.left, f.top + 0.0f * h / 1.0f),
                            Vector2f(0.0f * w / 1.0f + f.left, f.top + 1.0f * h / 1.0f),
                            Vector2f(1.0f * w / 1.0f + f.left, f.top + 1.0f * h / 1.0f)};
    // Bytes are compared, not values, so 0.0 and -0.0 count as different and are stored again.
    if (std::memcmp(out, uv, sizeof uv) != 0) std::memcpy(out, uv, sizeof uv);
}

// A single cell's vertices in drawing order from its placed grid corners and texture coordinates.
inline void cellQuadOf(const Vertex* grid, const Vector2f* uv, Vector2f texelScale, bool mirrorH, bool mirrorV,
                       Vertex out[4]) {
    // Grid corners run row by row, with bottom-left at 2 and bottom-right at 3, whereas a quad is
    // drawn round its edge, so the last two change places.
    constexpr uint32_t kCorners[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
        const uint32_t i = kCorners[k];
        const Vertex& corner = grid[i];
        Vertex& v = out[k];
        v.x = corner.x;
        v.y = corner.y;
        v.z = corner.z;
        // The added zero stands where the general loop of render adds its clip offset, so both
        // paths give the same bits, even for -0.0.
        v.u = (uv[i].x + 0.0f) * texelScale.x;
        if (mirrorH) v.u = 1.0f - v.u;
        v.v = (uv[i].y + 0.0f) * texelScale.y;
        if (mirrorV) v.v = 1.0f - v.v;
        v.color = corner.color;
    }
}

}  // namespace

Sprite::Sprite() = default;

Sprite::~Sprite() {
    // Before the slots they may lie in go.
    quadData.reset();
    gridData.reset();
}

// The old record may lie in this very slot, so it has to be destroyed before the new one is built
// there. A plain assignment would build first and then run the old record's destruction over the
// new one.
void Sprite::placeRecord(SpriteRecordPtr& handle, SpriteRecordSlot& slot, uint32_t count) {
    handle.reset();
    handle = makeSpriteRenderDataIn(slot, count);
}

Sprite::Sprite(const Sprite& other)
    : PooledObject(),
      angle(other.angle),
      position(other.position),
      rotationCenter(other.rotationCenter),
      scale(other.scale),
      columns(other.columns),
      rows(other.rows),
      transformDirty(other.transformDirty),
      clipEnabled(other.clipEnabled),
      mirrorH(other.mirrorH),
      mirrorV(other.mirrorV),
      baseGrid(other.baseGrid),
      texCoords(other.texCoords),
      frames(other.frames),
      size(other.size),
      clipRect(other.clipRect),
      meshLoaded(other.meshLoaded) {
    // Each record is copied into this sprite's own slot; a source without records gives a copy
    // without them.
    if (other.quadData) quadData = copyRenderDataIn(mQuadSlot, *other.quadData);
    if (other.gridData) {
        gridData = copyRenderDataIn(mGridSlot, *other.gridData);
        // The views are not copied in the list above: taken from the source they would write into
        // the source's vertices.
        pointIntoGrid();
    }
    updateTexCoords();
    texelScale = texelScaleOf(gridData.get());
}

// Corners are numbered row by row with columns + 1 to a row: in a grid of 3 x 2 cells, column 2 of
// row 1 is 1 * 4 + 2 = 6. The 64-bit product keeps a huge row from wrapping round to a valid
// index.
uint32_t Sprite::cornerIndex(uint32_t column, uint32_t row) const {
    const uint64_t index = uint64_t(columns + 1) * row + column;
    QX_ASSERT_AT(index < cornerCount() && gridData, "Bad coordinates specified", "src/sprite", __LINE__);
    return static_cast<uint32_t>(index);
}

// vertexPositions and vertexColors are views into the grid record's vertices, so this must follow
// each replacement of gridData; otherwise they refer to a destroyed record.
void Sprite::pointIntoGrid() {
    const uint32_t count = gridData->vertices->count();
    Vertex* v = gridData->vertices->vertices();
    vertexPositions.point(v, count);
    vertexColors.point(v, count);
}

// Sizes the arrays and the record for the given number of cells and paints the corners white. Base
// positions and texture coordinates are left at their defaults, so callers go on to fill them, by
// recalculateGrid and updateTexCoords or by copying.
void Sprite::buildGrid(uint32_t newColumns, uint32_t newRows) {
    columns = newColumns;
    rows = newRows;
    const uint32_t count = cornerCount();
    baseGrid.assign(count, Vector2f());
    texCoords.assign(count, Vector2f());
    placeRecord(gridData, mGridSlot, count);
    pointIntoGrid();
    const Color white = Color::fromFloats(1, 1, 1, 1);
    for (Color* c : vertexColors) *c = white;
}

// Two records are set up: the grid holds the placed corners, and the quad is the one handed to the
// batch, with four vertices filled from the grid.
void Sprite::create(TextureBase* texture) {
    placeRecord(quadData, mQuadSlot, 4);
    position = Vector2f(0, 0);
    angle = 0;
    mirrorH = mirrorV = false;
    float w = 32, h = 32;
    if (texture) {
        quadData->addTexture(texture);
        w = static_cast<float>(texture->width());
        h = static_cast<float>(texture->height());
    }
    if (frames.empty()) frames.emplace_back();
    frames[0] = Rect(0, 0, w, h);
    size = Vector2f(frames[0].width(), frames[0].height());
    rotationCenter = size * 0.5f;
    clipRect = Rect(0, 0, 1024, 768);
    // The order matters: recalculateGrid spreads size over the columns and rows set by buildGrid,
    // and adoptQuadLook needs both records in place.
    buildGrid(1, 1);
    recalculateGrid();
    adoptQuadLook();
}

// Gives a newly built grid the quad's textures, blend mode and primitive type. Both callers have
// just run buildGrid, so the grid record holds no earlier textures that these would be added to.
void Sprite::adoptQuadLook() {
    updateTexCoords();
    gridData->primitiveType = quadData->primitiveType;
    gridData->blendMode = quadData->blendMode;
    addTextures(*gridData, *quadData);
    texelScale = texelScaleOf(gridData.get());
    // The new grid's positions are written by the next transform, even on a sprite that was clean.
    transformDirty = true;
}

void Sprite::loadTexture(const std::string& name, const std::string& package) {
    TextureBase* texture = takeSpriteTexture(name, package);
    QX_ASSERT_AT(texture, "Failed to load texture", "src/sprite", __LINE__);
    create(texture);
    texture->releaseReference();  // the records hold their own now
}

void Sprite::create(const std::string& script, const std::string& table, const std::string& package) {
    LuaScript lua;
    SpriteTable::open(lua, script, table, package, true, "src/sprite");
    loadFromTable(lua);
}

int Sprite::load(const std::string& script, const std::string& table, const std::string& package) {
    LuaScript lua;
    // A failed open returns before anything is changed, so the sprite stays as it was.
    if (!SpriteTable::open(lua, script, table, package, false, "src/sprite")) return 1;
    loadFromTable(lua);
    return 0;
}

// Reads the sprite's table, which must already be open in lua, into a new quad record, then builds
// a grid of one cell or, where the table has a "Mesh", of as many cells as that asks for.
void Sprite::loadFromTable(LuaScript& lua) {
    placeRecord(quadData, mQuadSlot, 4);
    const SpriteTable::Placement placement = SpriteTable::readPlacement(lua);
    position = placement.position;
    mirrorH = placement.mirrorH;
    mirrorV = placement.mirrorV;
    angle = placement.angle;
    quadData->blendMode = SpriteTable::readBlendMode(lua);
    // The reader works on a vector, so the frames go out and back. Assigning them back keeps the
    // first rectangle's address, and an animation bound to it stays bound.
    std::vector<Rect> read = frames.toVector();
    SpriteTable::readFrames(lua, *quadData, read, "src/sprite");
    frames = read;
    SpriteTable::readExtent(lua, *quadData, read, size, rotationCenter, clipRect);

    // Read before openTable moves on to "Mesh", and applied after buildGrid, which would paint the
    // corners white again.
    const Color color = SpriteTable::readColor(lua);
    if (!lua.openTable("Mesh")) {
        buildGrid(1, 1);
        recalculateGrid();
        setColor(color);
    } else {
        // Makes bindAnimation offer the position, colour and texture coordinates of single
        // corners.
        meshLoaded = true;
        // Both count cells, while the limit below is on corners: 3 x 2 cells need 4 * 3 = 12. A
        // size left at zero is refused.
        uint32_t sizeX = 0, sizeY = 0;
        lua.readUnsigned("sizeX", sizeX);
        lua.readUnsigned("sizeY", sizeY);
        // A negative size reads as a huge unsigned one; either would overflow the corner count.
        if (sizeX == 0 || sizeY == 0 || sizeX >= kMaxCorners || sizeY >= kMaxCorners ||
            (uint64_t(sizeX) + 1) * (uint64_t(sizeY) + 1) > kMaxCorners) {
            QX_FAIL_AT("Bad mesh size specified", "src/sprite", __LINE__);
        }
        buildGrid(sizeX, sizeY);
        // Gives the corners an even spread first, so those the table does not list still have a
        // place.
        recalculateGrid();
        // Corners that are not listed keep the sprite's colour; listed ones replace it in this
        // array before it goes to the vertices.
        std::vector<Color> colors(cornerCount(), color);
        if (lua.openTable("Vertecies")) {
            lua.forEachEntry([&] {
                // Only tables describe corners; anything else is passed over.
                if (lua.enterTable()) {
                    int32_t x = 0, y = 0;
                    lua.readInt("x", x);
                    lua.readInt("y", y);
                    // Signed 64-bit sums let a negative coordinate show as a negative index: x =
                    // -1, y = 0 gives -1 and is caught below, where unsigned ones would wrap.
                    const int64_t index = int64_t(columns + 1) * y + x;
                    if (index < 0 || index >= int64_t(cornerCount())) {
                        QX_FAIL_AT("Bad index specified", "src/sprite", __LINE__);
                    }
                    Vector2f pos, uv;
                    lua.readVector2("Pos", pos);
                    Color cornerColor;
                    lua.readColor("Color", cornerColor);
                    lua.readVector2("uv", uv);
                    // An entry replaces all three values of its corner, so of two entries for one
                    // corner the later wins.
                    baseGrid[size_t(index)] = pos;
                    colors[size_t(index)] = cornerColor;
                    texCoords[size_t(index)] = uv;
                    // Pairs with enterTable, so that the walk goes on from the list and not from
                    // inside the entry.
                    lua.closeTable();
                }
                return true;
            });
            lua.closeTable();
        }
        lua.closeTable();
        for (uint32_t i = 0; i < cornerCount(); ++i) *vertexColors[i] = colors[i];
    }
    adoptQuadLook();
}

// Makes this sprite look like other but keeps its own blend mode, and carries over just the first
// texture of other's quad, which goes to both records.
void Sprite::copyFrom(const Sprite& other) {
    TextureBase* t = firstTexture(other.quadData.get());
    transformDirty = true;
    frames = other.frames;
    position = other.position;
    rotationCenter = other.rotationCenter;
    scale = other.scale;
    size = other.size;
    clipRect = other.clipRect;
    angle = other.angle;
    mirrorH = other.mirrorH;
    mirrorV = other.mirrorV;
    // This sprite's arrays are sized for its own grid: take other's size before copying corners.
    if (!gridData || columns != other.columns || rows != other.rows) {
        // Saved here because buildGrid replaces the grid record and its blend mode with it.
        const uint32_t blend = gridData ? gridData->blendMode : (quadData ? quadData->blendMode : 0);
        buildGrid(other.columns, other.rows);
        gridData->blendMode = blend;
    }
    if (!quadData) placeRecord(quadData, mQuadSlot, 4);
    // Takes the place of the true set above and of whatever happened in between. The placed
    // vertices are copied below too, so a copy of a clean sprite is itself clean.
    transformDirty = other.transformDirty;
    meshLoaded = other.meshLoaded;
    clipEnabled = other.clipEnabled;

    quadData->releaseTextures();
    if (t) quadData->addTexture(t);
    baseGrid = other.baseGrid;
    texCoords = other.texCoords;
    gridData->releaseTextures();
    if (t) gridData->addTexture(t);
    // The smaller of the two counts bounds the loop, so neither sprite's corners are read past
    // their end.
    const uint32_t count = std::min<uint32_t>(cornerCount(), static_cast<uint32_t>(other.vertexPositions.size()));
    for (uint32_t i = 0; i < count; ++i) {
        vertexPositions[i]->x = other.vertexPositions[i]->x;
        vertexPositions[i]->y = other.vertexPositions[i]->y;
        vertexPositions[i]->z = other.vertexPositions[i]->z;
        *vertexColors[i] = *other.vertexColors[i];
    }
    updateTexCoords();
    // Follows the change of texture, since the scale is read from the grid record.
    texelScale = texelScaleOf(gridData.get());
}

// The value is stored even when the change is too small to mark the transform; the vertices then
// take it up at the next dirty update.
void Sprite::setPosition(float x, float y) {
    const Vector2f value(x, y);
    if (movedEnough(value, position)) transformDirty = true;
    position = value;
}

void Sprite::setScale(const Vector2f& value) {
    if (movedEnough(value, scale)) transformDirty = true;
    scale = value;
}

void Sprite::setSize(const Vector2f& value) {
    if (movedEnough(value, size)) transformDirty = true;
    size = value;
    // Spreads the corners evenly over the new size, which also replaces positions set by
    // setVertexPosition or read from a mesh.
    recalculateGrid();
}

// Base positions lie between (0, 0) and size, before scale, rotation and position. For size (30,
// 20) and 3 x 2 cells, column 2 of row 1 gets 2 * 30 / 3 = 20 and 20 * 1 / 2 = 10. An empty grid
// is left alone, which also avoids dividing by zero.
void Sprite::recalculateGrid() {
    if (columns == 0 || rows == 0) return;
    for (uint32_t r = 0; r <= rows; ++r) {
        for (uint32_t c = 0; c <= columns; ++c) {
            const uint32_t i = (columns + 1) * r + c;
            if (i >= baseGrid.size()) return;
            baseGrid[i] = Vector2f(static_cast<float>(c) * size.x / static_cast<float>(columns),
                                   size.y * static_cast<float>(r) / static_cast<float>(rows));
        }
    }
}

void Sprite::setVertexPosition(const Vector2f& offset, uint32_t column, uint32_t row) {
    baseGrid[cornerIndex(column, row)] = offset;
    transformDirty = true;
}

void Sprite::setVertexUV(const Vector2f& uv, uint32_t column, uint32_t row) {
    // In pixels of the texture, as render multiplies by texelScale. updateTexCoords writes over it
    // when the sprite has a frame.
    texCoords[cornerIndex(column, row)] = uv;
    transformDirty = true;
}

void Sprite::prefetchRecords() const {
    // Asked for at once, the misses overlap with other work instead of following one another: the
    // sprite's lines after the first through its grid's vertices, and a record given by a caller where
    // it lies. Hints only.
    const char* from = reinterpret_cast<const char*>(&vertexPositions);
    // The range relies on the order of the members in the class: it runs from vertexPositions to
    // the end of mGridSlot, so moving members changes what is fetched.
    const char* const to = reinterpret_cast<const char*>(&mGridSlot + 1);
    for (; from < to; from += 64) __builtin_prefetch(from);
    // The steps can miss the last line when the start is not aligned: from 32 to 200 they ask for
    // 32, 96 and 160, but byte 199 lies in the line that begins at 192.
    __builtin_prefetch(to - 1);
    prefetchOutsideRecords();
}

void Sprite::prefetchOutsideRecords() const {
    for (const RenderData* record : {quadData.get(), gridData.get()}) {
        const auto* at = reinterpret_cast<const std::byte*>(record);
        // Records inside the sprite are covered by its own block. The test takes the two slots as
        // one stretch, with mQuadSlot before mGridSlot.
        if (!record || (at >= mQuadSlot.bytes && at < mGridSlot.bytes + sizeof(mGridSlot.bytes))) continue;
        __builtin_prefetch(record);
        // A record that does not start on a line boundary reaches into the next line within 63
        // bytes, so both are asked for.
        __builtin_prefetch(reinterpret_cast<const char*>(record) + 63);
    }
}

// An animation writes straight into the bound fields, past setPosition and setScale, so this
// listener has to ask for the new transform in their place.
void Sprite::transformAnimated() {
    // The animation asked for the sprite's own block as its update began.
    prefetchOutsideRecords();
    invalidateTransform();
}

void Sprite::updateTransform() {
    // Done for a clean sprite as well, since a render that follows still reads its grid.
    prefetchRecords();
    if (!transformDirty || !gridData) return;
    // Scaling comes first, then placing, then turning about this point; rotationCenter itself is
    // not scaled. FastSprite::draw ignores angles up to one degree, but here even half a degree
    // turns the corners.
    const Vector2f centre = position + rotationCenter;
    const float a = angle * kDegToRad;
    const float cs = std::cos(a);
    const float sn = std::sin(a);
    const size_t count = std::min(baseGrid.size(), vertexPositions.size());
    for (size_t i = 0; i < count; ++i) {
        const float px = baseGrid[i].x * scale.x + position.x;
        const float py = baseGrid[i].y * scale.y + position.y;
        const float dx = px - centre.x;
        const float dy = py - centre.y;
        // With base (32, 0), scale 2, position (100, 50), rotationCenter (16, 16) and angle 90,
        // the corner is placed at (164, 50), the centre is (116, 66), and dx = 48, dy = -16 give
        // (132, 114).
        vertexPositions[i]->x = dx * cs - dy * sn + centre.x;
        vertexPositions[i]->y = dy * cs + dx * sn + centre.y;
    }
    transformDirty = false;
}

// The matrix takes the place of position, scale and angle altogether, as it is applied to the bare
// base grid. Its translation is in m[6] and m[7].
void Sprite::applyMatrix(const float m[9]) {
    const size_t count = std::min(baseGrid.size(), vertexPositions.size());
    for (size_t i = 0; i < count; ++i) {
        const float x = baseGrid[i].x;
        const float y = baseGrid[i].y;
        vertexPositions[i]->x = m[0] * x + m[3] * y + m[6];
        vertexPositions[i]->y = m[1] * x + m[4] * y + m[7];
    }
    // The vertices no longer follow from position, scale and angle, so the next updateTransform
    // has to write them anew. To show the matrix, render before that call.
    transformDirty = true;
}

// One colour for all corners, replacing any colours a mesh gave them.
void Sprite::setColor(Color color) {
    for (Color* c : vertexColors) *c = color;
}

void Sprite::updateTexCoords() {
    // Without frames the coordinates stay as they were set, and an empty grid never reaches the
    // divisions below.
    if (columns == 0 || rows == 0 || frames.empty()) return;
    // Every frame writes the same corners, so the last one's coordinates are the ones that stay.
    const Rect& f = frames.back();
    if (columns == 1 && rows == 1 && texCoords.size() >= 4) {
        singleCellTexCoords(f, texCoords.data());
        return;
    }
    for (uint32_t r = 0; r <= rows; ++r) {
        for (uint32_t c = 0; c <= columns; ++c) {
            const uint32_t i = (columns + 1) * r + c;
            QX_ASSERT_AT(i < texCoords.size(), "Bad index specified", "src/sprite", __LINE__);
            // Spreads the frame evenly over the cells: with left 64, right 96 and two columns,
            // column 1 gets 1 * 32 / 2 + 64 = 80.
            texCoords[i] = Vector2f(static_cast<float>(c) * (f.right - f.left) / static_cast<float>(columns) + f.left,
                                    f.top + static_cast<float>(r) * (f.bottom - f.top) / static_cast<float>(rows));
        }
    }
}

// The rectangle is given in fractions of the texture: (0.5, 0, 1, 1) on a 128 x 64 texture becomes
// (64, 0, 128, 64) in pixels. Without a texture both factors are zero, and so is the rectangle.
void Sprite::setRelativeSourceRect(const Rect& rect) {
    const TextureBase* t = firstTexture(quadData.get());
    const float w = t ? static_cast<float>(t->width()) : 0.0f;
    const float h = t ? static_cast<float>(t->height()) : 0.0f;
    if (frames.empty()) frames.emplace_back();
    frames[0] = Rect(rect.left * w, rect.top * h, rect.right * w, rect.bottom * h);
    updateTexCoords();
}

// Needs room for four vertices in out, and relies on the grid's vertices lying in a row behind
// vertexPositions[0].
void Sprite::writeCellQuad(Vertex out[4]) const {
    // The grid's corners in drawing order, the same values the general loop of render gives.
    cellQuadOf(vertexPositions[0], texCoords.data(), texelScale, mirrorH, mirrorV, out);
}

// Does the work of updateTexCoords, setColor, applyMatrix and render in one pass, writing into the
// batch without going through the quad's own vertices. False means that nothing was changed and
// the caller must take the general way; true means the sprite is dealt with, even if nothing was
// drawn.
bool Sprite::drawSingleCell(const float m[9], Color color) {
    RenderData* const quad = quadData.get();
    if (!quad || !gridData || !isSingleCell() || baseGrid.size() != 4 || vertexPositions.size() != 4 ||
        !quad->vertices || quad->vertices->count() != 4) {
        return false;
    }
    RenderSystem* const renderSystem = RenderSystem::instancePtr();
    // The vertices go into the batch as they are, so its stride has to equal their size.
    if (renderSystem && renderSystem->batchStride() != sizeof(Vertex)) return false;
    Vector2f* const uv = texCoords.data();
    if (!frames.empty()) singleCellTexCoords(frames.back(), uv);
    const Vector2f* const base = baseGrid.data();
    Vertex* const grid = vertexPositions[0];
    for (int i = 0; i < 4; ++i) {
        const float x = base[i].x;
        const float y = base[i].y;
        grid[i].x = m[0] * x + m[3] * y + m[6];
        grid[i].y = m[1] * x + m[4] * y + m[7];
        grid[i].color = color.value;
    }
    // As in applyMatrix, the corners now follow the matrix and not the sprite's own fields.
    transformDirty = true;
    if (!renderSystem) return true;  // render draws nothing without one
    // Comes after the grid has its new positions and colours, so the sprite's state is the same
    // whether or not the quad is visible.
    if (quad->primitiveType == 0 && RenderSystem::showsNothing(color.value, quad->blendMode)) {
        renderSystem->noteInvisibleQuad();
        return true;
    }
    uint8_t* const to = renderSystem->batchSpace(quad, 4);
    // Without space there is nothing to write; true keeps the caller from drawing the cell a
    // second way.
    if (!to) return true;
    // Writing through a Vertex pointer needs an address aligned for it; at others the quad is
    // built locally and copied as bytes.
    if (reinterpret_cast<uintptr_t>(to) % alignof(Vertex) == 0) {
        cellQuadOf(grid, uv, texelScale, mirrorH, mirrorV, reinterpret_cast<Vertex*>(to));
    } else {
        Vertex out[4];
        cellQuadOf(grid, uv, texelScale, mirrorH, mirrorV, out);
        std::memcpy(to, out, sizeof out);
    }
    return true;
}

// Draws the corners as they stand, so updateTransform or applyMatrix has to run first.
void Sprite::render() {
    if (!quadData || !gridData) return;
    RenderSystem* renderSystem = RenderSystem::instancePtr();
    if (!renderSystem) return;
    Vertex* out = quadData->vertices->vertices();
    // The shortcut has no clip step, so it equals the loop below for a cell that needs no
    // clipping.
    if (isSingleCell()) {
        writeCellQuad(out);
        renderSystem->addToBatch(quadData.get());
        return;
    }
    const uint32_t stride = columns + 1;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            // For 3 x 2 cells the stride is 4, and the cell in row 1, column 2 has the corners 6,
            // 7, 10 and 11.
            const uint32_t tl = stride * r + c;
            const uint32_t tr = tl + 1;
            const uint32_t bl = stride * (r + 1) + c;
            const uint32_t br = bl + 1;
            const uint32_t corners[4] = {tl, tr, br, bl};
            float du = 0, dv = 0, dx = 0, dy = 0;
            if (clipEnabled) {
                // The cell's extent in texels and on the screen, taken from the unclipped grid,
                // gives the texels per screen unit for the clip.
                du = texCoords[tr].x - texCoords[tl].x;
                dv = texCoords[bl].y - texCoords[tl].y;
                dx = vertexPositions[tr]->x - vertexPositions[tl]->x;
                dy = vertexPositions[bl]->y - vertexPositions[tl]->y;
            }
            for (int k = 0; k < 4; ++k) {
                const uint32_t i = corners[k];
                const Vertex& corner = *vertexPositions[i];
                Vertex& v = out[k];
                v.x = corner.x;
                v.y = corner.y;
                v.z = corner.z;
                float ou = 0, ov = 0;
                if (clipEnabled) {
                    const float cx = middleOf(corner.x, clipRect.left, clipRect.right);
                    const float cy = middleOf(corner.y, clipRect.top, clipRect.bottom);
                    // Keeps the picture in place at any scale: with du 32 over dx 64, a corner
                    // brought from x 90 to 100 moves on by 32 * 10 / 64 = 5 texels. A cell without
                    // width is skipped, as it would divide by zero.
                    if (std::fabs(dx) > 1e-10f) ou = -du * (corner.x - cx) / dx;
                    if (std::fabs(dy) > 1e-10f) ov = -dv * (corner.y - cy) / dy;
                    v.x = cx;
                    v.y = cy;
                }
                v.u = (texCoords[i].x + ou) * texelScale.x;
                // Follows the clip offset, and mirrors about the middle of the whole texture, not
                // of the frame.
                if (mirrorH) v.u = 1.0f - v.u;
                v.v = (texCoords[i].y + ov) * texelScale.y;
                if (mirrorV) v.v = 1.0f - v.v;
                v.color = corner.color;
            }
            // The next cell reuses the same four vertices, so the loop counts on addToBatch being
            // done with them when it returns.
            renderSystem->addToBatch(quadData.get());
        }
    }
}

// Hands out addresses of this sprite's fields, corners and colours. Bind again after create, a
// table load or a copyFrom that changes the grid's size, since buildGrid replaces the record the
// colours lie in.
void Sprite::bindAnimation(Animation& animation) {
    animation.bindParameter("pos", &position);
    animation.bindParameter("angle", &angle);
    animation.bindParameter("scale", &scale);
    animation.bindParameter("rotCenter", &rotationCenter);
    // All corners share one name, so a single "color" track colours the whole sprite.
    for (Color* c : vertexColors) animation.bindParameter("color", c);
    // A sprite without frames has no source rectangle to animate.
    if (!frames.empty()) {
        animation.bindParameter("SrcRect0", &frames[0]);
        animation.addParameterListener<Sprite, &Sprite::updateTexCoords>("SrcRect0", this);
    }
    // One call an update however many of them the animation writes.
    for (const char* name : {"pos", "angle", "scale", "rotCenter"})
        animation.addUpdateListener<Sprite, &Sprite::transformAnimated>(name, this);
    if (!meshLoaded) return;
    // The smallest of the sizes, so that an index is valid in all the arrays bound below.
    const uint32_t count =
        std::min({cornerCount(), static_cast<uint32_t>(baseGrid.size()), static_cast<uint32_t>(texCoords.size()),
                  static_cast<uint32_t>(vertexColors.size())});
    for (uint32_t i = 0; i < count; ++i) {
        // The number in the name is the corner's index, row by row: in a mesh of 3 x 2 cells,
        // column 2 of row 1 is "p6", "c6" and "uv6".
        const std::string p = formatString("p%u", i);
        const std::string uv = formatString("uv%u", i);
        animation.bindParameter(p, &baseGrid[i]);
        // Colours need no listener: they are written into the grid's vertices themselves, which
        // render reads, whereas a base position shows after a new transform.
        animation.bindParameter(formatString("c%u", i), vertexColors[i]);
        animation.bindParameter(uv, &texCoords[i]);
        animation.addUpdateListener<Sprite, &Sprite::transformAnimated>(p, this);
        animation.addUpdateListener<Sprite, &Sprite::transformAnimated>(uv, this);
    }
}

}  // namespace QX
