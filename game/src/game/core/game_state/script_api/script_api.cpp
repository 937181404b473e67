// The script API's seven tables: argument pops, lookups with their log lines, the functions that act
// at once, and the makers of the tasks whose bodies do the rest.
#include "game/core/game_state/script_api/script_api.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <exception>
#include <optional>
#include <span>

#include "base/log_system.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/script_api/script_api_task.h"
#include "game/core/game_state/script_api/script_task_bodies_game.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_extension.h"
#include "script/lua_binding.h"
#include "script/lua_script_2.h"

namespace HOG {
namespace ScriptApi {

namespace {
// Offers the game to Lua scripts. A function takes its arguments through Pops from the last to the
// first, finds the game through the services pointer kept here, and then either acts at once or
// queues a task for a body elsewhere. The functions are wrapped by guarded, listed in constant
// tables and registered from runs(). The pointer is null until install is called, so whoever uses
// it must test it; without services a setter does nothing and a getter returns its fallback.
std::atomic<ScriptGameServices*> gServices{nullptr};
}

// Keeps a plain pointer and takes no ownership: the services must outlive its use, and installing
// null switches the functions off. The release store pairs with the acquire load in installed(),
// so a thread that sees the pointer also sees what was written to the services before.
void install(ScriptGameServices* services) { gServices.store(services, std::memory_order_release); }

ScriptGameServices* installed() { return gServices.load(std::memory_order_acquire); }

// Clamped first because converting a double beyond the float range is undefined: 1e300 becomes
// FLT_MAX. NaN and infinities become 0.
float toFloat(double value) {
    if (!std::isfinite(value)) return 0.0f;
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

namespace {
// Casting an out-of-range double to an integer is undefined, so the limits are handled before the
// cast; infinities land on them as well.
int64_t saturateToInt64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double; anything at or above it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return INT64_MAX;
    // Strictly less, because -2^63 itself fits.
    if (value < -kLimit) return INT64_MIN;
    return static_cast<int64_t>(value);
}
}  // namespace

// Keeps the low 32 bits instead of clamping: -1 becomes 0xFFFFFFFF, which asInt turns back into
// -1, and 2.9 becomes 2.
uint32_t toId(double value) { return static_cast<uint32_t>(static_cast<uint64_t>(saturateToInt64(value))); }

int32_t toInteger(double value) {
    return static_cast<int32_t>(std::clamp<int64_t>(saturateToInt64(value), INT32_MIN, INT32_MAX));
}

}  // namespace ScriptApi

namespace {

constexpr const char* kBoolLine = "[***LUA ERROR***]: Failed to pop bool value from stack.";
constexpr const char* kStringLine = "[***LUA ERROR***]: Failed to pop string value from stack.";
constexpr const char* kNumberLine = "[***LUA ERROR***]: Failed to pop number value from stack.";

// The arguments taken from the top, the last one first. A value that does not fit its kind is left
// where it is (the next pop sees it again) and the kind's empty value is used; nothing below the
// first argument is ever read.
class Pops {
public:
    // mTop is the index of the last argument not yet taken, counted from 1, and 0 when none is
    // left. Functions must therefore pop in the reverse of the script's argument order, one
    // statement per pop.
    explicit Pops(QX::LuaArguments& arguments) : mArguments(arguments), mTop(arguments.count()) {}

