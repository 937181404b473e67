// The UI manager: roots, the window stack, the event queue and the frame.
#include "ui/ui_manager.h"

#include <algorithm>

#include "base/function.h"
#include "base/timer_manager.h"
#include "script/lex_binder.h"
#include "ui/ui_widget.h"
#include "ui/ui_widget_kinds.h"

namespace QX {

namespace {

// Runs the widget trees frame by frame: update frees the trees removed earlier, lets the
// controller read input, runs the listeners queued so far and advances the roots, and render draws
// the window stack. mRoots owns the live trees and mGraveyard the removed ones, while the stack,
// the capture and the event queue hold plain pointers that must be cleared before a widget dies.
// One recursive lock guards this state, and update lets go of it while removed trees are freed and
// listeners run. The private helpers isRoot, dropFromStack, forgetTree and freeGraveyard take no
// lock and count on the caller holding it.
constexpr const char* kActions[] = {"hide", "hideForcibly", "show", "showForcibly"};

}  // namespace

UIManager::UIManager() : mController(std::make_unique<UIPCController>()) {
    LexBindedFunctionManager& actions = LexBindedFunctionManager::instance();
    // The names registered here must match kActions, which the destructor walks to take them out
    // again.
    actions.registerFunction("hide", new LexBinder1<std::string, UIManager>(this, &UIManager::hide));
    actions.registerFunction("hideForcibly", new LexBinder1<std::string, UIManager>(this, &UIManager::hideForcibly));
    actions.registerFunction("show", new LexBinder1<std::string, UIManager>(this, &UIManager::show));
    actions.registerFunction("showForcibly", new LexBinder1<std::string, UIManager>(this, &UIManager::showForcibly));
    registerWidgetKind("UIWidget", [](LuaScript&, const std::string& id, UIWidget* parent) {
        return std::make_unique<UIWidget>(id, parent);
    });
    registerStandardWidgetKinds(*this);
}

UIManager::~UIManager() {
    {
        ScopedLock lock(mLock);
        mEventQueue.clear();
        for (EventPass* pass : mRunning) {
            for (QueuedEvent& e : *pass) e.dropped = true;
        }
        // Taken out first: each dying widget looks for itself in these lists.
        std::vector<std::unique_ptr<UIWidget>> roots;
        roots.swap(mRoots);
        roots.clear();
        freeGraveyard();
        mWindowStack.clear();
        mCaptured = nullptr;
        mController.reset();
    }
    // The actions point at this manager: a later manager must not find them pointing at a dead one.
    if (LexBindedFunctionManager* actions = LexBindedFunctionManager::instancePtr()) {
        for (const char* name : kActions) {
            auto* binder = dynamic_cast<LexBinder1<std::string, UIManager>*>(actions->findFunction(name));
            auto* f = binder ? dynamic_cast<Function1<std::string, UIManager>*>(binder->function) : nullptr;
            // Only a binder that still points at this manager is removed; one registered under the
            // same name for another object stays.
            if (f && f->object == this) actions->unregisterFunction(name);
        }
    }
}

bool UIManager::isRoot(const UIWidget* w) const {
    return std::any_of(mRoots.begin(), mRoots.end(), [w](const auto& r) { return r.get() == w; });
}

void UIManager::registerRoot(UIWidget* w) {
    if (!w) return;
    ScopedLock lock(mLock);
    // Registering a root again adds no second owner; it only raises the window if it is shown.
    if (!isRoot(w)) {
        // A widget still hung in a tree would be owned twice.
        if (w->parent) {
            w->parent->removeChild(w);
            w->parent = nullptr;
        }
        mRoots.emplace_back(w);
    }
    if (w->shown) raiseWindow(w);
}

void UIManager::raiseWindow(UIWidget* w) {
    if (!w) return;
    ScopedLock lock(mLock);
    // Dropping w first keeps it on the stack at most once: raising A in [A, B, C] gives [B, C, A],
    // with the top at the back.
    dropFromStack(w);
    mWindowStack.push_back(w);
    if (mController) mController->topWindowChanged(w);
}

UIWidget* UIManager::getTopWindow() {
    ScopedLock lock(mLock);
    for (auto it = mWindowStack.rbegin(); it != mWindowStack.rend(); ++it) {
        if ((*it)->shown) return *it;
    }
    return nullptr;
}

// Walks the shown windows from the top down and stops at the first modal one that does not contain
// w. With a modal dialog above a main window, a button in the dialog is reachable and one in the
// main window is not; hidden windows block nothing. A null w gives false.
bool UIManager::isWidgetReachable(UIWidget* w) {
    ScopedLock lock(mLock);
    for (auto it = mWindowStack.rbegin(); it != mWindowStack.rend(); ++it) {
        UIWidget* e = *it;
        if (!e->shown) continue;
        // An ancestor walk answers what a search of e's subtree would, without visiting the tree:
        // the dispatch asks this of every widget it walks.
        for (const UIWidget* a = w; a; a = a->parent) {
            if (a == e) return true;
        }
        if (e->modal) return false;
    }
    return false;
}

void UIManager::dropFromStack(const UIWidget* w) {
    mWindowStack.erase(std::remove(mWindowStack.begin(), mWindowStack.end(), w), mWindowStack.end());
}

// Passes already running are left alone: a removed tree lives on in the graveyard, so its listener
// lists are still valid there.
void UIManager::forgetTree(UIWidget* w) {
    dropFromStack(w);
    if (mCaptured == w) mCaptured = nullptr;
    mEventQueue.erase(
        std::remove_if(mEventQueue.begin(), mEventQueue.end(), [w](const QueuedEvent& e) { return e.owner == w; }),
        mEventQueue.end());
    for (UIWidget* child : w->children) forgetTree(child);
}

int32_t UIManager::removeWidget(UIWidget* w) {
    if (!w) return 1;
    ScopedLock lock(mLock);
    // The capture is cleared whichever widget held it, even one outside the removed tree.
    mCaptured = nullptr;
    // Removed twice: the tree is already on its way out.
    const bool buried = std::any_of(mGraveyard.begin(), mGraveyard.end(), [w](const auto& g) { return g.get() == w; });
    if (buried) return 1;
    const auto root = std::find_if(mRoots.begin(), mRoots.end(), [w](const auto& r) { return r.get() == w; });
    // The result tells only whether w was a root; a child is detached and buried just the same,
    // but gives 1.
    const int32_t result = root != mRoots.end() ? 0 : 1;
    if (root != mRoots.end()) {
        // Released before the erase, which would otherwise delete the tree at once, perhaps under
        // a listener still running in it.
        root->release();
        mRoots.erase(root);
    } else if (w->parent) {
        w->parent->removeChild(w);
        w->parent = nullptr;
    }
    forgetTree(w);
    mGraveyard.emplace_back(w);
    return result;
}

void UIManager::releaseRoot(UIWidget* w) {
    ScopedLock lock(mLock);
    // A removed tree taken back into a live one must not be freed under it.
    const auto buried = std::find_if(mGraveyard.begin(), mGraveyard.end(), [w](const auto& g) { return g.get() == w; });
    if (buried != mGraveyard.end()) {
        buried->release();
        mGraveyard.erase(buried);
        return;
    }
    const auto root = std::find_if(mRoots.begin(), mRoots.end(), [w](const auto& r) { return r.get() == w; });
    if (root == mRoots.end()) return;
    root->release();
    mRoots.erase(root);
    // Unlike forgetWidget, this leaves the capture and the queued events alone, since the widget
    // lives on with a new owner.
    dropFromStack(w);
}

void UIManager::reparentWidget(UIWidget* w, UIWidget* newParent) {
    if (!w || w == newParent) return;
    ScopedLock lock(mLock);
    if (!newParent) {
        if (w->parent) {
            w->parent->removeChild(w);
            w->parent = nullptr;
            // The new root is not put on the window stack here, and render draws only from that
            // stack.
            mRoots.emplace_back(w);
        }
        return;
    }
    // Already there: moving it would take it out of the list it was just put in.
    if (w->parent == newParent &&
        std::find(newParent->children.begin(), newParent->children.end(), w) != newParent->children.end()) {
        return;
    }
    if (w->hasChild(newParent)) return;  // the tree would hang under itself
    newParent->insertChild(static_cast<int32_t>(newParent->children.size()), w);
}

void UIManager::resetRenderedFlags() {
    ScopedLock lock(mLock);
    for (const auto& root : mRoots) root->resetRenderedFlag();
}

void UIManager::freeGraveyard() {
    std::vector<std::unique_ptr<UIWidget>> doomed;
    // Swapped out first, so a destructor that calls back into the manager finds an empty graveyard
    // instead of a vector being cleared.
    doomed.swap(mGraveyard);
    doomed.clear();
}

void UIManager::update() {
    std::vector<std::unique_ptr<UIWidget>> doomed;
    {
        ScopedLock lock(mLock);
        doomed.swap(mGraveyard);
    }
    doomed.clear();  // without the lock: the kinds' destructors release resources of their own
    {
        ScopedLock lock(mLock);
        if (mController) mController->processInput();
    }
    // While the controller is locked the queue is kept, and its listeners run in a later frame.
    if (mController && !mController->isLocked()) runQueuedEvents();
    ScopedLock lock(mLock);
    const TimerManager* timers = TimerManager::instancePtr();
    // A frame of 0.25 s advances the trees by 0.1 s; without a timer manager the step is 0.
    mLastStep = std::min(timers ? timers->frameTime() : 0.0f, 0.1f);
    // Walked by index because a tree may register new roots while it updates, and growth would
    // invalidate iterators.
    for (size_t i = 0; i < mRoots.size(); ++i) mRoots[i]->updateTree(mLastStep);
}

void UIManager::render() {
    ScopedLock lock(mLock);
    for (size_t i = 0; i < mWindowStack.size(); ++i) mWindowStack[i]->renderTree(false);
    for (const auto& root : mRoots) root->resetRenderedFlag();
}

void UIManager::queueEvent(UIWidget* owner, std::vector<IFunction*>* listeners) {
    if (!listeners) return;
    ScopedLock lock(mLock);
    // Only the pointer to the list is queued, so listeners added before the pass reaches it run
    // too.
    mEventQueue.push_back({owner, listeners, false});
}

void UIManager::runQueuedEvents() {
    EventPass pass;
    {
        ScopedLock lock(mLock);
        pass.swap(mEventQueue);
        if (pass.empty()) return;
        // Makes the local pass visible to forgetWidget, which has to mark entries whose widget
        // dies while the lock is released.
        mRunning.push_back(&pass);
    }
    std::unique_lock<RecursiveMutex> lock(mLock);
    while (!pass.empty()) {
        for (size_t i = 0;; ++i) {
            // The entry and the list's size are read again after every listener, since the call
            // may have deleted the owner or changed the list. dropped is tested first because the
            // list dies with its widget.
            QueuedEvent& e = pass.front();
            if (e.dropped || i >= e.listeners->size()) break;
            IFunction* listener = (*e.listeners)[i];
            // Unlocked while it runs: a listener may wait for a lock another thread holds while
            // that thread asks for this one.
            lock.unlock();
            if (listener) listener->callBound();
            lock.lock();
        }
        pass.pop_front();
        // Picks up what the listeners queued, so a listener that queues its own list every time
        // keeps this loop from ending.
        if (pass.empty()) pass.swap(mEventQueue);
    }
    // The pass is a local variable, so its address must leave mRunning before the function
    // returns.
    mRunning.erase(std::find(mRunning.begin(), mRunning.end(), &pass));
}

UIWidget* UIManager::getCaptured() {
    ScopedLock lock(mLock);
    return mCaptured;
}

void UIManager::setCaptured(UIWidget* w) {
    ScopedLock lock(mLock);
    mCaptured = w;
}

void UIManager::forgetWidget(UIWidget* w) {
    ScopedLock lock(mLock);
    dropFromStack(w);
    if (mCaptured == w) mCaptured = nullptr;
    const auto root = std::find_if(mRoots.begin(), mRoots.end(), [w](const auto& r) { return r.get() == w; });
    if (root != mRoots.end()) {
        // The widget is already being destroyed, so the unique_ptr has to let go or it would be
        // deleted twice.
        root->release();
        mRoots.erase(root);
    }
    mEventQueue.erase(
        std::remove_if(mEventQueue.begin(), mEventQueue.end(), [w](const QueuedEvent& e) { return e.owner == w; }),
        mEventQueue.end());
    for (EventPass* pass : mRunning) {
        for (QueuedEvent& e : *pass) {
            // Marked, not erased: runQueuedEvents may be in the middle of this entry and pops the
            // front itself.
            if (e.owner == w) e.dropped = true;
        }
    }
}

std::vector<UIWidget*> UIManager::roots() {
    ScopedLock lock(mLock);
    std::vector<UIWidget*> result;
    for (const auto& root : mRoots) result.push_back(root.get());
    return result;
}

std::vector<UIWidget*> UIManager::windowStack() {
    ScopedLock lock(mLock);
    return mWindowStack;
}

namespace {

// Roots are searched in the order of mRoots and the search ends at the first match; an unknown
// name does nothing.
template <typename Act>
void actOnFirst(const std::vector<std::unique_ptr<UIWidget>>& roots, const std::string& name, Act act) {
    for (const auto& root : roots) {
        if (UIWidget* w = root->findChild(name)) {
            act(*w);
            return;
        }
    }
}

}  // namespace

void UIManager::hide(std::string name) {
    ScopedLock lock(mLock);
    // The lock is held while the widget acts, so its calls back into the manager rely on the mutex
    // being recursive.
    actOnFirst(mRoots, name, [](UIWidget& w) { w.hide(); });
}

void UIManager::hideForcibly(std::string name) {
    ScopedLock lock(mLock);
    actOnFirst(mRoots, name, [](UIWidget& w) { w.hideForcibly(); });
}

void UIManager::show(std::string name) {
    ScopedLock lock(mLock);
    actOnFirst(mRoots, name, [](UIWidget& w) { w.show(); });
}

void UIManager::showForcibly(std::string name) {
    ScopedLock lock(mLock);
    actOnFirst(mRoots, name, [](UIWidget& w) { w.showForcibly(); });
}

}  // namespace QX
