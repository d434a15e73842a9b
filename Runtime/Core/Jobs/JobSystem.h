#pragma once
// The engine's main job queue "Orvan Job System", with free functions that
// schedule on it. ("Background Workers" is the loading module's BackgroundJobQueue.)
#include <cstdint>
#include <ctime>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/JobRanges.h"
#include "Runtime/Core/Jobs/JobTypes.h"

// workers < 0: the count ORVAN_JOB_WORKERS holds, else one less than the processors this process may
// run on; a count above JobQueue::kMaxWorkers is that many. A job system that exists is kept as it is.
void CreateJobSystem(int workers = -1);
// ORVAN_JOB_WORKERS's text as a worker count: a whole number from 0 to JobQueue::kMaxWorkers without
// a sign, spaces or leading zeros; else -1.
int ParseJobWorkerCount(const char* text);
void DestroyJobSystem();
bool JobSystemExists();
JobQueue& GetJobQueue();
int GetJobQueueThreadCount();

inline void ScheduleJob(JobFence& fence, JobFunc function, void* userData, uint32_t flags = 0)
{
    GetJobQueue().ScheduleJob(fence, function, userData, flags);
}
inline void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, uint32_t flags = 0)
{
    GetJobQueue().ScheduleJobDepends(fence, function, userData, dependsOn, flags);
}
inline void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc combine = nullptr, uint32_t flags = 0)
{
    GetJobQueue().ScheduleJobForEach(fence, function, userData, count, combine, flags);
}
inline void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependsOn,
                                      JobFunc combine = nullptr, uint32_t flags = 0)
{
    GetJobQueue().ScheduleJobForEachDepends(fence, function, userData, count, dependsOn, combine, flags);
}
inline void ScheduleMultipleJobs(JobFence& fence, const JobInfo* jobs, uint32_t count, uint32_t flags = 0)
{
    GetJobQueue().ScheduleMultipleJobs(fence, jobs, count, flags);
}
inline void ScheduleMultipleJobsWithDependency(JobFence& fence, const JobInfo* jobs, uint32_t count, const JobFence& dependsOn, uint32_t flags = 0)
{
    GetJobQueue().ScheduleMultipleJobsWithDependency(fence, jobs, count, dependsOn, flags);
}
inline JobFence ScheduleMainThreadJob(JobFunc function, void* userData, const JobFence& dependsOn = JobFence())
{
    return GetJobQueue().ScheduleMainThreadJob(function, userData, dependsOn);
}

inline void SyncFence(JobFence& fence)
{
    if (fence.group)
        GetJobQueue().SyncFence(fence);
}
inline void WaitForFence(const JobFence& fence)
{
    if (fence.group)
        GetJobQueue().WaitForFence(fence);
}
inline bool IsFenceDone(const JobFence& fence) { return JobQueue::IsFenceDone(fence); }

// The player loop runs one main-thread group a frame.
void ExecuteMainThreadJobs();
// Helps the global queue with one ready job or one queued group.
void ExecuteOneJobQueueJob();

// The process-wide four-word random state the script-side random functions draw from:
// word 0 is the time in seconds, word i = word i-1 × 1812433253 + 1.
void SeedGlobalRandomState(uint32_t seconds);
// The start-up seed: ORVAN_RANDOM_SEED's value when it holds a 32-bit number, else the clock's seconds.
uint32_t StartupRandomSeed(const char* fixed, std::time_t now);
uint32_t* GetGlobalRandomState();

// Collects one-job groups and submits them together.
class BatchedJobScheduler
{
public:
    // maxJobs -2: the worker count (at least 1); -1: no limit.
    BatchedJobScheduler(uint32_t flags, int maxJobs, JobQueue* queue = nullptr);
    ~BatchedJobScheduler();
    BatchedJobScheduler(const BatchedJobScheduler&) = delete;
    BatchedJobScheduler& operator=(const BatchedJobScheduler&) = delete;

    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn);
    void ScheduleJob(JobFence& fence, JobFunc function, void* userData) { ScheduleJob(fence, function, userData, m_DefaultDependency); }
    void Kick();
    void SetDefaultDependency(const JobFence& fence) { m_DefaultDependency = fence; }

private:
    JobQueue* m_Queue;
    uint32_t m_Flags;
    int m_MaxJobs;
    JobFence m_DefaultDependency;
    JobGroup* m_First;
    JobGroup* m_Last;
    uint32_t m_Count;
};

// Fences of several for-each groups, waited for by one scheduled job that stands for all of them.
struct JobFenceList
{
    uint32_t capacity;
    uint32_t count;
    uint32_t scheduled;
    uint32_t reserved;
    JobQueue* queue;
    void* padding;
    JobFence fences[1];

    // Syncs what the slot held, then makes a list in TempJobAlloc memory (capacity × 16 + 32 bytes).
    static JobFenceList* Create(JobFence& slot, uint32_t capacity, JobQueue* queue = nullptr);
    static void AddJobForEach(JobFenceList* list, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependsOn,
                              JobFunc combine = nullptr, uint32_t flags = 0);
    // The slot then holds the fence of the job that waits for every listed fence and frees the list.
    static void ScheduleWaitAll(JobFenceList* list, JobFence& slot, uint32_t flags = 0);
};
static_assert(sizeof(JobFenceList) == 32 + sizeof(JobFence));
