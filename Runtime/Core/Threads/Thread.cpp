#include "Runtime/Core/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/ThreadId.h"

namespace
{
    thread_local const char* t_CurrentThreadName = nullptr;
    std::atomic<pthread_t> s_MainThreadID{0};

    typedef int (*SetNameFunction)(pthread_t, const char*);

    SetNameFunction LookUpSetName()
    {
        static SetNameFunction fn = reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
        return fn;
    }

    // Affinity is not honoured on this platform; the mask is kept for the record.
    void SetThreadAffinity(pthread_t, int32_t) {}

    pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }
}

Thread::Thread()
    : m_Thread(0)
    , m_CreationPriority(0)
    , m_ProcessorMask(-1)
    , m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
    , m_TempAllocatorSize(kDefaultTempAllocatorSize)
    , m_Name(nullptr)
    , m_Tid(0)
    , m_StartSignal(nullptr)
{
}

void* Thread::RunThreadWrapper(void* p)
{
    Thread* self = static_cast<Thread*>(p);
    pid_t tid = CurrentTid();
    self->m_CreationPriority = GetPlatformPriority(tid);
    self->m_Tid.store(tid, std::memory_order_release);

    GetMemoryManager().ThreadInitialize(self->m_TempAllocatorSize);
    SetThreadAffinity(pthread_self(), self->m_ProcessorMask);
    if (self->m_Name)
    {
        if (SetNameFunction setName = LookUpSetName())
        {
            char shortName[kMaxPlatformNameLength + 1];
            std::strncpy(shortName, self->m_Name, kMaxPlatformNameLength);
            shortName[kMaxPlatformNameLength] = 0;
            setName(pthread_self(), shortName);
        }
    }
    t_CurrentThreadName = self->m_Name;
    // Run returns once the thread is named and set up.
    static_cast<Semaphore*>(self->m_StartSignal)->Signal();

    void* result = self->m_EntryPoint(self->m_UserData);

    // The owner may join and reuse the object from here on.
    self->m_Running.store(false, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    t_CurrentThreadName = nullptr;
    return result;
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int32_t processorMask)
{
    m_QuitRequested.store(false, std::memory_order_seq_cst);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_ProcessorMask = processorMask;
    m_Running.store(true, std::memory_order_seq_cst);
    m_Tid.store(0, std::memory_order_relaxed);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attr, stackSize);

    // The new thread reports its kernel id and creation priority, and takes its
    // name, before its body runs.
    Semaphore started;
    m_StartSignal = &started;
    int err = pthread_create(&m_Thread, &attr, &RunThreadWrapper, this);
    pthread_attr_destroy(&attr);
    if (err != 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Error creating thread: %d", err);
        ErrorString(message);
        m_Thread = 0;
        m_Running.store(false, std::memory_order_seq_cst);
        m_StartSignal = nullptr;
        return;
    }
    started.WaitForSignal();
    m_StartSignal = nullptr;

    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_QuitRequested.store(true, std::memory_order_seq_cst);

    if (m_Thread != 0)
    {
        bool self = pthread_equal(m_Thread, pthread_self()) != 0;
        char message[256];
        if (self)
        {
            std::snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", m_Name ? m_Name : "");
            ErrorString(message);
        }
        // A self-join can only fail with EDEADLK; skipping the call gives the same
        // result and keeps sanitizer runtimes (which wait in their join hook) alive.
        int err = self ? EDEADLK : pthread_join(m_Thread, nullptr);
        if (err != 0)
        {
            std::snprintf(message, sizeof(message), "Error joining threads: %d", err);
            ErrorString(message);
            // The handle is dropped below; let the system reclaim the thread when it ends.
            if (self)
                pthread_detach(m_Thread);
        }
        m_Thread = 0;
    }
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::RequestQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
}

void Thread::SetPriority(int32_t priority)
{
    if (m_Priority.exchange(priority) == priority)
        return;
    if (m_Thread != 0 && IsRunning())
        ApplyPriority();
}

int Thread::ComputePlatformPriority(int32_t priority, int creationPriority, int minPriority, int maxPriority)
{
    switch (priority)
    {
        case kHighestPriority: return maxPriority;
        case kNormalPriority: return creationPriority;
        case kBelowNormalPriority: return minPriority + (creationPriority - minPriority) / 2;
        default: return minPriority;
    }
}

int Thread::GetPlatformPriority(pid_t tid)
{
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (nice == -1 && errno != 0)
        return 0;
    return -nice;
}

void Thread::ApplyPriority()
{
    // Normal threads all share one static priority on Linux, so the levels map onto
    // per-thread nice values.
    pid_t tid = GetPlatformThreadId();
    if (tid == 0)
        return;
    int target = ComputePlatformPriority(m_Priority, m_CreationPriority, kPlatformPriorityMin, kPlatformPriorityMax);
    if (target != GetPlatformPriority(tid))
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -target);
}

timespec Thread::SleepDuration(double seconds)
{
    float whole = std::floor(static_cast<float>(seconds));
    double fraction = seconds - static_cast<double>(whole);
    long micros = static_cast<long>(fraction * 1000000.0);
    timespec ts;
    ts.tv_sec = static_cast<time_t>(whole);
    ts.tv_nsec = micros * 1000;
    return ts;
}

void Thread::Sleep(double seconds)
{
    if (seconds == 0.0)
    {
        sched_yield();
        return;
    }
    timespec ts = SleepDuration(seconds);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

pthread_t Thread::GetCurrentThreadID() { return pthread_self(); }

void Thread::SetCurrentThreadAsMainThread()
{
    s_MainThreadID.store(pthread_self(), std::memory_order_release);
    SetMainThread();
}

bool Thread::CurrentThreadIsMainThread() { return ::CurrentThreadIsMainThread(); }

pthread_t Thread::GetMainThreadID() { return s_MainThreadID.load(std::memory_order_acquire); }

const char* Thread::GetCurrentThreadName() { return t_CurrentThreadName; }
