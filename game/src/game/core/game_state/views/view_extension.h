// The plug-in a view may carry (a minigame or the hidden-object scene): what the view drives, and how
// the extension tells the game that it is current, suspended, resumed or finished.
#pragma once

#include <cstdint>
#include <string>

#include "base/string_utils.h"
#include "game/core/game_state/services/view_extension_host.h"

namespace HOG {

class GameMessageDispatcher;
enum class GameMessageType : uint32_t;
class View;
struct InputSnapshot;

class IViewExtension {
public:
    // Results of onMouse.
    static constexpr int32_t kInputNotTaken = 0;
    static constexpr int32_t kInputUsed = 1;
    static constexpr int32_t kInputMissed = 2;
    // Results of getType.
    static constexpr int32_t kTypeMinigame = 1;
    static constexpr int32_t kTypeHiddenObjectScene = 2;

    IViewExtension() = default;
    virtual ~IViewExtension() = default;
    IViewExtension(const IViewExtension&) = delete;
    IViewExtension& operator=(const IViewExtension&) = delete;

    // Drawn after the view's scene and triggers.
    virtual void render() = 0;
    // Every frame the view is updated while loaded, suspended or not.
    virtual void update(float dt) = 0;
    // After the view's activation script: binds to the nodes of the freshly started scene.
    virtual void reset() = 0;
    virtual void onDeactivate() = 0;
    // On the streamer's thread under the view's lock: no messages, scripts or panels from here.
    virtual void onLoad() = 0;
    virtual void onUnload() = 0;
    // kInputNotTaken passes the click on to the view's triggers; any other value ends the view's input.
    virtual int32_t onMouse(const InputSnapshot& input);
    // The extension's own part of suspension; suspended() combines it with the last request.
    virtual bool isSuspended() const { return suspendable; }
    virtual int32_t getType() const = 0;
    // The briefing text a minigame shows, or null.
    virtual const QX::WString* getBriefing() const { return nullptr; }
    // The settings document named in the view list.
    virtual void loadConfig(const char* fileName) = 0;

    // The one suspension test: the view, the panels and the script API all ask this. A suspended
    // extension gets no clicks and is not announced; it is still updated and drawn.
    bool suspended() const { return isSuspended() && suspendRequest; }
    // Whether the view's activation and deactivation announce this extension.
    bool announcesItself() const { return !suspended() && hintSkipEnabled; }

    // Message 14 with this extension, and with none.
    void announceActive();
    void announceInactive();
    // Records the request and sends 29 (suspend) or 28 (resume) on every call, announcing as the
    // suspension changes.
    void setSuspended(bool suspend);
    // Runs the owner view's finishing script, then stays suspended and leaves the current place.
    void finish();

    // The script function finish calls for a view.
    static std::string finishedFunctionName(uint32_t viewId);

    View* owner = nullptr;
    // Set by the hint button to have a minigame solve itself; cleared on each activation.
    bool skipRequested = false;
    bool hintSkipEnabled = true;
    bool suspendable = false;
    bool finished = false;
    // The last value given to setSuspended; an extension made suspendable starts suspended.
    bool suspendRequest = true;

private:
    void broadcast(GameMessageType type, IViewExtension* payload);
};

}  // namespace HOG
