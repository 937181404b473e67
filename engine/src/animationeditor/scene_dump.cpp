// Writes a scene tree as text, floats with nine significant digits so any change shows.
#include "animationeditor/scene_dump.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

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

// Turns a scene tree into text by recursion: dumpNode writes one node's header, placement, kind
// fields, key frames, track parameters and markers, then calls itself for the children one level
// deeper. All of it is appended to a single string passed by reference, so the text order is the
// call order, and moving a call or changing a separator alters the output for unchanged scenes.
// The value overloads give each key type its text form, and dumpKeys finds a parameter's type by
// trial casts.
std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}
std::string vec(QX::Vector2f v) {
    std::string out = num(v.x);
    out += ',';
    out += num(v.y);
    return out;
}
std::string color(QX::Color c) {
    // A 32-bit value takes eight digits and the terminator, nine of the sixteen characters. The
    // leading zeros are kept, so 0xFF00 prints as 0000FF00.
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c.value);
    return text;
}
// Prints the four elements row by row, a comma within a row and a semicolon between rows: the
// identity gives 1,0;0,1.
std::string matrix(const Matrix3& m) {
    std::string out = num(m.m[0][0]);
    for (const auto& [sep, v] : {std::pair{",", m.m[0][1]}, std::pair{";", m.m[1][0]}, std::pair{",", m.m[1][1]}}) {
        out += sep;
        out += num(v);
    }
    return out;
}
const char* kindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Plain:
            return "plain";
        case NodeKind::Sprite:
            return "sprite";
        case NodeKind::Text:
            return "text";
        case NodeKind::Particle:
            return "particle";
        case NodeKind::Sound:
            return "sound";
        case NodeKind::Camera:
            return "camera";
    }
    // Reached only by a value that none of the cases names.
    return "?";
}

// dumpKeys picks among these overloads by the key's type. A further key type needs an overload
// here and a trial in dumpNode.
std::string value(float v) { return num(v); }
std::string value(int v) { return std::to_string(v); }
std::string value(QX::Vector2f v) { return vec(v); }
std::string value(QX::Color c) { return color(c); }

// Appends each part in turn (no temporaries of string sums).
template <class... Parts>
void put(std::string& out, const Parts&... parts) {
    ((out += parts), ...);
}
std::string flag(bool on) { return on ? "1" : "0"; }
std::string whole(int64_t v) { return std::to_string(v); }

template <class T>
bool dumpKeys(const Animation::IContainer& c, const std::string& pad, std::string& out) {
    const auto* typed = dynamic_cast<const Animation::Container<T>*>(&c);
    // The cast is tested before anything is appended, so a failed trial leaves the text untouched
    // for the next type.
    if (!typed) return false;
    put(out, pad, "  param ", c.name, c.interpolated ? "" : " stepped", ":");
    for (const auto& k : typed->keys) {
        put(out, " ", whole(k.frame), "=", value(k.value));
        // Only float keys print a control value. A key at frame 10 with value 2, control 3 and
        // coefficient 0.5 reads 10=2~3/0.5, and without bezier just 10=2. The compile-time test
        // keeps these members from being named for the other types.
        if constexpr (std::is_same_v<T, float>) {
            if (k.bezier) put(out, "~", value(k.control), "/", num(k.coefficient));
        }
    }
    out += "\n";
    return true;
}

