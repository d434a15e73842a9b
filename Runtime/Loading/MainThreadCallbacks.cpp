#include "Runtime/Loading/MainThreadCallbacks.h"

#include <mutex>
#include <utility>
#include <vector>

namespace
{
struct Entry
{
    MainThreadCallback callback;
    void* userData;
};

std::mutex& QueueMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::vector<Entry>& Queue()
{
    static std::vector<Entry> s_Queue;
    return s_Queue;
}
} // namespace

void QueueMainThreadCallback(MainThreadCallback callback, void* userData)
{
    if (!callback)
        return;
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().push_back({callback, userData});
}

void RunQueuedMainThreadCallbacks()
{
    std::vector<Entry> taken;
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        taken.swap(Queue());
    }
    for (const Entry& e : taken)
        e.callback(e.userData);
}
