/*
 * Runs queued loading operations on one background thread and finishes them on the main thread.
 * AddToQueue puts an operation in m_Queue; PerformOne, on the loading thread, moves the one of
 * highest priority to m_IntegrationList and performs it; UpdateStep integrates the front of that
 * list, completes it and resumes its coroutine. Both lists are guarded by m_Lock. The thread is
 * started from the main thread's steps, not by AddToQueue. An operation whose CanThreadContinue is
 * false holds the thread on m_IntegrationSemaphore until UpdateStep has integrated it.
 */
#include "Runtime/Loading/Preload/PreloadManager.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>

#include "Platform/Foundation/Clock.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Preload/LoadOperation.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/BaseObject.h"

// ---------------------------------------------------------------- operations

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference went.
    // Acquire-release ordering lets the destructor see what other threads wrote before they
    // dropped theirs.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// The owner is kept as an instance ID, not a pointer, so it may be destroyed before the operation
// completes; InvokeCoroutine looks it up again.
void AsyncOperation::SetCoroutineCallback(CoroutineContinue continuation, int32_t behaviour, void* userData, CoroutineCleanup cleanup)
{
    m_Continue = continuation;
    m_Behaviour = behaviour;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (!m_Continue)
        return;
    // Cleared first: the coroutine may queue another operation, or drop this one.
    CoroutineContinue continuation = m_Continue;
    CoroutineCleanup cleanup = m_Cleanup;
    void* userData = m_UserData;
    const int32_t behaviour = m_Behaviour;
    ClearCoroutineCallback();
    // A destroyed owner is not found: the continuation is skipped, but the cleanup below still
    // gets userData.
    if (Object* owner = FindObjectByInstanceID(behaviour))
        continuation(owner, userData);
    if (cleanup)
        cleanup(userData);
}

// Drops the callback without resuming the coroutine. After InvokeCoroutine it finds none set, so a
// callback's cleanup runs once at most.
void AsyncOperation::CleanupCoroutine()
{
    if (!m_Continue)
        return;
    CoroutineCleanup cleanup = m_Cleanup;
    void* userData = m_UserData;
    ClearCoroutineCallback();
    if (cleanup)
        cleanup(userData);
}

void AsyncOperation::ClearCoroutineCallback()
{
    m_Continue = nullptr;
    m_Cleanup = nullptr;
    m_UserData = nullptr;
    m_Behaviour = 0;
}

// By default there is nothing to slice: true lets UpdateStep go on to IntegrateMainThread.
bool PreloadManagerOperation::IntegrateTimeSliced(int)
{
    return true;
}

// ---------------------------------------------------------------- manager

