// Writes a scene tree as text, floats with nine significant digits so any change shows.
#include "animationeditor/scene_dump.h"

#include <cstdio>
#include <string>

#include "animationeditor/movie_camera.h"
#include "animationeditor/particle_scene_node.h"
#include "animationeditor/scene_node.h"
#include "animationeditor/sound_scene_node.h"
#include "animationeditor/sprite_scene_node.h"
#include "animationeditor/text_scene_node.h"
#include "base/string_utils.h"

namespace AE {
namespace {

using Animation = SceneNodeAnimation;

std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}
std::string vec(QX::Vector2f v) { return num(v.x) + "," + num(v.y); }
std::string color(QX::Color c) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c.value);
    return text;
}
std::string matrix(const Matrix3& m) {
    return num(m.m[0][0]) + "," + num(m.m[0][1]) + ";" + num(m.m[1][0]) + "," + num(m.m[1][1]);
}
const char* kindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Plain: return "plain";
        case NodeKind::Sprite: return "sprite";
        case NodeKind::Text: return "text";
        case NodeKind::Particle: return "particle";
        case NodeKind::Sound: return "sound";
        case NodeKind::Camera: return "camera";
    }
    return "?";
}

std::string value(float v) { return num(v); }
std::string value(int v) { return std::to_string(v); }
std::string value(QX::Vector2f v) { return vec(v); }
std::string value(QX::Color c) { return color(c); }

template <class T>
bool dumpKeys(const Animation::IContainer& c, const std::string& pad, std::string& out) {
    const auto* typed = dynamic_cast<const Animation::Container<T>*>(&c);
    if (!typed) return false;
    out += pad + "  param " + c.name + (c.interpolated ? "" : " stepped") + ":";
    for (const auto& k : typed->keys) {
        out += " " + std::to_string(k.frame) + "=" + value(k.value);
        if constexpr (std::is_same_v<T, float>) {
            if (k.bezier) out += "~" + value(k.control) + "/" + num(k.coefficient);
        }
    }
    out += "\n";
    return true;
}

void dumpKindFields(ISceneNode& node, const std::string& pad, std::string& out) {
    const std::string p = pad + "  ";
    if (auto* s = dynamic_cast<SpriteSceneNode*>(&node)) {
        out += p + "sprite blend=" + std::to_string(s->getBlendMode()) + " stencil=" +
               std::to_string(s->getStencilUse()) + " distortion=" + std::to_string(s->getDistortion()) +
               " frames=" + std::to_string(s->getFrameList().size()) + "\n";
    } else if (auto* t = dynamic_cast<TextSceneNode*>(&node)) {
        out += p + "text \"" + QX::toNarrowString(t->getText()) + "\" font=" + (t->getFont() ? "yes" : "none") +
               " area=" + vec(t->getTextArea()) + " clip=" + vec(t->getClipLT()) + "," + vec(t->getClipRB()) +
               " wrap=" + std::to_string(t->getWordWrap()) + " clipping=" + std::to_string(t->getClipping()) +
               " pixel=" + std::to_string(t->getPixelPrecision()) + " locale=" + std::to_string(t->getLocalised()) +
               " coeff=" + num(t->getXCoeff()) + "," + num(t->getYCoeff()) + " align=" +
               std::to_string(t->getHAlign()) + "," + std::to_string(t->getVAlign()) + " maxchar=" +
               std::to_string(t->getMaxChar()) + " preset=\"" + t->getPresetName() + "\"/" +
               std::to_string(t->getUsePreset()) + " stencil=" + std::to_string(t->getStencil()) +
               " distortion=" + std::to_string(t->getDistortion()) + "\n";
    } else if (auto* f = dynamic_cast<ParticleSceneNode*>(&node)) {
        out += p + "particle effect=" + (f->getEffect() ? "yes" : "none") + " emit=" + num(f->getEmitCoef()) +
               " play=" + std::to_string(f->getPlay()) + " stencil=" + std::to_string(f->getStencil()) +
               " distortion=" + std::to_string(f->getDistortion()) + "\n";
    } else if (auto* s = dynamic_cast<SoundSceneNode*>(&node)) {
        out += p + "sound id=" + std::to_string(s->getSoundId()) + " group=" + std::to_string(s->getSoundGroup()) +
               " volume=" + num(s->getVolume()) + " play=" + std::to_string(s->getPlay()) + "\n";
    } else if (auto* c = dynamic_cast<MovieCamera*>(&node)) {
        out += p + "camera parallax=" + std::to_string(c->getParallaxEnabled()) + "/" + num(c->getParallaxCoef()) +
               " activation:";
        for (int32_t a : c->getActivationFrames()) out += " " + std::to_string(a);
        out += "\n";
    }
}

void dumpNode(ISceneNode& node, int depth, std::string& out) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    out += pad + kindName(node.kind()) + " \"" + node.getName() + "\"" + (node.isEnabled() ? " enabled" : " disabled") +
           (node.getLoop() ? " loop" : "") + "\n";
    out += pad + "  file=\"" + node.getFileName() + "\" table=\"" + node.getTableName() + "\"\n";
    out += pad + "  pos=" + vec(node.getPosition()) + " z=" + num(node.getPosZ()) + " rot=" + num(node.getRotation()) +
           " scale=" + vec(node.getScale()) + " pivot=" + vec(node.getPivot()) + " color=" + color(node.getColor()) +
           " shear=" + matrix(node.getShearMatrix()) + "\n";
    dumpKindFields(node, pad, out);
    out += pad + "  keys:";
    for (uint32_t f : node.getKeyFrames()) out += " " + std::to_string(f);
    out += "\n";
    for (const auto& c : node.getTrack().getContainers()) {
        if (c->keyCount() == 0) continue;
        dumpKeys<float>(*c, pad, out) || dumpKeys<int>(*c, pad, out) || dumpKeys<QX::Vector2f>(*c, pad, out) ||
            dumpKeys<QX::Color>(*c, pad, out);
    }
    for (const auto& m : node.getMarkers()) {
        out += pad + "  marker \"" + m->name + "\":";
        for (ISceneNode* n : m->nodes) out += " " + ISceneNode::buildPath(n, &node);
        out += "\n";
    }
    for (ISceneNode* child : node.getChildren()) dumpNode(*child, depth + 1, out);
}

}  // namespace

std::string dumpSceneTree(ISceneNode& root) {
    std::string out;
    dumpNode(root, 0, out);
    return out;
}

}  // namespace AE
