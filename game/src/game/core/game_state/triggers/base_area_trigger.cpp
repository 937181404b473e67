// The shared trigger behaviour: base fields, script naming, messages, lookups and journal suppression.
#include "game/core/game_state/triggers/base_area_trigger.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/services/script_task_bodies.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"

namespace HOG {
namespace {
// Gives every trigger kind its common fields and its way to the rest of the game. One shared
// pointer, set by installServices, leads to scripts, messages, views and the journal; it is looked
// up afresh on each use, and the helpers quietly do nothing while it is null. Node commands take
// another route, through the installed ScriptTaskBodies. The lookups by view id and trigger id go
// through the same pointer and log what they cannot find.
std::atomic<GameServices*> gServices{nullptr};
}

GameServices* IBaseAreaTrigger::services() { return gServices.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in services, so a thread that sees the pointer
// also sees what was written to the object before it was installed. The pointer is only borrowed,
// so the object must outlive its use here.
void IBaseAreaTrigger::installServices(GameServices* services) { gServices.store(services, std::memory_order_release); }

int32_t IBaseAreaTrigger::onObjectApplied(int32_t objectId) {
    (void)objectId;
    // A kind that does not override this takes no object.
    return kNotAccepted;
}

int32_t IBaseAreaTrigger::onInventoryItemApplied(const char* itemName) {
    (void)itemName;
    return kNotAccepted;
}

void IBaseAreaTrigger::initFromDesc(const AreaTriggerDesc& desc) { (void)desc; }

void IBaseAreaTrigger::init(const AreaTriggerDesc& desc) {
    viewId = desc.viewId;
    triggerId = desc.triggerId;
    center = {desc.centerX, desc.centerY};
    size = {desc.sizeX, desc.sizeY};
    angle = desc.angle;
    enabled = desc.enabled;
    dead = desc.dead;
    // The field holds three numbers, so the record's array must not be longer.
    std::copy(std::begin(desc.state), std::end(desc.state), std::begin(state));
    cursorType = desc.cursorType;
    setText(backlightParticleFX, desc.backlightParticleFX);
    debug = desc.debug;
    useByHints = desc.useByHints;
    // Comes last so that the kind can rely on the base fields: HOSItemTrigger names viewId and
    // triggerId in a warning it may log from here.
    initFromDesc(desc);
}

void IBaseAreaTrigger::getScreenCenter(QX::Vector2f& out) const {
    GameServices* game = services();
    const View* view = game ? game->findView(viewId) : nullptr;
    if (view) getScreenCenter(*view, out);
}

void IBaseAreaTrigger::getScreenCenter(const View& view, QX::Vector2f& out) const {
    // Plain addition, without scale or rotation: a centre of (100, 50) in a view at (20, -10)
    // gives (120, 40).
    out = {center.x + view.position.x, center.y + view.position.y};
}

std::string IBaseAreaTrigger::scriptName(const char* format) const {
    return ScriptNames::forTrigger(format, viewId, triggerId);
}

void IBaseAreaTrigger::setText(Text& field, std::string_view text) {
    // The fill both ends the text and wipes the old one, so text must not point into the same
    // field. Stopping at 63 characters keeps the last byte zero.
    field.fill('\0');
    const size_t length = std::min(text.size(), kTextSize - 1);
    std::memcpy(field.data(), text.data(), length);
}

std::string_view IBaseAreaTrigger::textOf(const Text& field) {
    // The length is bounded by the field's size, so a field without a zero gives 64 characters
    // rather than running on. The view points into the field and is good only while the field
    // lives unchanged.
    return std::string_view(field.data(), strnlen(field.data(), kTextSize));
}

void IBaseAreaTrigger::callScript(const char* format) const {
    if (GameServices* game = services()) game->scriptState().callFunction(scriptName(format));
}

void IBaseAreaTrigger::broadcast(uint32_t type) {
    GameServices* game = services();
    GameMessageDispatcher* bus = game ? game->messageBus() : nullptr;
    if (!bus) return;
    // The type arrives as a plain number and is cast unchecked, so callers pass a GameMessageType
    // value.
    GameMessage message(static_cast<GameMessageType>(type));
    message.trigger = this;
    bus->sendMessage(message);
}

void IBaseAreaTrigger::sendStateChanged(IBaseAreaTrigger* trigger) {
    if (GameServices* game = services()) game->sendTriggerMessage(trigger);
}

void IBaseAreaTrigger::runNow(const NodeCommand& command) {
    // Without installed task bodies the command is dropped with no log line; the same holds for
    // queueTask.
    if (ScriptTaskBodies* bodies = ScriptTaskBodies::installed()) bodies->run(command);
}

void IBaseAreaTrigger::queueTask(const NodeCommand& command) {
    if (ScriptTaskBodies* bodies = ScriptTaskBodies::installed()) bodies->queue(command);
}

void IBaseAreaTrigger::addLockTime(float seconds) {
    if (GameServices* game = services()) game->addLockTime(seconds);
}

IBaseAreaTrigger* findTrigger(int32_t viewId, int32_t triggerId) {
    GameServices* game = IBaseAreaTrigger::services();
    View* view = game ? game->findView(viewId) : nullptr;
    // Missing services end up here too, so this log line does not always mean a wrong view id.
    if (!view) {
        QX::log("LuaIntegration::getTriggerState(..), Failed to locate view: %i", viewId);
        return nullptr;
    }
    IBaseAreaTrigger* trigger = view->findTrigger(triggerId);
    if (!trigger) QX::log("LuaIntegration::getTriggerState(..), Failed to locate trigger: %i", triggerId);
    return trigger;
}

AE::ISceneNode* findViewSceneNode(int32_t viewId, const std::string& name) {
    GameServices* game = IBaseAreaTrigger::services();
    View* view = game ? game->findView(viewId) : nullptr;
    if (!view) {
        QX::log("LuaIntegration::getSceneNode(..), Failed to locate view: %i", viewId);
        return nullptr;
    }
    AE::ISceneNode* root = view->sceneRoot();
    if (!root) {
        QX::log("LuaIntegration::getSceneNode(..), Failed to get scene");
        return nullptr;
    }
    // An empty name is not searched for and is reported below like a node that was not found.
    AE::ISceneNode* node = name.empty() ? nullptr : AE::findSceneNode(root, name);
    if (!node)
        QX::log("LuaIntegration::getSceneNode(..), Failed to find node [%s] in view [%i] scene", name.c_str(), viewId);
    return node;
}

JournalSuppression::JournalSuppression() {
    // Raising a depth instead of setting a flag lets suppressions nest: the inner one's end leaves
    // the outer one in force.
    if (GameServices* game = IBaseAreaTrigger::services()) game->journal().raiseReapplyDepth();
}

JournalSuppression::~JournalSuppression() {
    // The services are looked up again here, so they must not be swapped while the object lives,
    // or the raise and the lowering would not pair up.
    if (GameServices* game = IBaseAreaTrigger::services()) game->journal().lowerReapplyDepth();
}

}  // namespace HOG
