// The installed script task bodies.
#include "game/core/game_state/services/script_task_bodies.h"

#include <atomic>

namespace HOG {
namespace {
// Not owned here. The release store pairs with the acquire load, so a thread that reads the
// pointer sees the object complete.
std::atomic<ScriptTaskBodies*> gBodies{nullptr};
}

ScriptTaskBodies* ScriptTaskBodies::installed() { return gBodies.load(std::memory_order_acquire); }

void ScriptTaskBodies::install(ScriptTaskBodies* bodies) { gBodies.store(bodies, std::memory_order_release); }

}  // namespace HOG
