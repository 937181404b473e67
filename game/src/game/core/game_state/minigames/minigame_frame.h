// What every minigame shares: the common settings keys, the briefing, binding scene nodes by name
// with their log lines, the finish protocol (solved or skipped by a hint) and small helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/rect.h"
#include "base/string_utils.h"
#include "base/vector2.h"
#include "game/core/game_state/views/view_extension.h"

namespace AE {
class ISceneNode;
}

namespace QX {
class XmlDataReader;
}

namespace HOG {

// Appends to the list the integer that begins at every even position of the text (leading blanks and
// a sign allowed, 0 where no digit follows), narrowed as a 32-bit reader would: single digits
// separated by one character each come out in order.
void parseDigitList(const std::string& text, std::vector<int32_t>& out);

// A float cut toward zero, saturated to the int range; NaN gives 0.
int32_t truncToInt(float value);

// A briefing value: "#id" is the localised text of the id, anything else the text itself (UTF-8).
QX::WString makeBriefing(const std::string& value);

// A name kept in a field of that many bytes: at most width - 1 characters, with one warning when cut.
std::string boundedName(const std::string& name, size_t width, const char* what);

class MinigameFrame : public IViewExtension {
public:
    // How the finish node is shown while the minigame finishes.
    enum class FinishStyle {
        Hold,         // played once from where it stands, then held at its last frame
        LockingHold,  // the same, and the finish time is added to the game's lock as it starts
        Replay,       // set playing on every finishing update
        Own,          // the minigame finishes in its own way
    };
    // The two forms of the missing-node line, and none.
    enum class NodeLog { FindNode, OpenNode, Silent };

    // What a minigame class reads of the common keys and how it finishes.
    struct Traits {
        const char* className = "";
        float defaultFinishTime = 0.0f;
        FinishStyle style = FinishStyle::Hold;
        NodeLog nodeLog = NodeLog::FindNode;
        bool readsEnableHint = false;
        bool readsClickSound = false;
        bool readsBriefing = true;
        // The key naming the finish node ("finishNode" in the circle minigame).
        const char* finishKey = "finish";
        // The width of the finish name's field; 0 keeps any length.
        size_t finishNameWidth = 32;
    };

    static constexpr const char* kSection = "MinigameConfig";
    static constexpr const char* kPackage = "default";

    explicit MinigameFrame(const Traits& traits);

    void render() override {}
    // The minigame's own work, then the finish protocol.
    void update(float dt) override;
    // Binds the finish node, then the minigame's own nodes; a view without a scene binds nothing.
    void reset() override;
    void onDeactivate() override {}
    void onLoad() override {}
    void onUnload() override {}
    int32_t getType() const override { return kTypeMinigame; }
    const QX::WString* getBriefing() const override { return &briefing; }
    // Reads the common keys and the minigame's own; a missing document or section reads nothing.
    void loadConfig(const char* fileName) override;

    const Traits& traits() const { return mTraits; }
    // Whether the minigame counts as solved now (the solved test of its own rules).
    virtual bool isSolved() const = 0;
    // The moves that solve the minigame from its current state, as scripted-player steps ("press x y",
    // "release x y", "move x y", "rclick x y", "wait s"), for the tests' players; empty when unknown.
    virtual std::vector<std::string> solution() const { return {}; }

    QX::WString briefing;
    std::string finishName;
    AE::ISceneNode* finishNode = nullptr;
    float finishTime = 0.0f;
    float finishTimer = 0.0f;
    bool finishStarted = false;
    std::string clickSoundName;
    AE::ISceneNode* clickSoundNode = nullptr;
    // Set after the first binding: some minigames bind differently on their first activation.
    bool boundOnce = false;

protected:
    // The minigame's own keys; the reader's cursor stands on the section.
    virtual void readKeys(QX::XmlDataReader& reader) { (void)reader; }
    // The minigame's own nodes, after the finish node; root is the view's scene.
    virtual void bindNodes(AE::ISceneNode* root) { (void)root; }
    // The minigame's own work of a frame, before the finish protocol.
    virtual void step(float dt) { (void)dt; }
    // The own finish of FinishStyle::Own, called on every update while finishing.
    virtual void finishOwn(float dt) { (void)dt; }

    // Whether this update finishes: solved, or skipped by a hint the minigame allows.
    bool finishing() const { return isSolved() || (skipRequested && hintSkipEnabled); }
    // Steps 2 and 3 of the finish protocol for the canonical styles.
    void runFinish(float dt);
    // Counts the finish time and runs the base's finish once when it has passed.
    void countFinish(float dt);

    // The node of that name anywhere in the scene (root included), or null with the class's log line.
    AE::ISceneNode* bindNode(AE::ISceneNode* root, const std::string& name) const;
    AE::ISceneNode* bindNode(AE::ISceneNode* root, const std::string& name, NodeLog log) const;
    // The node of that name anywhere in the scene, or null with the line naming the scene root
    // ("Can't find node %s in %s"); an empty name (a key left out) binds nothing and logs nothing,
    // rather than the first nameless node of the scene.
    static AE::ISceneNode* bindNodeIn(AE::ISceneNode* root, const std::string& name);
    // Calls item once for each item "v0", "v1", ... of the list under key, the cursor standing on the
    // item; the cursor is back on the section afterwards. A missing key calls nothing.
    static void forEachItem(QX::XmlDataReader& reader, const char* key, const std::function<void()>& item);
    // The scripted player's step pressing (or releasing) at a point.
    static std::string stepAt(const char* verb, float x, float y);
    // A press and its release at the centre of a rectangle.
    static void tapAt(std::vector<std::string>& steps, const QX::Rect& rect);
    // Whether a point lies in a hit rectangle, its edges included.
    static bool insideClosed(const QX::Rect& r, float x, float y) {
        return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
    }
    // The frame a value rests on: value steps of frameStep, saturated, and never below 0, which no track has.
    static int32_t restFrame(int32_t value, int32_t frameStep) {
        const int64_t frame = static_cast<int64_t>(value) * frameStep;
        return static_cast<int32_t>(frame < 0 ? 0 : frame > INT32_MAX ? INT32_MAX : frame);
    }
    // Restarts a sound node of the scene (the click sounds); null does nothing.
    static void restartNode(AE::ISceneNode* node);
    // A node's global position moved by the view's placement: right on a view not at (0, 0) even
    // before the scene's world matrices have seen the view's position.
    QX::Vector2f screenPos(const AE::ISceneNode* node) const;
    // The game's lock, through the extension host: nothing without one.
    static void addLockTime(float seconds);
    static bool gameLocked();

private:
    Traits mTraits;
};

}  // namespace HOG
