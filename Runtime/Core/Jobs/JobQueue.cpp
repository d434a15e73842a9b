#include "Runtime/Core/Jobs/JobQueue.h"

#include "Runtime/Core/Jobs/JobRanges.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/LockFreeStack.h"
#include "Runtime/Core/Threads/Mutex.h"

// A job, or a wake-up marker of a waiting thread (no group; the function signals
// the semaphore given as user data).
struct JobRecord
{
    JobRecord* next;
    union
    {
        JobFunc single;
        JobForEachFunc forEach;
    } function;
    void* userData;
    uint32_t index;   // bit 31: for-each job, called with the low 31 bits
    JobGroup* group;
};

// Header {pointer, version}: created {first job, V}; released {parked records, V + 1};
// complete {null, V + 2}. Created versions are even.
struct alignas(16) JobGroup
{
    AtomicWord2 header;
    std::atomic<uint32_t> count;   // jobs left (+1 for a combine); bit 31 while in a queue
    uint32_t jobCount;
    JobRecord* firstJob;           // kept for main-thread groups, which only the main thread runs
    JobRecord* lastJob;
    JobFunc combine;
    void* combineData;
    LockFreeQueueNode* node;
    std::atomic<JobGroup*> dependency;
    std::atomic<uint64_t> dependencyVersion;
    std::atomic<int32_t> type;
};

namespace
{
    constexpr uint32_t kQueuedFlag = 0x80000000u;
    constexpr uint32_t kForEachFlag = 0x80000000u;
    constexpr int32_t kSemaphoreFloor = -2147483647;

    // Free group nodes (each still carrying its group in payload word 0) and free
    // records, shared by every queue. The last queue to shut down frees them.
    Mutex& PoolMutex()
    {
        static Mutex mutex;
        return mutex;
    }
    LockFreeStack* s_GroupNodePool = nullptr;
    LockFreeStack* s_RecordPool = nullptr;
    int s_PoolUsers = 0;

    JobGroup* NewGroup();
    void RecycleGroup(JobGroup* group);

    // Made when the first queue starts. How many groups and records are out at once
    // depends on timing: jobs a worker took but has not run keep theirs, and so do groups
    // no worker has dequeued yet. Grown on demand, the pools would reach the heap on the
    // scheduling thread whenever the workers lag further behind than they did before.
    constexpr int kReservedRecords = 1024;
    constexpr int kReservedGroups = 256;

    void AcquirePools()
    {
        MutexLock lock(PoolMutex());
        if (s_PoolUsers++ == 0)
        {
            s_GroupNodePool = CreateLockFreeStack();
            s_RecordPool = CreateLockFreeStack();
            for (int i = 0; i < kReservedRecords; ++i)
                Push(s_RecordPool, AllocateMemory(sizeof(JobRecord), 16, kMemThread, 0, "", __LINE__));
            for (int i = 0; i < kReservedGroups; ++i)
                RecycleGroup(NewGroup());
        }
    }

    void ReleasePools()
    {
        MutexLock lock(PoolMutex());
        if (--s_PoolUsers != 0)
            return;
        for (void* n = PopAll(s_GroupNodePool); n;)
        {
            LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(n);
            n = GetNodeNext(n);
            JobGroup* group = static_cast<JobGroup*>(GetPayload(node, 0));
            group->~JobGroup();
            FreeMemory(group, kMemThread);
            DestroyLockFreeQueueNode(node);
        }
        for (void* r = PopAll(s_RecordPool); r;)
        {
            void* next = GetNodeNext(r);
            FreeMemory(r, kMemThread);
            r = next;
        }
        DestroyLockFreeStack(s_GroupNodePool);
        DestroyLockFreeStack(s_RecordPool);
        s_GroupNodePool = s_RecordPool = nullptr;
    }

    JobRecord* AllocateRecord()
    {
        if (void* r = Pop(s_RecordPool))
            return static_cast<JobRecord*>(r);
        return static_cast<JobRecord*>(AllocateMemory(sizeof(JobRecord), 16, kMemThread, 0, "", __LINE__));
    }

    void FreeRecord(JobRecord* record) { Push(s_RecordPool, record); }

