// The task queue: pool and queue capacity (dropped tasks give their slots back), the insertion
// rule, the lock and the top view, flush and clear, and tasks that change the queue they run in.
#include "game/core/game_state/services/game_task_manager.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

using HOG::GameTask;
using HOG::GameTaskManager;

class FakeGate : public HOG::GameTaskGate {
public:
    bool isLocked() const override { return locked; }
    bool isTopViewActive() const override {
        ++viewReads;
        return viewActive;
    }
    bool locked = false;
    bool viewActive = true;
    mutable int viewReads = 0;
};

// A named step of a journal; what it does after writing its name is up to the test.
struct Step {
    std::vector<std::string>* journal;
    std::string name;
    std::function<void()> then;
    void run() {
        journal->push_back(name);
        if (then) then();
    }
};

// Counts its destructions, to show a task's callable is destroyed whether or not it ran.
struct Counted : QX::IFunction {
    explicit Counted(int& destroyed) : mDestroyed(destroyed) {}
    ~Counted() override { ++mDestroyed; }
    void call() override {}
    int& mDestroyed;
};

std::vector<int> gSounds;
void playSound(int type) { gSounds.push_back(type); }

class GameTaskManagerTest : public ::testing::Test {
protected:
    // Queues a step through the maker the game uses for its own calls.
    GameTask* add(const std::string& name, std::function<void()> then = nullptr) {
        steps.push_back(Step{&journal, name, std::move(then)});
        return tasks.queueCall(&steps.back(), &Step::run);
    }

    FakeGate gate;
    GameTaskManager tasks{gate};
    std::vector<std::string> journal;
    std::deque<Step> steps;
};

using Journal = std::vector<std::string>;

TEST_F(GameTaskManagerTest, FillsAndDrainsPastCapacityWithEverySlotReturned) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QXTest::LogCapture log;
        ASSERT_EQ(tasks.freeCount(), 512);
        gate.locked = true;
        for (int i = 0; i < 256; ++i) ASSERT_NE(add("d"), nullptr);
        // The 257th deferred task is dropped and its slot comes back at once.
        EXPECT_EQ(add("dropped"), nullptr);
        EXPECT_TRUE(log.contains("WARNING: GameTaskManager::addTask(...) not enough space for task"));
        EXPECT_EQ(tasks.freeCount(), 256);
        gate.locked = false;
        for (int i = 0; i < 256; ++i) ASSERT_NE(add("i"), nullptr);
        EXPECT_EQ(tasks.freeCount(), 0);
        // Both queues full and the pool empty: the 513th request fails in allocTask.
        EXPECT_EQ(add("none"), nullptr);
        EXPECT_EQ(tasks.allocTask(), nullptr);
        EXPECT_TRUE(log.contains("WARINIG: GameTaskManager::allocTask(), failed to allocate memory for task on pool"));
        journal.clear();
        tasks.update();
        EXPECT_EQ(journal.size(), 512u);
        EXPECT_EQ(tasks.freeCount(), 512);
        EXPECT_EQ(tasks.immediateCount(), 0u);
        EXPECT_EQ(tasks.deferredCount(), 0u);
        steps.clear();
    }
    // The immediate queue drops its 257th the same way while the deferred one still accepts.
    QXTest::LogCapture log;
    for (int i = 0; i < 256; ++i) ASSERT_NE(add("i"), nullptr);
    EXPECT_EQ(add("dropped"), nullptr);
    EXPECT_TRUE(log.contains("WARNING: GameTaskManager::addImmediateTask(...) not enough space for task"));
    EXPECT_EQ(tasks.freeCount(), 256);
    gate.locked = true;
    EXPECT_NE(add("d"), nullptr);
    EXPECT_EQ(tasks.deferredCount(), 1u);
}

