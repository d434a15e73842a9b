/*
 * Checks the job queue, the range splitting, the batching helpers and the global job system by
 * letting small jobs write to shared counters or an ordered log. The parameterised tests run
 * against queues with zero, one and three workers, so the same expectations hold whether workers
 * or the waiting thread run the jobs. Other tests build their own queue to fix who can run what.
 * Tests of the global system pair each creation with a destruction, because an existing system
 * would ignore the next requested worker count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/ProcessInfo.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestJobSystem.h"

namespace
{
    // An ordered record of what ran.
    struct JobLog
    {
        // Jobs on several workers may append at the same moment, so both writing and copying the
        // vector happen under this lock.
        Mutex mutex;
        std::vector<int> entries;
        void Add(int v)
        {
            MutexLock lock(mutex);
            entries.push_back(v);
        }
        // Returns a copy, so that a test can examine the entries without holding the lock.
        std::vector<int> Get()
        {
            MutexLock lock(mutex);
            return entries;
        }
    };

    struct JobStep
    {
        JobLog* log;
        int value;
    };

    void RecordJobStep(void* data)
    {
        JobStep* step = static_cast<JobStep*>(data);
        step->log->Add(step->value);
    }

    struct JobForEachData
    {
        JobLog log;
        std::atomic<int> combines{0};
        std::atomic<bool> combineSawAll{false};
        std::atomic<int> done{0};
    };

    void JobForEachBody(void* data, unsigned index)
    {
        JobForEachData* d = static_cast<JobForEachData*>(data);
        d->log.Add(int(index));
        d->done.fetch_add(1);
    }

    void JobForEachCombine(void* data)
    {
        JobForEachData* d = static_cast<JobForEachData*>(data);
        // The 3 matches the item count of the test that expects the combine to run; a loop of
        // another size would need another number here.
        d->combineSawAll = d->done.load() == 3;
        d->combines.fetch_add(1);
        // No index is negative, so -1 marks the combine's place in the log.
        d->log.Add(-1);
    }

    class JobQueueWithWorkers : public ::testing::TestWithParam<int>
    {
    protected:
        // The test parameter is the worker count; each test gets a fresh queue.
        void SetUp() override { queue = new JobQueue(GetParam(), 65536, -1, "Test Jobs", "Worker Thread"); }
        void TearDown() override { delete queue; }
        JobQueue* queue = nullptr;
    };
}

TEST(JobQueue, WorkerCountIsOneFewerThanProcessorsAtMost128)
{
    EXPECT_EQ(JobQueue::ComputeWorkerCount(1), 0);
    EXPECT_EQ(JobQueue::ComputeWorkerCount(2), 1);
    EXPECT_EQ(JobQueue::ComputeWorkerCount(8), 7);
    // 129 processors are the first to reach the cap exactly; 400 would give 399 without it.
    EXPECT_EQ(JobQueue::ComputeWorkerCount(129), 128);
    EXPECT_EQ(JobQueue::ComputeWorkerCount(400), 128);
}

TEST(JobSplit, RangeCountsAndSizesFollowWorkers)
{
    struct Case { uint32_t count; uint32_t minItems; int workers; int ranges; uint32_t per; uint32_t lastItems; };
    // The first row has 2 × 3 + 2 = 8 by workers and ceil(1000 / 128) = 8 by items. In the third
    // the workers allow 22 and the items 625, so the limit of 16 decides. Zero workers give a
    // single range, and zero items give none.
    const Case cases[] = {
        {1000, 128, 3, 8, 125, 125},
        {1000, 128, 10, 8, 125, 125},
        {10000, 16, 10, 16, 625, 625},
        {1000, 128, 0, 1, 1000, 1000},
        {100, 16, 1, 4, 25, 25},      // 2 × 1 + 2 = 4
        {10, 4, 8, 3, 4, 2},           // ceil(10 / 4) = 3 ranges of 4, 4, 2
        {0, 16, 4, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        JobRange ranges[kMaxJobRanges];
        int n = SplitIntoJobRangesForWorkers(ranges, c.count, c.minItems, c.workers);
        ASSERT_EQ(n, c.ranges) << c.count << "/" << c.minItems << " with " << c.workers;
        // Follows the end of the previous range, which proves that the ranges leave no gap, do not
        // overlap and together cover the whole count.
        uint32_t next = 0;
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(ranges[i].startIndex, next);
            EXPECT_EQ(ranges[i].itemCount, i + 1 == n ? c.lastItems : c.per);
            EXPECT_EQ(ranges[i].rangeCount, uint32_t(n));
            next += ranges[i].itemCount;
        }
        EXPECT_EQ(next, c.count);
    }
}

TEST_P(JobQueueWithWorkers, ForEachRunsEveryIndexThenCombineExactlyOnce)
{
    // Repeated because a wrong order between threads may show up only now and then; odd rounds
    // bypass the group queue, even rounds go through it.
    for (int round = 0; round < 50; ++round)
    {
        JobForEachData data;
        JobFence fence;
        queue->ScheduleJobForEach(fence, &JobForEachBody, &data, 3, &JobForEachCombine, round & 1 ? uint32_t(kJobScheduleReleaseAtOnce) : 0u);
        queue->SyncFence(fence);
        EXPECT_TRUE(fence.IsNull());
        std::vector<int> log = data.log.Get();
        ASSERT_EQ(log.size(), 4u);
        // The three indices may run in any order, but the combine must come after them, so only
        // the last entry has a fixed place.
        EXPECT_THAT(std::vector<int>(log.begin(), log.begin() + 3), ::testing::UnorderedElementsAre(0, 1, 2));
        EXPECT_EQ(log.back(), -1);
        EXPECT_EQ(data.combines.load(), 1);
        EXPECT_TRUE(data.combineSawAll.load());
    }
}

TEST_P(JobQueueWithWorkers, DependencyChainsRunInOrder)
{
    // Chains of groups still in the queue, released at once, and already complete.
    for (uint32_t flags : {0u, uint32_t(kJobScheduleReleaseAtOnce)})
    {
        for (int round = 0; round < 20; ++round)
        {
            JobLog log;
            JobStep steps[4] = {{&log, 0}, {&log, 1}, {&log, 2}, {&log, 3}};
            JobFence a, b, c, d;
            queue->ScheduleJob(a, &RecordJobStep, &steps[0], flags);
            queue->ScheduleJobDepends(b, &RecordJobStep, &steps[1], a, flags);
            // Both jobs write the same value because jobs of one group have no order between them;
            // the expected log stays exact all the same.
            JobInfo twoJobs[2] = {{&RecordJobStep, &steps[2]}, {&RecordJobStep, &steps[2]}};
            queue->ScheduleMultipleJobsWithDependency(c, twoJobs, 2, b, flags);
            queue->ScheduleJobDepends(d, &RecordJobStep, &steps[3], c, flags);
            // Only the last fence is waited for. The chain of dependencies has to bring the other
            // three to completion.
            queue->SyncFence(d);
            EXPECT_TRUE(JobQueue::IsFenceDone(a));
            EXPECT_TRUE(JobQueue::IsFenceDone(b));
            EXPECT_TRUE(JobQueue::IsFenceDone(c));
            EXPECT_EQ(log.Get(), (std::vector<int>{0, 1, 2, 2, 3}));
        }
    }
    JobLog log;
    JobStep first{&log, 7}, second{&log, 8};
    JobFence done, after;
    queue->ScheduleJob(done, &RecordJobStep, &first);
    // WaitForFence takes the fence as const, so done still names its finished group. The next job
    // therefore depends on a completed group and not on a null fence.
    queue->WaitForFence(done);
    queue->ScheduleJobDepends(after, &RecordJobStep, &second, done);
    queue->SyncFence(after);
    EXPECT_EQ(log.Get(), (std::vector<int>{7, 8}));
}

TEST_P(JobQueueWithWorkers, ForEachDependsOnForEach)
{
    struct Data { std::atomic<int> firstDone{0}; std::atomic<int> secondSawAll{0}; } data;
    JobFence first, second;
    queue->ScheduleJobForEach(first, [](void* p, unsigned) { static_cast<Data*>(p)->firstDone.fetch_add(1); }, &data, 64);
    queue->ScheduleJobForEachDepends(second, [](void* p, unsigned) {
        Data* d = static_cast<Data*>(p);
        // Each index of the second loop looks at the counter itself, so a single one that started
        // early would leave the total below 32.
        if (d->firstDone.load() == 64)
            d->secondSawAll.fetch_add(1);
    }, &data, 32, first);
    queue->SyncFence(second);
    EXPECT_EQ(data.secondSawAll.load(), 32);
}

TEST_P(JobQueueWithWorkers, EmptySchedulesLeaveFencesAsTheyWere)
{
    JobForEachData data;
    JobFence fence;
    queue->ScheduleJob(fence, [](void*) {}, nullptr);
    // The copy keeps the group and version, which the calls below may change in the original.
    JobFence held = fence;
    // The two empty calls differ: an empty set of jobs leaves the fence untouched, while an empty
    // loop waits for the held group and clears the fence. In neither case does anything run, the
    // combine included.
    queue->ScheduleMultipleJobs(fence, nullptr, 0);
    EXPECT_EQ(fence.group, held.group);
    EXPECT_EQ(fence.version, held.version);

    queue->ScheduleJobForEach(fence, &JobForEachBody, &data, 0, &JobForEachCombine);
    EXPECT_TRUE(fence.IsNull());
    EXPECT_TRUE(JobQueue::IsFenceDone(held));   // scheduling waited for the held group
    EXPECT_EQ(data.combines.load(), 0);
    EXPECT_TRUE(data.log.Get().empty());
}

TEST_P(JobQueueWithWorkers, SchedulingIntoHeldFenceWaitsForItsGroup)
{
    struct Data { std::atomic<int> firstDone{0}; std::atomic<int> secondSawFirst{-1}; } data;
    JobFence fence;
    queue->ScheduleJob(fence, [](void* p) {
        // The delay gives the second job time to overtake the first if scheduling into the held
        // fence did not wait. It would then record 0 instead of 1.
        Thread::Sleep(0.005);
        static_cast<Data*>(p)->firstDone = 1;
    }, &data);
    JobFence old = fence;
    queue->ScheduleJob(fence, [](void* p) {
        Data* d = static_cast<Data*>(p);
        d->secondSawFirst = d->firstDone.load();
    }, &data);
    // Checked before the second sync, so it is the scheduling call itself that must have waited
    // for the first group.
    EXPECT_TRUE(JobQueue::IsFenceDone(old));
    queue->SyncFence(fence);
    EXPECT_EQ(data.secondSawFirst.load(), 1);
}

TEST_P(JobQueueWithWorkers, ManyThreadsScheduleAndWaitConcurrently)
{
    struct Shared { JobQueue* queue; std::atomic<int> total{0}; } shared{queue};
    Thread threads[3];
    for (Thread& t : threads)
        t.Run([](void* p) -> void* {
            // The lambdas capture nothing, since the job functions are plain function pointers;
            // everything they need arrives through the user data pointer.
            Shared* s = static_cast<Shared*>(p);
            for (int round = 0; round < 200; ++round)
            {
                JobFence a, b;
                s->queue->ScheduleJobForEach(a, [](void* q, unsigned) { static_cast<Shared*>(q)->total.fetch_add(1); }, s, 5);
                s->queue->ScheduleJobForEachDepends(b, [](void* q, unsigned) { static_cast<Shared*>(q)->total.fetch_add(1); }, s, 3, a,
                                                    [](void* q) { static_cast<Shared*>(q)->total.fetch_add(100); }, round & 1);
                s->queue->SyncFence(b);
                // The group of a is complete already, because b depended on it; this call clears
                // the fence.
                s->queue->SyncFence(a);
            }
            return nullptr;
        }, &shared);
    for (Thread& t : threads)
        t.WaitForExit();
    // Each round adds 5 and 3 for the loop items and 100 for the one combine. With 3 threads of
    // 200 rounds that makes 64800, and a combine run twice or missed would shift the total by 100.
    EXPECT_EQ(shared.total.load(), 3 * 200 * (5 + 3 + 100));
}

TEST_P(JobQueueWithWorkers, JobsMayScheduleAndWaitForJobs)
{
    struct Shared { JobQueue* queue; std::atomic<int> inner{0}; } shared{queue};
    JobFence outer;
    queue->ScheduleJobForEach(outer, [](void* p, unsigned) {
        Shared* s = static_cast<Shared*>(p);
        JobFence fence;
        s->queue->ScheduleJobForEach(fence, [](void* q, unsigned) { static_cast<Shared*>(q)->inner.fetch_add(1); }, s, 4);
        // The wait happens inside a job. With one worker, or none, threads may all be busy in
        // outer jobs, so a waiting thread has to run the inner ones itself or the test would hang.
        s->queue->SyncFence(fence);
    }, &shared, 8);
    queue->SyncFence(outer);
    EXPECT_EQ(shared.inner.load(), 32);
}

TEST_P(JobQueueWithWorkers, MainThreadJobScheduledFromWorkerRunsOnMainThread)
{
    // The thread running the test takes the role of the main thread, which the job checks later
    // through CurrentThreadIsMainThread.
    Thread::SetCurrentThreadAsMainThread();
    struct Shared { JobQueue* queue; JobFence mainFence; std::atomic<int> ranOnMain{-1}; } shared{queue, JobFence()};
    JobFence fence;
    queue->ScheduleJob(fence, [](void* p) {
        Shared* s = static_cast<Shared*>(p);
        s->mainFence = s->queue->ScheduleMainThreadJob([](void* q) {
            static_cast<Shared*>(q)->ranOnMain = Thread::CurrentThreadIsMainThread() ? 1 : 0;
        }, s);
    }, &shared);
    // After this wait the worker's job has stored mainFence, so it can be read here. The
    // main-thread job must still be pending, as waiting for an ordinary fence does not run it.
    queue->SyncFence(fence);
    EXPECT_FALSE(JobQueue::IsFenceDone(shared.mainFence));
    // A group depending on the main-thread job runs after it, on any thread.
    JobLog log;
    JobStep after{&log, 5};
    JobFence dependent;
    queue->ScheduleJobDepends(dependent, &RecordJobStep, &after, shared.mainFence);
    EXPECT_TRUE(queue->ExecuteMainThreadJobs());   // the player loop's once-a-frame call
    EXPECT_EQ(shared.ranOnMain.load(), 1);
    EXPECT_TRUE(JobQueue::IsFenceDone(shared.mainFence));
    queue->SyncFence(dependent);
    EXPECT_EQ(log.Get(), std::vector<int>{5});
    // The one main-thread group has been used up, so a second call reports that it found nothing.
    EXPECT_FALSE(queue->ExecuteMainThreadJobs());
}

TEST_P(JobQueueWithWorkers, MainThreadWaitingOnLongJobIsWokenWhenItCompletes)
{
    Thread::SetCurrentThreadAsMainThread();
    struct Shared { Semaphore release; std::atomic<int> ran{0}; } shared;
    JobFence fence;
    queue->ScheduleJob(fence, [](void* p) {
        Shared* s = static_cast<Shared*>(p);
        s->release.WaitForSignal();
        s->ran = 1;
    }, &shared, kJobScheduleReleaseAtOnce);
    if (queue->GetWorkerCount() == 0)
    {
        // Without workers SyncFence runs the job on this very thread. The signal has to be given
        // first, or the job would wait for it for ever.
        shared.release.Signal();
        queue->SyncFence(fence);
    }
    else
    {
        // Another thread lets the job finish while the main thread waits (and parks).
        Thread releaser;
        releaser.Run([](void* p) -> void* {
            // The pause makes it likely that the main thread is already waiting when the job is
            // allowed to finish, so that completion has to wake it.
            Thread::Sleep(0.01);
            static_cast<Shared*>(p)->release.Signal();
            return nullptr;
        }, &shared);
        queue->SyncFence(fence);
        releaser.WaitForExit();
    }
    EXPECT_EQ(shared.ran.load(), 1);
}

// Zero leaves the work to the waiting thread, one puts the jobs on a single worker, and three lets
// them overlap. The suffix gives test names such as 3Workers.
INSTANTIATE_TEST_SUITE_P(Workers, JobQueueWithWorkers, ::testing::Values(0, 1, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });

TEST(JobQueue, WithoutWorkersGroupsCompleteByTheWaitingThread)
{
    JobQueue queue(0, 65536, -1, "Single", "Worker Thread");
    EXPECT_EQ(queue.GetWorkerCount(), 0);
    // With no workers to share the loop, even 100000 items stay in one range.
    EXPECT_EQ(queue.ComputeJobRangeCount(100000, 16), 1);
    JobLog log;
    JobStep a{&log, 1}, b{&log, 2}, c{&log, 3};
    JobFence fa, fb, fc;
    queue.ScheduleJob(fa, &RecordJobStep, &a);
    queue.ScheduleJobDepends(fb, &RecordJobStep, &b, fa);
    queue.ScheduleJob(fc, &RecordJobStep, &c);
    EXPECT_TRUE(log.Get().empty());   // nobody runs them until someone waits
    queue.SyncFence(fb);
    queue.SyncFence(fc);
    EXPECT_TRUE(JobQueue::IsFenceDone(fa));
    std::vector<int> ran = log.Get();
    EXPECT_THAT(ran, ::testing::UnorderedElementsAre(1, 2, 3));
    // Only the second job has a dependency, so only its place after the first is checked; the
    // third may fall anywhere.
    EXPECT_LT(std::find(ran.begin(), ran.end(), 1), std::find(ran.begin(), ran.end(), 2));
}

TEST(JobQueue, OldFenceStaysDoneAfterItsGroupIsRecycled)
{
    JobQueue queue(0, 65536, -1, "Single", "Worker Thread");
    JobLog log;
    JobStep a{&log, 1}, b{&log, 2};
    JobFence fence;
    // Released at once, so the group leaves nothing in the group queue and is
    // recycled as soon as its job ends.
    queue.ScheduleJob(fence, &RecordJobStep, &a, kJobScheduleReleaseAtOnce);
    // Syncing sets the original fence to null, so a copy is needed to ask about the old version
    // later.
    JobFence old = fence;
    queue.SyncFence(fence);
    EXPECT_TRUE(JobQueue::IsFenceDone(old));

    JobFence next;
    queue.ScheduleJob(next, &RecordJobStep, &b);
    // The rest proves something only if the same group is reused. The two fences then differ in
    // nothing but the version, which must tell the finished use from the pending one.
    ASSERT_EQ(next.group, old.group);          // the pooled group came back
    EXPECT_GT(next.version, old.version);
    EXPECT_FALSE(JobQueue::IsFenceDone(next));  // pending: no worker runs it
    EXPECT_TRUE(JobQueue::IsFenceDone(old));
    queue.SyncFence(next);
    EXPECT_TRUE(JobQueue::IsFenceDone(old));
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));
}

// A group whose job the waiting thread ran stays in the group queue until someone
// dequeues it; with no worker to do that (none, or none given processor time) the next
// group must come from those, not from the heap, or every frame's jobs grow the pool.
TEST(JobQueue, GroupsTheWaitingThreadRanAreReusedWhileNoWorkerDequeuesThem)
{
    JobQueue queue(0, 65536, -1, "Single", "Worker Thread");
    JobLog log;
    JobStep step{&log, 1};
    JobFence fence;
    // One round before the count is taken lets the queue make the group it needs; the 20 rounds
    // that follow must manage with what is there.
    queue.ScheduleJob(fence, &RecordJobStep, &step);
    queue.SyncFence(fence);
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount(kMemThread);
    for (int i = 0; i < 20; ++i)
    {
        queue.ScheduleJob(fence, &RecordJobStep, &step);
        queue.SyncFence(fence);
    }
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount(kMemThread) - before, 0u);
    // One warm-up run and 20 counted ones: reuse must not drop a job or run it twice.
    EXPECT_EQ(log.Get().size(), 21u);

    // A queued group that still holds its jobs is released, not lost, when it is taken back.
    JobStep a{&log, 2}, b{&log, 3};
    JobFence fa, fb;
    queue.ScheduleJob(fa, &RecordJobStep, &a);
    queue.ScheduleJobDepends(fb, &RecordJobStep, &b, fa);
    queue.SyncFence(fb);
    EXPECT_TRUE(JobQueue::IsFenceDone(fa));
    std::vector<int> ran = log.Get();
    // Only the last two entries belong to this part, as the log still holds the 21 earlier ones.
    EXPECT_EQ(std::vector<int>(ran.end() - 2, ran.end()), (std::vector<int>{2, 3}));
}

// How many groups and records are out at once depends on how far the workers lag: here
// the only worker is held by the first job while the main thread keeps scheduling, as a
// worker given no processor time would be. None of that may reach the heap.
TEST(JobQueue, SchedulingWhileTheWorkersLagTakesNothingFromTheHeap)
{
    JobQueue queue(1, 65536, -1, "Lagging", "Worker Thread");
    struct Held
    {
        std::atomic<bool> started{false};
        std::atomic<bool> release{false};
        std::atomic<int> ran{0};
    } held;
    // Keeps its thread spinning until the test releases it, and yields so that the main thread
    // gets processor time even on a single core.
    JobFunc hold = [](void* p) {
        Held* h = static_cast<Held*>(p);
        h->started.store(true);
        while (!h->release.load())
            std::this_thread::yield();
    };
    JobFunc count = [](void* p) { static_cast<Held*>(p)->ran.fetch_add(1); };
    constexpr int kGroups = 200;
    // Sized before the heap count is read, so that the vector's own memory cannot disturb the
    // measurement.
    std::vector<JobFence> fences(kGroups + 1);
    queue.ScheduleJob(fences[0], hold, &held);
    // Only when the job has begun is the worker known to be occupied; before that it could still
    // pick up one of the counting jobs.
    while (!held.started.load())
        std::this_thread::yield();

    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount(kMemThread);
    for (int i = 1; i <= kGroups; ++i)
        queue.ScheduleJob(fences[i], count, &held);
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount(kMemThread) - before, 0u);
    // The main thread has only scheduled and not waited, so it has not run any job either.
    EXPECT_EQ(held.ran.load(), 0) << "the worker was held: nothing else ran";

    held.release.store(true);
    for (JobFence& f : fences)
        queue.SyncFence(f);
    // The first of the 201 fences belongs to the holding job, which does not count itself.
    EXPECT_EQ(held.ran.load(), kGroups);
}

TEST(JobQueue, BatchedSchedulerSubmitsEverySecondJobAndTheRestAtTheEnd)
{
    JobQueue queue(0, 65536, -1, "Single", "Worker Thread");
    JobLog log;
    JobStep steps[3] = {{&log, 0}, {&log, 1}, {&log, 2}};
    JobFence fences[3];
    {
        // The inner scope matters: its end destroys the scheduler, which submits the third job.
        BatchedJobScheduler batch(0, 2, &queue);
        batch.ScheduleJob(fences[0], &RecordJobStep, &steps[0]);
        EXPECT_FALSE(queue.ExecuteOneJob());   // collected, not submitted
        batch.ScheduleJob(fences[1], &RecordJobStep, &steps[1]);
        // The second job reached the limit of 2, so both became available together, and the third
        // call finds the queue empty.
        EXPECT_TRUE(queue.ExecuteOneJob());
        EXPECT_TRUE(queue.ExecuteOneJob());
        EXPECT_FALSE(queue.ExecuteOneJob());
        batch.ScheduleJob(fences[2], &RecordJobStep, &steps[2]);
        EXPECT_FALSE(queue.ExecuteOneJob());
    }
    EXPECT_TRUE(queue.ExecuteOneJob());
    EXPECT_EQ(log.Get(), (std::vector<int>{0, 1, 2}));
    for (JobFence& f : fences)
        EXPECT_TRUE(JobQueue::IsFenceDone(f));
}

TEST(JobQueue, FenceListStandsForAllItsGroups)
{
    JobQueue queue(2, 65536, -1, "Test Jobs", "Worker Thread");
    struct Data { std::atomic<int> items{0}; } data;
    JobFence slot;
    JobFenceList* list = JobFenceList::Create(slot, 3, &queue);
    for (int i = 0; i < 3; ++i)
        JobFenceList::AddJobForEach(list, [](void* p, unsigned) { static_cast<Data*>(p)->items.fetch_add(1); }, &data, 10, JobFence());
    // From here the list belongs to the scheduled job, which frees it; the test uses only the
    // slot. Three loops of 10 items make the 30 expected.
    JobFenceList::ScheduleWaitAll(list, slot);
    queue.SyncFence(slot);
    EXPECT_EQ(data.items.load(), 30);
}

namespace
{
    // Counts this process's threads by name: Linux lists each one as a directory under
    // /proc/self/task, with the name in its comm file.
    int CountJobTasksNamed(const std::string& name)
    {
        int count = 0;
        DIR* dir = opendir("/proc/self/task");
        while (dirent* entry = readdir(dir))
        {
            // Skips the "." and ".." entries, which are not threads.
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string comm;
            // getline drops the newline that ends the file, so the name can be compared directly.
            std::getline(in, comm);
            count += comm == name;
        }
        closedir(dir);
        return count;
    }
}

TEST(JobSystem, AWorkerCountIsAWholeNumberUpToTheMostWorkers)
{
    const struct
    {
        const char* text;
        int workers;
    } cases[] = {
        {"3", 3},    {"0", 0},     {"128", 128}, {"129", -1}, {"1289", -1}, {"99999999999999999999", -1}, {"-1", -1},
        {"+2", -1},  {" 2", -1},   {"2 ", -1},   {"2x", -1},  {"007", -1},  {"00", -1},                   {"", -1},
        {nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseJobWorkerCount(c.text), c.workers) << (c.text ? c.text : "null");
}

namespace
{
    // Sets ORVAN_JOB_WORKERS (null: unsets it) and puts back what it held before.
    class WorkersVariable
    {
    public:
        explicit WorkersVariable(const char* value)
        {
            const char* before = std::getenv("ORVAN_JOB_WORKERS");
            // Kept apart from the text so that a variable that was set but empty is restored as
            // empty and not removed.
            m_Had = before != nullptr;
            // Copied at once, because changing the environment may invalidate the pointer getenv
            // returned.
            m_Before = before ? before : "";
            value ? setenv("ORVAN_JOB_WORKERS", value, 1) : unsetenv("ORVAN_JOB_WORKERS");
        }
        ~WorkersVariable() { m_Had ? setenv("ORVAN_JOB_WORKERS", m_Before.c_str(), 1) : unsetenv("ORVAN_JOB_WORKERS"); }

    private:
        bool m_Had;
        std::string m_Before;
    };
}

// The variable's count when it holds one; unset, empty or refused (with a warning), the processors'.
TEST(JobSystem, TheWorkersAreTheVariablesCountOrOneFewerThanTheProcessors)
{
    // Computed in the same way as the job system does it, so the test does not depend on the
    // machine's processor count.
    const int fromProcessors = JobQueue::ComputeWorkerCount(pal::GetProcessorCount());
    const struct
    {
        const char* value;
        int workers;
    } cases[] = {{nullptr, fromProcessors}, {"", fromProcessors}, {"3", 3}, {"2x", fromProcessors}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "unset");
        LogCapture log;
        {
            // The variable is needed only while the system is created; the scope restores it
            // before the expectations run.
            WorkersVariable variable(c.value);
            CreateJobSystem();
        }
        EXPECT_EQ(GetJobQueueThreadCount(), c.workers);
        // Each case needs its own system, since CreateJobSystem keeps one that exists and would
        // ignore the next value.
        DestroyJobSystem();
        if (c.value && std::string(c.value) == "2x")
            EXPECT_TRUE(log.ExpectRecords({{"ORVAN_JOB_WORKERS \"2x\" is no count from 0 to 128; the job system takes one worker fewer than "
                                            "the processors (" + std::to_string(fromProcessors) + ")",
                                            kLogTypeWarning}}));
        else
            EXPECT_TRUE(log.ExpectNothing());
    }
    // A count asked for in code is taken as it is, whatever the variable holds.
    {
        WorkersVariable variable("5");
        CreateJobSystem(2);
    }
    EXPECT_EQ(GetJobQueueThreadCount(), 2);
    DestroyJobSystem();
}

TEST(JobSystem, GlobalQueuesNameTheirWorkers)
{
    // Other queues may have threads of the same name, so the test compares with this count instead
    // of expecting exactly 3.
    int before = CountJobTasksNamed("Worker Thread");
    CreateJobSystem(3);
    ASSERT_TRUE(JobSystemExists());
    EXPECT_STREQ(GetJobQueue().GetName(), "Orvan Job System");
    EXPECT_EQ(GetJobQueueThreadCount(), 3);
    EXPECT_EQ(CountJobTasksNamed("Worker Thread") - before, 3);

    std::atomic<int> ran{0};
    JobFence fence;
    ScheduleJobForEach(fence, [](void* p, unsigned) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &ran, 100);
    SyncFence(fence);
    EXPECT_EQ(ran.load(), 100);

    DestroyJobSystem();
    EXPECT_FALSE(JobSystemExists());
    // The count must be back at its old value right after the call, so the workers have to be gone
    // when DestroyJobSystem returns.
    EXPECT_EQ(CountJobTasksNamed("Worker Thread"), before);
}

namespace
{
    struct WorkerStackProbe
    {
        std::atomic<bool> ran{false};
        size_t blockSize = 0;
        // Starts as a label other than the expected one, so a probe that found no stack fails the
        // comparison instead of passing by chance.
        MemoryLabel spill = kMemTempAlloc;
    };

    void ProbeWorkerStack(void* data)
    {
        WorkerStackProbe* probe = static_cast<WorkerStackProbe*>(data);
        auto* tls = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
        // The allocator is asked for the calling thread's stack, so the probe must run on the
        // worker whose stack is being measured.
        if (StackAllocator* stack = tls->GetCurrentAllocator())
        {
            probe->blockSize = stack->GetBlockSize();
            probe->spill = stack->GetSpillLabel();
        }
        // Set last: the other two fields are plain, and the atomic store makes them visible to the
        // thread that polls this flag.
        probe->ran = true;
    }

    // Runs the probe on one of the queue's workers: the caller only polls, so it never takes the job itself.
    void ProbeOnWorker(JobQueue& queue, WorkerStackProbe& probe)
    {
        JobFence fence;
        queue.ScheduleJob(fence, &ProbeWorkerStack, &probe);
        // SyncFence could run the job on the calling thread and measure the wrong stack, so it
        // comes only after the worker has finished the probe.
        while (!probe.ran)
            Thread::Sleep(0.001);
        queue.SyncFence(fence);
    }
}

TEST(JobSystem, WorkersHaveTheirOwnTemporaryStacks)
{
    WorkerStackProbe job;
    {
        TestJobSystem system(1);
        ASSERT_TRUE(system.Owns());
        ProbeOnWorker(GetJobQueue(), job);
    }
    // 256 × 1024 is 262144, the size CreateJobSystem gives each worker's temporary stack.
    EXPECT_EQ(job.blockSize, 256u * 1024);
    EXPECT_EQ(job.spill, kMemTempOverflow);
    // A queue with 32 KB stacks, as the background workers have.
    JobQueue small(1, 32768, -1, "Small Stacks", "SmallStack", kLowPriority);
    WorkerStackProbe background;
    ProbeOnWorker(small, background);
    small.Shutdown(JobQueue::kQuitAtOnce);
    EXPECT_EQ(background.blockSize, 32u * 1024);
    EXPECT_EQ(background.spill, kMemTempOverflow);
}

TEST(JobSystem, TheStartUpSeedIsTheFixedNumberWhenItIsOneElseTheClock)
{
    struct Case
    {
        const char* fixed;
        uint32_t seed;
    };
    // 77 plays the clock, a value none of the fixed texts contains, so a fallback is easy to
    // recognise. 4294967295 is the largest accepted number and the next one is already refused.
    for (const Case& c : {Case{nullptr, 77}, Case{"", 77}, Case{"0", 0}, Case{"12345", 12345}, Case{"4294967295", 4294967295u},
                          Case{"4294967296", 77}, Case{"-1", 77}, Case{"12x", 77}, Case{" 5", 77}})
        EXPECT_EQ(StartupRandomSeed(c.fixed, 77), c.seed) << (c.fixed ? c.fixed : "(unset)");
}

TEST(JobSystem, RandomStateSeedsFromSeconds)
{
    SeedGlobalRandomState(1);
    const uint32_t* state = GetGlobalRandomState();
    EXPECT_EQ(state[0], 1u);
    EXPECT_EQ(state[1], 1812433254u);
    // Computed in 64 bits and then cut to the low 32, which must equal the wrapping 32-bit
    // multiplication in the seeding code.
    EXPECT_EQ(state[2], uint32_t(1812433254ull * 1812433253ull + 1));
    EXPECT_EQ(state[3], uint32_t(uint64_t(state[2]) * 1812433253ull + 1));
}