    JobGroup* NewGroup()
    {
        JobGroup* group = new (AllocateMemory(sizeof(JobGroup), 16, kMemThread, 0, "", __LINE__)) JobGroup();
        group->header.lo = nullptr;
        group->header.hi = 0;
        group->count.store(0, std::memory_order_relaxed);
        group->jobCount = 0;
        group->firstJob = group->lastJob = nullptr;
        group->combine = nullptr;
        group->combineData = nullptr;
        group->dependency.store(nullptr, std::memory_order_relaxed);
        group->dependencyVersion.store(0, std::memory_order_relaxed);
        group->type.store(JobQueue::kGroupQueued, std::memory_order_relaxed);
        group->node = CreateLockFreeQueueNode();
        SetPayload(group->node, 0, group);
        return group;
    }

    void RecycleGroup(JobGroup* group) { Push(s_GroupNodePool, group->node); }

    uint64_t LoadVersion(JobGroup* group)
    {
        // The acquire on the first word pairs with the 128-bit compare-and-swap, which
        // ThreadSanitizer tracks at the header's start address.
        (void)__atomic_load_n(&group->header.lo, __ATOMIC_ACQUIRE);
        return __atomic_load_n(&group->header.hi, __ATOMIC_ACQUIRE);
    }

    bool IsGroupComplete(JobGroup* group, uint64_t version)
    {
        uint64_t now = LoadVersion(group);
        return now != version - 2 && now != version - 1;
    }

    // Takes the jobs of a group that still holds them at the given (even) version.
    JobRecord* TakeJobs(JobGroup* group, uint64_t createdVersion)
    {
        AtomicWord2 seen = AtomicLoad2Relaxed(&group->header);
        for (;;)
        {
            if (seen.hi != createdVersion || seen.lo == nullptr)
                return nullptr;
            if (AtomicCompareExchange2(&group->header, seen, AtomicWord2{nullptr, createdVersion + 1}))
                return static_cast<JobRecord*>(seen.lo);
        }
    }

    // The same for a group in a queue, whatever even version it was created at.
    JobRecord* TakeQueuedJobs(JobGroup* group, uint64_t& createdVersion)
    {
        AtomicWord2 seen = AtomicLoad2Relaxed(&group->header);
        for (;;)
        {
            if ((seen.hi & 1) != 0 || seen.lo == nullptr)
                return nullptr;
            if (AtomicCompareExchange2(&group->header, seen, AtomicWord2{nullptr, seen.hi + 1}))
            {
                createdVersion = seen.hi;
                return static_cast<JobRecord*>(seen.lo);
            }
        }
    }

    void SignalSemaphoreJob(void* semaphore) { static_cast<Semaphore*>(semaphore)->Signal(); }

    // The calling thread's own semaphore for parking on a running group; in place, so
    // that the first park (which only a slow job brings) takes nothing from the heap.
    thread_local Semaphore t_WaitSemaphore;
}

// ---------------------------------------------------------------------------

void JobQueue::WorkerSemaphore::Release(int32_t n)
{
    int32_t old = count.load(std::memory_order_relaxed);
    int32_t now;
    do
    {
        now = std::min(old + n, maximum);
        if (now < old)
            now = old;
    } while (!count.compare_exchange_weak(old, now, std::memory_order_acq_rel, std::memory_order_relaxed));
    // Every negative unit passed is a sleeping worker.
    if (old < 0)
    {
        int32_t wakes = std::min(-old, now - old);
        for (int32_t i = 0; i < wakes; ++i)
            semaphore.Signal();
    }
}

