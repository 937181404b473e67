// One task of a script request: a free body and the arguments bound to it, owned by the task (texts
// are copied when the task is made and freed with it), queued deferred while the game is locked.
#pragma once

#include <tuple>
#include <utility>

#include "base/function.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/services/game_task_manager.h"

namespace HOG {

template <class... Args>
class ScriptTaskCall : public QX::IFunction {
public:
    using Body = void (*)(Args...);
    template <class... Given>
    explicit ScriptTaskCall(Body body, Given&&... given) : mBody(body), mArguments(std::forward<Given>(given)...) {}
    void call() override {
        if (mBody) std::apply(mBody, mArguments);
    }

private:
    Body mBody;
    std::tuple<std::decay_t<Args>...> mArguments;
};

// Queues the body with copies of the arguments; null when no slot was free.
template <class... Args, class... Given>
GameTask* queueScriptTask(GameServices& game, void (*body)(Args...), Given&&... given) {
    return game.tasks().template queue<ScriptTaskCall<Args...>>(body, std::forward<Given>(given)...);
}

}  // namespace HOG
