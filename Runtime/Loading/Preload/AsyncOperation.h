#pragma once
// Loading operations: counted objects a caller queues with the preload manager
// and then watches (progress, done, priority, scene activation), and that a
// script coroutine can wait on.
#include <atomic>
#include <cstdint>

class Object;

class AsyncOperation
{
public:
    typedef int (*CoroutineContinue)(Object* behaviour, void* userData);
    typedef void (*CoroutineCleanup)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    // The coroutine waiting on the operation (main thread only).
    void SetCoroutineCallback(CoroutineContinue continuation, int32_t behaviour, void* userData, CoroutineCleanup cleanup);
    bool HasCoroutineCallback() const { return m_Continue != nullptr; }
    // Resumes the waiting coroutine when its behaviour still exists, then cleans it up.
    void InvokeCoroutine();
    // Cleans the waiting coroutine up without resuming it.
    void CleanupCoroutine();
    // Forgets the waiting coroutine (it stopped); nothing is called.
    void ClearCoroutineCallback();

protected:
    virtual ~AsyncOperation();

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    CoroutineContinue m_Continue = nullptr;
    CoroutineCleanup m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_Behaviour = 0;
};

// An operation the loading thread performs and the main thread then integrates.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status { kQueued = 0, kPerformed = 1, kComplete = 2 };

    bool IsDone() const override { return GetStatus() == kComplete; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }
    int GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread: false while something is left to integrate.
    virtual bool IntegrateTimeSliced(int timeLimitMs);
    virtual void IntegrateMainThread() {}
    virtual bool MustCompleteNextFrame() const { return false; }
    // False: the thread takes no other operation until this one is integrated.
    virtual bool CanThreadContinue() const { return true; }

    int GetStatus() const { return m_Status.load(std::memory_order_seq_cst); }
    void SetStatus(int status) { m_Status.store(status, std::memory_order_seq_cst); }
    // Completed without being performed (queued after the loading thread stopped).
    bool HasFailed() const { return m_Failed.load(std::memory_order_seq_cst); }
    void SetFailed() { m_Failed.store(true, std::memory_order_seq_cst); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_Status{kQueued};
    std::atomic<bool> m_Failed{false};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};