void JobQueue::WorkerSemaphore::Wait()
{
    int32_t old = count.load(std::memory_order_relaxed);
    do
    {
        if (old <= kSemaphoreFloor)
            return;
    } while (!count.compare_exchange_weak(old, old - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    if (old <= 0)
        semaphore.WaitForSignal();
}

// ---------------------------------------------------------------------------

int JobQueue::ComputeWorkerCount(int processorCount)
{
    return std::clamp(processorCount - 1, 0, kMaxWorkers);
}

JobQueue::JobQueue(int workerCount, size_t tempAllocatorSize, int processorHint, const char* queueName, const char* threadName,
                   int32_t workerPriority)
    : m_WorkerCount(std::clamp(workerCount, 0, kMaxWorkers))
    , m_Workers(nullptr)
    , m_ShutDown(false)
    , m_QueueName(queueName)
{
    AcquirePools();
    m_ReadyJobs = CreateLockFreeStack();
    m_GroupQueue = CreateLockFreeQueue();
    m_MainThreadQueue = CreateLockFreeQueue();
    m_Sentinel = NewGroup();
    m_WorkerSemaphore.maximum = m_WorkerCount;

    if (m_WorkerCount > 0)
    {
        m_Workers = static_cast<Thread*>(AllocateMemory(sizeof(Thread) * m_WorkerCount, alignof(Thread) > 16 ? alignof(Thread) : 16, kMemThread, 0, "", __LINE__));
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            Thread* worker = new (&m_Workers[i]) Thread();
            worker->SetName(threadName);
            worker->SetTempAllocatorSize(tempAllocatorSize);
            worker->SetPriority(workerPriority);
        }
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            int32_t mask = processorHint < 0 ? -1 : int32_t(1u << ((processorHint + i) % 32));
            m_Workers[i].Run(&WorkerLoop, this, 0, mask);
        }
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitAtOnce);
}

void JobQueue::SetThreadPriority(int32_t priority)
{
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].SetPriority(priority);
}

void JobQueue::Shutdown(QuitMode mode)
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;

    m_QuitMode.store(mode, std::memory_order_seq_cst);
    m_WorkerSemaphore.Release(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].WaitForExit(true);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].~Thread();
    if (m_Workers)
        FreeMemory(m_Workers, kMemThread);
    m_Workers = nullptr;
    m_WorkerCount = 0;

    while (ExecuteMainThreadJobs())
    {
    }

    // Work that never ran: its records go back to the pool; groups still in a queue are dropped.
    for (void* r = PopAll(m_ReadyJobs); r;)
    {
        void* next = GetNodeNext(r);
        FreeRecord(static_cast<JobRecord*>(r));
        r = next;
    }
    // A group stays queued after a waiting thread has taken and run its jobs,
    // until someone dequeues it; with no workers left that is this loop, which
    // hands the group (and the records of any jobs it still holds) back to the pools.
    while (LockFreeQueueNode* node = Dequeue(m_GroupQueue))
    {
        JobGroup* group = static_cast<JobGroup*>(GetPayload(node, 0));
        group->node = node;
        uint64_t version;
        for (JobRecord* r = TakeQueuedJobs(group, version); r;)
        {
            JobRecord* next = static_cast<JobRecord*>(GetNodeNext(r));
            FreeRecord(r);
            r = next;
        }
        group->count.store(0, std::memory_order_relaxed);
        RecycleGroup(group);
    }

    RecycleGroup(m_Sentinel);
    DestroyLockFreeStack(m_ReadyJobs);
    DestroyLockFreeQueue(m_GroupQueue);
    DestroyLockFreeQueue(m_MainThreadQueue);
    ReleasePools();
}

int JobQueue::ComputeJobRangeCount(uint32_t count, uint32_t minItemsPerJob) const
{
    return ComputeJobRangeCountForWorkers(count, minItemsPerJob, m_WorkerCount);
}

bool JobQueue::IsRealDependency(const JobGroup* group) const
{
    return group != nullptr && group != m_Sentinel;
}

void JobQueue::WakeWorkers(uint32_t jobs)
{
    int32_t n = int32_t(std::min<uint32_t>(jobs, uint32_t(m_WorkerCount)));
    if (n > 0)
        m_WorkerSemaphore.Release(n);
}

// ---------------------------------------------------------------------------
// Creating and submitting groups

