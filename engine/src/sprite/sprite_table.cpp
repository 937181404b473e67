// The sprite-table readers shared by sprites and fast sprites.
#include "sprite/sprite_table.h"

#include "base/assertion.h"
#include "base/log_system.h"
#include "script/lua_script_2.h"
#include "render/render_data.h"
#include "sprite/sprite_render_data.h"
#include "base/string_utils.h"
#include "render/texture_base.h"
#include "render/texture_manager.h"

namespace QX {

// Reads the fields of a Lua sprite table into the values a sprite is built from. SpriteTable::open
// loads the script and enters the table, and the readers then work on whatever table is open, so
// it has to succeed first. readFrames fills the record's textures and the frame rectangles through
// takeSpriteTexture, which gives null when there is no texture manager. readExtent falls back on
// those frames, so it belongs after readFrames. Apart from a texture that fails to load, absent
// keys are not errors.
TextureBase* takeSpriteTexture(const std::string& name, const std::string& package) {
    TextureManager* manager = TextureManager::instancePtr();
    return manager ? manager->takeTexture(name, package) : nullptr;
}

namespace SpriteTable {

bool open(LuaScript& lua, const std::string& script, const std::string& table, const std::string& package, bool fatal,
          const char* source) {
    if (!lua.loadScript(script, package)) {
        // If the failure macro returns, the fatal path goes on to the log and returns false as
        // well, so the result counts in both modes.
        if (fatal) {
            QX_FAIL_AT(formatString("Failed to load script '%s' from package '%s' ", script.c_str(), package.c_str()),
                       source, __LINE__);
        }
        log("ERROR: Failed to load sprite %s %s", script.c_str(), table.c_str());
        return false;
    }
    if (!lua.openTable(table)) {
        if (fatal) {
            QX_FAIL_AT(formatString("Failed to open table '%s' in script '%s' from package '%s' ", table.c_str(),
                                    script.c_str(), package.c_str()),
                       source, __LINE__);
        }
        log("ERROR: Failed to load sprite %s %s", script.c_str(), table.c_str());
        return false;
    }
    return true;
}

Placement readPlacement(LuaScript& lua) {
    Placement p;
    lua.readVector2("Pos", p.position);
    lua.readBool("MirrorH", p.mirrorH);
    lua.readBool("MirrorV", p.mirrorV);
    lua.readFloat("Angle", p.angle);
    return p;
}

uint32_t readBlendMode(LuaScript& lua) {
    std::string mode;
    // The comparison is exact and case-sensitive: "add" gives additive blending, while "Add" or an
    // unknown word ends up as alpha.
    if (!lua.readString("BlendMode", mode)) return static_cast<uint32_t>(BlendMode::Alpha);
    if (mode == "color") return static_cast<uint32_t>(BlendMode::InverseSourceColor);
    if (mode == "add") return static_cast<uint32_t>(BlendMode::Additive);
    return static_cast<uint32_t>(BlendMode::Alpha);
}

// Numbering starts at 0 and stops at the first gap: with Image0, Image1 and Image3, only two are
// loaded. Textures are appended but rectangles are written from index 0, so the two pair up only
// if the record came in without textures.
void readFrames(LuaScript& lua, RenderData& record, std::vector<Rect>& frames, const char* source) {
    for (uint32_t i = 0;; ++i) {
        const std::string index = toString(i);
        std::string image;
        if (!lua.readString("Image" + index, image)) break;
        std::string package;
        if (!lua.readString("Package" + index, package)) package = "default";
        TextureBase* texture = takeSpriteTexture(image, package);
        QX_ASSERT_AT(texture, "Failed to load texture", source, __LINE__);
        record.textures.push_back(texture);  // the record keeps the reference taken for it
        Rect rect;
        // Without a SrcRect the frame is the whole texture, for example (0, 0, 64, 32) for one of
        // 64 x 32.
        if (!lua.readRect("SrcRect" + index, rect)) {
            rect = Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
        }
        // Grows by at most one entry per pass, which is enough for index i. Entries already there
        // are overwritten, and those beyond the last image stay.
        if (frames.size() <= i) frames.emplace_back();
        frames[i] = rect;
    }
}

void readExtent(LuaScript& lua, const RenderData& record, const std::vector<Rect>& frames, Vector2f& size,
                Vector2f& rotationCenter, Rect& clipRect) {
    // An explicit Size wins; otherwise the first frame's extent is taken, or zero when there is no
    // texture or frame.
    if (!lua.readVector2("Size", size)) {
        size = Vector2f(0, 0);
        if (firstTexture(&record) && !frames.empty()) size = Vector2f(frames[0].width(), frames[0].height());
    }
    // Needs size settled above: 64 x 32 puts the default centre at (32, 16).
    if (!lua.readVector2("rotCenter", rotationCenter)) rotationCenter = size * 0.5f;
    if (!lua.readRect("ClipRect", clipRect)) clipRect = Rect(0, 0, 1024, 768);
}

Color readColor(LuaScript& lua) {
    Color color;
    // A table without a colour gets opaque white.
    if (!lua.readColor("Color", color)) color = Color::fromFloats(1, 1, 1, 1);
    return color;
}

}  // namespace SpriteTable
}  // namespace QX
