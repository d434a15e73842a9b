#pragma once
// The engine-wide loading thread "OrvanPreload": it performs queued operations
// in the background; the main thread integrates them a time budget at a time.
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/Preload/AsyncOperation.h"

class PreloadManager
{
public:
    enum { kStopping = 1, kWaitingForAll = 2 };

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread: adds the manager's reference and wakes the thread. Once stopped, the
    // operation is completed at once as failed, never performed.
    void AddToQueue(PreloadManagerOperation* operation);
    // Main thread, once a frame.
    void IntegrateOnMainThread();
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    bool UpdateStep(int flags, int timeLimitMs);
    void Stop();

    Thread& GetThread() { return m_Thread; }
    // Milliseconds of integration per frame at a loading-thread priority.
    static int FrameBudgetMs(int priority);

private:
    static void* ThreadEntry(void* self);
    void StartThreadIfQueued();
    // Waits until the loading thread can go no further without the main thread.
    void WaitUntilSettled();
    void PerformOne();

    Thread m_Thread;
    Semaphore m_QueueSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_Lock;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_IntegrationList;
    void* m_ScriptingDomain = nullptr;
    bool m_Stopped = false;   // under m_Lock
};

PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void StopPreloadManager();
void DestroyPreloadManager();

// The scripting runtime lets the loading thread run script code (set once it starts).
struct PreloadScriptingHooks
{
    void* (*getDomain)() = nullptr;
    void* (*attach)(void* domain) = nullptr;
    void (*detachCurrent)() = nullptr;
};
void SetPreloadScriptingHooks(const PreloadScriptingHooks& hooks);