JobGroup* JobQueue::CreateGroup(uint32_t jobCount, const JobFence& dependsOn, JobFunc combine, void* combineData)
{
    JobGroup* group = nullptr;
    for (;;)
    {
        if (void* node = Pop(s_GroupNodePool))
        {
            group = static_cast<JobGroup*>(GetPayload(static_cast<LockFreeQueueNode*>(node), 0));
            group->node = static_cast<LockFreeQueueNode*>(node);
            break;
        }
        // A group whose jobs a waiting thread ran stays in the group queue until it is
        // dequeued; while the workers get no processor time those pile up, so take them
        // back here before growing the pool.
        if (!ReleaseQueuedGroup())
        {
            group = NewGroup();
            break;
        }
    }

    JobGroup* dependency = dependsOn.group;
    uint64_t dependencyVersion = dependsOn.version;
    if (dependency && IsGroupComplete(dependency, dependencyVersion))
        dependency = nullptr;
    group->dependency.store(dependency, std::memory_order_relaxed);
    group->dependencyVersion.store(dependencyVersion, std::memory_order_relaxed);
    group->combine = combine;
    group->combineData = combineData;
    group->jobCount = jobCount;
    group->type.store(kGroupQueued, std::memory_order_relaxed);

    JobRecord* first = nullptr;
    JobRecord* previous = nullptr;
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        JobRecord* record = AllocateRecord();
        record->group = group;
        record->index = 0;
        record->userData = nullptr;
        record->function.single = nullptr;
        SetNodeNext(record, nullptr);
        if (previous)
            SetNodeNext(previous, record);
        else
            first = record;
        previous = record;
    }
    group->firstJob = first;
    group->lastJob = previous;
    group->count.store(jobCount + (combine ? 1 : 0), std::memory_order_relaxed);
    return group;
}

void JobQueue::SetGroupJob(JobGroup* group, uint32_t index, JobFunc function, void* userData)
{
    JobRecord* record = group->firstJob;
    for (uint32_t i = 0; i < index; ++i)
        record = static_cast<JobRecord*>(GetNodeNext(record));
    record->function.single = function;
    record->userData = userData;
    record->index = 0;
}

JobFence JobQueue::PublishGroup(JobGroup* group)
{
    // Until now the group was this thread's alone.
    uint64_t version = LoadVersion(group);
    AtomicStore2(&group->header, AtomicWord2{group->firstJob, version});
    return JobFence{group, version + 2};
}

void JobQueue::MarkGroupQueued(JobGroup* group)
{
    group->count.fetch_or(kQueuedFlag, std::memory_order_relaxed);
}

void JobQueue::LinkGroupNodes(JobGroup* group, JobGroup* next)
{
    __atomic_store_n(&group->node->next, next ? next->node : nullptr, __ATOMIC_RELAXED);
}

JobFence JobQueue::SubmitGroup(JobGroup* group, GroupType type)
{
    uint32_t jobs = group->jobCount;
    if (jobs == 0)
    {
        RecycleGroup(group);
        return JobFence();
    }
    JobFence fence = PublishGroup(group);
    uint64_t version = fence.version - 2;

    m_PendingJobs.fetch_add(int32_t(jobs), std::memory_order_relaxed);
    group->type.store(type, std::memory_order_relaxed);

    if (type == kGroupReleased)
    {
        if (JobRecord* first = TakeJobs(group, version))
            ReleaseTakenJobs(group, first);
    }
    else if (type == kGroupMainThread)
    {
        // Released at once so that other groups can wait on it, but its jobs stay
        // with the group for the main thread.
        TakeJobs(group, version);
        group->count.fetch_or(kQueuedFlag, std::memory_order_relaxed);
        Enqueue(m_MainThreadQueue, group->node);
        return fence;
    }
    else
    {
        group->count.fetch_or(kQueuedFlag, std::memory_order_relaxed);
        Enqueue(m_GroupQueue, group->node);
        // One worker per queued group: the one that takes it releases its other jobs,
        // which wakes as many more as there are jobs for them.
        WakeWorkers(1);
    }
    // Released jobs woke their workers as they were pushed.
    return fence;
}

void JobQueue::EnqueueGroupChain(JobGroup* first, JobGroup* last, uint32_t groupCount, uint32_t jobCount)
{
    m_PendingJobs.fetch_add(int32_t(jobCount), std::memory_order_relaxed);
    EnqueueRange(m_GroupQueue, first->node, last->node);
    WakeWorkers(std::min(groupCount, jobCount));
}

// ---------------------------------------------------------------------------
// Releasing jobs

