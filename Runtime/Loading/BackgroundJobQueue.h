#pragma once
// "Background Workers": low-priority threads for work that may block on the disk
// or the network and that no frame waits for, plus the list of callbacks such
// work hands back to the main thread, run once a frame by the player loop.
#include <vector>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Threads/Mutex.h"

class JobQueue;

class BackgroundJobQueue
{
public:
    typedef void (*Callback)(void* userData);

    BackgroundJobQueue();
    // Unstarted: the instance made after shut-down's clean-up has freed the first.
    explicit BackgroundJobQueue(bool start);
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    bool Start();
    void Stop();
    bool IsStarted() const { return m_Started; }
    // False (and the function never runs) once the queue is stopped.
    bool ScheduleJob(JobFunc function, void* userData);
    void QueueMainThreadCallback(Callback function, void* userData);
    void RunMainThreadCallbacks();
    JobQueue* GetJobQueue() const { return m_Queue; }

private:
    struct Entry
    {
        Callback function;
        void* userData;
    };
    JobQueue* m_Queue = nullptr;
    std::vector<Entry> m_MainThreadCallbacks;
    Mutex m_Mutex;
    bool m_Started = false;
};

// Made (and started) by the first call. Once shut-down's clean-up has freed it,
// a later call gets a stopped queue (late jobs and callbacks are dropped) until
// the next start-up starts it.
BackgroundJobQueue* GetBackgroundJobQueue();
