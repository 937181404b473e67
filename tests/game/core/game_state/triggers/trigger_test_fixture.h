// The fixture of the trigger tests: one view (id 1) of the fake game with the recording scripts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/game_state/services/game_lua_state.h"
#include "game/support/views_test_world.h"
#include "support/test_support.h"

namespace HOG::Testing {

class TriggerTest : public ::testing::Test {
protected:
    static constexpr int32_t kViewId = 1;

    void SetUp() override {
        game.openScripts();
        view.id = kViewId;
        game.views.push_back(&view);
        game.calls.clear();
    }

    template <class T>
    T& add(AreaTriggerDesc desc, int32_t triggerId, int32_t type) {
        desc.type = type;
        IBaseAreaTrigger* trigger = makeTrigger(pool, desc, kViewId, triggerId);
        EXPECT_NE(trigger, nullptr);
        view.addTrigger(trigger);
        return *static_cast<T*>(trigger);
    }

    // A generated function of this view's trigger that records its call and returns the Lua value.
    void define(const char* format, int32_t triggerId, const std::string& result = "nil") {
        const std::string name = triggerScript(format, kViewId, triggerId);
        game.runLua("define('" + name + "') results['" + name + "'] = " + result);
    }
    void fail(const char* format, int32_t triggerId) {
        game.runLua("fail('" + triggerScript(format, kViewId, triggerId) + "')");
    }
    std::string script(const char* format, int32_t triggerId, const std::string& arguments = "") const {
        return "script " + triggerScript(format, kViewId, triggerId) + (arguments.empty() ? "" : " " + arguments);
    }
    std::vector<std::string> takeCalls() {
        std::vector<std::string> calls = game.calls;
        game.calls.clear();
        return calls;
    }

    ViewsServices game;
    TriggerPool pool;
    View view;
};

}  // namespace HOG::Testing