void JobQueue::PushReady(JobRecord* first, JobRecord* last, uint32_t count)
{
    PushRange(m_ReadyJobs, first, last);
    // One worker now; a worker that takes a job while more wait wakes the next, so the
    // awake workers grow with the work, and a small batch its caller finishes itself
    // does not wake (and set spinning) a worker for every job.
    WakeWorkers(count > 0 ? 1 : 0);
}

void JobQueue::ReleaseTakenJobs(JobGroup* group, JobRecord* first)
{
    JobGroup* dependency = group->dependency.load(std::memory_order_relaxed);
    if (IsRealDependency(dependency))
        AttachToDependency(dependency, group->dependencyVersion.load(std::memory_order_relaxed), first, group->lastJob, group->jobCount);
    else
        PushReady(first, group->lastJob, group->jobCount);
}

void JobQueue::AttachToDependency(JobGroup* dependency, uint64_t version, JobRecord* first, JobRecord* last, uint32_t count)
{
    for (;;)
    {
        if (!IsRealDependency(dependency))
        {
            PushReady(first, last, count);
            return;
        }
        AtomicWord2 seen = AtomicLoad2Relaxed(&dependency->header);
        bool walkOn = false;
        for (;;)
        {
            if (seen.hi == version - 2 && seen.lo != nullptr)
            {
                // Not released yet: take its jobs, park ours on it, and carry its jobs
                // on toward its own dependency.
                SetNodeNext(last, nullptr);
                if (AtomicCompareExchange2(&dependency->header, seen, AtomicWord2{first, version - 1}))
                {
                    first = static_cast<JobRecord*>(seen.lo);
                    last = dependency->lastJob;
                    count = dependency->jobCount;
                    JobGroup* next = dependency->dependency.load(std::memory_order_relaxed);
                    version = dependency->dependencyVersion.load(std::memory_order_relaxed);
                    dependency = next;
                    walkOn = true;
                    break;
                }
            }
            else if (seen.hi == version - 2)
            {
                // Not published yet: fences are only handed out afterwards, so this is
                // a read that raced the publication.
                SpinWait();
                seen = AtomicLoad2Relaxed(&dependency->header);
            }
            else if (seen.hi == version - 1)
            {
                // Running: park the list on it, leaving the version as it is.
                SetNodeNext(last, seen.lo);
                if (AtomicCompareExchange2(&dependency->header, seen, AtomicWord2{first, seen.hi}))
                    return;
            }
            else
            {
                PushReady(first, last, count);
                return;
            }
        }
        if (!walkOn)
            return;
    }
}

// ---------------------------------------------------------------------------
// Running jobs

void JobQueue::ExecuteReadyJob(JobRecord* record)
{
    uint64_t version = (LoadVersion(record->group) | 1) + 1;
    ExecuteJob(record, version, 1);
}

