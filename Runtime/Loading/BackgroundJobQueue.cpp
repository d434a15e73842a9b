/*
 * Keeps one process-wide worker queue, made on first use, plus a list of callbacks for the main
 * thread. Jobs pass straight to the JobQueue's threads, while callbacks wait under m_Mutex until
 * RunMainThreadCallbacks takes the whole list. Both ways in drop their input while the queue is
 * stopped. A separate global mutex guards the making and freeing of the shared instance.
 */
#include "Runtime/Loading/BackgroundJobQueue.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

namespace
{
BackgroundJobQueue* s_BackgroundQueue = nullptr;
bool s_BackgroundQueueCleanedUp = false;
Mutex s_BackgroundQueueMutex;

void DestroyBackgroundQueue(void*)
{
    MutexLock lock(s_BackgroundQueueMutex);
    delete s_BackgroundQueue;
    s_BackgroundQueue = nullptr;
    s_BackgroundQueueCleanedUp = true;
}
// Registered so that shut-down's clean-up frees the shared queue and sets the flag that keeps a
// later instance unstarted.
StaticInitCleanupEntry s_BackgroundQueueEntry(nullptr, &DestroyBackgroundQueue, 0);

constexpr size_t kBackgroundWorkerTempAllocatorSize = 32768;
} // namespace

BackgroundJobQueue::BackgroundJobQueue()
{
    Start();
}

BackgroundJobQueue::BackgroundJobQueue(bool start)
{
    if (start)
        Start();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Stop();
}

bool BackgroundJobQueue::Start()
{
    if (m_Started)
        return false;
    int workers = pal::GetProcessorCount();
    if (workers > JobQueue::kMaxWorkers)
        workers = JobQueue::kMaxWorkers;
    // A reported count of 0 becomes 1, so a started queue has a thread to run on.
    if (workers < 1)
        workers = 1;
    m_Queue = ORVAN_NEW(JobQueue, kMemThread)(workers, kBackgroundWorkerTempAllocatorSize, -1, "Background Workers", "BackgroundWorker", kLowPriority);
    m_Started = true;
    return true;
}

void BackgroundJobQueue::Stop()
{
    if (!m_Started)
        return;
    m_Queue->Shutdown(JobQueue::kQuitAtOnce);
    ORVAN_DELETE(m_Queue, kMemThread);
    m_Queue = nullptr;
    m_Started = false;
    MutexLock lock(m_Mutex);
    // Callbacks still waiting are discarded, not called, so a later Start begins with an empty
    // list.
    m_MainThreadCallbacks.clear();
}

bool BackgroundJobQueue::ScheduleJob(JobFunc function, void* userData)
{
    if (!m_Started || !function)
        return false;
    // Nothing waits on this local fence: true means the job was handed over, not that it ran.
    JobFence fence;
    m_Queue->ScheduleJob(fence, function, userData);
    return true;
}

void BackgroundJobQueue::QueueMainThreadCallback(Callback function, void* userData)
{
    if (!m_Started || !function)
        return;
    MutexLock lock(m_Mutex);
    m_MainThreadCallbacks.push_back({function, userData});
}

void BackgroundJobQueue::RunMainThreadCallbacks()
{
    if (!m_Started)
        return;
    std::vector<Entry> taken;
    {
        MutexLock lock(m_Mutex);
        if (m_MainThreadCallbacks.empty())
            return;
        taken.swap(m_MainThreadCallbacks);
    }
    for (const Entry& e : taken)
        e.function(e.userData);
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    MutexLock lock(s_BackgroundQueueMutex);
    if (!s_BackgroundQueue)
        s_BackgroundQueue = new BackgroundJobQueue(!s_BackgroundQueueCleanedUp);
    return s_BackgroundQueue;
}
