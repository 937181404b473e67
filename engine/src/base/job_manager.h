// Background jobs: a callable run on a thread of its own while the frame shows a loading screen.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "base/function.h"
#include "base/singleton.h"

namespace QX {

class Job {
public:
    explicit Job(IFunction* body);  // takes ownership of the body
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Starts the body on a new thread, unless it was started already.
    void start();
    // Waits for the thread when it was started; safe to call more than once.
    void join();

    bool started() const { return mStarted.load(); }
    bool running() const { return mRunning.load(); }
    bool hasRun() const { return mHasRun.load(); }
    bool finished() const { return mFinished.load(); }
    IFunction* body() const { return mBody; }

private:
    void entry();
    void run();

    std::thread mThread;
    // Written by the job's thread, read by the main thread: atomics keep the order of their changes.
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mFinished{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mHasRun{false};
    IFunction* mBody;
};

class JobManager : public Singleton<JobManager> {
public:
    JobManager() = default;
    ~JobManager() override;

    // Wraps the body (owned from then on) in a new job that is not started.
    Job* addJob(IFunction* body);
    // Counts the jobs running now; joins and deletes the ones that have run and ended.
    int update();
    // Waits for every started job and deletes every job.
    void clear();

    size_t jobCount() const { return mJobs.size(); }

private:
    std::vector<Job*> mJobs;
};

}  // namespace QX