void JobQueue::ExecuteJob(JobRecord* record, uint64_t completionVersion, uint32_t decrement)
{
    m_PendingJobs.fetch_sub(1, std::memory_order_relaxed);
    JobGroup* group = record->group;

    JobGroup* dependency = group->dependency.load(std::memory_order_relaxed);
    if (IsRealDependency(dependency))
    {
        uint64_t dependencyVersion = group->dependencyVersion.load(std::memory_order_relaxed);
        if (!IsGroupComplete(dependency, dependencyVersion))
            WaitForDependency(dependency, dependencyVersion);
    }

    if (record->index & kForEachFlag)
        record->function.forEach(record->userData, record->index & ~kForEachFlag);
    else
        record->function.single(record->userData);

    JobFunc combine = group->combine;
    void* combineData = group->combineData;
    uint32_t now = group->count.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if (combine && (now & ~kQueuedFlag) == 1)
    {
        combine(combineData);
        now = group->count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    if ((now & ~kQueuedFlag) == 0)
    {
        CompleteGroup(group, completionVersion);
        if (now == 0)
            RecycleGroup(group);
    }
    FreeRecord(record);
}

void JobQueue::CompleteGroup(JobGroup* group, uint64_t completionVersion)
{
    AtomicWord2 seen = AtomicLoad2Relaxed(&group->header);
    while (!AtomicCompareExchange2(&group->header, seen, AtomicWord2{nullptr, completionVersion}))
    {
    }
    // Wake the parked waiters; release the parked jobs of dependent groups in one step.
    JobRecord* first = nullptr;
    JobRecord* last = nullptr;
    uint32_t count = 0;
    for (JobRecord* record = static_cast<JobRecord*>(seen.lo); record;)
    {
        JobRecord* next = static_cast<JobRecord*>(GetNodeNext(record));
        if (record->group == nullptr)
        {
            record->function.single(record->userData);
            FreeRecord(record);
        }
        else
        {
            SetNodeNext(record, first);
            if (!first)
                last = record;
            first = record;
            ++count;
        }
        record = next;
    }
    if (first)
        PushReady(first, last, count);
}

void JobQueue::ClearQueuedFlag(JobGroup* group)
{
    uint32_t now = group->count.fetch_sub(kQueuedFlag, std::memory_order_acq_rel) - kQueuedFlag;
    if (now != 0)
        return;
    // The last job may still be completing the header.
    while (LoadVersion(group) & 1)
        SpinWait();
    RecycleGroup(group);
}

void JobQueue::WaitForDependency(JobGroup* dependency, uint64_t version)
{
    if (JobRecord* first = TakeJobs(dependency, version - 2))
        ReleaseTakenJobs(dependency, first);
    while (!IsGroupComplete(dependency, version))
    {
        if (JobRecord* record = static_cast<JobRecord*>(Pop(m_ReadyJobs)))
            ExecuteReadyJob(record);
        else if (m_WorkerCount == 0 && ProcessQueuedGroupInline())
            continue;
        else
            SpinWait();
    }
}

bool JobQueue::ProcessQueuedGroup()
{
    LockFreeQueueNode* node = Dequeue(m_GroupQueue);
    if (!node)
        return false;
    JobGroup* group = static_cast<JobGroup*>(GetPayload(node, 0));
    group->node = node;

    uint64_t version;
    JobRecord* first = TakeQueuedJobs(group, version);
    if (!first)
    {
        ClearQueuedFlag(group);
        return true;
    }
    JobGroup* dependency = group->dependency.load(std::memory_order_relaxed);
    if (IsRealDependency(dependency))
    {
        AttachToDependency(dependency, group->dependencyVersion.load(std::memory_order_relaxed), first, group->lastJob, group->jobCount);
        ClearQueuedFlag(group);
        return true;
    }
    if (JobRecord* rest = static_cast<JobRecord*>(GetNodeNext(first)))
        PushReady(rest, group->lastJob, group->jobCount - 1);
    ExecuteJob(first, version + 2, kQueuedFlag + 1);
    return true;
}

bool JobQueue::ReleaseQueuedGroup()
{
    LockFreeQueueNode* node = Dequeue(m_GroupQueue);
    if (!node)
        return false;
    JobGroup* group = static_cast<JobGroup*>(GetPayload(node, 0));
    group->node = node;
    uint64_t version;
    // Jobs not yet taken go where a worker taking the group would put them.
    if (JobRecord* first = TakeQueuedJobs(group, version))
        ReleaseTakenJobs(group, first);
    ClearQueuedFlag(group);
    return true;
}

bool JobQueue::ProcessQueuedGroupInline()
{
    LockFreeQueueNode* node = Dequeue(m_GroupQueue);
    if (!node)
        return false;
    JobGroup* group = static_cast<JobGroup*>(GetPayload(node, 0));
    group->node = node;
    uint64_t version;
    // The dependency is honoured when the jobs run.
    if (JobRecord* first = TakeQueuedJobs(group, version))
        PushRange(m_ReadyJobs, first, group->lastJob);
    ClearQueuedFlag(group);
    return true;
}

bool JobQueue::ExecuteMainThreadJobs()
{
    LockFreeQueueNode* node = Dequeue(m_MainThreadQueue);
    if (!node)
        return false;
    JobGroup* group = static_cast<JobGroup*>(GetPayload(node, 0));
    group->node = node;
    uint64_t completion = LoadVersion(group) + 1;
    for (JobRecord* record = group->firstJob; record;)
    {
        JobRecord* next = record == group->lastJob ? nullptr : static_cast<JobRecord*>(GetNodeNext(record));
        ExecuteJob(record, completion, 1);
        record = next;
    }
    ClearQueuedFlag(group);
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    if (JobRecord* record = static_cast<JobRecord*>(Pop(m_ReadyJobs)))
    {
        if (!IsEmpty(m_ReadyJobs))
            WakeWorkers(1);
        ExecuteReadyJob(record);
        return true;
    }
    return ProcessQueuedGroup();
}

void* JobQueue::WorkerLoop(void* data)
{
    JobQueue* queue = static_cast<JobQueue*>(data);
    queue->m_AwakeWorkers.fetch_add(1, std::memory_order_relaxed);
    while (queue->m_QuitMode.load(std::memory_order_acquire) != kQuitAtOnce)
    {
        if (queue->ExecuteOneJob())
            continue;
        if (queue->m_QuitMode.load(std::memory_order_acquire) == kQuitWhenIdle)
            break;
        // Spin a little before blocking: work often follows work, and a wake-up
        // through the semaphore costs far more than a short spin.
        if (queue->SpinForWork())
            continue;
        if (queue->m_PendingJobs.load(std::memory_order_relaxed) < queue->m_AwakeWorkers.load(std::memory_order_relaxed))
        {
            queue->m_AwakeWorkers.fetch_sub(1, std::memory_order_relaxed);
            queue->m_WorkerSemaphore.Wait();
            queue->m_AwakeWorkers.fetch_add(1, std::memory_order_relaxed);
        }
        else
            Thread::Sleep(0);
    }
    queue->m_AwakeWorkers.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
}

bool JobQueue::SpinForWork()
{
    if (m_SpinningWorkers.fetch_add(1, std::memory_order_relaxed) >= kMaxSpinningWorkers)
    {
        m_SpinningWorkers.fetch_sub(1, std::memory_order_relaxed);
        return !IsEmpty(m_ReadyJobs) || !IsEmpty(m_GroupQueue) || m_QuitMode.load(std::memory_order_relaxed) != kQuitRun;
    }
    // By time, not by count: a pause lasts from a few to a hundred cycles by processor.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kWorkerSpinMicroseconds);
    bool found = false;
    for (int i = 0; !found; ++i)
    {
        if (!IsEmpty(m_ReadyJobs) || !IsEmpty(m_GroupQueue) || m_QuitMode.load(std::memory_order_relaxed) != kQuitRun)
            found = true;
        else if ((i & 31) == 31 && std::chrono::steady_clock::now() >= until)
            break;
        else
            SpinWait();
    }
    m_SpinningWorkers.fetch_sub(1, std::memory_order_relaxed);
    return found;
}

// ---------------------------------------------------------------------------
// Waiting

void JobQueue::ParkAndWait(JobGroup* group, uint64_t version)
{
    Semaphore* semaphore = &t_WaitSemaphore;
    JobRecord* marker = AllocateRecord();
    marker->function.single = &SignalSemaphoreJob;
    marker->userData = semaphore;
    marker->group = nullptr;
    marker->index = 0;
    AtomicWord2 seen = AtomicLoad2Relaxed(&group->header);
    for (;;)
    {
        if (seen.hi != version - 1)
        {
            FreeRecord(marker);
            return;
        }
        SetNodeNext(marker, seen.lo);
        if (AtomicCompareExchange2(&group->header, seen, AtomicWord2{marker, seen.hi}))
            break;
    }
    semaphore->WaitForSignal();
}

void JobQueue::WaitForGroup(JobGroup* group, uint64_t version, bool serveMainThreadQueue)
{
    if (!group || IsGroupComplete(group, version))
        return;
    bool mainThread = Thread::CurrentThreadIsMainThread();

    if (group->type.load(std::memory_order_relaxed) == kGroupMainThread)
    {
        while (!IsGroupComplete(group, version))
        {
            if (mainThread)
            {
                if (!ExecuteMainThreadJobs())
                    SpinWait();
            }
            else if (JobRecord* record = static_cast<JobRecord*>(Pop(m_ReadyJobs)))
                ExecuteReadyJob(record);
            else
                SpinWait();
        }
        return;
    }

    // Still waiting in the group queue: release it here and run its first job.
    if (JobRecord* first = TakeJobs(group, version - 2))
    {
        JobGroup* dependency = group->dependency.load(std::memory_order_relaxed);
        if (IsRealDependency(dependency))
            AttachToDependency(dependency, group->dependencyVersion.load(std::memory_order_relaxed), first, group->lastJob, group->jobCount);
        else
        {
            if (JobRecord* rest = static_cast<JobRecord*>(GetNodeNext(first)))
                PushReady(rest, group->lastJob, group->jobCount - 1);
            ExecuteJob(first, version, 1);
        }
    }

    while (!IsGroupComplete(group, version))
    {
        if (mainThread && serveMainThreadQueue)
            ExecuteMainThreadJobs();
        if (JobRecord* record = static_cast<JobRecord*>(Pop(m_ReadyJobs)))
        {
            ExecuteReadyJob(record);
            continue;
        }
        if (m_WorkerCount == 0 && ProcessQueuedGroupInline())
            continue;
        if (!mainThread)
        {
            SpinWait();
            continue;
        }
        // The last jobs are running elsewhere: spin briefly, then park.
        bool changed = false;
        for (int i = 0; i < kWaitSpinCount && !changed; ++i)
        {
            SpinWait();
            changed = IsGroupComplete(group, version) || !IsEmpty(m_ReadyJobs);
        }
        if (!changed)
            ParkAndWait(group, version);
    }
}

void JobQueue::SyncFence(JobFence& fence)
{
    WaitForGroup(fence.group, fence.version, false);
    fence.Clear();
}

void JobQueue::WaitForFence(const JobFence& fence)
{
    WaitForGroup(fence.group, fence.version, false);
}

bool JobQueue::IsFenceDone(const JobFence& fence)
{
    return fence.group == nullptr || IsGroupComplete(fence.group, fence.version);
}

// ---------------------------------------------------------------------------
// Scheduling entry points

void JobQueue::ScheduleJob(JobFence& fence, JobFunc function, void* userData, uint32_t flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void JobQueue::ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, uint32_t flags)
{
    JobInfo job{function, userData};
    ScheduleMultipleJobsWithDependency(fence, &job, 1, dependsOn, flags);
}

void JobQueue::ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc combine, uint32_t flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), combine, flags);
}

