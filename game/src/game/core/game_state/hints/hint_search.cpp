// The hint search: depth first through the exits, a result kept only when a strictly nearer one
// turns up, so every view ends up searched at its least depth from the start.
#include "game/core/game_state/hints/hint_search.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>

#include "base/log_system.h"
#include "game/core/game_state/hidden_objects/hos_view_extension.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_extension.h"

namespace HOG {

namespace {

// Finds the nearest thing the player can do, starting from the active view. findHint() clears the
// depths kept in the views and starts searchView(), which ranks a view's triggers, looks for an
// action there, then for an open puzzle behind an exit, and then goes on through the exits and
// beneath a close-up. One HintResult is passed through the whole recursion and is replaced only by
// a find at a smaller depth. Because the depths are stored in the views themselves, two searches
// must not overlap.
constexpr int32_t kArea = static_cast<int32_t>(TriggerType::Area);
constexpr int32_t kObject = static_cast<int32_t>(TriggerType::Object);
constexpr int32_t kTransition = static_cast<int32_t>(TriggerType::Transition);
constexpr int32_t kItem = static_cast<int32_t>(TriggerType::Item);
constexpr int32_t kAnimation = static_cast<int32_t>(TriggerType::Animation);
constexpr int32_t kHOSItem = static_cast<int32_t>(TriggerType::HOSItem);

// The common condition for passes A to C. It says nothing about whether the trigger can be used
// right now; isActionable() or canInteract() is asked for that.
bool isLive(const IBaseAreaTrigger& trigger) { return !trigger.isDead() && trigger.isEnabled() && trigger.useByHints; }

// Suspendable with the request standing: a finished extension reads so too.
bool isSuspendedForHints(const IViewExtension& extension) { return extension.suspendable && extension.suspendRequest; }

// A hidden item is worth a hint only while it is on its scene's current list; one waiting for a
// free place is not. A view with no extension, or with one of another kind, gives false.
bool isActiveHiddenObject(View& view, const IBaseAreaTrigger* trigger) {
    const auto* scene = dynamic_cast<const HOSViewExtension*>(view.extension);
    if (!scene || scene->getType() != IViewExtension::kTypeHiddenObjectScene) return false;
    const auto& items = scene->activeItems();
    const auto end = items.begin() + std::min<size_t>(scene->activeCount(), items.size());
    return std::any_of(items.begin(), end, [trigger](const HOSItemTrigger* item) {
        return item && static_cast<const IBaseAreaTrigger*>(item) == trigger;
    });
}

// Kinds differ in what they must pass: a hidden item has to be on the list instead of answering
// canInteract(), while animations and areas need both canInteract() and isEnabled(). Exits and
// plain objects are never an action in themselves.
bool isActionable(View& view, IBaseAreaTrigger& trigger) {
    switch (trigger.getType()) {
        case kItem:
            return trigger.canInteract();
        case kHOSItem:
            return trigger.isEnabled() && isActiveHiddenObject(view, &trigger);
        case kAnimation:
        case kArea:
            return trigger.canInteract() && trigger.isEnabled();
        default:
            return false;
    }
}

}  // namespace

// The first known view with that name wins, and null is returned if there is none.
View* HintSearch::findViewByName(std::string_view name) const {
    for (View* view : mGame.knownViews())
        if (view && view->nameString() == name) return view;
    return nullptr;
}

// Null for anything that is not an exit and for an exit whose target name matches no known view;
// the passes then leave that exit out.
View* HintSearch::transitionTarget(const IBaseAreaTrigger* trigger) const {
    if (!trigger || trigger->getType() != kTransition) return nullptr;
    const auto* transition = dynamic_cast<const TransitionTrigger*>(trigger);
    return transition ? findViewByName(IBaseAreaTrigger::textOf(transition->targetLocation)) : nullptr;
}

int32_t HintSearch::hintSortKey(const IBaseAreaTrigger* trigger) const {
    return sortKeyWithTarget(trigger, transitionTarget(trigger));
}

// The smaller key comes first. With id 12, a live hidden item gets 10000 - 2 * 1001 - 12 = 7986, a
// live item 8186 and a dead hidden item 8987. Within a kind the higher id goes first. A null
// trigger gets the largest value and sorts last.
int32_t HintSearch::sortKeyWithTarget(const IBaseAreaTrigger* trigger, const View* target) {
    if (!trigger) return INT32_MAX;
    int32_t weight = 0;
    switch (trigger->getType()) {
        case kHOSItem:
            weight = 1001;
            break;
        case kItem:
            weight = 901;
            break;
        case kObject:
            weight = 801;
            break;
        case kAnimation:
            weight = 701;
            break;
        case kArea:
            weight = 601;
            break;
        case kTransition: {
            weight = 51;
            if (target) {
                // A small bonus that ids can outweigh: a live exit with id 3 to a type 1 view gets
                // 10000 - 106 - 3 = 9891, yet one with id 10 and no bonus gets 9888 and goes
                // first.
                if (target->type == 1) weight += 2;
                if (target->type == 2) weight += 1;
            }
            break;
        }
        default:
            break;
    }
    const int32_t live = trigger->isEnabled() && !trigger->isDead() ? 1 : 0;
    return 10000 - (live + 1) * weight - trigger->triggerId;
}

// With no active view the result stays empty and nothing is logged.
void HintSearch::findHint(HintResult& result) {
    result = HintResult{};
    mOverflowWarnings = 0;
    const auto started = std::chrono::steady_clock::now();
    View* top = mGame.getActiveView();
    if (!top) return;
    result.startView = top;
    // Depths left from the previous search would make searchView() turn away from views it has not
    // yet visited this time.
    for (View* view : mGame.knownViews())
        if (view) view->hintDepth = HintResult::kNoDepth;
    searchView(top, &result, 0, nullptr, nullptr, false);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    if (logResult) logHint(result, took.count());
}

// The entrance view and trigger describe the first step away from the start and are handed down
// unchanged once set, so a find several views away still tells where to go first. fromCloseup
// likewise stays true for everything reached from beneath a close-up.
void HintSearch::searchView(View* view, HintResult* result, uint32_t depth, View* entranceView,
                            IBaseAreaTrigger* entranceTrigger, bool fromCloseup) {
    if (!view || !result) return;
    // Read before the depth is overwritten. A view can be searched again at a smaller depth, and
    // this keeps its overflow warning to one per search.
    const bool firstVisit = view->hintDepth == HintResult::kNoDepth;
    // Set before any recursion, so that a path leading back here sees the depth and stops instead
    // of going round in circles.
    view->hintDepth = depth;

    // The candidates and their keys live on this step's stack: no allocation per view.
    std::array<IBaseAreaTrigger*, kMaxCandidates> candidates{};
    std::array<int32_t, kMaxCandidates> keys{};
    // Each exit's target looked up once for the sort and the passes.
    std::array<View*, kMaxCandidates> targets{};
    // Holds indexes into the three arrays above in one byte each, so kMaxCandidates must not
    // exceed 256.
    std::array<uint8_t, kMaxCandidates> order{};
    size_t count = 0;
    bool overflow = false;
    for (IBaseAreaTrigger* trigger : view->triggers) {
        // Debug triggers are dropped before counting and take up no candidate places.
        if (!trigger || trigger->debug != 0) continue;
        if (count == kMaxCandidates) {
            overflow = true;
            break;
        }
        targets[count] = transitionTarget(trigger);
        keys[count] = sortKeyWithTarget(trigger, targets[count]);
        candidates[count++] = trigger;
    }
    if (overflow && firstVisit) {
        ++mOverflowWarnings;
        QX::log("WARNING: view %s has more than %zu triggers for hints: only the first %zu are searched",
                view->nameString().c_str(), kMaxCandidates, kMaxCandidates);
    }
    // Only the indexes are sorted; candidates, keys and targets stay lined up with one another.
    std::iota(order.begin(), order.begin() + count, uint8_t{0});
    // Stable, so that ties keep the view's order whatever the library.
    std::stable_sort(order.begin(), order.begin() + count, [&keys](uint8_t a, uint8_t b) { return keys[a] < keys[b]; });

    // Writes all fields together, so the result never mixes the trigger of one find with the
    // entrance of another.
    auto take = [&](IBaseAreaTrigger* trigger, HintType type) {
        result->targetTrigger = trigger;
        result->entranceTrigger = entranceTrigger;
        result->view = view;
        result->entranceView = entranceView;
        result->depth = depth;
        result->type = type;
    };

    // Pass A: something to do right here.
    for (size_t i = 0; i < count; ++i) {
        IBaseAreaTrigger* trigger = candidates[order[i]];
        const int32_t kind = trigger->getType();
        if (kind != kItem && kind != kHOSItem && kind != kAnimation && kind != kArea) continue;
        if (!isLive(*trigger) || !isActionable(*view, *trigger)) continue;
        // After the first take() the result's depth equals this one, so later candidates of the
        // same view are refused. The best ranked trigger therefore wins, and pass B cannot replace
        // what pass A found here.
        if (depth >= result->depth) continue;
        // From beneath a close-up the player must close it first, whatever was found. Otherwise a
        // find in the start view can be done at once, and one elsewhere means travelling there.
        take(trigger, fromCloseup ? HT_CLOSE_CLOSEUP : view == result->startView ? HT_DO_ACTION : HT_CHANGE_LOCATION);
    }

    // Pass B: an exit into a puzzle that is still open.
    for (size_t i = 0; i < count; ++i) {
        IBaseAreaTrigger* trigger = candidates[order[i]];
        if (trigger->getType() != kTransition || !isLive(*trigger)) continue;
        View* target = targets[order[i]];
        if (!target || !target->extension) continue;
        const int32_t extensionType = target->extension->getType();
        if (extensionType != IViewExtension::kTypeMinigame && extensionType != IViewExtension::kTypeHiddenObjectScene)
            continue;
        // A puzzle that is suspended or finished gives no reason to go in, and the exit itself
        // must be usable now.
        if (isSuspendedForHints(*target->extension) || !trigger->canInteract()) continue;
        if (depth >= result->depth) continue;
        take(trigger, fromCloseup ? HT_CLOSE_CLOSEUP : HT_CHANGE_LOCATION);
        // In the start view no entrance has been handed down yet, so the exit to the puzzle is
        // itself the first step.
        if (view == result->startView) result->entranceTrigger = trigger;
    }

    // Pass C: on through the exits.
    for (size_t i = 0; i < count; ++i) {
        IBaseAreaTrigger* trigger = candidates[order[i]];
        if (trigger->getType() != kTransition || !isLive(*trigger)) continue;
        View* target = targets[order[i]];
        // Skips a target already known at this depth or nearer, which includes every view on the
        // path here. A view first met at depth 3 by a detour is searched again at 2 when an exit
        // at depth 1 leads to it.
        if (!target || depth >= target->hintDepth) continue;
        searchView(target, result, depth + 1, entranceView ? entranceView : target,
                   entranceTrigger ? entranceTrigger : trigger, fromCloseup);
    }

    // Pass D: beneath a close-up lies the view it was opened over.
    if (view->type == View::kTypeCloseUp) {
        std::array<View*, kMaxStackCopy> stack{};
        // The count is capped to the array, so the search below cannot run past the copied views
        // even if the stack reports more.
        const size_t stacked = std::min(mGame.copyViewStack(stack.data(), stack.size()), stack.size());
        const auto end = stack.begin() + static_cast<std::ptrdiff_t>(stacked);
        const auto at = std::find(stack.begin(), end, view);
        // The entry just before the close-up is the view under it; a close-up at the very start of
        // the stack has none.
        if (at != end && at != stack.begin()) {
            View* beneath = *(at - 1);
            if (beneath && depth < beneath->hintDepth)
                searchView(beneath, result, depth + 1, entranceView ? entranceView : beneath, entranceTrigger, true);
        }
    }
}

void HintSearch::logHint(const HintResult& result, double milliseconds) const {
    QX::log("############ BEGIN HINT INFO");
    if (!result.view || !result.targetTrigger) {
        QX::log("HINT is not available");
    } else {
        QX::log("entrance view: %p %s", static_cast<const void*>(result.entranceView),
                result.entranceView ? result.entranceView->nameString().c_str() : "<NONE>");
        QX::log("entrance trigger: %p %i", static_cast<const void*>(result.entranceTrigger),
                result.entranceTrigger ? result.entranceTrigger->triggerId : -1);
        QX::log("deep %i view %p trigger %p", static_cast<int>(result.depth), static_cast<const void*>(result.view),
                static_cast<const void*>(result.targetTrigger));
        QX::log("view name %s, trigger id %i ", result.view->nameString().c_str(), result.targetTrigger->triggerId);
        switch (result.type) {
            case HT_DO_ACTION:
                QX::log("HINT TYPE: HT_DO_ACTION");
                break;
            case HT_CHANGE_LOCATION:
                QX::log("HINT TYPE: HT_CHANGE_LOCATION");
                break;
            case HT_CLOSE_CLOSEUP:
                QX::log("HINT TYPE: HT_CLOSE_CLOSEUP");
                break;
            default:
                QX::log("HINT TYPE: HT_HINT_NOT_AVAIL");
                break;
        }
    }
    QX::log("Hint finding time: %.2f msecs", milliseconds);
    QX::log("############ END HINT INFO");
}

}  // namespace HOG
