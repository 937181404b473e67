// Background jobs: counting, deleting and clearing while threads run.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "base/job_manager.h"
#include "platform/posix/crash_handler.h"

namespace {

// The jobs are plain functions without arguments, so they talk to the tests through these globals.
// They outlive a single test, so each test sets those it relies on.
std::atomic<bool> gRelease{false};
std::atomic<int> gRuns{0};
void waitForRelease() {
    while (!gRelease.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gRuns.fetch_add(1);
}
void quick() { gRuns.fetch_add(1); }
// The value -1 means the body never ran, which keeps that case apart from 0, a thread that was not
// prepared.
std::atomic<int> gPrepared{-1};
void notePrepared() { gPrepared = QX::Platform::threadPreparedForCrashes() ? 1 : 0; }

TEST(JobManagerTest, LongJobIsCountedEveryFrameAndDeletedAfterItEnds) {
    QX::JobManager jobs;
    gRelease = false;
    QX::Job* job = jobs.addJob(new QX::Function<QX::Dummy>(&waitForRelease));
    EXPECT_EQ(jobs.update(), 0);  // added, not started: never counted
    EXPECT_EQ(jobs.jobCount(), 1u);
    job->start();
    while (!job->running()) std::this_thread::yield();
    // The job cannot end before gRelease is set, so the count is certain to be 1 in each of the
    // five frames.
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(jobs.update(), 1);
    gRelease = true;
    while (!job->finished()) std::this_thread::yield();
    // The update that finds the job finished also removes it, so the job pointer must not be used
    // from here on.
    EXPECT_EQ(jobs.update(), 0);
    EXPECT_EQ(jobs.jobCount(), 0u);
}

TEST(JobManagerTest, UnstartedJobStaysUntilClear) {
    QX::JobManager jobs;
    jobs.addJob(new QX::Function<QX::Dummy>(&quick));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(jobs.update(), 0);
    EXPECT_EQ(jobs.jobCount(), 1u);
    jobs.clear();
    EXPECT_EQ(jobs.jobCount(), 0u);
}

// clear follows start at once, so the job may not even have begun. A total of 1000 shows that it
// waits for each started body instead of dropping the job.
TEST(JobManagerTest, StartThenClearNeverFreesARunningJob) {
    gRuns = 0;
    QX::JobManager jobs;
    for (int i = 0; i < 1000; ++i) {
        jobs.addJob(new QX::Function<QX::Dummy>(&quick))->start();
        jobs.clear();
    }
    EXPECT_EQ(gRuns.load(), 1000);
}

TEST(JobManagerTest, StartingTwiceMakesOneThread) {
    gRuns = 0;
    {
        QX::JobManager jobs;
        QX::Job* job = jobs.addJob(new QX::Function<QX::Dummy>(&quick));
        job->start();
        job->start();
    }  // the manager's destructor clears
    // Read after the block, when the destructor has waited for the job; a second thread would have
    // made it 2.
    EXPECT_EQ(gRuns.load(), 1);
}

// A fault on a job's thread still gets its full report: the thread is prepared before the body runs.
TEST(JobManagerTest, AJobsThreadIsPreparedForCrashReportsBeforeItsBody) {
    gPrepared = -1;
    QX::JobManager jobs;
    QX::Job* job = jobs.addJob(new QX::Function<QX::Dummy>(&notePrepared));
    job->start();
    EXPECT_TRUE(job->started());
    job->join();
    job->join();  // joining again is harmless
    EXPECT_TRUE(job->hasRun());
    EXPECT_TRUE(job->finished());
    EXPECT_FALSE(job->running());
    EXPECT_EQ(gPrepared.load(), 1);
    // Joining does not take the job out of the manager; the next update does.
    EXPECT_EQ(jobs.update(), 0);
    EXPECT_EQ(jobs.jobCount(), 0u);
}

}  // namespace
