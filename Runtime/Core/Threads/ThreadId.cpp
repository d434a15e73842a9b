#include "Runtime/Core/Threads/ThreadId.h"

#include <atomic>
#include <thread>

namespace
{
    std::atomic<std::thread::id>& MainThreadId()
    {
        static std::atomic<std::thread::id> id{std::this_thread::get_id()};
        return id;
    }

    // Touch the value during static construction so the default is the thread
    // that runs it, not whichever thread asks first.
    [[maybe_unused]] const bool s_MainThreadRecorded = (MainThreadId(), true);
}

void SetMainThread()
{
    MainThreadId().store(std::this_thread::get_id(), std::memory_order_release);
}

bool CurrentThreadIsMainThread()
{
    return MainThreadId().load(std::memory_order_acquire) == std::this_thread::get_id();
}
