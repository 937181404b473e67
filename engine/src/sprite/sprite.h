// The general drawable image: a textured rectangle cut into a grid of cells whose corners can be moved,
// coloured and given texture coordinates one by one; drawn cell by cell through the sprite batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/rect.h"
#include "base/vector2.h"
#include "memory/object_pool.h"
#include "render/render_data.h"
#include "render/vertex_layout.h"
#include "sprite/corner_array.h"
#include "sprite/frame_list.h"
#include "sprite/sprite_render_data.h"
#include "sprite/vertex_field_refs.h"

namespace QX {

class Animation;
class LuaScript;
class TextureBase;

// From the shared object pool: sprites made one after another lie side by side.
class Sprite : public PooledObject {
public:
    // The most corners a grid may have: beyond it a mesh is refused.
    static constexpr uint32_t kMaxCorners = 4096;

    Sprite();
    virtual ~Sprite();
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite&) = delete;

    // A single cell over the whole texture; null gives an untextured 32 x 32 sprite.
    void create(TextureBase* texture);
    void loadTexture(const std::string& name, const std::string& package);
    // From a sprite table: `create` fails an assertion on any failure; `load` logs a missing script or
    // table and returns 1 (0 when loaded).
    void create(const std::string& script, const std::string& table, const std::string& package);
    int load(const std::string& script, const std::string& table, const std::string& package);
    void loadFromTable(LuaScript& script);
    // Becomes a copy of other without new records; a grid of another size is rebuilt to other's.
    void copyFrom(const Sprite& other);

    void setPosition(float x, float y);
    void setPosition(const Vector2f& value) { setPosition(value.x, value.y); }
    void setScale(const Vector2f& value);
    void setSize(const Vector2f& value);
    void recalculateGrid();
    void setVertexPosition(const Vector2f& offset, uint32_t column, uint32_t row);
    void setVertexUV(const Vector2f& uv, uint32_t column, uint32_t row);
    void updateTransform();
    // Rows of a 3 x 3 matrix, translation in elements 6 and 7.
    void applyMatrix(const float matrix[9]);
    void invalidateTransform() { transformDirty = true; }

    void setColor(Color color);
    void updateTexCoords();
    void setRelativeSourceRect(const Rect& rect);

    void render();
    // One unclipped cell: what render then draws is writeCellQuad's four vertices.
    bool isSingleCell() const {
        return columns == 1 && rows == 1 && !clipEnabled && vertexPositions.size() >= 4 && texCoords.size() >= 4;
    }
    // The single cell's vertices in drawing order from its placed corners, as render writes them.
    void writeCellQuad(Vertex out[4]) const;
    // What updateTexCoords, applyMatrix(matrix), setColor(color) and writeCellQuad into the batch do
    // together, in one pass, with the same vertices and sprite state afterwards; the quad record's own
    // vertices are left as they were. False, with nothing changed, when the sprite is not one
    // unclipped cell that can be written straight into the batch.
    bool drawSingleCell(const float matrix[9], Color color);
    void bindAnimation(Animation& animation);

    uint32_t cornerCount() const { return (columns + 1) * (rows + 1); }
    // The screen position of corner i as drawn last (x, y).
    Vector2f cornerPosition(uint32_t i) const { return {vertexPositions[i]->x, vertexPositions[i]->y}; }

    // What a frame's update and drawing read comes first, so that it shares as few cache lines as can be.
    // The records the sprite makes lie in its own block (see the slots below); one given by a caller
    // is held and freed as before. Of the grid record a frame reads only the vertices.
    SpriteRecordPtr quadData;
    SpriteRecordPtr gridData;
    float angle = 0.0f;  // degrees, clockwise on screen
    Vector2f position{0.0f, 0.0f};
    Vector2f rotationCenter{0.0f, 0.0f};  // from position, not scaled
    Vector2f scale{1.0f, 1.0f};
    uint32_t columns = 0;
    uint32_t rows = 0;
    bool transformDirty = true;
    bool clipEnabled = false;
    bool mirrorH = false;
    bool mirrorV = false;
    Vector2f texelScale{0.0f, 0.0f};
    VertexFieldRefs<Vertex, 0> vertexPositions;  // into the grid record
    CornerArray<Vector2f> baseGrid;              // corner offsets before scale and rotation
    CornerArray<Vector2f> texCoords;             // texels
    FrameList frames;                            // texels, one per texture of the quad record

private:
    // Where the sprite's own records live, so that a plain sprite is one block; the quad record is read
    // whole in drawing, of the grid only its vertices.
    SpriteRecordSlot mQuadSlot;
    SpriteRecordSlot mGridSlot;

public:
    // What a frame of a plain, unclipped sprite does not read.
    Vector2f size{0.0f, 0.0f};
    Rect clipRect;
    bool meshLoaded = false;
    VertexFieldRefs<Color, offsetof(Vertex, color)> vertexColors;  // into the grid record

private:
    // A new record of `count` vertices in the slot, after the one the handle holds goes.
    static void placeRecord(SpriteRecordPtr& handle, SpriteRecordSlot& slot, uint32_t count);
    // A grid record of columns x rows cells with its pointer arrays; colours opaque white.
    void buildGrid(uint32_t newColumns, uint32_t newRows);
    void pointIntoGrid();
    // A new grid takes the quad's texture coordinates, primitive, blend mode and textures.
    void adoptQuadLook();
    uint32_t cornerIndex(uint32_t column, uint32_t row) const;
    // Asks for the lines drawing reads: hints only.
    void prefetchRecords() const;
    // Only the records that do not lie in the sprite's block.
    void prefetchOutsideRecords() const;
    // A bound animation's listener, called once at the end of its update when it writes the placement:
    // marks the transform and asks for a record given by a caller (the animation asked for the
    // sprite's own block as the update began).
    void transformAnimated();
};

}  // namespace QX
