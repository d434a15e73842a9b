#pragma once
// A pool of worker threads running short jobs, scheduled in groups. A thread
// that waits for a group runs queued jobs itself instead of only blocking.
// The main job system, the background workers and later the web-request and
// analytics schedulers are all instances of this class.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

struct JobRecord;
struct LockFreeStack;
struct LockFreeQueue;
struct LockFreeQueueNode;

class JobQueue
{
public:
    enum QuitMode { kQuitRun = 0, kQuitAtOnce = 1, kQuitWhenIdle = 2 };
    enum GroupType { kGroupQueued = 0, kGroupReleased = 1, kGroupMainThread = 4 };
    static constexpr int kMaxWorkers = 128;

    // processorHint < 0: workers may run on any processor.
    JobQueue(int workerCount, size_t tempAllocatorSize, int processorHint, const char* queueName, const char* threadName,
             int32_t workerPriority = kNormalPriority);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Workers for this machine: one fewer than the processors, at most 128, none on one processor.
    static int ComputeWorkerCount(int processorCount);

    // Scheduling. When `fence` still holds a group, that group is waited for first;
    // on return it holds the new group's fence (null when nothing was scheduled).
    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, uint32_t flags = 0);
    void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, uint32_t flags = 0);
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc combine = nullptr, uint32_t flags = 0);
    void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependsOn,
                                   JobFunc combine = nullptr, uint32_t flags = 0);
    void ScheduleMultipleJobs(JobFence& fence, const JobInfo* jobs, uint32_t count, uint32_t flags = 0);
    void ScheduleMultipleJobsWithDependency(JobFence& fence, const JobInfo* jobs, uint32_t count, const JobFence& dependsOn, uint32_t flags = 0);
    // A job that only the main thread runs (ExecuteMainThreadJobs, or a main-thread wait).
    JobFence ScheduleMainThreadJob(JobFunc function, void* userData, const JobFence& dependsOn = JobFence());

    // Waiting.
    void WaitForGroup(JobGroup* group, uint64_t version, bool serveMainThreadQueue);
    void SyncFence(JobFence& fence);
    void WaitForFence(const JobFence& fence);
    static bool IsFenceDone(const JobFence& fence);

    // Runs one group of the main-thread queue; false when there was none.
    bool ExecuteMainThreadJobs();
    // Runs one ready job or releases one queued group; false when there was nothing.
    bool ExecuteOneJob();

    int GetWorkerCount() const { return m_WorkerCount; }
    const char* GetName() const { return m_QueueName; }
    void SetThreadPriority(int32_t priority);
    // Stops the workers (kQuitAtOnce or kQuitWhenIdle) and frees the queue's state. Runs once.
    void Shutdown(QuitMode mode);

    // min(2 × workers + 2, ceil(count / minItemsPerJob), 16); 1 without workers.
    int ComputeJobRangeCount(uint32_t count, uint32_t minItemsPerJob) const;

    // Used by BatchedJobScheduler.
    JobGroup* CreateGroup(uint32_t jobCount, const JobFence& dependsOn, JobFunc combine, void* combineData);
    void SetGroupJob(JobGroup* group, uint32_t index, JobFunc function, void* userData);
    JobFence SubmitGroup(JobGroup* group, GroupType type);
    JobFence PublishGroup(JobGroup* group);
    void MarkGroupQueued(JobGroup* group);
    void EnqueueGroupChain(JobGroup* first, JobGroup* last, uint32_t groupCount, uint32_t jobCount);
    static void LinkGroupNodes(JobGroup* group, JobGroup* next);

private:
    struct WorkerSemaphore
    {
        std::atomic<int32_t> count{0};
        int32_t maximum = 0;
        Semaphore semaphore;
        void Release(int32_t n);
        void Wait();
    };

    // An idle worker spins this long before it sleeps (work often follows work, and a
    // wake-up costs more than a short spin), and only this many spin at once: the rest
    // sleep at once, so a pool of idle workers does not burn the cores between frames.
    static constexpr int kWorkerSpinMicroseconds = 5;
    static constexpr int kMaxSpinningWorkers = 1;
    static constexpr int kWaitSpinCount = 2000;

    static void* WorkerLoop(void* self);
    bool SpinForWork();
    void WakeWorkers(uint32_t jobs);
    bool IsRealDependency(const JobGroup* group) const;

    void PushReady(JobRecord* first, JobRecord* last, uint32_t count);
    void ReleaseTakenJobs(JobGroup* group, JobRecord* first);
    void AttachToDependency(JobGroup* dependency, uint64_t dependencyVersion, JobRecord* first, JobRecord* last, uint32_t count);
    void ExecuteJob(JobRecord* record, uint64_t completionVersion, uint32_t decrement);
    void ExecuteReadyJob(JobRecord* record);
    void CompleteGroup(JobGroup* group, uint64_t completionVersion);
    void ClearQueuedFlag(JobGroup* group);
    void WaitForDependency(JobGroup* dependency, uint64_t version);
    bool ProcessQueuedGroup();
    bool ProcessQueuedGroupInline();
    bool ReleaseQueuedGroup();
    void ParkAndWait(JobGroup* group, uint64_t version);

    LockFreeStack* m_ReadyJobs;
    LockFreeQueue* m_GroupQueue;
    LockFreeQueue* m_MainThreadQueue;
    JobGroup* m_Sentinel;
    int m_WorkerCount;
    Thread* m_Workers;
    WorkerSemaphore m_WorkerSemaphore;
    std::atomic<int32_t> m_PendingJobs{0};
    std::atomic<int32_t> m_AwakeWorkers{0};
    std::atomic<int32_t> m_SpinningWorkers{0};
    std::atomic<int32_t> m_QuitMode{kQuitRun};
    bool m_ShutDown;
    const char* m_QueueName;
};
