// Background jobs.
#include "base/job_manager.h"

#include <system_error>

#include "base/crash_handler.h"

namespace QX {

Job::Job(IFunction* body) : mBody(body) {}

Job::~Job() {
    join();
    delete mBody;
}

void Job::start() {
    if (mRunning.load() || mStarted.load()) return;
    try {
        mThread = std::thread(&Job::entry, this);
    } catch (const std::system_error&) {
        return;  // no thread could be made: the job stays unstarted
    }
    mStarted.store(true);
}

void Job::join() {
    if (mThread.joinable()) mThread.join();
}

void Job::entry() {
    prepareThreadForCrashReport();
    run();
}

void Job::run() {
    mRunning.store(true);
    mFinished.store(false);
    mHasRun.store(true);
    if (mBody) mBody->call();
    mRunning.store(false);
    mFinished.store(true);
}

JobManager::~JobManager() { clear(); }

Job* JobManager::addJob(IFunction* body) {
    Job* job = new Job(body);
    mJobs.push_back(job);
    return job;
}

int JobManager::update() {
    int running = 0;
    for (auto it = mJobs.begin(); it != mJobs.end();) {
        Job* job = *it;
        if (job->running()) {
            ++running;
            ++it;
        } else if (job->hasRun()) {
            // Its thread is at most returning from the entry: joining releases it.
            job->join();
            delete job;
            it = mJobs.erase(it);
        } else {
            ++it;
        }
    }
    return running;
}

void JobManager::clear() {
    // Every started job is joined, running or not yet running: its thread may still be about to read it.
    for (Job* job : mJobs) {
        job->join();
        delete job;
    }
    mJobs.clear();
}

}  // namespace QX
