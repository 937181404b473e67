// The game's one script state: runs the view list's script and calls script functions by their
// generated global names. Main thread only; every call does nothing while the state is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace QX {
class LuaScript;
}

namespace HOG {

// Global names of the script functions the game calls (view id, then trigger id).
namespace ScriptNames {
inline constexpr const char* kViewOnActivate = "__Generated_L%i_onActivate";
inline constexpr const char* kViewOnDeactivate = "__Generated_L%i_onDeactivate";
inline constexpr const char* kAreaOnLocationShowed = "__Generated_L%iAT%i_onLocationShowed";
inline constexpr const char* kAreaOnClick = "__Generated_L%iAT%i_onClick";
inline constexpr const char* kAreaOnObjectApplied = "__Generated_L%iAT%i_onObjectApplied";
inline constexpr const char* kAreaOnInventoryItemApplied = "__Generated_L%iAT%i_onInventoryItemApplied";
inline constexpr const char* kAreaCanInteract = "__Generated_L%iAT%i_canInteractHandlerScript";
inline constexpr const char* kAreaApplicableItemName = "__Generated_L%iAT%i_getApplicableItemNameScript";
inline constexpr const char* kObjectOnTaken = "__Generated_L%iAT%i_onObjectToken";
inline constexpr const char* kObjectOnDropped = "__Generated_L%iAT%i_onObjectDropped";
inline constexpr const char* kObjectOnLocationShowed = "__Generated_L%iTO%i_onLocationShowed";
inline constexpr const char* kBeforeActionDone = "__Generated_L%iAT%i_beforeActionDone";
inline constexpr const char* kOnActionDone = "__Generated_L%iAT%i_onActionDone";
inline constexpr const char* kBeforeAnimationPlayed = "__Generated_L%iAT%i_beforeAnimationPlayed";
inline constexpr const char* kOnAnimationPlayed = "__Generated_L%iAT%i_onAnimationPlayed";
inline constexpr const char* kOnActivatedInHiddenObjectScene = "__Generated_L%iAT%i_onActivatedInHOS";
inline constexpr const char* kExtensionFinished = "__GeneratedL%u_onViewExtensionFinished";
inline constexpr const char* kHintFirstClick = "onHintFirstClick";

// The name for a view format ("%i").
std::string forView(const char* format, int32_t viewId);
// The name for a trigger format ("%i" twice).
std::string forTrigger(const char* format, int32_t viewId, int32_t triggerId);
// The name for the extension format ("%u").
std::string forExtension(const char* format, uint32_t viewId);
}  // namespace ScriptNames

class GameLuaState {
public:
    GameLuaState();
    ~GameLuaState();
    GameLuaState(const GameLuaState&) = delete;
    GameLuaState& operator=(const GameLuaState&) = delete;

    // A fresh state with every standard library, math.random drawing from the program's generator.
    // An open state is closed first, so nothing a script defined survives.
    void init();
    void close();
    bool isOpen() const { return mScript != nullptr; }

    // Runs a script of the package "default": 0 when it loaded and ran, 1 otherwise (a missing
    // file, text that does not compile or fails while running, a precompiled chunk).
    int runScriptFile(const std::string& name);

    // A failed call is reported with its script call stack; results then read 0 or no text.
    void callFunction(const std::string& name);
    int32_t callIntFunction(const std::string& name);
    std::string callTextFunction(const std::string& name);
    int32_t callIntFunctionWithNumber(const std::string& name, uint32_t argument);
    int32_t callIntFunctionWithText(const std::string& name, const std::string& argument);

    // The state's host, for registering the script API; null while closed.
    QX::LuaScript* script() { return mScript.get(); }

private:
    std::unique_ptr<QX::LuaScript> mScript;
};

}  // namespace HOG
