// The UI manager: owns the widget trees (its roots), keeps the window stack that orders drawing and
// modal input, holds the mouse capture, queues the listeners widgets fire, and binds the named
// actions "show", "showForcibly", "hide" and "hideForcibly". Every operation takes its one lock.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/scoped_lock.h"
#include "base/singleton.h"
#include "ui/ui_controller.h"

namespace QX {

class IFunction;
class LuaScript;
class UIWidget;

class UIManager : public Singleton<UIManager> {
public:
    // Registers "hide", "hideForcibly", "show" and "showForcibly"; the named-action registry must exist.
    // Knows "UIWidget" and the standard widget kinds.
    UIManager();
    // Deletes every tree and drops the queued listeners unrun; takes its actions out of the registry.
    ~UIManager() override;

    // Roots and windows.
    // The manager takes the tree over; a shown root goes on top of the window stack.
    void registerRoot(UIWidget* w);
    void raiseWindow(UIWidget* w);
    // The topmost shown window, or null.
    UIWidget* getTopWindow();
    // Whether input reaches w through the modal windows of the stack.
    bool isWidgetReachable(UIWidget* w);
    // 0 for a root, 1 otherwise (also for null). The tree is detached at once and freed at the start
    // of the next update, so a listener may remove the tree it runs in.
    int32_t removeWidget(UIWidget* w);
    // Hangs w under newParent; with no new parent w becomes a root of its own.
    void reparentWidget(UIWidget* w, UIWidget* newParent);
    void resetRenderedFlags();

    // Frame.
    // The controller's input under the lock, then the queued listeners with the lock released, then
    // every tree advanced by the frame time (at most 0.1 s) under the lock again.
    void update();
    // Every window of the stack bottom to top, then the drawn flags cleared.
    void render();

    // Named actions: the first root holding the name acts.
    void hide(std::string name);
    void hideForcibly(std::string name);
    void show(std::string name);
    void showForcibly(std::string name);

    // Events. A widget queues its own listener list; the list stays the widget's.
    void queueEvent(UIWidget* owner, std::vector<IFunction*>* listeners);
    // Runs the queue, FIFO, with the lock released while the listeners run; lists queued meanwhile
    // run in the same pass.
    void runQueuedEvents();

    UIWidget* getCaptured();
    void setCaptured(UIWidget* w);

    // Takes a widget out of the window stack, the capture, the root list (without deleting it) and
    // the event queue; the widget's destructor calls it.
    void forgetWidget(UIWidget* w);
    // Takes a root off the root list and the window stack (or a removed tree out of those waiting to
    // be freed) without deleting it: its tree passes to whoever takes it. Nothing happens otherwise.
    void releaseRoot(UIWidget* w);

    // Loading user interfaces from description tables.
    // Makes a widget of one kind from the open table (reading the keys the kind needs first), named
    // `id`, with `parent` as its parent field but not yet in its child list.
    using WidgetCreator =
        std::function<std::unique_ptr<UIWidget>(LuaScript& script, const std::string& id, UIWidget* parent)>;
    // Run on a widget after its children are built (captions and scroll areas).
    using ChildrenHook = std::function<void(LuaScript& script, UIWidget& w)>;
    // Kinds plug in by class name; a later registration of a name replaces the earlier one.
    void registerWidgetKind(const std::string& className, WidgetCreator create, ChildrenHook afterChildren = {});
    bool hasWidgetKind(const std::string& className);
    // Builds the tree of global table `tableName` of UI script `fileName` in `package`. With no parent
    // the tree becomes a root, else it hangs under the parent. An empty name, a script that does not
    // load or run, or a missing table give null and an error line.
    UIWidget* load(const std::string& fileName, const std::string& tableName, UIWidget* parent,
                   const std::string& package);
    // As load, with the new root marked owner-drawn before it is registered, so the manager never
    // draws it (a window another thread builds for its owner to draw).
    UIWidget* loadOwnerDrawn(const std::string& fileName, const std::string& tableName, const std::string& package);
    // One widget with its subtree from the open table, hung under the parent or, without one, made a
    // root; null for an unknown class.
    UIWidget* createWidget(LuaScript& script, UIWidget* parent);
    // The keys every widget kind reads first.
    static void loadWidgetProperties(LuaScript& script, UIWidget& w);
    // Nested loads ("instance" and "related") allowed below one top-level load.
    static constexpr int kMaxLoadDepth = 16;
    // Levels of children below one top-level load's root, instanced tables included; deeper ones
    // are left out with an error.
    static constexpr int kMaxWidgetNesting = 64;

    UIController& controller() { return *mController; }
    RecursiveMutex& lock() { return mLock; }
    const std::string clickSoundName = "button_clicked_sound";

    // Copies, for callers that look without holding the lock.
    std::vector<UIWidget*> roots();
    std::vector<UIWidget*> windowStack();
    // The step the trees were last advanced by.
    float lastStep() const { return mLastStep; }

private:
    struct QueuedEvent {
        UIWidget* owner = nullptr;
        std::vector<IFunction*>* listeners = nullptr;
        bool dropped = false;
    };
    using EventPass = std::deque<QueuedEvent>;

    struct WidgetKind {
        WidgetCreator create;
        ChildrenHook afterChildren;
    };
    // The widget built and, for a tree not hung anywhere yet, its owner until it is registered.
    struct Built {
        UIWidget* widget = nullptr;
        std::unique_ptr<UIWidget> owned;
    };
    UIWidget* loadNested(const std::string& fileName, const std::string& tableName, UIWidget* parent,
                         const std::string& package, bool topLevel, bool ownerDrawn = false);
    Built build(LuaScript& script, UIWidget* parent);
    void loadRelated(LuaScript& script);
    void loadChildren(LuaScript& script, UIWidget& w);
    void loadStates(LuaScript& script, UIWidget& w);
    void loadEvents(LuaScript& script, UIWidget& w);
    void loadInitialState(LuaScript& script, UIWidget& w);
    const WidgetKind* findKind(const std::string& className);

    bool isRoot(const UIWidget* w) const;
    // Off the stack, the capture and the waiting queue, for w and its whole subtree.
    void forgetTree(UIWidget* w);
    void dropFromStack(const UIWidget* w);
    void freeGraveyard();

    RecursiveMutex mLock;
    std::vector<std::unique_ptr<UIWidget>> mRoots;
    std::vector<UIWidget*> mWindowStack;
    std::unique_ptr<UIController> mController;
    EventPass mEventQueue;
    // The passes being run now; lists of widgets deleted meanwhile are skipped.
    std::vector<EventPass*> mRunning;
    UIWidget* mCaptured = nullptr;
    // Removed trees, freed on the main thread at the start of the next update.
    std::vector<std::unique_ptr<UIWidget>> mGraveyard;
    float mLastStep = 0.0f;
    std::map<std::string, WidgetKind> mKinds;
};

}  // namespace QX