TEST_F(GameTaskManagerTest, TheSlotsOfAllocTaskAreDistinctAndComeBackInOrder) {
    std::vector<GameTask*> slots;
    for (int i = 0; i < 512; ++i) slots.push_back(tasks.allocTask());
    for (int i = 0; i < 512; ++i) {
        ASSERT_NE(slots[i], nullptr);
        if (i > 0) {
            EXPECT_EQ(slots[i], slots[i - 1] + 1);
        }
    }
    QXTest::LogCapture log;
    EXPECT_EQ(tasks.allocTask(), nullptr);
    int destroyed = 0;
    for (GameTask* slot : slots) {
        slot->emplace<Counted>(destroyed);
        tasks.addTask(slot);  // the 257th on is dropped: destroyed and freed
    }
    EXPECT_EQ(destroyed, 256);
    EXPECT_EQ(tasks.freeCount(), 256);
    tasks.clear();
    EXPECT_EQ(destroyed, 512);
    EXPECT_EQ(tasks.freeCount(), 512);
}

TEST_F(GameTaskManagerTest, TasksAddedByARunningTaskRunRightAfterIt) {
    const struct {
        const char* what;
        bool runnerLast;
        Journal expected;
    } cases[] = {
        {"others waiting: reverse order of adding", false, {"runner", "B", "A", "C"}},
        {"runner last: order of adding", true, {"runner", "A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        add("runner", [this] {
            add("A");
            add("B");
        });
        if (!c.runnerLast) add("C");
        tasks.update();
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(tasks.freeCount(), 512);
    }
}

TEST_F(GameTaskManagerTest, TheLockChoosesTheQueueAndHoldsTheDeferredOne) {
    // Locked at creation: deferred, and it runs in the first pass after the unlock.
    gate.locked = true;
    add("deferred");
    EXPECT_EQ(tasks.deferredCount(), 1u);
    tasks.update();
    EXPECT_TRUE(journal.empty());
    gate.locked = false;
    // Unlocked at creation: immediate, and it runs even when the game locks before the pass.
    add("immediate");
    EXPECT_EQ(tasks.immediateCount(), 1u);
    gate.locked = true;
    tasks.update();
    EXPECT_EQ(journal, Journal{"immediate"});
    gate.locked = false;
    tasks.update();
    EXPECT_EQ(journal, (Journal{"immediate", "deferred"}));

    // A deferred task that locks the game stops its queue right after itself.
    journal.clear();
    gate.locked = true;
    add("locks", [this] { gate.locked = true; });
    add("second");
    add("third");
    gate.locked = false;
    tasks.update();
    EXPECT_EQ(journal, Journal{"locks"});
    EXPECT_EQ(tasks.deferredCount(), 2u);
    gate.locked = false;
    tasks.update();
    EXPECT_EQ(journal, (Journal{"locks", "second", "third"}));
}

TEST_F(GameTaskManagerTest, AnInactiveTopViewHoldsBothQueues) {
    gate.viewActive = false;
    add("immediate");
    gate.locked = true;
    add("deferred");
    gate.locked = false;
    tasks.update();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(tasks.freeCount(), 510);
    gate.viewActive = true;
    tasks.update();
    EXPECT_EQ(journal, (Journal{"immediate", "deferred"}));

    // The top view is read once a pass: a task that opens a loading view does not stop the rest.
    journal.clear();
    gate.viewReads = 0;
    add("opens", [this] { gate.viewActive = false; });
    add("after");
    tasks.update();
    EXPECT_EQ(journal, (Journal{"opens", "after"}));
    EXPECT_EQ(gate.viewReads, 1);
}

TEST_F(GameTaskManagerTest, FlushRunsEverythingWhateverTheLockAndView) {
    gate.locked = true;
    gate.viewActive = false;
    add("first", [this] { add("added during the flush"); });
    gate.locked = false;
    add("immediate");
    gate.locked = true;
    tasks.flush();
    EXPECT_EQ(journal, (Journal{"immediate", "first", "added during the flush"}));
    EXPECT_EQ(tasks.freeCount(), 512);
}

