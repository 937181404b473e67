// Building widget trees from UI description tables: kinds by class name, the common keys, children,
// states, events bound to named actions, related interfaces, instances and the initial state.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/assertion.h"
#include "base/function.h"
#include "base/log_system.h"
#include "script/lex_binder.h"
#include "script/lua_script_2.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace QX {

namespace {

// Nested loads of the top-level load running on this thread.
thread_local int tLoadDepth = 0;

// Counting up in the constructor and down in the destructor restores the depth on every return
// path of loadNested, failures included. Copying is deleted because a copy would count down twice
// for one count up.
class DepthGuard {
public:
    DepthGuard() { ++tLoadDepth; }
    ~DepthGuard() { --tLoadDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Widgets between the top-level load's root and the one being built, instances included.
thread_local int tNesting = 0;

// Works like DepthGuard but counts levels of children instead of loaded tables. loadChildren holds
// one while it builds its entries, and since the counter belongs to the thread, an instance loaded
// among those entries carries on from the same count.
class NestingGuard {
public:
    NestingGuard() { ++tNesting; }
    ~NestingGuard() { --tNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// A number truncated toward zero, as flags are read; false when missing or not a number.
bool readFlag(LuaScript& script, const char* key, bool& out) {
    double value = 0.0;
    if (!script.readNumber(key, value)) return false;
    // Truncation makes 0.5 read as false, while 1 and -1 read as true.
    out = std::trunc(value) != 0.0;
    return true;
}

std::string removeSpaces(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != ' ') result += c;
    }
    return result;
}

// "name:a,b" → name and its arguments; empty pieces are skipped before spaces are removed.
std::pair<std::string, std::vector<std::string>> splitCommand(const std::string& command) {
    // Without a colon, find gives npos and substr then takes the whole command as the name, with
    // no arguments.
    const size_t colon = command.find(':');
    std::pair<std::string, std::vector<std::string>> result;
    result.first = command.substr(0, colon);
    if (colon == std::string::npos) return result;
    const std::string rest = command.substr(colon + 1);
    size_t start = 0;
    // For "open:a b,,c" the rest is "a b,,c": the comma at 3 yields "ab", the one at 4 closes an
    // empty piece that is skipped, and the end at 6 yields "c". The start then becomes 7, past the
    // size, and the loop ends.
    while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        if (comma == std::string::npos) comma = rest.size();
        if (comma > start) result.second.push_back(removeSpaces(rest.substr(start, comma - start)));
        start = comma + 1;
    }
    return result;
}

}  // namespace

void UIWidget::load(LuaScript& script) { UIManager::loadWidgetProperties(script, *this); }

void UIManager::registerWidgetKind(const std::string& className, WidgetCreator create, ChildrenHook afterChildren) {
    ScopedLock lock(mLock);
    mKinds[className] = WidgetKind{std::move(create), std::move(afterChildren)};
}

bool UIManager::hasWidgetKind(const std::string& className) { return findKind(className) != nullptr; }

// Null means the class was never registered. build gives up on that for a fresh widget, but for an
// instance it only goes without the hook.
const UIManager::WidgetKind* UIManager::findKind(const std::string& className) {
    ScopedLock lock(mLock);
    const auto it = mKinds.find(className);
    return it == mKinds.end() ? nullptr : &it->second;
}

// A depth of zero means no other load is running on this thread. A call made from within a build,
// for example by a kind's creator, counts as nested, so its failures go to QX_FAIL instead of the
// log.
UIWidget* UIManager::load(const std::string& fileName, const std::string& tableName, UIWidget* parent,
                          const std::string& package) {
    return loadNested(fileName, tableName, parent, package, tLoadDepth == 0);
}

UIWidget* UIManager::loadOwnerDrawn(const std::string& fileName, const std::string& tableName,
                                    const std::string& package) {
    return loadNested(fileName, tableName, nullptr, package, tLoadDepth == 0, true);
}

// Opens the script and table, lets build make the tree, then settles ownership: a widget with no
// parent is registered as a root, any other is already held elsewhere. Null comes back when the
// script, the table or the widget itself fails.
UIWidget* UIManager::loadNested(const std::string& fileName, const std::string& tableName, UIWidget* parent,
                                const std::string& package, bool topLevel, bool ownerDrawn) {
    // A table that instances itself, or two that relate to each other, would recurse without end.
    if (tLoadDepth > kMaxLoadDepth) {
        QX_FAIL(("UI instance or related chain too deep: " + fileName + ":" + tableName).c_str());
        return nullptr;
    }
    // Taken after the check above, so that check sees only the enclosing loads: a top-level load
    // sees 0, and one made from inside it sees 1.
    DepthGuard depth;
    LuaScript script;
    if (fileName.empty() || !script.loadScript(fileName, package)) {
        // Callers of a top-level load are written for a missing interface.
        if (topLevel) {
            log("ERROR: Failed to load ui script %s", fileName.c_str());
            return nullptr;
        }
        QX_FAIL(("Failed to load ui script " + fileName).c_str());
        return nullptr;
    }
    if (tableName.empty() || !script.openTable(tableName)) {
        if (topLevel) {
            log("ERROR: Failed to load UI table %s from %s", tableName.c_str(), fileName.c_str());
            return nullptr;
        }
        QX_FAIL(("Failed to load UI table " + tableName + " from " + fileName).c_str());
        return nullptr;
    }
    Built built = build(script, parent);
    script.closeTable();
    // build fills owned only for a fresh widget without a parent. A root that is itself an
    // instance was registered by its own nested load, so it arrives here with owned empty and
    // isn't registered twice.
    if (built.owned) {
        UIWidget* w = built.owned.release();
        // Set before registration, so registerRoot already sees the mark.
        if (ownerDrawn) w->ownerDrawn = 1;
        registerRoot(w);
        return w;
    }
    return built.widget;
}

// Builds from the table the caller has open and leaves opening and closing it to the caller.
// Ownership is settled as in loadNested: a fresh widget without a parent becomes a root.
UIWidget* UIManager::createWidget(LuaScript& script, UIWidget* parent) {
    Built built = build(script, parent);
    if (built.owned) {
        UIWidget* w = built.owned.release();
        registerRoot(w);
        return w;
    }
    return built.widget;
}

// The order matters: the widget's own keys come first, then its children, because the hook, states
// and events that follow may look those children up by name. The initial state goes last, when the
// states it can name exist. A failure in one child doesn't fail its parent.
UIManager::Built UIManager::build(LuaScript& script, UIWidget* parent) {
    // Runs before the identity is read, so related interfaces load even when this widget then
    // fails.
    loadRelated(script);
    std::string id, className, instance;
    if (!script.readString("id", id)) {
        QX_FAIL("Failed to read UI identity");
        return Built{};
    }
    if (!script.readString("class", className)) {
        QX_FAIL("Failed to read UI class name");
        return Built{};
    }
    script.readString("instance", instance);

    Built built;
    const WidgetKind* kind = nullptr;
    // An instance has the form "#file:table". In "#ui/common.lua:okButton" the colon is at 14, so
    // 13 characters from position 1 give "ui/common.lua" and the rest gives "okButton". Text
    // without the leading '#' is ignored and the widget is built by its class.
    if (!instance.empty() && instance[0] == '#') {
        const size_t colon = instance.find(':');
        const std::string file = instance.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        const std::string table = colon == std::string::npos ? std::string() : instance.substr(colon + 1);
        if (file.empty() || table.empty()) {
            QX_FAIL("Bad url specified in UI");
            return built;
        }
        // The nested load builds the instance completely, with its own children, states and
        // events, and places it under the parent or registers it as a root. That is why owned
        // stays empty on this branch.
        UIWidget* w = loadNested(file, table, parent, "default", false);
        if (!w) return built;
        w->name = id;
        // Keys of the outer table are applied over those the instance read from its own. Children,
        // states and events of the outer table are likewise added to what the instance already has
        // below.
        w->load(script);
        built.widget = w;
        kind = findKind(className);
    } else {
        kind = findKind(className);
        if (!kind) {
            log("ERROR: Unknown UI class %s", className.c_str());
            return built;
        }
        std::unique_ptr<UIWidget> made = kind->create(script, id, parent);
        if (!made) return built;
        made->load(script);
        built.widget = made.get();
        if (parent) {
            // The parent owns it from here, so a later failure leaves nothing behind.
            const bool listed =
                std::find(parent->children.begin(), parent->children.end(), made.get()) != parent->children.end();
            // A creator may already have listed the widget with its parent, and inserting it again
            // would list it twice. If the insertion fails, made still owns the widget and deletes
            // it on return.
            if (!listed && parent->insertChild(static_cast<int32_t>(parent->children.size()), made.get()) != 0) {
                return Built{};
            }
            made.release();
        } else {
            built.owned = std::move(made);
        }
    }
    UIWidget& w = *built.widget;
    loadChildren(script, w);
    if (kind && kind->afterChildren) kind->afterChildren(script, w);
    loadStates(script, w);
    loadEvents(script, w);
    w.addDefaultHideState();
    loadInitialState(script, w);
    return built;
}

// Each related interface is loaded without a parent, so it becomes a root of its own. The returned
// widget isn't needed here, and an entry lacking either a file or an id is skipped.
void UIManager::loadRelated(LuaScript& script) {
    if (!script.openTable("related")) return;
    script.forEachEntry([&] {
        if (!script.enterTable()) return true;
        std::string file, id;
        script.readString("filename", file);
        script.readString("id", id);
        script.closeTable();
        if (!file.empty() && !id.empty()) loadNested(file, id, nullptr, "default", false);
        return true;
    });
    script.closeTable();
}

void UIManager::loadWidgetProperties(LuaScript& script, UIWidget& w) {
    Vector2f position;
    if (script.readVector2("position", position)) w.position = position;
    bool flag = false;
    if (readFlag(script, "modal", flag)) w.modal = flag ? 1 : 0;
    float duration = 0.0f;
    // A fresh widget has no children yet at this point, so the loop matters for an instance, whose
    // direct children are already built and take the outer table's duration.
    if (script.readFloat("hideStateDuration", duration)) {
        w.hideStateDuration = duration;
        for (UIWidget* child : w.children) child->hideStateDuration = duration;
    }
    // Goes through enable and disable only when the flag differs from the present state, so
    // loading the same value again doesn't repeat their effects.
    if (readFlag(script, "enabled", flag)) {
        if (!flag && w.enabled)
            w.disable();
        else if (flag && !w.enabled)
            w.enable();
    }
    if (readFlag(script, "notSelecting", flag)) w.notSelecting = flag ? 1 : 0;
    int32_t number = 0;
    if (script.readInt("tabOrder", number)) w.tabOrder = number;
    // Only the low byte is kept: 321 becomes 65.
    if (script.readInt("hotkey", number)) w.hotkey = static_cast<uint8_t>(number & 0xFF);
    if (script.readInt("defaultChildTabOrder", number)) w.defaultChildTabOrder = number;
    if (script.readInt("tabNavigation", number)) w.tabNavigation = number;
    script.readInt("processMessageReturnValue", number);
    w.processMessageReturnValue = number;
}

void UIManager::loadChildren(LuaScript& script, UIWidget& w) {
    if (!script.openTable("childs")) return;
    // Each level of children is a level of the loader's own recursion: a runaway nesting would
    // overflow the stack.
    if (tNesting >= kMaxWidgetNesting) {
        log("ERROR: UI widget %s nests widgets deeper than %d levels; its children are left out", w.name.c_str(),
            kMaxWidgetNesting);
        script.closeTable();
        return;
    }
    NestingGuard nesting;
    script.forEachEntry([&] {
        if (!script.enterTable()) return true;
        // The result can be dropped because a child that succeeds is owned by w. One that fails is
        // left out and its siblings are still built.
        build(script, &w);
        script.closeTable();
        return true;
    });
    script.closeTable();
}

// A state is offered to the widget only once its first usable change exists, so a state whose
// changes all lack a known target or property is never added.
void UIManager::loadStates(LuaScript& script, UIWidget& w) {
    if (!script.openTable("states")) return;
    script.forEachEntry([&] {
        if (!script.enterTable()) return true;
        std::string id;
        if (!script.readString("id", id) || !script.openTable("propertyChanges")) {
            script.closeTable();
            return true;
        }
        auto fresh = std::make_unique<UIState>(id);
        UIState* offered = nullptr;
        bool dropped = false;
        script.forEachEntry([&] {
            if (dropped || !script.enterTable()) return true;
            std::string targetName, property;
            float duration = 0.0f;
            script.readString("target", targetName);
            script.readString("property", property);
            script.readFloat("duration", duration);
            UIWidget* target = w.findChild(targetName);
            std::unique_ptr<UIState::IPropertyChange> change;
            if (target && property == "transparency") {
                float value = 0.0f;
                script.readFloat("value", value);
                change = std::make_unique<UIState::PropertyChange<float>>(target, &target->alpha, value, duration);
            } else if (target && property == "offset") {
                Vector2f value;
                script.readVector2("value", value);
                change = std::make_unique<UIState::PropertyChange<Vector2f>>(target, &target->offset, value, duration);
            } else if (target && property == "color") {
                Color value;
                script.readColor("value", value);
                change = std::make_unique<UIState::PropertyChange<Color>>(target, &target->tint, value, duration);
            } else if (target && property == "scale" &&
                       target->getType() == static_cast<int32_t>(UIWidgetKind::Sprite) && target->scaleProperty()) {
                Vector2f value;
                script.readVector2("value", value);
                change = std::make_unique<UIState::PropertyChange<Vector2f>>(target, target->scaleProperty(), value,
                                                                             duration);
            }
            script.closeTable();
            if (!change) return true;
            if (offered) {
                offered->addPropertyChange(std::move(change));
                return true;
            }
            fresh->addPropertyChange(std::move(change));
            // The pointer is taken before the move, since fresh is empty afterwards. Once addState
            // accepts the state, later changes reach it through this pointer; if it is refused,
            // dropped skips the remaining entries.
            UIState* state = fresh.get();
            // A name already taken keeps the state it has.
            if (w.addState(id, std::move(fresh))) {
                offered = state;
            } else {
                dropped = true;
            }
            return true;
        });
        // Two tables are open here, so the first call closes "propertyChanges" and the second
        // closes the state's entry.
        script.closeTable();
        script.closeTable();
        return true;
    });
    script.closeTable();
    // A widget can have a current state by now, as an instance does after its own initial state
    // was set. Its changes are finished at once.
    if (w.currentState) {
        for (auto& change : w.currentState->changes) change->finish();
    }
}

// Ties a named action to a slot of this widget's subtree. An entry is skipped when its element
// isn't found, its action name is shorter than two characters, or no listener can be made for it.
void UIManager::loadEvents(LuaScript& script, UIWidget& w) {
    if (!script.openTable("events")) return;
    script.forEachEntry([&] {
        if (!script.enterTable()) return true;
        std::string element, slot, command;
        script.readString("element", element);
        script.readString("slot", slot);
        script.readString("command", command);
        script.closeTable();
        UIWidget* target = w.findChild(element);
        if (!target) return true;
        auto [action, arguments] = splitCommand(command);
        if (action.size() < 2) return true;
        LexBindedFunctionManager* actions = LexBindedFunctionManager::instancePtr();
        // The lookup and the copy happen under the registry's lock: the main thread may register or
        // drop actions while a view loads on another.
        IFunction* listener = actions ? actions->makeBoundFunction(action, arguments) : nullptr;
        if (listener) target->addEventListener(slot, listener);
        return true;
    });
    script.closeTable();
}

void UIManager::loadInitialState(LuaScript& script, UIWidget& w) {
    std::string initial;
    const bool given = script.readString("initialState", initial);
    // A disabled or hidden widget takes "onDisable" even if the table names another initial state.
    // An enabled, visible one without the key is left as it is.
    if (!w.enabled || !w.visible) {
        w.setStateForcibly("onDisable");
    } else if (given) {
        w.setStateForcibly(initial);
    }
}

}  // namespace QX
