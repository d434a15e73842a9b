#pragma once
// A named queue of operations run by up to a fixed number of threads at once.
// Threads are started as operations arrive and then wait for more; the queue
// lives for the process (it is never destroyed, so its threads never outlive it).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace pal
{
    class OperationQueue
    {
    public:
        OperationQueue(std::string name, int maxConcurrentOperations);
        OperationQueue(const OperationQueue&) = delete;
        OperationQueue& operator=(const OperationQueue&) = delete;

        const std::string& Name() const { return m_Name; }
        int MaxConcurrentOperationCount() const { return m_Max; }
        void AddOperation(std::function<void()> operation);
        // The queue whose operation runs on the calling thread (null elsewhere).
        static const OperationQueue* Current();
        // Operations queued or running (tests).
        size_t OperationCount() const;
        // Threads started so far; they stay for the process (tests).
        int ThreadCount() const;

    private:
        void WorkerLoop();

        std::string m_Name;
        int m_Max;
        mutable std::mutex m_Mutex;
        std::condition_variable m_Wake;
        std::deque<std::function<void()>> m_Pending;
        int m_Threads = 0;
        int m_Idle = 0;
        size_t m_Running = 0;
    };
}
