/*
 * Holds the process-wide job queue and random state, and builds two helpers on top of a queue.
 * CreateJobSystem picks the worker count, makes the queue and seeds the random state; the free
 * functions then forward to that queue until DestroyJobSystem shuts it down. BatchedJobScheduler
 * links one-job groups into a chain and submits the chain in one go. JobFenceList gathers the
 * fences of several loops and hands its own memory to a final job, which waits for them and frees
 * it.
 */
#include "Runtime/Core/Jobs/JobSystem.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "Platform/Foundation/ProcessInfo.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

namespace
{
    JobQueue* s_JobQueue = nullptr;
    uint32_t s_RandomState[4];

    constexpr size_t kWorkerTempAllocatorSize = 262144;

    // ORVAN_JOB_WORKERS=N gives the queue N workers in place of one less than the processors: a run
    // pinned to one core still runs its jobs on workers, a shared machine can be given fewer.
    int WorkerCountFromEnvironment()
    {
        const int fromProcessors = JobQueue::ComputeWorkerCount(pal::GetProcessorCount());
        const char* text = std::getenv("ORVAN_JOB_WORKERS");
        if (!text || !*text)
            return fromProcessors;
        const int workers = ParseJobWorkerCount(text);
        if (workers >= 0)
            return workers;
        const std::string warning = std::string("ORVAN_JOB_WORKERS \"") + text + "\" is no count from 0 to " +
                                    std::to_string(JobQueue::kMaxWorkers) + "; the job system takes one worker fewer than the processors (" +
                                    std::to_string(fromProcessors) + ")";
        WarningString(warning.c_str());
        return fromProcessors;
    }
}

int ParseJobWorkerCount(const char* text)
{
    // A lone "0" passes as a count of zero workers; "007" and "00" are refused here because a
    // digit follows the zero.
    if (!text || !*text || (text[0] == '0' && text[1] != 0))
        return -1;
    int value = 0;
    for (const char* c = text; *c; ++c)
    {
        // Refused once past the most workers, so the value cannot overflow.
        if (*c < '0' || *c > '9' || value > JobQueue::kMaxWorkers)
            return -1;
        value = value * 10 + (*c - '0');
    }
    // The loop tests the value before it adds a digit, so one digit too many can get through:
    // "1289" passes at 128 and leaves as 1289. This last comparison refuses it.
    return value <= JobQueue::kMaxWorkers ? value : -1;
}

void CreateJobSystem(int workers)
{
    // Returning here also leaves the random state alone, so a repeated call does not restart the
    // draws.
    if (s_JobQueue)
        return;
    s_JobQueue = ORVAN_NEW(JobQueue, kMemThread)(workers < 0 ? WorkerCountFromEnvironment() : workers, kWorkerTempAllocatorSize, -1,
                                                 "Orvan Job System", "Worker Thread");
    SeedGlobalRandomState(StartupRandomSeed(std::getenv("ORVAN_RANDOM_SEED"), std::time(nullptr)));
}

uint32_t StartupRandomSeed(const char* fixed, std::time_t now)
{
    // A fixed seed makes a run's draws repeat, so a scripted run meets the same rolls each time.
    if (fixed && *fixed)
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(fixed, &end, 10);
        // strtoull by itself skips leading spaces and accepts a sign, so the first character must
        // be a digit. The end pointer refuses trailing text such as "12x", and errno, cleared
        // beforehand, reports a number too large for the 64-bit type.
        if (*end == 0 && errno == 0 && value <= 0xffffffffull && fixed[0] >= '0' && fixed[0] <= '9')
            return uint32_t(value);
        const std::string warning = std::string("ORVAN_RANDOM_SEED \"") + fixed + "\" is no number from 0 to 4294967295; seeding from the clock";
        WarningString(warning.c_str());
    }
    return uint32_t(now);
}

void DestroyJobSystem()
{
    if (!s_JobQueue)
        return;
    // The queue is shut down while the pointer is still set, and the pointer is cleared last so
    // that a later CreateJobSystem starts afresh.
    s_JobQueue->Shutdown(JobQueue::kQuitAtOnce);
    ORVAN_DELETE(s_JobQueue, kMemThread);
    s_JobQueue = nullptr;
}

bool JobSystemExists() { return s_JobQueue != nullptr; }
// Needs an existing job system, as the reference comes straight from the pointer; callers that may
// run without one ask JobSystemExists first.
JobQueue& GetJobQueue() { return *s_JobQueue; }
int GetJobQueueThreadCount() { return s_JobQueue ? s_JobQueue->GetWorkerCount() : 0; }

void ExecuteMainThreadJobs()
{
    if (s_JobQueue)
        s_JobQueue->ExecuteMainThreadJobs();
}

void ExecuteOneJobQueueJob()
{
    if (s_JobQueue)
        s_JobQueue->ExecuteOneJob();
}

