#include "Runtime/Analytics/CloudJobScheduler.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Thread.h"

namespace OrvanEngine::CloudWebService
{
bool CloudJobScheduler::Start()
{
    if (m_Started)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Draining = false;
        m_Accepting = true;
    }
    m_Worker = ORVAN_NEW(Thread, kMemCloudService)();
    m_Worker->SetName(kThreadName);
    m_Worker->SetTempAllocatorSize(kTempAllocatorSize);
    m_Worker->Run(&CloudJobScheduler::WorkerMain, this, 0, -1);
    m_Worker->SetPriority(kBelowNormalPriority);
    m_Started = true;
    return true;
}

bool CloudJobScheduler::Stop()
{
    if (!m_Started)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Draining = true;
    }
    m_Wake.notify_all();
    m_Worker->WaitForExit(false);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Accepting = false;
        m_Jobs.clear();
    }
    ORVAN_DELETE(m_Worker, kMemCloudService);
    m_Worker = nullptr;
    m_Started = false;
    return true;
}

bool CloudJobScheduler::ScheduleJob(CloudJobFunction function, void* data)
{
    if (!function)
        return false;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The worker takes jobs until the queue is empty, so a job scheduled by a job
        // during the drain still runs.
        if (!m_Accepting)
            return false;
        // The worker waits only on an empty queue; a busy one finds the job itself.
        wake = m_Jobs.empty() && m_Idle;
        m_Jobs.push_back(Job{function, data});
    }
    if (wake)
        m_Wake.notify_one();
    return true;
}

void* CloudJobScheduler::WorkerMain(void* self)
{
    static_cast<CloudJobScheduler*>(self)->RunJobs();
    return nullptr;
}

void CloudJobScheduler::RunJobs()
{
    // Jobs are taken in batches, in order; those scheduled meanwhile form the next batch.
    std::deque<Job> batch;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Idle = true;
            m_Wake.wait(lock, [this] { return !m_Jobs.empty() || m_Draining; });
            m_Idle = false;
            if (m_Jobs.empty())
                return;
            batch.swap(m_Jobs);
        }
        for (const Job& job : batch)
            job.function(job.data);
        batch.clear();
    }
}
}
