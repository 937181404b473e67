// What the hint button points at: a walk over the views through their exits, nearest first, for
// a trigger the player can use now or an open puzzle behind an exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace HOG {

class GameServices;
class IBaseAreaTrigger;
class View;

enum HintType : uint32_t {
    HT_HINT_NOT_AVAIL = 0,
    HT_DO_ACTION = 1,
    HT_CHANGE_LOCATION = 2,
    HT_CLOSE_CLOSEUP = 3,
};

struct HintResult {
    // All bits set: nothing found.
    static constexpr uint32_t kNoDepth = UINT32_MAX;

    IBaseAreaTrigger* targetTrigger = nullptr;
    // The exit of the start view the walk left through (null for a target in the start view or under
    // a close-up).
    IBaseAreaTrigger* entranceTrigger = nullptr;
    HintType type = HT_HINT_NOT_AVAIL;
    View* view = nullptr;
    uint32_t depth = kNoDepth;
    // The first view entered from the start view.
    View* entranceView = nullptr;
    View* startView = nullptr;
};

class HintSearch {
public:
    // A view's triggers looked at; the rest are left out with a warning.
    static constexpr size_t kMaxCandidates = 64;
    // The top entries of the view stack a close-up looks beneath.
    static constexpr size_t kMaxStackCopy = 16;

    explicit HintSearch(GameServices& game) : mGame(game) {}

    // Clears the result and fills it from the top of the view stack; nothing is searched (nor
    // logged) with an empty stack.
    void findHint(HintResult& result);
    void searchView(View* view, HintResult* result, uint32_t depth, View* entranceView,
                    IBaseAreaTrigger* entranceTrigger, bool fromCloseup);
    // Ascending: live triggers of the heavier kinds first, the higher id first within a kind.
    int32_t hintSortKey(const IBaseAreaTrigger* trigger) const;

    // The result's block in the log (benchmarks switch it off).
    bool logResult = true;
    // Warnings about views with more triggers than are looked at, in this search.
    uint32_t overflowWarnings() const { return mOverflowWarnings; }

private:
    View* findViewByName(std::string_view name) const;
    // The target of a live transition, or null for any other trigger or an unknown name.
    View* transitionTarget(const IBaseAreaTrigger* trigger) const;
    static int32_t sortKeyWithTarget(const IBaseAreaTrigger* trigger, const View* target);
    void logHint(const HintResult& result, double milliseconds) const;

    GameServices& mGame;
    uint32_t mOverflowWarnings = 0;
};

}  // namespace HOG
