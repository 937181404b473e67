// The task pool's free list, the two queues and their passes.
#include "game/core/game_state/services/game_task_manager.h"

#include "base/log_system.h"

namespace HOG {
namespace {

#ifdef NDEBUG
constexpr bool kWarnRunaway = false;
#else
constexpr bool kWarnRunaway = true;
#endif

}  // namespace

GameTaskManager::GameTaskManager(GameTaskGate& gate) : mGate(gate), mPool(new GameTask[kPoolSize]) {
    for (int32_t i = 0; i < kPoolSize; ++i) mPool[i].mNextFree = i + 1 < kPoolSize ? i + 1 : -1;
    mDeferred.fullWarning = "WARNING: GameTaskManager::addTask(...) not enough space for task";
    mImmediate.fullWarning = "WARNING: GameTaskManager::addImmediateTask(...) not enough space for task";
}

GameTaskManager::~GameTaskManager() { clear(); }

GameTask* GameTaskManager::allocTask() {
    QX_ASSERT(QX::isMainThread(), "GameTaskManager::allocTask outside the main thread");
    if (mFreeHead < 0) {
        QX::log("WARINIG: GameTaskManager::allocTask(), failed to allocate memory for task on pool");
        return nullptr;
    }
    GameTask* task = &mPool[mFreeHead];
    mFreeHead = task->mNextFree;
    task->mNextFree = -1;
    --mFreeCount;
    return task;
}

int32_t GameTaskManager::indexOf(const GameTask* task) const {
    const std::ptrdiff_t index = task - mPool.get();
    QX_ASSERT(index >= 0 && index < kPoolSize, "GameTaskManager: a task from another pool");
    return static_cast<int32_t>(index);
}

void GameTaskManager::release(GameTask* task) {
    task->reset();
    task->mNextFree = mFreeHead;
    mFreeHead = indexOf(task);
    ++mFreeCount;
}

bool GameTaskManager::insert(Queue& queue, GameTask* task) {
    if (!task) return false;
    indexOf(task);
    if (queue.count >= kQueueSize) {
        QX::log("%s", queue.fullWarning);
        // Dropped: the slot goes back, or every later request would fail once the pool drains.
        release(task);
        return false;
    }
    if (queue.cursor < 0) {
        queue.tasks[queue.count] = task;
    } else {
        // Right after the running task, ahead of the older ones.
        const uint32_t at = static_cast<uint32_t>(queue.cursor) + 1;
        for (uint32_t i = queue.count; i > at; --i) queue.tasks[i] = queue.tasks[i - 1];
        queue.tasks[at] = task;
    }
    ++queue.count;
    return true;
}

bool GameTaskManager::addTask(GameTask* task) { return insert(mDeferred, task); }

bool GameTaskManager::addImmediateTask(GameTask* task) { return insert(mImmediate, task); }

bool GameTaskManager::runQueue(Queue& queue, bool ignoreLock, bool ignoreView, bool viewActive) {
    if (queue.running) return false;
    queue.running = true;
    const uint32_t clears = queue.clears;
    uint32_t i = 0;
    while (i < queue.count) {
        if (!ignoreView) {
            if (!ignoreLock && mGate.isLocked()) break;
            if (!viewActive) break;
        }
        queue.cursor = i + 1 == queue.count ? -1 : static_cast<int32_t>(i);
        GameTask* task = queue.tasks[i];
        queue.current = task;
        task->run();
        queue.current = nullptr;
        release(task);
        if (queue.clears != clears) {
            // The task cleared the queue; what it queued afterwards waits for a later pass.
            queue.running = false;
            return true;
        }
        queue.tasks[i] = nullptr;
        ++i;
        if (kWarnRunaway && ++mPassRuns == kRunawayRuns + 1 && !mRunawayWarned) {
            mRunawayWarned = true;
            QX::log("WARNING: GameTaskManager: more than %llu tasks ran in one pass; a task may re-queue itself",
                    static_cast<unsigned long long>(kRunawayRuns));
        }
    }
    // The tasks not run move to the front, in order.
    if (i > 0) {
        for (uint32_t k = i; k < queue.count; ++k) {
            queue.tasks[k - i] = queue.tasks[k];
            queue.tasks[k] = nullptr;
        }
    }
    queue.count -= i;
    queue.cursor = -1;
    queue.running = false;
    return true;
}

void GameTaskManager::update() {
    QX_ASSERT(QX::isMainThread(), "GameTaskManager::update outside the main thread");
    mPassRuns = 0;
    mRunawayWarned = false;
    // Read once: a task that opens a view does not stop the later tasks of this pass.
    const bool viewActive = mGate.isTopViewActive();
    runQueue(mImmediate, true, false, viewActive);
    if (!mGate.isLocked()) runQueue(mDeferred, false, false, viewActive);
}

void GameTaskManager::flush() {
    QX_ASSERT(QX::isMainThread(), "GameTaskManager::flush outside the main thread");
    mPassRuns = 0;
    mRunawayWarned = false;
    // A queue whose pass is running (flush called from one of its tasks) is left to that pass.
    const auto pending = [](const Queue& queue) { return queue.count != 0 && !queue.running; };
    while (pending(mImmediate) || pending(mDeferred)) {
        runQueue(mImmediate, true, true, true);
        runQueue(mDeferred, true, true, true);
    }
}

void GameTaskManager::releaseQueued(Queue& queue) {
    for (uint32_t i = 0; i < queue.count; ++i) {
        GameTask* task = queue.tasks[i];
        queue.tasks[i] = nullptr;
        // A running task is released by its pass when it returns.
        if (task && task != queue.current) release(task);
    }
    queue.count = 0;
    queue.cursor = -1;
    if (queue.running) ++queue.clears;
}

void GameTaskManager::clear() {
    releaseQueued(mImmediate);
    releaseQueued(mDeferred);
}

}  // namespace HOG
