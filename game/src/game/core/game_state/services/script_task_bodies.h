// How views and triggers change scene nodes and give items: through the script task bodies, at once
// or as game tasks that run in order at the next task pass. The game installs the bodies.
#pragma once

#include <cstdint>
#include <string>

namespace HOG {

struct NodeCommand {
    enum class Kind {
        SetNodeEnable,
        SetNodePlay,
        SetNodePlayReversed,
        RewindToBegin,
        RewindToEnd,
        AddItem,  // name is the item; the view id is not used
    };

    Kind kind = Kind::SetNodeEnable;
    int32_t viewId = 0;
    std::string name;
    bool flag = false;
};

class ScriptTaskBodies {
public:
    virtual ~ScriptTaskBodies() = default;

    // Runs the body now (the node changes are recorded in the animation-state journal).
    virtual void run(const NodeCommand& command) = 0;
    // Queues the body as a game task.
    virtual void queue(const NodeCommand& command) = 0;

    // The bodies in use; null when none is installed (then nothing changes).
    static ScriptTaskBodies* installed();
    static void install(ScriptTaskBodies* bodies);
};

}  // namespace HOG
