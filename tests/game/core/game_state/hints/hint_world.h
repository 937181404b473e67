// A view graph for hint tests, built in code: views by name and type, triggers of every kind with
// their flags and a settable canInteract, and the fake game's view stack and view list.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/game_state/triggers/animation_trigger.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/triggers/item_trigger.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/core/game_state/views/view_extension.h"
#include "game/support/fake_game_services.h"

namespace HOG::Testing {

// A trigger kind whose canInteract the test sets.
template <class Kind>
class TestTrigger : public Kind {
public:
    // Interactable by default, so a trigger from add() can be used until a test sets the flag to
    // false.
    bool canInteract() override { return interact; }
    bool interact = true;
};

// A minigame or any extension of a type, with the flags the hints read.
class TestExtension : public IViewExtension {
public:
    explicit TestExtension(int32_t type) : mType(type) {}
    void render() override {}
    void update(float) override {}
    void reset() override {}
    void onDeactivate() override {}
    void onLoad() override {}
    void onUnload() override {}
    int32_t getType() const override { return mType; }
    void loadConfig(const char*) override {}

private:
    int32_t mType;
};

// Answers the services' view queries from two plain lists that the tests fill. The pointers are
// borrowed: whoever fills the lists must keep the views alive.
class HintServices : public FakeGameServices {
public:
    View* getActiveView() override { return stack.empty() ? nullptr : stack.back(); }
    size_t copyViewStack(View** out, size_t capacity) override {
        const size_t count = std::min(capacity, stack.size());
        // The copy takes the top of the stack and keeps its bottom-to-top order: with A, B, C
        // stacked and a capacity of 2, out receives B, C and the result is 2. The caller must use
        // the returned count, since entries past it are left untouched.
        std::copy(stack.end() - static_cast<std::ptrdiff_t>(count), stack.end(), out);
        return count;
    }
    const std::vector<View*>& knownViews() override { return views; }
    // Follows the top view only, so it is null both for an empty stack and for a top view without
    // an extension.
    IViewExtension* activeExtension() override { return stack.empty() ? nullptr : stack.back()->extension; }

    std::vector<View*> stack;
    std::vector<View*> views;
};

// Owns the views, triggers and extensions, which refer to each other by raw pointer. The
// constructor installs its services in a static slot, so a second world made meanwhile takes over
// from the first.
class HintWorld {
public:
    HintWorld() { IBaseAreaTrigger::installServices(&game); }
    ~HintWorld() {
        // Cleared only if still ours, so that services installed later by someone else stay in
        // place.
        if (IBaseAreaTrigger::services() == &game) IBaseAreaTrigger::installServices(nullptr);
        // Members are destroyed in reverse order, extensions before views, so the links are cut
        // while both ends still exist.
        for (View& view : mViews) view.extension = nullptr;
    }
    HintWorld(const HintWorld&) = delete;
    HintWorld& operator=(const HintWorld&) = delete;

    View& view(const std::string& name, int32_t type = 0) {
        View& made = mViews.emplace_back();
        ViewDesc desc;
        desc.name = name;
        desc.type = type;
        // The size is read after the insertion, so ids run from 1 in order of creation.
        desc.id = static_cast<int32_t>(mViews.size());
        desc.sizeX = 1000;
        desc.sizeY = 700;
        made.initFromDesc(desc);
        game.views.push_back(&made);
        return made;
    }
    // With duplicate names the view made first wins; an unknown name throws instead of returning
    // null.
    View& find(const std::string& name) {
        for (View& v : mViews)
            if (v.nameString() == name) return v;
        throw std::runtime_error("no view " + name);
    }

    // A live trigger the hints may use.
    template <class Kind>
    TestTrigger<Kind>& add(View& in, int32_t id) {
        auto made = std::make_unique<TestTrigger<Kind>>();
        made->viewId = in.id;
        made->triggerId = id;
        made->enabled = 1;
        made->useByHints = true;
        // Centres differ by id: trigger 3 sits at x = 130, trigger 4 at x = 140.
        made->center = {100.0f + 10.0f * static_cast<float>(id), 200.0f};
        made->size = {40.0f, 60.0f};
        // Taken before the move below; the object itself stays put when its ownership passes to
        // mTriggers.
        TestTrigger<Kind>& ref = *made;
        in.addTrigger(made.get());
        mTriggers.push_back(std::move(made));
        return ref;
    }
    TestTrigger<TransitionTrigger>& exit(View& from, int32_t id, const std::string& to) {
        auto& made = add<TransitionTrigger>(from, id);
        // The target is stored as text without a lookup here, so its view may be created later.
        IBaseAreaTrigger::setText(made.targetLocation, to);
        return made;
    }
    TestExtension& extension(View& in, int32_t type) {
        auto& made = *mExtensions.emplace_back(std::make_unique<TestExtension>(type));
        made.owner = &in;
        in.extension = &made;
        return made;
    }
    void push(const std::string& name) { game.stack.push_back(&find(name)); }
    // Takes the trigger out of its view and frees it, as a new game's pool reload does.
    void destroy(IBaseAreaTrigger* trigger) {
        // Unlinked from the views before it is freed, so none keeps a dangling pointer. References
        // returned by add() are invalid afterwards.
        for (View& v : mViews) std::erase(v.triggers, trigger);
        std::erase_if(mTriggers, [trigger](const auto& owned) { return owned.get() == trigger; });
    }

    HintServices game;

private:
    // A deque leaves existing elements in place when it grows at the end; a vector could move them
    // and break the references and pointers already handed out.
    std::deque<View> mViews;
    std::vector<std::unique_ptr<IBaseAreaTrigger>> mTriggers;
    std::vector<std::unique_ptr<TestExtension>> mExtensions;
};

}  // namespace HOG::Testing
