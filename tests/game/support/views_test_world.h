// What view and trigger tests share: the fake game services with views, item definitions, event
// sounds and messages, recording script task bodies, a listener of the message bus, and a recording
// "views_lua" whose generated functions write their names and arguments into the same call journal.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/services/script_task_bodies.h"
#include "game/core/game_state/triggers/trigger_pool.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/support/fake_game_services.h"
#include "script/lua_binding.h"
#include "script/lua_script_2.h"
#include "support/memory_file_reader.h"

namespace HOG::Testing {

// The node commands, as "run ..." (at once) and "queue ..." (as a task) lines of the journal.
class RecordingTaskBodies : public ScriptTaskBodies {
public:
    RecordingTaskBodies(std::vector<std::string>& journal, const AnimationStateJournal& states)
        : mJournal(journal), mStates(states) {}
    // A run under journal suppression ends in " (suppressed)".
    void run(const NodeCommand& command) override {
        mJournal.push_back("run " + describe(command) + (mStates.reapplyDepth() > 0 ? " (suppressed)" : ""));
    }
    void queue(const NodeCommand& command) override { mJournal.push_back("queue " + describe(command)); }
    static std::string describe(const NodeCommand& command);

private:
    std::vector<std::string>& mJournal;
    const AnimationStateJournal& mStates;
};

// Writes "message <type>" for every message on the bus.
class RecordingListener : public GameMessageListener {
public:
    explicit RecordingListener(std::vector<std::string>& journal) : mJournal(journal) {}
    void onGameMessage(const GameMessage& message) override;
    std::vector<GameMessage> received;

private:
    std::vector<std::string>& mJournal;
};

class ViewsServices : public FakeGameServices {
public:
    // Installs itself for the triggers and views, and the recording task bodies.
    ViewsServices();
    ~ViewsServices() override;

    View* findView(int32_t viewId) override;
    void queueEventSound(uint32_t type) override;
    void showMessage(const std::string& textKey, float seconds) override;
    int32_t removeInventoryItem(const std::string& name) override;
    const InventoryItem* findItemDefinition(const std::string& name) override;
    // The difficulty of a current profile; without one (below 0) the default, easy.
    int32_t currentDifficulty() const override { return profileDifficulty < 0 ? 0 : profileDifficulty; }

    // A definition of that id and name (held or not).
    InventoryItem& defineItem(int32_t id, const std::string& name, bool held = false);

    // Opens the script state with the recording "views_lua" and the given extra Lua text.
    void openScripts(const std::string& extra = "");
    // Runs Lua text in the open state.
    void runLua(const std::string& text);

    std::vector<View*> views;
    int32_t profileDifficulty = -1;
    std::map<std::string, std::unique_ptr<InventoryItem>> definitions;
    RecordingTaskBodies bodies{calls, animationJournal};
    RecordingListener listener{calls};
    QXTest::MemoryFileSystem files;
    // Where openScripts puts "views_lua": a world with files of its own points this at them.
    QXTest::MemoryFileSystem* scriptFiles = &files;
};

// A trigger of the kind from the pool, initialised from the record with the view id and trigger id.
IBaseAreaTrigger* makeTrigger(TriggerPool& pool, AreaTriggerDesc desc, int32_t viewId, int32_t triggerId);

// Generated-function names of a trigger (format with two %i).
std::string triggerScript(const char* format, int32_t viewId, int32_t triggerId);

// ---- definitions ----

namespace detail {

inline std::vector<std::string>* gScriptJournal = nullptr;

inline void recordFromScript(QX::LuaArguments& arguments) {
    if (detail::gScriptJournal) detail::gScriptJournal->push_back(arguments.readString(1));
}

// Each generated function made by define(name) writes "script <name> <arguments>" and returns
// results[name]; fail(name) makes one that raises an error.
constexpr const char* kViewsLua = R"(
results = {}
function define(name)
    _G[name] = function(...)
        local parts = { "script", name }
        for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
        views_test.record(table.concat(parts, " "))
        return results[name]
    end
end
function fail(name)
    _G[name] = function() error("failing " .. name) end
end
)";

inline const char* kindName(NodeCommand::Kind kind) {
    switch (kind) {
        case NodeCommand::Kind::SetNodeEnable:
            return "setNodeEnable";
        case NodeCommand::Kind::SetNodePlay:
            return "setNodePlay";
        case NodeCommand::Kind::SetNodePlayReversed:
            return "setNodePlayReversed";
        case NodeCommand::Kind::RewindToBegin:
            return "rewindNodeAnimationToBegin";
        case NodeCommand::Kind::RewindToEnd:
            return "rewindNodeAnimationToEnd";
        case NodeCommand::Kind::AddItem:
            return "addItem";
    }
    return "?";
}

}  // namespace detail

