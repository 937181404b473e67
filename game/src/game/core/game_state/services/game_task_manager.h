// The game's task queue: calls that change the game run at its next task pass, from a fixed pool,
// on the immediate queue (every pass) or the deferred one (only while the game is unlocked).
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/assertion.h"
#include "base/function.h"
#include "base/main_thread.h"
#include "game/core/game_state/services/game_task.h"

namespace HOG {

// What the queue asks of the game.
class GameTaskGate {
public:
    virtual ~GameTaskGate() = default;
    virtual bool isLocked() const = 0;
    // True when the view stack has no top view or its top view is active (read under the
    // view-stack lock by the implementation).
    virtual bool isTopViewActive() const = 0;
};

class GameTaskManager {
public:
    static constexpr int32_t kPoolSize = 512;
    static constexpr uint32_t kQueueSize = 256;
    // A pass that runs more tasks than this reports a task that keeps re-queuing itself.
    static constexpr uint64_t kRunawayRuns = 65536;

    explicit GameTaskManager(GameTaskGate& gate);
    // Releases the queued tasks without running them.
    ~GameTaskManager();
    GameTaskManager(const GameTaskManager&) = delete;
    GameTaskManager& operator=(const GameTaskManager&) = delete;

    // A free slot, or null with a warning when none is left.
    GameTask* allocTask();
    // Queue a slot from allocTask. On a full queue the task is dropped: warned about, its callable
    // destroyed and its slot freed; the result is false then.
    bool addTask(GameTask* task);
    bool addImmediateTask(GameTask* task);

    // One task pass: the immediate queue, then the deferred one while the game is unlocked; both
    // stop while the top view is not active.
    void update();
    // Runs both queues until both are empty, whatever the lock and the top view.
    void flush();
    // Frees every queued task without running it.
    void clear();

    int32_t freeCount() const { return mFreeCount; }
    uint32_t deferredCount() const { return mDeferred.count; }
    uint32_t immediateCount() const { return mImmediate.count; }

    // ---- makers: the callable is built complete; the result is null when nothing was queued ----
    // Builds F from the arguments in a slot and queues it: deferred while the game is locked,
    // immediate otherwise.
    template <class F, class... Args>
    GameTask* queue(Args&&... args) {
        QX_ASSERT(QX::isMainThread(), "GameTaskManager maker used outside the main thread");
        GameTask* task = allocTask();
        if (!task) return nullptr;
        task->emplace<F>(std::forward<Args>(args)...);
        const bool queued = mGate.isLocked() ? addTask(task) : addImmediateTask(task);
        return queued ? task : nullptr;
    }

    // A member of the object without arguments.
    template <class T>
    GameTask* queueCall(T* object, void (T::*method)()) {
        return queue<QX::Function<T>>(object, method);
    }

    // A member of the object with one name; the task keeps its own copy of the text.
    template <class T>
    GameTask* queueCallWithName(T* object, void (T::*method)(const std::string&), std::string name) {
        return queue<NamedCall<T>>(object, method, std::move(name));
    }

    // A free function with one stored argument (such as the event sound of a type).
    template <class A>
    GameTask* queueFreeCall(void (*function)(A), A argument) {
        return queue<QX::Function1<A, QX::Dummy>>(function, std::move(argument));
    }

private:
    template <class T>
    class NamedCall : public QX::IFunction {
    public:
        using Method = void (T::*)(const std::string&);
        NamedCall(T* object, Method method, std::string name)
            : mObject(object), mMethod(method), mName(std::move(name)) {}
        void call() override {
            if (mObject && mMethod) (mObject->*mMethod)(mName);
        }

    private:
        T* mObject;
        Method mMethod;
        std::string mName;
    };

    struct Queue {
        std::array<GameTask*, kQueueSize> tasks{};
        uint32_t count = 0;
        int32_t cursor = -1;          // the running task, except while the last one runs
        bool running = false;         // a pass is walking this queue
        GameTask* current = nullptr;  // the task that pass runs; released by the pass itself
        uint32_t clears = 0;          // changes when clear() empties the queue under a running pass
        const char* fullWarning = "";
    };

    bool insert(Queue& queue, GameTask* task);
    // Runs the queue; false when it was already running (a pass inside one of its tasks).
    bool runQueue(Queue& queue, bool ignoreLock, bool ignoreView, bool viewActive);
    void release(GameTask* task);
    void releaseQueued(Queue& queue);
    int32_t indexOf(const GameTask* task) const;

    GameTaskGate& mGate;
    std::unique_ptr<GameTask[]> mPool;
    int32_t mFreeHead = 0;
    int32_t mFreeCount = kPoolSize;
    Queue mDeferred;
    Queue mImmediate;
    uint64_t mPassRuns = 0;
    bool mRunawayWarned = false;
};

}  // namespace HOG