void dumpKindFields(ISceneNode& node, const std::string& pad, std::string& out) {
    const std::string p = pad + "  ";
    // The first matching type wins, and a plain node matches none and gets no extra line.
    if (auto* s = dynamic_cast<SpriteSceneNode*>(&node)) {
        put(out, p, "sprite blend=", whole(s->getBlendMode()), " stencil=", whole(s->getStencilUse()),
            " distortion=", flag(s->getDistortion()), " frames=", whole(int64_t(s->getFrameList().size())), "\n");
    } else if (auto* t = dynamic_cast<TextSceneNode*>(&node)) {
        // The font, like the particle effect further down, is reduced to yes or none, because an
        // address would differ from run to run.
        put(out, p, "text \"", QX::toNarrowString(t->getText()), "\" font=", t->getFont() ? "yes" : "none",
            " area=", vec(t->getTextArea()), " clip=", vec(t->getClipLT()), ",", vec(t->getClipRB()));
        put(out, " wrap=", flag(t->getWordWrap()), " clipping=", flag(t->getClipping()),
            " pixel=", flag(t->getPixelPrecision()), " locale=", flag(t->getLocalised()));
        put(out, " coeff=", num(t->getXCoeff()), ",", num(t->getYCoeff()), " align=", whole(t->getHAlign()), ",",
            whole(t->getVAlign()), " maxchar=", whole(t->getMaxChar()), " preset=\"", t->getPresetName(), "\"/",
            flag(t->getUsePreset()), " stencil=", flag(t->getStencil()), " distortion=", flag(t->getDistortion()),
            "\n");
    } else if (auto* f = dynamic_cast<ParticleSceneNode*>(&node)) {
        put(out, p, "particle effect=", f->getEffect() ? "yes" : "none", " emit=", num(f->getEmitCoef()),
            " play=", whole(f->getPlay()), " stencil=", flag(f->getStencil()), " distortion=", flag(f->getDistortion()),
            "\n");
    } else if (auto* s = dynamic_cast<SoundSceneNode*>(&node)) {
        put(out, p, "sound id=", whole(s->getSoundId()), " group=", whole(s->getSoundGroup()),
            " volume=", num(s->getVolume()), " play=", whole(s->getPlay()), "\n");
    } else if (auto* c = dynamic_cast<MovieCamera*>(&node)) {
        put(out, p, "camera parallax=", flag(c->getParallaxEnabled()), "/", num(c->getParallaxCoef()), " activation:");
        for (int32_t a : c->getActivationFrames()) put(out, " ", whole(a));
        out += "\n";
    }
}

void dumpNode(ISceneNode& node, int depth, std::string& out) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    put(out, pad, kindName(node.kind()), " \"", node.getName(), "\"", node.isEnabled() ? " enabled" : " disabled",
        node.getLoop() ? " loop" : "", "\n");
    put(out, pad, "  file=\"", node.getFileName(), "\" table=\"", node.getTableName(), "\"\n");
    put(out, pad, "  pos=", vec(node.getPosition()), " z=", num(node.getPosZ()), " rot=", num(node.getRotation()),
        " scale=", vec(node.getScale()), " pivot=", vec(node.getPivot()), " color=", color(node.getColor()),
        " shear=", matrix(node.getShearMatrix()), "\n");
    dumpKindFields(node, pad, out);
    put(out, pad, "  keys:");
    for (uint32_t f : node.getKeyFrames()) put(out, " ", whole(f));
    out += "\n";
    for (const auto& c : node.getTrack().getContainers()) {
        // A parameter that is bound but has no keys leaves no line, so binding another one does
        // not alter the dump until it is keyed.
        if (c->keyCount() == 0) continue;
        // The chain stops at the first type that fits, so a container is printed at most once. One
        // holding a type not tried here would be left out without notice.
        dumpKeys<float>(*c, pad, out) || dumpKeys<int>(*c, pad, out) || dumpKeys<QX::Vector2f>(*c, pad, out) ||
            dumpKeys<QX::Color>(*c, pad, out);
    }
    for (const auto& m : node.getMarkers()) {
        put(out, pad, "  marker \"", m->name, "\":");
        // Targets are written as paths built with this node as the second argument, since the
        // pointers themselves would not compare between runs.
        for (ISceneNode* n : m->nodes) put(out, " ", ISceneNode::buildPath(n, &node));
        out += "\n";
    }
    // Children come last, which keeps each subtree in one unbroken block below its parent's lines.
    for (ISceneNode* child : node.getChildren()) dumpNode(*child, depth + 1, out);
}

}  // namespace

std::string dumpSceneTree(ISceneNode& root) {
    std::string out;
    dumpNode(root, 0, out);
    return out;
}

}  // namespace AE
