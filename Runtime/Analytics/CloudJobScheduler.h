#pragma once
// One worker thread per cloud service handler, running its jobs one at a time in the order
// they were scheduled: the blocks, archive folders and request bodies need no locks.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class Thread;

namespace OrvanEngine::CloudWebService
{
typedef void (*CloudJobFunction)(void* data);

class ICloudJobScheduler
{
public:
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool ScheduleJob(CloudJobFunction function, void* data) = 0;
    virtual ~ICloudJobScheduler() = default;
};

class CloudJobScheduler : public ICloudJobScheduler
{
public:
    static constexpr const char* kQueueName = "CloudJobScheduler";
    static constexpr const char* kThreadName = "Worker Thread";
    static constexpr size_t kTempAllocatorSize = 32 * 1024;

    CloudJobScheduler() = default;
    ~CloudJobScheduler() override { Stop(); }
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    bool Start() override;
    // Runs every queued job, also those scheduled while draining, then joins the worker.
    // Never from one of this scheduler's own jobs.
    bool Stop() override;
    // Any thread; false while stopped.
    bool ScheduleJob(CloudJobFunction function, void* data) override;

    bool IsStarted() const { return m_Started; }
    // The worker's thread, for its name and priority (null while stopped).
    const Thread* GetWorker() const { return m_Worker; }

private:
    struct Job
    {
        CloudJobFunction function;
        void* data;
    };
    static void* WorkerMain(void* self);
    void RunJobs();

    bool m_Started = false;
    Thread* m_Worker = nullptr;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Jobs;
    bool m_Draining = false;
    bool m_Accepting = false;
    bool m_Idle = false;   // the worker waits for jobs
};
}
