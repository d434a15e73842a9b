#pragma once
// An engine thread: named, with a priority and its own temporary stack allocator.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <sys/types.h>

enum ThreadPriority : int32_t
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighestPriority = 4,
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    // Linux keeps at most 15 characters of a thread name.
    static constexpr size_t kMaxPlatformNameLength = 15;
    static constexpr size_t kDefaultTempAllocatorSize = 65536;

    Thread();
    // Releases nothing: owners call WaitForExit first.
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 keeps the system default; processorMask -1 means any processor.
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int32_t processorMask = -1);
    void WaitForExit(bool signalQuit = true);
    void RequestQuit();
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_seq_cst); }
    bool IsRunning() const { return m_Running.load(std::memory_order_seq_cst); }

    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority.load(std::memory_order_relaxed); }

    // Plain fields, set by the owner before Run. The name is not copied.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    void SetTempAllocatorSize(size_t size) { m_TempAllocatorSize = size; }
    size_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }
    int32_t GetProcessorMask() const { return m_ProcessorMask; }

    // Kernel thread id while the thread runs (0 before Run).
    pid_t GetPlatformThreadId() const { return m_Tid.load(std::memory_order_acquire); }

    static void Sleep(double seconds);
    static timespec SleepDuration(double seconds);

    static pthread_t GetCurrentThreadID();
    static void SetCurrentThreadAsMainThread();
    static bool CurrentThreadIsMainThread();
    static pthread_t GetMainThreadID();
    // The engine's full name of the calling thread (null for threads the engine did not start).
    static const char* GetCurrentThreadName();

    // Priority mapping onto the platform's scale, where a larger value runs sooner:
    // the maximum for highest, the creation value for normal, half way from the
    // minimum to the creation value for below normal, the minimum for anything else.
    static int ComputePlatformPriority(int32_t priority, int creationPriority, int minPriority, int maxPriority);
    // This platform's scale is the negated nice value: -19 (nice 19) to 20 (nice -20).
    static constexpr int kPlatformPriorityMin = -19;
    static constexpr int kPlatformPriorityMax = 20;
    // The calling or a given thread's current value on that scale.
    static int GetPlatformPriority(pid_t tid);

private:
    static void* RunThreadWrapper(void* self);
    void ApplyPriority();

    pthread_t m_Thread;
    int m_CreationPriority;
    int32_t m_ProcessorMask;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    // Read by the thread as it starts while its owner may change it.
    std::atomic<int32_t> m_Priority;
    size_t m_TempAllocatorSize;
    const char* m_Name;
    std::atomic<pid_t> m_Tid;
    void* m_StartSignal;
};
