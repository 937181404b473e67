// The one harness every minigame's tests drive: a real view at (0, 0) of the virtual screen with its
// scene loaded from a document in memory, the fake game core recording lock time, script calls and
// messages, and frames that hand input and time to the view the way the game does (input first,
// then the update, the lock counting down).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/minigames/minigame_frame.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/core/game_state/views/view_test_world.h"

namespace HOG::Testing {

class MinigameTest : public ViewTest {
protected:
    static constexpr const char* kSceneFile = "minigame_scene_xml";
    static constexpr const char* kSettingsFile = "minigame_settings_xml";

    void SetUp() override {
        ViewTest::SetUp();
        game.viewIds[&view] = kViewId;
        game.activeView = &view;
    }
    void TearDown() override {
        view.extension = nullptr;
        view.unloadContent();
        ViewTest::TearDown();
    }

    // The scene's objects, written as the scene document's elements.
    void scene(const std::string& objects) {
        world.files().addFile(kSceneFile, "<?xml version=\"1.0\"?>\n<Scene>" + objects + "</Scene>");
    }
    // A plain node of the scene document at (x, y), 64 * scale units square, enabled, with a track keyed
    // at frames 0 and lastFrame (24 frames a second) that keeps it in place; children are Objects.
    static std::string nodeXml(const std::string& name, float x, float y, uint32_t lastFrame = 24,
                               const std::string& children = "", float scale = 1.0f) {
        const std::string at = "X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\" scaleX=\"" +
                               std::to_string(scale) + "\" scaleY=\"" + std::to_string(scale) + "\"";
        const std::string colour = " A=\"1\" B=\"1\" G=\"1\" R=\"1\" shear00=\"1\" shear11=\"1\"";
        const std::string key = "<Attributes " + at + colour + "/>";
        std::string xml = "<Object name=\"" + name + "\"><Parameters " + at + colour + " Enable=\"1\"/><frames>";
        xml += "<frame StartFrame=\"0\">" + key + "</frame>";
        if (lastFrame > 0) xml += "<frame StartFrame=\"" + std::to_string(lastFrame) + "\">" + key + "</frame>";
        xml += "</frames>";
        if (!children.empty()) xml += "<Childs>" + children + "</Childs>";
        return xml + "</Object>";
    }
    // The frame a node's track stands on.
    int32_t frameOf(const std::string& name) const {
        const AE::ISceneNode* n = node(name);
        if (!n) return -1;
        const AE::SceneNodeAnimation& track = n->getTrack();
        return static_cast<int32_t>(std::lround(track.time / track.frameTime));
    }
    bool playing(const std::string& name) const {
        const AE::ISceneNode* n = node(name);
        return n && n->isPlaying();
    }
    bool enabled(const std::string& name) const {
        const AE::ISceneNode* n = node(name);
        return n && n->isEnabled();
    }
    // Log lines holding the text.
    static size_t linesWith(const QXTest::LogCapture& log, const std::string& text) {
        size_t count = 0;
        for (const std::string& line : log.lines())
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }

    // The "MinigameConfig" section's keys, written as elements.
    void settings(const std::string& keys) {
        world.files().addFile(kSettingsFile, "<root><MinigameConfig>" + keys + "</MinigameConfig></root>");
    }

    // The minigame made as the view factory makes it (owner, then its settings), the view described at
    // (0, 0) with the virtual screen's size, loaded, and activated once.
    void start(MinigameFrame& minigame, const char* settingsFile = kSettingsFile, QX::Vector2f at = {0, 0}) {
        ViewDesc desc;
        desc.positionX = at.x;
        desc.positionY = at.y;
        desc.name = "Minigame";
        desc.id = kViewId;
        desc.sceneFile = kSceneFile;
        desc.sizeX = 1024;
        desc.sizeY = 768;
        view.initFromDesc(desc);
        minigame.owner = &view;
        view.extension = &minigame;
        minigame.loadConfig(settingsFile);
        view.loadContent();
        activate();
    }
    void activate() {
        view.activationPending = true;
        view.update(0.0f);
    }
    AE::ISceneNode* node(const std::string& name) const {
        return view.sceneRoot() ? AE::findSceneNode(view.sceneRoot(), name) : nullptr;
    }

    // One frame: the view's input (which the view gives its extension unless it is suspended or the
    // game is locked), then its update; the lock time counts down as the game's does.
    int32_t frame(const InputSnapshot& input, float dt) {
        const int32_t result = view.processInput(input);
        view.update(dt);
        game.time = std::max(0.0f, game.time - dt);
        return result;
    }
    int32_t idle(float dt = 1.0f / 60.0f) { return frame(InputSnapshot{}, dt); }
    // A bare press or release at a point, and both in two frames.
    int32_t press(int32_t x, int32_t y) { return frame(pointer(x, y, true, false), 1.0f / 60.0f); }
    int32_t release(int32_t x, int32_t y) { return frame(pointer(x, y, false, true), 1.0f / 60.0f); }
    void click(int32_t x, int32_t y) {
        press(x, y);
        release(x, y);
    }
    // The pointer moved there with the left button held, as a drag's middle frames read.
    int32_t move(int32_t x, int32_t y, bool held = true) {
        InputSnapshot input = pointer(x, y, false, false);
        input.leftDown = held;
        return frame(input, 1.0f / 60.0f);
    }
    int32_t rightClick(int32_t x, int32_t y) {
        InputSnapshot input = pointer(x, y, false, false);
        input.rightPressed = true;
        input.rightDown = true;
        return frame(input, 1.0f / 60.0f);
    }
    static InputSnapshot pointer(int32_t x, int32_t y, bool pressed, bool released) {
        InputSnapshot input;
        input.x = input.downX = x;
        input.y = input.downY = y;
        input.leftPressed = pressed;
        input.leftDown = pressed;
        input.leftReleased = released;
        input.any = true;
        return input;
    }

    // The script calls of the finish, by name.
    size_t finishCalls() const {
        const std::string call = "callScriptFunction " + IViewExtension::finishedFunctionName(kViewId);
        return static_cast<size_t>(std::count(game.calls.begin(), game.calls.end(), call));
    }
    std::vector<std::string> lockCalls() const {
        std::vector<std::string> out;
        for (const std::string& c : game.calls)
            if (c.rfind("addLockTime", 0) == 0) out.push_back(c);
        return out;
    }
};

}  // namespace HOG::Testing