inline std::string RecordingTaskBodies::describe(const NodeCommand& command) {
    if (command.kind == NodeCommand::Kind::AddItem) return std::string("addItem ") + command.name;
    std::string text =
        std::string(detail::kindName(command.kind)) + " " + std::to_string(command.viewId) + " " + command.name;
    if (command.kind != NodeCommand::Kind::RewindToBegin && command.kind != NodeCommand::Kind::RewindToEnd)
        text += command.flag ? " 1" : " 0";
    return text;
}

inline void RecordingListener::onGameMessage(const GameMessage& message) {
    received.push_back(message);
    mJournal.push_back("message " + std::to_string(static_cast<uint32_t>(message.type)));
}

inline ViewsServices::ViewsServices() {
    IBaseAreaTrigger::installServices(this);
    ViewExtensionHost::install(this);
    ScriptTaskBodies::install(&bodies);
    bus.addListener(&listener);
    detail::gScriptJournal = &calls;
}

inline ViewsServices::~ViewsServices() {
    detail::gScriptJournal = nullptr;
    ScriptTaskBodies::install(nullptr);
    ViewExtensionHost::install(nullptr);
    IBaseAreaTrigger::installServices(nullptr);
}

inline View* ViewsServices::findView(int32_t viewId) {
    for (View* view : views) {
        if (view && view->id == viewId) return view;
    }
    return nullptr;
}

inline void ViewsServices::queueEventSound(uint32_t type) {
    calls.push_back("queueEventSound " + std::to_string(type));
}

inline void ViewsServices::showMessage(const std::string& textKey, float seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), " %.1f", static_cast<double>(seconds));
    calls.push_back("showMessage " + textKey + text);
}

inline int32_t ViewsServices::removeInventoryItem(const std::string& name) {
    calls.push_back("removeInventoryItem " + name);
    return 0;
}

inline const InventoryItem* ViewsServices::findItemDefinition(const std::string& name) {
    const auto found = definitions.find(name);
    return found == definitions.end() ? nullptr : found->second.get();
}

inline InventoryItem& ViewsServices::defineItem(int32_t id, const std::string& name, bool held) {
    auto item = std::make_unique<InventoryItem>();
    item->id = id;
    InventoryItem::setText(item->name, name);
    item->held = held;
    InventoryItem& result = *item;
    definitions[name] = std::move(item);
    return result;
}

inline void ViewsServices::openScripts(const std::string& extra) {
    lua.init();
    static constexpr std::array<QX::LuaFunctionEntry, 1> kEntries{{{"record", &detail::recordFromScript}}};
    ASSERT_TRUE(lua.script()->registerFunctions("views_test", kEntries));
    scriptFiles->addFile("views_lua", std::string(detail::kViewsLua) + extra);
    ASSERT_EQ(lua.runScriptFile("views_lua"), 0);
}

inline void ViewsServices::runLua(const std::string& text) { ASSERT_TRUE(lua.script()->runChunk(text, "=test")); }

inline IBaseAreaTrigger* makeTrigger(TriggerPool& pool, AreaTriggerDesc desc, int32_t viewId, int32_t triggerId) {
    IBaseAreaTrigger* trigger = pool.create(desc.type);
    if (!trigger) return nullptr;
    desc.viewId = viewId;
    desc.triggerId = triggerId;
    trigger->init(desc);
    return trigger;
}

inline std::string triggerScript(const char* format, int32_t viewId, int32_t triggerId) {
    return ScriptNames::forTrigger(format, viewId, triggerId);
}

}  // namespace HOG::Testing
