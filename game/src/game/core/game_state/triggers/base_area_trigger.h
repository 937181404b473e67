// The hot spots of a view: the fields and operations every trigger kind shares, the way they reach
// the game, and the lookups of triggers and scene nodes by view id.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/vector2.h"

namespace AE {
class ISceneNode;
}

namespace HOG {

class GameServices;
class View;
struct AreaTriggerDesc;
struct NodeCommand;

enum class TriggerType : int32_t {
    Area = 0,
    Object = 1,
    Transition = 2,
    Item = 3,
    Animation = 4,
    HOSItem = 5,
};

class IBaseAreaTrigger {
public:
    static constexpr size_t kTextSize = 64;  // at most 63 characters and the terminating zero
    using Text = std::array<char, kTextSize>;
    // Results of onObjectApplied and onInventoryItemApplied.
    static constexpr int32_t kNotAccepted = 0;
    static constexpr int32_t kAccepted = 1;
    static constexpr int32_t kRefusedWithOwnMessage = 2;

    IBaseAreaTrigger() = default;
    IBaseAreaTrigger(const IBaseAreaTrigger&) = delete;
    IBaseAreaTrigger& operator=(const IBaseAreaTrigger&) = delete;

    virtual void onInit() {}
    // Each time the view is activated: brings the scene in line with the trigger's state.
    virtual void invokeOnActivate() {}
    virtual void onClick() {}
    virtual void onMouseOver() {}
    virtual void onMouseLeave() {}
    virtual int32_t onObjectApplied(int32_t objectId);
    virtual int32_t onInventoryItemApplied(const char* itemName);
    // After a saved game put the pool back.
    virtual void onLoaded() {}
    virtual void process() { onClick(); }
    virtual bool canInteract() { return true; }
    virtual int32_t getType() const = 0;
    // The kind's own fields from the view-list record.
    virtual void initFromDesc(const AreaTriggerDesc& desc);
    virtual ~IBaseAreaTrigger() = default;

    // The base fields from the record, then the kind's (initFromDesc).
    void init(const AreaTriggerDesc& desc);
    // The centre plus the position of the first view of viewId; out is left alone without one.
    void getScreenCenter(QX::Vector2f& out) const;
    void getScreenCenter(const View& view, QX::Vector2f& out) const;

    bool isEnabled() const { return enabled != 0; }
    bool isDead() const { return dead != 0; }
    // The script function name of a format with two %i: this trigger's view id and trigger id.
    std::string scriptName(const char* format) const;

    // Copies at most 63 characters and zero-fills the rest.
    static void setText(Text& field, std::string_view text);
    static std::string_view textOf(const Text& field);
    static bool isEmpty(const Text& field) { return field[0] == '\0'; }

    // The game triggers and views work with; null when none is installed (then no script runs and
    // no message goes out).
    static GameServices* services();
    static void installServices(GameServices* services);

    int32_t viewId = 0;
    int32_t triggerId = 0;
    QX::Vector2f center;
    QX::Vector2f size;
    float angle = 0.0f;
    int32_t enabled = 0;
    int32_t dead = 0;
    int32_t state[3] = {};
    int32_t cursorType = 0;
    Text backlightParticleFX{};
    int32_t debug = 0;
    bool useByHints = false;

protected:
    // Calls this trigger's script of the format, without arguments or results.
    void callScript(const char* format) const;
    // Sends the message with this trigger, from no sender, to every listener.
    void broadcast(uint32_t type);
    // Message 18 (trigger state changed) with the trigger.
    static void sendStateChanged(IBaseAreaTrigger* trigger);
    static void runNow(const NodeCommand& command);
    static void queueTask(const NodeCommand& command);
    // The game's lock time grows by the delay.
    static void addLockTime(float seconds);
};

// The first view with that id, then its first trigger with that id; logs what is missing and
// gives null.
IBaseAreaTrigger* findTrigger(int32_t viewId, int32_t triggerId);
// The first node of that name in the scene of the first view with that id; logs a missing view,
// scene or node (an empty name included) and gives null.
AE::ISceneNode* findViewSceneNode(int32_t viewId, const std::string& name);

// Node changes made while it lives do not replace what the journal already holds.
class JournalSuppression {
public:
    JournalSuppression();
    ~JournalSuppression();
    JournalSuppression(const JournalSuppression&) = delete;
    JournalSuppression& operator=(const JournalSuppression&) = delete;
};

}  // namespace HOG