namespace
{
// Made on first use by whichever thread queues first (background workers hand
// finished bundle reads over from theirs): published atomically, made once.
std::atomic<PreloadManager*> s_PreloadManager{nullptr};
std::mutex s_PreloadManagerCreation;
PreloadScriptingHooks s_ScriptingHooks;

// Steady clock, so a change of the system time cannot distort the frame budget.
double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

void SetPreloadScriptingHooks(const PreloadScriptingHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

PreloadManager::PreloadManager()
{
    m_Thread.SetName("OrvanPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
}

// The thread uses this object's semaphores and lists, so it must have ended before they are
// destroyed.
PreloadManager::~PreloadManager()
{
    Stop();
}

// Priority 0 gives 2 ms, 2 gives 10 and 4 gives 50; a priority outside 0 to 4 gives 4.
int PreloadManager::FrameBudgetMs(int priority)
{
    static const int kBudget[] = {2, 4, 10, 4, 50};
    return priority >= 0 && priority <= 4 ? kBudget[priority] : 4;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        MutexLock lock(m_Lock);
        // Tested under the lock Stop sets it under, so an operation either is in the queue when
        // Stop empties it or is failed here.
        if (m_Stopped)
        {
            // No thread will take it: completed now, as failed, so no one waits for it for ever.
            operation->SetFailed();
            operation->SetStatus(PreloadManagerOperation::kComplete);
            ErrorString("A loading operation was queued after the loading thread stopped; it is completed as failed without being performed.");
            return;
        }
        operation->Retain();
        m_Queue.push_back(operation);
    }
    // One signal per operation, since each wake-up of the thread performs at most one. Sent after
    // the lock is released, so the woken thread need not wait for it.
    m_QueueSemaphore.Signal();
}

// An operation counts from being queued until UpdateStep takes it off the integration list, just
// before its final integration.
bool PreloadManager::IsLoadingOrQueued()
{
    MutexLock lock(m_Lock);
    return !m_Queue.empty() || !m_IntegrationList.empty();
}

void PreloadManager::IntegrateOnMainThread()
{
    bool mustComplete = false;
    {
        MutexLock lock(m_Lock);
        for (PreloadManagerOperation* op : m_Queue)
            mustComplete = mustComplete || op->MustCompleteNextFrame();
        for (PreloadManagerOperation* op : m_IntegrationList)
            mustComplete = mustComplete || op->MustCompleteNextFrame();
    }
    // One operation that must complete makes all of them complete in this frame.
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    // On the virtual clock a frame integrates all the loading thread can finish
    // before it: a run's loads take the same frames however fast the machine is.
    if (pal::IsVirtualClock())
    {
        // Completing one operation may let the thread go on with the next, so it is waited for
        // again before each step.
        do
            WaitUntilSettled();
        while (UpdateStep(0, INT_MAX));
        return;
    }
    const int budget = FrameBudgetMs(m_Thread.GetPriority());
    const double start = NowMs();
    // The first step gets the whole budget; false means nothing is ready, which ends the frame's
    // work.
    if (!UpdateStep(0, budget))
        return;
    for (;;)
    {
        // Elapsed time is cut to whole milliseconds: with a budget of 10 and 3.7 ms gone, 7
        // remain.
        const int remaining = budget - int(NowMs() - start);
        if (remaining <= 0 || !UpdateStep(0, remaining))
            return;
    }
}

void PreloadManager::StartThreadIfQueued()
{
    if (m_Thread.IsRunning() || m_Thread.IsQuitSignaled())
        return;
    bool queued;
    {
        MutexLock lock(m_Lock);
        queued = !m_Queue.empty();
    }
    if (queued)
    {
        // Stored before the thread exists, so ThreadEntry can read it without the lock.
        m_ScriptingDomain = s_ScriptingHooks.getDomain ? s_ScriptingHooks.getDomain() : nullptr;
        m_Thread.SetTempAllocatorSize(256 * 1024);
        m_Thread.Run(&ThreadEntry, this, 128 * 1024, 1);
    }
}

void PreloadManager::WaitUntilSettled()
{
    StartThreadIfQueued();
    while (m_Thread.IsRunning())
    {
        {
            // PerformOne appends, so the back of the integration list is the operation the thread
            // took last; while that is still being performed, the wait goes on.
            MutexLock lock(m_Lock);
            // The thread is done when nothing is left for it, or when it waits for
            // the main thread to integrate what it performed last.
            if (m_IntegrationList.empty() ? m_Queue.empty()
                                          : m_IntegrationList.back()->GetStatus() == PreloadManagerOperation::kPerformed &&
                                                (m_Queue.empty() || !m_IntegrationList.back()->CanThreadContinue()))
                return;
        }
        Thread::Sleep(0.0002);
    }
}

// Returns true when an operation was completed, so that callers step again at once, and false when
// there is none or the front one is not ready.
bool PreloadManager::UpdateStep(int flags, int timeLimitMs)
{
    if (!(flags & kStopping))
        StartThreadIfQueued();
    // Streamed texture and mesh uploads move on while objects integrate: a
    // texture integrates once its upload has finished.
    const LoadingUploadServices& uploads = GetLoadingUploadServices();
    if (uploads.pumpUploads)
    {
        const QualitySettings* quality = GetQualitySettingsIfExists();
        uploads.pumpUploads(quality ? quality->GetCurrent().asyncUploadTimeSlice : 2, quality ? quality->GetCurrent().asyncUploadBufferSize : 4);
    }
    PreloadManagerOperation* op;
    {
        MutexLock lock(m_Lock);
        if (m_IntegrationList.empty())
            return false;
        op = m_IntegrationList.front();
        // Held for this step: what an object's awake runs may step the manager
        // again and finish this operation meanwhile.
        op->Retain();
    }
    // Read before integrating: if Perform ends during the slice, it may have queued objects the
    // slice did not see, so the operation completes only in a step that began with it performed.
    const int status = op->GetStatus();
    if (!op->IntegrateTimeSliced(timeLimitMs))
    {
        op->Release();
        return false;
    }
    const bool allowed = op->GetAllowSceneActivation();
    // Stopping and waiting for all override a withheld scene activation; their loops would
    // otherwise never empty the list.
    if (status != PreloadManagerOperation::kPerformed || !((flags & (kStopping | kWaitingForAll)) || allowed))
    {
        op->Release();
        return false;
    }
    {
        MutexLock lock(m_Lock);
        if (m_IntegrationList.empty() || m_IntegrationList.front() != op)
        {
            // A nested step completed it.
            op->Release();
            return true;
        }
        // Taken off the list before the final integration, so a step nested in it cannot integrate
        // the operation again.
        m_IntegrationList.erase(m_IntegrationList.begin());
    }
    op->IntegrateMainThread();
    // Matches the wait in PerformOne, which is entered under the same condition.
    if (!op->CanThreadContinue())
        m_IntegrationSemaphore.Signal();
    // Set before the coroutine resumes, so that it finds its operation complete.
    op->SetStatus(PreloadManagerOperation::kComplete);
    op->InvokeCoroutine();
    // Two references go: the one taken for this step and the one AddToQueue took.
    op->Release();
    op->Release();
    return true;
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int priority = m_Thread.GetPriority();
    m_Thread.SetPriority(kHighestPriority);
    while (IsLoadingOrQueued())
    {
        // Several steps while there is work; a short sleep only when nothing was ready.
        if (UpdateStep(kWaitingForAll, INT_MAX))
            continue;
        Thread::Sleep(0.001);
    }
    // IntegrateOnMainThread derives its budget from this priority, so the raised value must not
    // stay.
    m_Thread.SetPriority(priority);
}

void PreloadManager::Stop()
{
    m_Thread.RequestQuit();
    // Wakes a thread waiting on an empty queue, so that it sees the quit request.
    m_QueueSemaphore.Signal();
    // The thread may be waiting in PerformOne for an integration, so steps go on until it has
    // ended; joining it straight away would deadlock.
    for (;;)
    {
        bool pending;
        {
            MutexLock lock(m_Lock);
            pending = !m_IntegrationList.empty();
        }
        if (!m_Thread.IsRunning() && !pending)
            break;
        if (!UpdateStep(kStopping, INT_MAX))
            Thread::Sleep(0.001);
    }
    m_Thread.WaitForExit(false);
    m_QueueSemaphore.Reset();
    MutexLock lock(m_Lock);
    m_Stopped = true;
    // What is left was never performed: its coroutines are cleaned up, not resumed, and the
    // manager's references are dropped.
    for (PreloadManagerOperation* op : m_Queue)
    {
        op->CleanupCoroutine();
        op->Release();
    }
    m_Queue.clear();
    m_ScriptingDomain = nullptr;
}

void* PreloadManager::ThreadEntry(void* self)
{
    PreloadManager& m = *static_cast<PreloadManager*>(self);
    if (s_ScriptingHooks.attach)
        s_ScriptingHooks.attach(m.m_ScriptingDomain);
    m.m_ScriptingDomain = nullptr;
    for (;;)
    {
        m.m_QueueSemaphore.WaitForSignal();
        GetEngineCallbacks().preloadThreadStep.Invoke();
        // Tested before performing, so after a quit request the remaining queue is left to Stop.
        if (m.m_Thread.IsQuitSignaled())
        {
            if (s_ScriptingHooks.detachCurrent)
                s_ScriptingHooks.detachCurrent();
            return nullptr;
        }
        m.PerformOne();
    }
}

void PreloadManager::PerformOne()
{
    PreloadManagerOperation* op = nullptr;
    {
        MutexLock lock(m_Lock);
        if (m_Queue.empty())
            return;
        size_t best = 0;
        // The strict comparison keeps the order of queueing among equals: priorities 0, 5, 5 pick
        // index 1.
        for (size_t i = 1; i < m_Queue.size(); ++i)
            if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority())
                best = i;
        op = m_Queue[best];
        m_Queue.erase(m_Queue.begin() + long(best));
        // Moved under one lock, so IsLoadingOrQueued cannot miss it, and before Perform, so that
        // the main thread can integrate slices while it still reads.
        m_IntegrationList.push_back(op);
    }
    op->Perform();
    // Asked before the status is set: once it is kPerformed, the main thread may complete and
    // release the operation, so it is not touched after that.
    const bool canContinue = op->CanThreadContinue();
    op->SetStatus(PreloadManagerOperation::kPerformed);
    if (!canContinue)
        m_IntegrationSemaphore.WaitForSignal();
}

PreloadManager& GetPreloadManager()
{
    // The acquire load pairs with the release store below, so a manager seen here is fully
    // constructed. The mutex is needed only until one exists.
    if (PreloadManager* m = s_PreloadManager.load(std::memory_order_acquire))
        return *m;
    std::lock_guard<std::mutex> guard(s_PreloadManagerCreation);
    PreloadManager* m = s_PreloadManager.load(std::memory_order_relaxed);
    if (!m)
    {
        m = new PreloadManager();
        s_PreloadManager.store(m, std::memory_order_release);
    }
    return *m;
}

// Null before first use and after destruction; unlike GetPreloadManager it creates nothing.
PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager.load(std::memory_order_acquire);
}

// The stopped manager stays in place, so operations queued later are still completed as failed.
void StopPreloadManager()
{
    if (PreloadManager* m = GetPreloadManagerPtr())
        m->Stop();
}

void DestroyPreloadManager()
{
    std::lock_guard<std::mutex> guard(s_PreloadManagerCreation);
    // The pointer is null before the destructor integrates the last operations. With no manager,
    // deleting null does nothing.
    delete s_PreloadManager.exchange(nullptr, std::memory_order_acq_rel);
}