TEST_F(GameTaskManagerTest, ClearRunsNothingAndFreesEverySlot) {
    int destroyed = 0;
    for (int i = 0; i < 200; ++i) tasks.queue<Counted>(destroyed);
    gate.locked = true;
    for (int i = 0; i < 200; ++i) tasks.queue<Counted>(destroyed);
    add("never");
    tasks.clear();
    EXPECT_EQ(destroyed, 400);
    EXPECT_EQ(tasks.freeCount(), 512);
    gate.locked = false;
    tasks.update();
    EXPECT_TRUE(journal.empty());

    // The destructor releases what is still queued, without running it.
    {
        FakeGate other;
        GameTaskManager local(other);
        local.queue<Counted>(destroyed);
    }
    EXPECT_EQ(destroyed, 401);
}

TEST_F(GameTaskManagerTest, ATaskMayClearOrFlushTheQueueItRunsIn) {
    // Clearing from a running task (a new game resets the state) frees the others, not itself
    // while it runs; what it queues after the clear waits for the next pass.
    add("clears", [this] {
        tasks.clear();
        add("after clear");
    });
    add("cleared");
    tasks.update();
    EXPECT_EQ(journal, Journal{"clears"});
    EXPECT_EQ(tasks.freeCount(), 511);
    tasks.update();
    EXPECT_EQ(journal, (Journal{"clears", "after clear"}));
    EXPECT_EQ(tasks.freeCount(), 512);

    // Flushing from a running task (a save) runs the other queue, never the running task again.
    journal.clear();
    add("saves", [this] { tasks.flush(); });
    gate.locked = true;
    add("deferred");
    gate.locked = false;
    add("waiting");
    tasks.update();
    EXPECT_EQ(journal, (Journal{"saves", "deferred", "waiting"}));
    EXPECT_EQ(tasks.freeCount(), 512);
}

TEST_F(GameTaskManagerTest, MakersBuildCompleteCallablesThatOwnTheirArguments) {
    struct Opener {
        std::vector<std::string> opened;
        void open(const std::string& name) { opened.push_back(name); }
    } opener;
    {
        std::string name = "cellar";
        ASSERT_NE(tasks.queueCallWithName(&opener, &Opener::open, name), nullptr);
        name = "changed";  // the task holds its own copy
    }
    gSounds.clear();
    ASSERT_NE(tasks.queueFreeCall(&playSound, 7), nullptr);
    tasks.update();
    EXPECT_EQ(opener.opened, std::vector<std::string>{"cellar"});
    EXPECT_EQ(gSounds, std::vector<int>{7});
    EXPECT_EQ(tasks.freeCount(), 512);
}

#ifndef NDEBUG
TEST_F(GameTaskManagerTest, WarnsOnceAboutATaskThatKeepsRequeuingItself) {
    QXTest::LogCapture log;
    int runs = 0;
    bool alternate = false;
    std::function<void()> again = [&] {
        if (alternate) gate.locked = !gate.locked;  // the next one goes to the other queue
        if (++runs < 70000) tasks.queueCall(&steps.back(), &Step::run);
    };
    steps.push_back(Step{&journal, "again", again});
    tasks.queueCall(&steps.back(), &Step::run);
    // Within one queue the chain ends when the queue fills, since run entries keep their places
    // until the pass ends.
    tasks.update();
    EXPECT_EQ(runs, 256);
    EXPECT_TRUE(log.contains("not enough space for task"));
    // Moving between the queues, it keeps a flush going.
    runs = 0;
    alternate = true;
    tasks.queueCall(&steps.back(), &Step::run);
    tasks.flush();
    EXPECT_EQ(runs, 70000);
    EXPECT_EQ(tasks.freeCount(), 512);
    int warnings = 0;
    for (const std::string& line : log.lines()) warnings += line.find("may re-queue itself") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}
#endif

TEST_F(GameTaskManagerTest, RefusesMakersFromAnotherThread) {
    bool refused = false;
    std::thread worker([&] {
        try {
            add("from a worker");
        } catch (const QXTest::AssertionFailure&) {
            refused = true;
        }
    });
    worker.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(tasks.freeCount(), 512);
}

}  // namespace