void JobQueue::ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependsOn,
                                         JobFunc combine, uint32_t flags)
{
    if (fence.group)
        SyncFence(fence);
    if (count == 0)
    {
        fence.Clear();
        return;
    }
    JobGroup* group = CreateGroup(count, dependsOn, combine, userData);
    uint32_t i = 0;
    for (JobRecord* record = group->firstJob; record; record = static_cast<JobRecord*>(GetNodeNext(record)), ++i)
    {
        record->function.forEach = function;
        record->userData = userData;
        record->index = i | kForEachFlag;
    }
    fence = SubmitGroup(group, (flags & kJobScheduleReleaseAtOnce) ? kGroupReleased : kGroupQueued);
}

void JobQueue::ScheduleMultipleJobs(JobFence& fence, const JobInfo* jobs, uint32_t count, uint32_t flags)
{
    ScheduleMultipleJobsWithDependency(fence, jobs, count, JobFence(), flags);
}

void JobQueue::ScheduleMultipleJobsWithDependency(JobFence& fence, const JobInfo* jobs, uint32_t count, const JobFence& dependsOn, uint32_t flags)
{
    if (count == 0)
        return;
    if (fence.group)
        SyncFence(fence);
    JobGroup* group = CreateGroup(count, dependsOn, nullptr, nullptr);
    uint32_t i = 0;
    for (JobRecord* record = group->firstJob; record; record = static_cast<JobRecord*>(GetNodeNext(record)), ++i)
    {
        record->function.single = jobs[i].function;
        record->userData = jobs[i].userData;
        record->index = 0;
    }
    fence = SubmitGroup(group, (flags & kJobScheduleReleaseAtOnce) ? kGroupReleased : kGroupQueued);
}

JobFence JobQueue::ScheduleMainThreadJob(JobFunc function, void* userData, const JobFence& dependsOn)
{
    JobGroup* group = CreateGroup(1, dependsOn, nullptr, nullptr);
    group->firstJob->function.single = function;
    group->firstJob->userData = userData;
    return SubmitGroup(group, kGroupMainThread);
}
