// What the tests of the moving-piece minigames add to the harness: nodes whose tracks hold places of
// their own at their key frames, and a player of a minigame's solution steps.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {

class MovesTest : public MinigameTest {
protected:
    struct Key {
        uint32_t frame;
        float x, y;
        float rotation = 0.0f;
    };
    // A plain node (64 * scale units square) keyed at each frame to its place there; it starts at the
    // first key's place.
    static std::string trackNodeXml(const std::string& name, const std::vector<Key>& keys,
                                    const std::string& children = "", float scale = 1.0f, float z = 0.0f) {
        auto attributes = [&](const Key& k) {
            return "X=\"" + std::to_string(k.x) + "\" Y=\"" + std::to_string(k.y) + "\" Z=\"" + std::to_string(z) +
                   "\" angle=\"" + std::to_string(k.rotation) + "\" scaleX=\"" + std::to_string(scale) +
                   "\" scaleY=\"" + std::to_string(scale) +
                   "\" A=\"1\" B=\"1\" G=\"1\" R=\"1\" shear00=\"1\" shear11=\"1\"";
        };
        std::string xml =
            "<Object name=\"" + name + "\"><Parameters " + attributes(keys.front()) + " Enable=\"1\"/><frames>";
        for (const Key& k : keys)
            xml += "<frame StartFrame=\"" + std::to_string(k.frame) + "\"><Attributes " + attributes(k) + "/></frame>";
        xml += "</frames>";
        if (!children.empty()) xml += "<Childs>" + children + "</Childs>";
        return xml + "</Object>";
    }

    // Plays scripted-player steps ("press x y", "release x y", "wait s") at 60 frames a second.
    void play(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            std::istringstream in(step);
            std::string verb;
            in >> verb;
            if (verb == "wait") {
                float seconds = 0.0f;
                in >> seconds;
                for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) idle();
                continue;
            }
            int32_t x = 0, y = 0;
            in >> x >> y;
            if (verb == "press") press(x, y);
            if (verb == "release") release(x, y);
        }
    }
    // Frames of dt until the condition holds or the time runs out; the time it took.
    template <class Condition>
    float until(Condition done, float limit = 10.0f, float dt = 1.0f / 60.0f) {
        float t = 0.0f;
        while (!done() && t < limit) {
            idle(dt);
            t += dt;
        }
        return t;
    }
    QX::Vector2f positionOf(const std::string& name) const {
        const AE::ISceneNode* n = node(name);
        return n ? n->getPosition() : QX::Vector2f{-1, -1};
    }
};

}  // namespace HOG::Testing