    bool flag() {
        // The index moves down only when the value had the right kind.
        if (mArguments.isBoolean(mTop)) return mArguments.readBool(mTop--);
        QX::log("%s", kBoolLine);
        return false;
    }
    // No text (a missing or wrong value) is empty; a text is cut at its first zero byte.
    std::string text() {
        if (mArguments.isString(mTop)) {
            std::string value = mArguments.readString(mTop--);
            // Without a zero byte find gives npos and min keeps the full length; a five-byte text
            // with a zero at index 3 is cut to 3.
            value.resize(std::min(value.size(), value.find('\0')));
            return value;
        }
        QX::log("%s", kStringLine);
        return {};
    }
    // NaN and infinities are refused like a value of the wrong kind: no script means them, and a
    // NaN lock time would never count down.
    double number() {
        if (mArguments.isNumber(mTop)) {
            const double value = mArguments.readNumber(mTop);
            // The index moves only after this test. For lock(0/0) the value stays, the line is
            // logged, and the lock time becomes 0.
            if (std::isfinite(value)) {
                --mTop;
                return value;
            }
        }
        QX::log("%s", kNumberLine);
        return 0.0;
    }
    // Three readings of one number: real limits it to the float range, id wraps to 32 bits and
    // integer saturates.
    float real() { return ScriptApi::toFloat(number()); }
    uint32_t id() { return ScriptApi::toId(number()); }
    int32_t integer() { return ScriptApi::toInteger(number()); }

private:
    QX::LuaArguments& mArguments;
    int mTop;
};

ScriptGameServices* services() { return ScriptApi::installed(); }

int32_t asInt(uint32_t id) { return static_cast<int32_t>(id); }

// View and trigger states are indexed 0 to 2 and larger indices use 2. An index of -1 arrives as
// 0xFFFFFFFF and so also means 2.
uint32_t stateIndex(uint32_t index) { return std::min<uint32_t>(index, 2); }

// The view's state value; null when the view has no state area.
int32_t* viewValue(View& view, uint32_t index) {
    return view.state.data ? view.state.getValue(stateIndex(index)) : nullptr;
}

// ---- lookups ----

IBaseAreaTrigger* triggerIn(View* view, uint32_t triggerId) {
    // Quiet for a null view, because the callers below have already logged it and returned.
    if (!view) return nullptr;
    IBaseAreaTrigger* trigger = view->findTrigger(asInt(triggerId));
    // The trigger functions share this lookup, so the line names getTriggerState whichever of them
    // was called.
    if (!trigger) QX::log("LuaIntegration::getTriggerState(..), Failed to locate trigger: %i", asInt(triggerId));
    return trigger;
}

// Two steps with a log line for the one that fails; the result is null either way. Without
// services this looks like a missing view and is logged as one.
IBaseAreaTrigger* triggerById(uint32_t viewId, uint32_t triggerId) {
    ScriptGameServices* s = services();
    View* view = s ? s->findView(asInt(viewId)) : nullptr;
    if (!view) {
        QX::log("LuaIntegration::getTriggerState(..), Failed to locate view: %i", asInt(viewId));
        return nullptr;
    }
    return triggerIn(view, triggerId);
}

IBaseAreaTrigger* triggerByName(const std::string& viewName, uint32_t triggerId) {
    ScriptGameServices* s = services();
    // An empty name, which is what a failed pop gives, is not looked up at all.
    View* view = s && !viewName.empty() ? s->findViewByName(viewName) : nullptr;
    if (!view) {
        QX::log("LuaIntegration::getTriggerState(..), Failed to locate view: %s", viewName.c_str());
        return nullptr;
    }
    return triggerIn(view, triggerId);
}

// Unlike the trigger lookups this logs nothing, so that callers can name themselves in the line or
// stay silent.
View* viewById(uint32_t viewId) {
    ScriptGameServices* s = services();
    return s ? s->findView(asInt(viewId)) : nullptr;
}

View* viewByName(const std::string& name) {
    ScriptGameServices* s = services();
    return s && !name.empty() ? s->findViewByName(name) : nullptr;
}

template <class... Args, class... Given>
void task(void (*body)(Args...), Given&&... given) {
    // Args come from the body and Given from the call, so the two need not match exactly. Without
    // services there is no game to queue into and the call is dropped.
    if (ScriptGameServices* s = services()) queueScriptTask(s->game(), body, std::forward<Given>(given)...);
}

// ---- bodies of the tasks that call the hub ----

void openViewBody(const std::string& name) {
    // The services are fetched again when the body runs, as they may have changed since the task
    // was queued.
    if (ScriptGameServices* s = services()) s->game().openViewWithFade(name);
}

void closeActiveViewBody() {
    if (ScriptGameServices* s = services()) s->game().closeActiveView();
}

// ---- gGame ----

void openView(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    // A missing or wrong argument pops as empty text and so queues nothing; the other functions
    // that take a name follow the same rule.
    if (!name.empty()) task(&openViewBody, name);
}

void closeActiveView(QX::LuaArguments&) { task(&closeActiveViewBody); }

void lock(QX::LuaArguments& a) {
    Pops pop(a);
    const float seconds = pop.real();
    // Added directly and not through a task, so the lock time has grown by the time the script's
    // next line runs.
    if (ScriptGameServices* s = services()) s->game().addLockTime(seconds);
}

void getViewVisitsCountS(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    View* view = viewByName(name);
    if (!view) QX::log("LuaIntegration::getViewVisitsCount(..), Failed to locate view: %s", name.c_str());
    // An unknown view returns 0, the same as one with no visits; the log line tells them apart.
    a.returnNumber(view ? view->visits : 0);
}

void getViewVisitsCount(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t id = pop.id();
    View* view = viewById(id);
    if (!view) QX::log("LuaIntegration::getViewVisitsCount(..), Failed to locate view: %i", asInt(id));
    a.returnNumber(view ? view->visits : 0);
}

// The script passes id, index, value. The value saturates to 32 bits and the index is limited to
// 2.
void setViewState(QX::LuaArguments& a) {
    Pops pop(a);
    const int32_t value = pop.integer();
    const uint32_t index = pop.id();
    const uint32_t id = pop.id();
    View* view = viewById(id);
    if (!view) {
        QX::log("LuaIntegration::setViewState(..), Failed to locate view: %i", asInt(id));
        return;
    }
    // A view without a state area ignores the write, with no log line.
    if (int32_t* slot = viewValue(*view, index)) *slot = value;
}

// As setViewState, but the first script argument is the view's name.
void setViewStateS(QX::LuaArguments& a) {
    Pops pop(a);
    const int32_t value = pop.integer();
    const uint32_t index = pop.id();
    const std::string name = pop.text();
    View* view = viewByName(name);
    if (!view) {
        QX::log("LuaIntegration::setViewStateS(..), Failed to locate view: %s", name.c_str());
        return;
    }
    if (int32_t* slot = viewValue(*view, index)) *slot = value;
}

// The script passes id and index. It gets 0 for an unknown view, for a view without a state area
// and for a stored 0; the first of these is logged.
void getViewState(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t index = pop.id();
    const uint32_t id = pop.id();
    View* view = viewById(id);
    if (!view) QX::log("LuaIntegration::getViewState(..), Failed to locate view: %i", asInt(id));
    const int32_t* slot = view ? viewValue(*view, index) : nullptr;
    a.returnNumber(slot ? *slot : 0);
}

void getViewStateS(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t index = pop.id();
    const std::string name = pop.text();
    View* view = viewByName(name);
    if (!view) QX::log("LuaIntegration::getViewStateS(..), Failed to locate view: %s", name.c_str());
    const int32_t* slot = view ? viewValue(*view, index) : nullptr;
    a.returnNumber(slot ? *slot : 0);
}

// The script passes id and flag. A missing view and a view without an extension get different log
// lines, and neither is an error for the script.
void setViewExtensionSuspended(QX::LuaArguments& a) {
    Pops pop(a);
    const bool suspended = pop.flag();
    const uint32_t id = pop.id();
    View* view = viewById(id);
    if (!view) {
        QX::log("LuaIntegration::setViewExtensionSuspended(..), Failed to locate view: %i", asInt(id));
        return;
    }
    if (!view->extension) {
        QX::log("LuaIntegration::setViewExtensionSuspended(..), Failed to locate view extension for view: %i",
                asInt(id));
        return;
    }
    // Acts at once, so a following isViewExtensionSuspended asks the extension after the change.
    view->extension->setSuspended(suspended);
}

void setViewExtensionSuspendedS(QX::LuaArguments& a) {
    Pops pop(a);
    const bool suspended = pop.flag();
    const std::string name = pop.text();
    View* view = viewByName(name);
    if (!view) {
        // The line carries the function's name without the S; the view shown as text instead of a
        // number marks this variant.
        QX::log("LuaIntegration::setViewExtensionSuspended(..), Failed to locate view: %s", name.c_str());
        return;
    }
    if (!view->extension) {
        QX::log("LuaIntegration::setViewExtensionSuspended(..), Failed to locate view extension for view: %s",
                name.c_str());
        return;
    }
    view->extension->setSuspended(suspended);
}

// Returns false when the view or its extension is missing, so a script cannot tell that from an
// extension that is running.
void isViewExtensionSuspended(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t id = pop.id();
    View* view = viewById(id);
    bool suspended = false;
    if (!view)
        QX::log("LuaIntegration::isViewExtensionSuspended(..), Failed to locate view: %i", asInt(id));
    else if (!view->extension)
        QX::log("LuaIntegration::isViewExtensionSuspended(..), Failed to locate view extension for view: %i",
                asInt(id));
    else
        suspended = view->extension->suspended();
    a.returnBool(suspended);
}

void isViewExtensionSuspendedS(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    View* view = viewByName(name);
    bool suspended = false;
    if (!view)
        QX::log("LuaIntegration::isViewExtensionSuspended(..), Failed to locate view: %s", name.c_str());
    else if (!view->extension)
        QX::log("LuaIntegration::isViewExtensionSuspended(..), Failed to locate view extension for view: %s",
                name.c_str());
    else
        suspended = view->extension->suspended();
    a.returnBool(suspended);
}

void playMovie(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    if (!name.empty()) task(&LuaIntegration::playMovie, name);
}

void playCutScene(QX::LuaArguments& a) {
    Pops pop(a);
    // The name is the last script argument here: the order is id, then name, and the body takes
    // them the same way.
    const std::string name = pop.text();
    const uint32_t id = pop.id();
    if (!name.empty()) task(&LuaIntegration::playCutScene, id, name);
}

void endGame(QX::LuaArguments&) { task(&LuaIntegration::endGame); }

using TwoTextBody = void (*)(const std::string&, const std::string&);

// Shared by the three notebook functions. The script passes section, then record, so the record is
// popped first, while the body is given the section first. If either is empty, nothing is queued.
void twoTexts(QX::LuaArguments& a, TwoTextBody body) {
    Pops pop(a);
    const std::string record = pop.text();
    const std::string section = pop.text();
    if (!section.empty() && !record.empty()) task(body, section, record);
}

void pushNotebookRecord(QX::LuaArguments& a) { twoTexts(a, &LuaIntegration::pushNotebookRecord); }
void showNotebookRecord(QX::LuaArguments& a) { twoTexts(a, &LuaIntegration::showNotebookRecord); }
void pushNotebookRecordImmediately(QX::LuaArguments& a) { twoTexts(a, &LuaIntegration::pushNotebookRecordImmediately); }

void openAmulets(QX::LuaArguments&) { task(&LuaIntegration::openAmulets); }

void setAmuletScenePlay(QX::LuaArguments& a) {
    Pops pop(a);
    // The script passes the name and then the flag; popped the other way round, neither would fit
    // its kind.
    const bool play = pop.flag();
    const std::string name = pop.text();
    if (!name.empty()) task(&LuaIntegration::setAmuletScenePlay, name, play);
}

void setDebugTriggersEnabled(QX::LuaArguments& a) {
    Pops pop(a);
    const bool enabled = pop.flag();
    if (ScriptGameServices* s = services()) s->setDebugTriggersEnabled(enabled);
}

void setAutosaveEnabled(QX::LuaArguments& a) {
    Pops pop(a);
    const bool enabled = pop.flag();
    // Takes effect at once through setSavingEnabled.
    if (ScriptGameServices* s = services()) s->setSavingEnabled(enabled);
}

// Sets every trigger done, for testing, except transitions and the two the story needs.
void doFuck(QX::LuaArguments&) {
    ScriptGameServices* s = services();
    if (!s) return;
    // Walks the triggers of each view directly, without tasks or lookups by id.
    for (View* view : s->viewList()) {
        if (!view) continue;
        for (IBaseAreaTrigger* trigger : view->triggerList()) {
            if (!trigger || trigger->getType() == static_cast<int32_t>(TriggerType::Transition)) continue;
            // The exceptions are trigger 1 of view 107 and trigger 2 of view 111. Both numbers
            // have to match, so trigger 1 of another view is still set done.
            if ((trigger->viewId == 107 && trigger->triggerId == 1) ||
                (trigger->viewId == 111 && trigger->triggerId == 2))
                continue;
            // The message goes out after enabled is cleared and before dead is set, so at that
            // moment the trigger is disabled but not yet marked dead by this loop.
            trigger->enabled = 0;
            s->game().sendTriggerMessage(trigger);
            trigger->dead = 1;
        }
    }
}

// ---- gInventory ----

void isItemPresent(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    ScriptGameServices* s = services();
    // The answer is needed by the script right away, so this is no task. An empty name or missing
    // services give false.
    a.returnBool(s && !name.empty() && s->isItemPresent(name));
}

void addItem(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    if (!name.empty()) task(&LuaIntegration::addItem, name);
    // The 0 is returned whatever happens: the work is left to the task, and even an empty name
    // gives 0, so a script cannot read success from it.
    a.returnNumber(0);
}

void addItemForcibly(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    if (!name.empty()) task(&LuaIntegration::addItemForcibly, name);
    // The same fixed 0 as addItem, for the same reason.
    a.returnNumber(0);
}

void removeItem(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    ScriptGameServices* s = services();
    // Unlike adding, removal happens during the call and the service's own result goes back to the
    // script; 1 stands for an empty name or no services.
    a.returnNumber(s && !name.empty() ? s->removeItem(name) : 1);
}

void addItemNonModal(QX::LuaArguments& a) {
    Pops pop(a);
    // The script passes name, x, y, so y comes off first.
    const float y = pop.real();
    const float x = pop.real();
    const std::string name = pop.text();
    if (!name.empty()) task(&LuaIntegration::addItemNonModal, name, x, y);
}

void updateInventoryItemsUI(QX::LuaArguments&) { task(&LuaIntegration::updateInventoryItemsUI); }

void setInventoryPanelLocking(QX::LuaArguments& a) {
    Pops pop(a);
    const bool locked = pop.flag();
    // Set at once, while the refresh of the item display above goes through a task.
    if (ScriptGameServices* s = services()) s->setInventoryPanelLocked(locked);
}

// ---- gUIMessageManager ----

void showMessage(QX::LuaArguments& a) {
    Pops pop(a);
    // The script passes the key and then the seconds. A missing time is logged and becomes 0, and
    // the message is still queued.
    const float seconds = pop.real();
    const std::string key = pop.text();
    if (!key.empty()) task(&LuaIntegration::showMessage, key, seconds);
}

// Takes the same arguments as showMessage, but hands the text to the body for texts that are not
// localized.
void showNonLocalizedMessage(QX::LuaArguments& a) {
    Pops pop(a);
    const float seconds = pop.real();
    const std::string text = pop.text();
    if (!text.empty()) task(&LuaIntegration::showNonLocalizedMessage, text, seconds);
}

void hideAllMessages(QX::LuaArguments&) {
    // Done during the call, unlike the two functions that show a message.
    if (ScriptGameServices* s = services()) s->hideAllMessages();
}

// ---- gView ----

using TriggerLookup = IBaseAreaTrigger* (*)(Pops& pop, uint32_t triggerId);

// The view is the first script argument and so the last one popped. That is why a lookup receives
// the pops themselves: it takes the view as a number or as a text.
IBaseAreaTrigger* lookupById(Pops& pop, uint32_t triggerId) { return triggerById(pop.id(), triggerId); }
IBaseAreaTrigger* lookupByName(Pops& pop, uint32_t triggerId) { return triggerByName(pop.text(), triggerId); }

// The lookup is a template argument, so each variant becomes a plain function without state, as
// the tables need. The template below then serves both the id and the name form.
template <TriggerLookup Find>
void getTriggerState(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t index = pop.id();
    const uint32_t triggerId = pop.id();
    IBaseAreaTrigger* trigger = Find(pop, triggerId);
    // -1 means that the trigger was not found, but a stored -1 reads the same; the log line is the
    // difference.
    a.returnNumber(trigger ? trigger->state[stateIndex(index)] : -1);
}

// The script passes view, trigger, index, value. The state is written directly and no trigger
// message is sent.
template <TriggerLookup Find>
void setTriggerState(QX::LuaArguments& a) {
    Pops pop(a);
    const int32_t value = pop.integer();
    const uint32_t index = pop.id();
    const uint32_t triggerId = pop.id();
    if (IBaseAreaTrigger* trigger = Find(pop, triggerId)) trigger->state[stateIndex(index)] = value;
}

template <TriggerLookup Find>
void setTriggerEnabled(QX::LuaArguments& a) {
    Pops pop(a);
    const bool enabled = pop.flag();
    const uint32_t triggerId = pop.id();
    IBaseAreaTrigger* trigger = Find(pop, triggerId);
    if (!trigger) return;
    trigger->enabled = enabled ? 1 : 0;
    // Sent after the flag is written, so the receiver finds the new value. It is sent even when
    // the flag already had that value.
    if (ScriptGameServices* s = services()) s->game().sendTriggerMessage(trigger);
}

template <TriggerLookup Find>
void isTriggerEnabled(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t triggerId = pop.id();
    IBaseAreaTrigger* trigger = Find(pop, triggerId);
    // A trigger that was not found counts as disabled.
    a.returnBool(trigger && trigger->isEnabled());
}

// Writes the mark and nothing else: the enabled flag stays as it is and no message goes out.
template <TriggerLookup Find>
void setTriggerDead(QX::LuaArguments& a) {
    Pops pop(a);
    const bool dead = pop.flag();
    const uint32_t triggerId = pop.id();
    if (IBaseAreaTrigger* trigger = Find(pop, triggerId)) trigger->dead = dead ? 1 : 0;
}

template <TriggerLookup Find>
void isTriggerDead(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t triggerId = pop.id();
    IBaseAreaTrigger* trigger = Find(pop, triggerId);
    // False for a missing trigger too, so "not dead" does not prove that the trigger exists.
    a.returnBool(trigger && trigger->isDead());
}

template <TriggerLookup Find>
void getTriggerUseByHintsFlag(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t triggerId = pop.id();
    IBaseAreaTrigger* trigger = Find(pop, triggerId);
    a.returnBool(trigger && trigger->useByHints);
}

// The script passes view, trigger, flag; a trigger that is not found leaves nothing changed but
// the log.
template <TriggerLookup Find>
void setTriggerUseByHintsFlag(QX::LuaArguments& a) {
    Pops pop(a);
    const bool use = pop.flag();
    const uint32_t triggerId = pop.id();
    if (IBaseAreaTrigger* trigger = Find(pop, triggerId)) trigger->useByHints = use;
}

template <TriggerLookup Find>
void getTriggerCursorType(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t triggerId = pop.id();
    IBaseAreaTrigger* trigger = Find(pop, triggerId);
    // As with the states, -1 stands for a trigger that was not found.
    a.returnNumber(trigger ? trigger->cursorType : -1);
}

// The cursor number is stored as given, without a range check.
template <TriggerLookup Find>
void setTriggerCursorType(QX::LuaArguments& a) {
    Pops pop(a);
    const int32_t cursor = pop.integer();
    const uint32_t triggerId = pop.id();
    if (IBaseAreaTrigger* trigger = Find(pop, triggerId)) trigger->cursorType = cursor;
}

// Queues the two ids without looking them up, so a wrong id does not show up here and a task is
// made for it all the same.
void forceTriggerProcessing(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t triggerId = pop.id();
    const uint32_t viewId = pop.id();
    task(&LuaIntegration::forceTriggerProcessing, viewId, triggerId);
}

void forceTriggerProcessingS(QX::LuaArguments& a) {
    Pops pop(a);
    const uint32_t triggerId = pop.id();
    // The name is resolved now, because the task body takes ids. A view or trigger that is not
    // found is logged by the lookup and queues nothing.
    IBaseAreaTrigger* trigger = triggerByName(pop.text(), triggerId);
    if (trigger)
        task(&LuaIntegration::forceTriggerProcessing, static_cast<uint32_t>(trigger->viewId),
             static_cast<uint32_t>(trigger->triggerId));
}

void lockViewChanging(QX::LuaArguments& a) {
    Pops pop(a);
    const bool locked = pop.flag();
    // No value is refused: a missing argument pops as false and queues the task with false.
    task(&LuaIntegration::lockViewChanging, locked);
}

// ---- gScene ----

using FlagNodeBody = void (*)(uint32_t, const std::string&, bool);
using NodeBody = void (*)(uint32_t, const std::string&);

// One template makes the functions that take a node and a flag; the body is the template argument,
// so the tables choose what is done. The script passes view, node, flag.
template <FlagNodeBody Body>
void flagNodeById(QX::LuaArguments& a) {
    Pops pop(a);
    const bool flag = pop.flag();
    const std::string node = pop.text();
    const uint32_t viewId = pop.id();
    // Only the node name is tested; the view id goes to the body unchecked.
    if (!node.empty()) task(Body, viewId, node, flag);
}

// The form without a flag, used for the two rewinds.
template <NodeBody Body>
void nodeById(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string node = pop.text();
    const uint32_t viewId = pop.id();
    if (!node.empty()) task(Body, viewId, node);
}

// A view name no view has makes no task, silently.
template <FlagNodeBody Body>
void flagNodeByName(QX::LuaArguments& a) {
    Pops pop(a);
    const bool flag = pop.flag();
    const std::string node = pop.text();
    // Popped after the node, since the view name is the script's first argument.
    View* view = viewByName(pop.text());
    // The body is the one used by the id form, so the name is turned into the view's own id before
    // queueing.
    if (view && !node.empty()) task(Body, static_cast<uint32_t>(view->id), node, flag);
}

// Like flagNodeByName, but without the flag.
template <NodeBody Body>
void nodeByName(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string node = pop.text();
    View* view = viewByName(pop.text());
    if (view && !node.empty()) task(Body, static_cast<uint32_t>(view->id), node);
}

// ---- gSound ----

void startVolumeFilterSingleGroup(QX::LuaArguments& a) {
    Pops pop(a);
    // The script passes group, fade-out, silence, fade-in. The pops run backwards, and the task is
    // given the three times in the script's order again.
    const float fadeIn = pop.real();
    const float silent = pop.real();
    const float fadeOut = pop.real();
    const int32_t group = pop.integer();
    task(&LuaIntegration::startVolumeFilterSingleGroup, group, fadeOut, silent, fadeIn);
}

// The same three times as for a single group, but with no group in front.
void startVolumeFilterAllGroups(QX::LuaArguments& a) {
    Pops pop(a);
    const float fadeIn = pop.real();
    const float silent = pop.real();
    const float fadeOut = pop.real();
    task(&LuaIntegration::startVolumeFilterAllGroups, fadeOut, silent, fadeIn);
}

void playSound(QX::LuaArguments& a) {
    Pops pop(a);
    const std::string name = pop.text();
    if (!name.empty()) task(&LuaIntegration::playSound, name);
}

void stopAllSounds(QX::LuaArguments&) { task(&LuaIntegration::stopAllSounds); }

// The group number saturates instead of wrapping and is passed on without a range check.
void stopSoundsInGroup(QX::LuaArguments& a) {
    Pops pop(a);
    const int32_t group = pop.integer();
    task(&LuaIntegration::stopSoundsInGroup, group);
}

// ---- gProfile ----

void enableAmuletsBtn(QX::LuaArguments& a) {
    Pops pop(a);
    // Passes the flag on through a task; a wrong argument counts as false.
    const bool enabled = pop.flag();
    task(&LuaIntegration::enableAmuletsBtn, enabled);
}

// No function raises a script error: a failure (a C++ exception, or a failed assertion whose
// handler throws) is logged and the script goes on.
template <QX::LuaFunction F>
void guarded(QX::LuaArguments& a) {
    // A C++ exception must not travel out through the Lua interpreter that made the call, so it
    // ends here.
    try {
        F(a);
    } catch (const std::exception& error) {
        QX::log("[***LUA ERROR***]: %s failed: %s", a.name().c_str(), error.what());
    } catch (...) {
        // Catches what is not derived from std::exception and so has no text to log.
        QX::log("[***LUA ERROR***]: %s failed", a.name().c_str());
    }
}

// Builds one table row at compile time. The function is a template argument, so guarded<F> is a
// separate plain function for each, and the row needs just its address. The script's name is given
// apart from it because it may differ, as with the S variants.
template <QX::LuaFunction F>
constexpr QX::LuaFunctionEntry entry(const char* name) {
    return {name, &guarded<F>};
}

// The array takes its size from its rows, so a new function needs one line here and no count to
// update.
constexpr std::array kGameFirst{
    entry<openView>("openView"),
    entry<closeActiveView>("closeActiveView"),
    entry<lock>("lock"),
    entry<getViewVisitsCountS>("getViewVisitsCountS"),
    entry<getViewVisitsCount>("getViewVisitsCount"),
    entry<setViewState>("setViewState"),
    entry<setViewStateS>("setViewStateS"),
    entry<getViewState>("getViewState"),
    entry<getViewStateS>("getViewStateS"),
    entry<setViewExtensionSuspended>("setViewExtensionSuspended"),
    entry<setViewExtensionSuspendedS>("setViewExtensionSuspendedS"),
    entry<isViewExtensionSuspended>("isViewExtensionSuspended"),
    entry<isViewExtensionSuspendedS>("isViewExtensionSuspendedS"),
    entry<playMovie>("playMovie"),
    entry<playCutScene>("playCutScene"),
    entry<endGame>("endGame"),
};

constexpr std::array kInventory{
    entry<isItemPresent>("isItemPresent"),
    entry<addItem>("addItem"),
    entry<addItemForcibly>("addItemForcibly"),
    entry<removeItem>("removeItem"),
    entry<addItemNonModal>("addItemNonModal"),
    entry<updateInventoryItemsUI>("updateInventoryItemsUI"),
    entry<setInventoryPanelLocking>("setInventoryPanelLocking"),
};

constexpr std::array kMessages{
    entry<showMessage>("showMessage"),
    entry<showNonLocalizedMessage>("showNonLocalizedMessage"),
    entry<hideAllMessages>("hideAllMessages"),
};

// The templates appear twice, with lookupById under the plain name and with lookupByName under the
// name ending in S. A new trigger function needs both rows to be reachable both ways.
constexpr std::array kView{
    entry<getTriggerState<lookupById>>("getTriggerState"),
    entry<setTriggerState<lookupById>>("setTriggerState"),
    entry<setTriggerEnabled<lookupById>>("setTriggerEnabled"),
    entry<isTriggerEnabled<lookupById>>("isTriggerEnabled"),
    entry<setTriggerDead<lookupById>>("setTriggerDead"),
    entry<isTriggerDead<lookupById>>("isTriggerDead"),
    entry<getTriggerUseByHintsFlag<lookupById>>("getTriggerUseByHintsFlag"),
    entry<setTriggerUseByHintsFlag<lookupById>>("setTriggerUseByHintsFlag"),
    entry<getTriggerState<lookupByName>>("getTriggerStateS"),
    entry<setTriggerState<lookupByName>>("setTriggerStateS"),
    entry<setTriggerEnabled<lookupByName>>("setTriggerEnabledS"),
    entry<isTriggerEnabled<lookupByName>>("isTriggerEnabledS"),
    entry<setTriggerDead<lookupByName>>("setTriggerDeadS"),
    entry<isTriggerDead<lookupByName>>("isTriggerDeadS"),
    entry<getTriggerUseByHintsFlag<lookupByName>>("getTriggerUseByHintsFlagS"),
    entry<setTriggerUseByHintsFlag<lookupByName>>("setTriggerUseByHintsFlagS"),
    entry<getTriggerCursorType<lookupById>>("getTriggerCursorType"),
    entry<setTriggerCursorType<lookupById>>("setTriggerCursorType"),
    entry<getTriggerCursorType<lookupByName>>("getTriggerCursorTypeS"),
    entry<setTriggerCursorType<lookupByName>>("setTriggerCursorTypeS"),
    entry<forceTriggerProcessing>("forceTriggerProcessing"),
    entry<forceTriggerProcessingS>("forceTriggerProcessingS"),
    entry<lockViewChanging>("lockViewChanging"),
};

// The id and name rows share the same bodies, so a change to one body reaches both.
constexpr std::array kScene{
    entry<flagNodeById<&LuaIntegration::setNodePlay>>("setNodePlay"),
    entry<flagNodeById<&LuaIntegration::setNodeEnable>>("setNodeEnable"),
    entry<nodeById<&LuaIntegration::rewindNodeAnimationToBegin>>("rewindNodeAnimationToBegin"),
    entry<nodeById<&LuaIntegration::rewindNodeAnimationToEnd>>("rewindNodeAnimationToEnd"),
    entry<flagNodeByName<&LuaIntegration::setNodePlay>>("setNodePlayS"),
    entry<flagNodeByName<&LuaIntegration::setNodeEnable>>("setNodeEnableS"),
    entry<nodeByName<&LuaIntegration::rewindNodeAnimationToBegin>>("rewindNodeAnimationToBeginS"),
    entry<nodeByName<&LuaIntegration::rewindNodeAnimationToEnd>>("rewindNodeAnimationToEndS"),
};

// Part of gGame, but kept as its own array because runs() places it after gScene.
constexpr std::array kGameNotebook{
    entry<pushNotebookRecord>("pushNotebookRecord"),
    entry<showNotebookRecord>("showNotebookRecord"),
    entry<pushNotebookRecordImmediately>("pushNotebookRecordImmediately"),
};

constexpr std::array kSound{
    entry<startVolumeFilterSingleGroup>("startVolumeFilterSingleGroup"),
    entry<startVolumeFilterAllGroups>("startVolumeFilterAllGroups"),
    entry<playSound>("playSound"),
    entry<stopAllSounds>("stopAllSounds"),
    entry<stopSoundsInGroup>("stopSoundsInGroup"),
};

constexpr std::array kProfile{
    entry<enableAmuletsBtn>("enableAmuletsBtn"),
};

// The third part of gGame, registered last.
constexpr std::array kGameLast{
    entry<openAmulets>("openAmulets"),
    entry<setAmuletScenePlay>("setAmuletScenePlay"),
    entry<setDebugTriggersEnabled>("setDebugTriggersEnabled"),
    entry<setAutosaveEnabled>("setAutosaveEnabled"),
    entry<doFuck>("doFuck"),
};

// Owns nothing: the span points into the constant arrays above, which live as long as the program.
struct Run {
    const char* table;
    std::span<const QX::LuaFunctionEntry> entries;
};

// The registration order: gGame in three runs around the other tables.
const std::array<Run, 9>& runs() {
    // Built at the first call and shared from then on. A table may appear more than once, so code
    // that walks the runs must not take one run for one table.
    static const std::array<Run, 9> kRuns{{
        {"gGame", kGameFirst},
        {"gInventory", kInventory},
        {"gUIMessageManager", kMessages},
        {"gView", kView},
        {"gScene", kScene},
        {"gGame", kGameNotebook},
        {"gSound", kSound},
        {"gProfile", kProfile},
        {"gGame", kGameLast},
    }};
    return kRuns;
}

}  // namespace

namespace ScriptApi {

bool registerFunctions(QX::LuaScript* script) {
    if (!script) return false;
    bool all = true;
    // The call stands before "&& all" on purpose: the other way round, the first failure would
    // short-circuit and leave the later tables unregistered. One failed run still makes the result
    // false.
    for (const Run& run : runs()) all = script->registerFunctions(run.table, run.entries) && all;
    return all;
}

void registerInto(GameLuaState& state) {
    // Without a script nothing is registered, and the result of the registration is not passed on.
    if (state.script()) registerFunctions(state.script());
}

// Adds up the runs that share a table, so the nine runs give seven rows in order of first
// appearance. For gGame that is 16 + 3 + 5 = 24.
std::vector<TableSize> tableSizes() {
    std::vector<TableSize> sizes;
    for (const Run& run : runs()) {
        // Compared as text, because equal literals need not share one address.
        auto found = std::find_if(sizes.begin(), sizes.end(),
                                  [&](const TableSize& size) { return std::string_view(size.table) == run.table; });
        if (found == sizes.end())
            sizes.push_back({run.table, run.entries.size()});
        else
            found->count += run.entries.size();
    }
    return sizes;
}

// Lists the functions as "table.function" in registration order, beginning with "gGame.openView".
// The runs are not merged, so gGame's names stand in three separate stretches.
std::vector<std::string> functionNames() {
    std::vector<std::string> names;
    for (const Run& run : runs())
        for (const QX::LuaFunctionEntry& entry : run.entries)
            names.push_back(std::string(run.table) + "." + entry.name);
    return names;
}

}  // namespace ScriptApi

}  // namespace HOG
