// Reading sprite tables: the keys both sprite kinds share, the frame list, and opening a table of a
// script in a Lua state of the load's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/rect.h"
#include "base/vector2.h"

namespace QX {

class LuaScript;
class RenderData;
class TextureBase;

// The texture of a logical image name in a package, from the texture manager, with one reference held
// for the caller (taken in one step, so a release on another thread cannot destroy it first); null
// without a texture manager.
TextureBase* takeSpriteTexture(const std::string& name, const std::string& package);

namespace SpriteTable {

// Runs the script and opens its global table. On failure a fatal load fails an assertion raised from
// `source`; any other load logs "ERROR: Failed to load sprite %s %s" and gives false.
bool open(LuaScript& lua, const std::string& script, const std::string& table, const std::string& package, bool fatal,
          const char* source);

struct Placement {
    Vector2f position{0.0f, 0.0f};
    bool mirrorH = false;
    bool mirrorV = false;
    float angle = 0.0f;
};
// "Pos", "MirrorH", "MirrorV" (numbers only) and "Angle".
Placement readPlacement(LuaScript& lua);
// "BlendMode": "alpha", "color" or "add"; anything else is alpha.
uint32_t readBlendMode(LuaScript& lua);
// "Image" + i, "Package" + i and "SrcRect" + i up to the first missing image: each texture joins the
// record (one reference) and its rectangle the frames. A missing texture fails an assertion.
void readFrames(LuaScript& lua, RenderData& record, std::vector<Rect>& frames, const char* source);
// "Size" (frame 0's size with a first texture, else zero), "rotCenter" (half the size) and "ClipRect".
void readExtent(LuaScript& lua, const RenderData& record, const std::vector<Rect>& frames, Vector2f& size,
                Vector2f& rotationCenter, Rect& clipRect);
// "Color", opaque white when missing.
Color readColor(LuaScript& lua);

}  // namespace SpriteTable
}  // namespace QX
