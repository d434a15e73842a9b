#pragma once
// The allocators' own locks. They sit below the engine's Mutex (which itself
// allocates through this layer), so they use the standard library directly.
#include <atomic>
#include <mutex>
#include <sched.h>

typedef std::mutex MemoryMutex;
typedef std::recursive_mutex MemoryRecursiveMutex;
typedef std::lock_guard<std::recursive_mutex> MemoryRecursiveMutexLock;

// For the short critical sections of the ownership bitmaps (a few loads and
// stores): cheaper than a mutex when uncontended, yields when it is not.
class MemorySpinLock
{
public:
    void lock()
    {
        for (int spins = 0; m_Locked.exchange(true, std::memory_order_acquire); ++spins)
        {
            while (m_Locked.load(std::memory_order_relaxed))
            {
                if (++spins > 64)
                {
                    sched_yield();
                    spins = 0;
                }
                else
                {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                }
            }
        }
    }
    void unlock() { m_Locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_Locked{false};
};

template <class L>
class MemoryLockGuard
{
public:
    explicit MemoryLockGuard(L& l) : m_Lock(l) { m_Lock.lock(); }
    ~MemoryLockGuard() { m_Lock.unlock(); }
    MemoryLockGuard(const MemoryLockGuard&) = delete;
    MemoryLockGuard& operator=(const MemoryLockGuard&) = delete;

private:
    L& m_Lock;
};

typedef MemoryLockGuard<MemoryMutex> MemoryMutexLock;
typedef MemoryLockGuard<MemorySpinLock> MemorySpinLockGuard;
