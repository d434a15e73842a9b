#include "Platform/URLConnection/OperationQueue.h"

#include <pthread.h>
#include <thread>

namespace pal
{
    namespace
    {
        thread_local const OperationQueue* t_CurrentQueue = nullptr;
    }

    OperationQueue::OperationQueue(std::string name, int maxConcurrentOperations)
        : m_Name(std::move(name)), m_Max(maxConcurrentOperations < 1 ? 1 : maxConcurrentOperations)
    {
    }

    const OperationQueue* OperationQueue::Current() { return t_CurrentQueue; }

    size_t OperationQueue::OperationCount() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Pending.size() + m_Running;
    }

    int OperationQueue::ThreadCount() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Threads;
    }

    void OperationQueue::AddOperation(std::function<void()> operation)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Pending.push_back(std::move(operation));
        // Each waiting thread takes one operation; one woken but not yet running still
        // counts as waiting, so a second operation must not count on it too.
        if (m_Pending.size() <= static_cast<size_t>(m_Idle))
        {
            // Woken once the lock is let go: a waiter woken under it would block on it at once.
            lock.unlock();
            m_Wake.notify_one();
            return;
        }
        if (m_Threads >= m_Max)
            return;   // waits for a busy thread
        ++m_Threads;
        lock.unlock();
        std::thread([this] { WorkerLoop(); }).detach();
    }

    void OperationQueue::WorkerLoop()
    {
        t_CurrentQueue = this;
        // The system keeps 15 characters of a thread name.
        pthread_setname_np(pthread_self(), m_Name.substr(0, 15).c_str());
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            while (m_Pending.empty())
            {
                ++m_Idle;
                m_Wake.wait(lock);
                --m_Idle;
            }
            std::function<void()> op = std::move(m_Pending.front());
            m_Pending.pop_front();
            ++m_Running;
            lock.unlock();
            op();
            op = nullptr;
            lock.lock();
            --m_Running;
        }
    }
}