void SeedGlobalRandomState(uint32_t seconds)
{
    s_RandomState[0] = seconds;
    for (int i = 1; i < 4; ++i)
        s_RandomState[i] = s_RandomState[i - 1] * 1812433253u + 1u;
}

uint32_t* GetGlobalRandomState() { return s_RandomState; }

// ---------------------------------------------------------------------------

BatchedJobScheduler::BatchedJobScheduler(uint32_t flags, int maxJobs, JobQueue* queue)
    : m_Queue(queue ? queue : &GetJobQueue())
    , m_Flags(flags)
    , m_MaxJobs(maxJobs)
    , m_First(nullptr)
    , m_Last(nullptr)
    , m_Count(0)
{
    // With no workers the limit becomes 1 rather than 0, since ScheduleJob treats a limit of 0 or
    // less as no limit and would then submit nothing before Kick.
    if (m_MaxJobs == -2)
        m_MaxJobs = m_Queue->GetWorkerCount() > 0 ? m_Queue->GetWorkerCount() : 1;
}

BatchedJobScheduler::~BatchedJobScheduler()
{
    Kick();
}

// Makes a group of one job and appends it to the private chain. The caller's fence is filled in at
// once, although the group reaches the queue only with the next Kick.
void BatchedJobScheduler::ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn)
{
    // The fence is about to be overwritten, so the group it still holds is finished first.
    if (fence.group)
        m_Queue->SyncFence(fence);
    JobGroup* group = m_Queue->CreateGroup(1, dependsOn, nullptr, nullptr);
    m_Queue->SetGroupJob(group, 0, function, userData);
    m_Queue->MarkGroupQueued(group);
    fence = m_Queue->PublishGroup(group);
    if (m_Last)
        JobQueue::LinkGroupNodes(m_Last, group);
    else
        m_First = group;
    m_Last = group;
    ++m_Count;
    if (m_MaxJobs > 0 && m_Count >= uint32_t(m_MaxJobs))
        Kick();
}

void BatchedJobScheduler::Kick()
{
    if (m_Count == 0)
        return;
    (void)m_Flags;
    m_Queue->EnqueueGroupChain(m_First, m_Last, m_Count, m_Count);
    // The chain now belongs to the queue; forgetting it lets the scheduler collect a new batch and
    // makes a second Kick do nothing.
    m_First = m_Last = nullptr;
    m_Count = 0;
}

// ---------------------------------------------------------------------------

namespace
{
    // Body of the job that ScheduleWaitAll schedules. It owns the list: once the last fence is
    // done nothing else needs it, so it is freed here.
    void WaitForFenceList(void* data)
    {
        JobFenceList* list = static_cast<JobFenceList*>(data);
        for (uint32_t i = 0; i < list->count; ++i)
            list->queue->WaitForFence(list->fences[i]);
        FreeMemory(list, kMemTempJobAlloc);
    }
}

JobFenceList* JobFenceList::Create(JobFence& slot, uint32_t capacity, JobQueue* queue)
{
    JobQueue* q = queue ? queue : &GetJobQueue();
    if (slot.group)
        q->SyncFence(slot);
    if (capacity == 0)
        capacity = 1;
    size_t bytes = size_t(capacity) * sizeof(JobFence) + 32;
    JobFenceList* list = static_cast<JobFenceList*>(AllocateMemory(bytes, 16, kMemTempJobAlloc, 0, "", __LINE__));
    list->capacity = capacity;
    list->count = 0;
    list->scheduled = 0;
    list->reserved = 0;
    list->queue = q;
    list->padding = nullptr;
    return list;
}

void JobFenceList::AddJobForEach(JobFenceList* list, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependsOn,
                                 JobFunc combine, uint32_t flags)
{
    if (list->count >= list->capacity)
    {
        ErrorString("JobFenceList is full");
        return;
    }
    // Scheduling goes through an empty local fence because the array slot is raw memory; the
    // finished fence is then constructed in place and counted.
    JobFence fence;
    list->queue->ScheduleJobForEachDepends(fence, function, userData, count, dependsOn, combine, flags);
    new (&list->fences[list->count]) JobFence(fence);
    list->count++;
}

void JobFenceList::ScheduleWaitAll(JobFenceList* list, JobFence& slot, uint32_t flags)
{
    list->scheduled = 1;
    if (list->count == 0)
    {
        // Nothing to stand for: the slot stays null.
        FreeMemory(list, kMemTempJobAlloc);
        slot.Clear();
        return;
    }
    // Both values are copied out before scheduling, because the job frees the list and may run
    // before the call returns. Depending on the first fence keeps the job from starting, and
    // occupying a thread, before that group is complete.
    JobFence first = list->fences[0];
    JobQueue* queue = list->queue;
    queue->ScheduleJobDepends(slot, &WaitForFenceList, list, first, flags);
}
