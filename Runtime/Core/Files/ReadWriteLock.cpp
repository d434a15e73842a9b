/*
 * Keeps the whole lock state in one atomic word, so each lock or unlock is one atomic change, and
 * uses the two semaphores just to park and wake threads. Ownership is handed over: the unlocking
 * thread already sets the counts for the threads it wakes, so a woken thread returns without
 * looking at the state again.
 */
#include "Runtime/Core/Files/ReadWriteLock.h"

namespace
{
inline uint64_t Active(uint64_t s) { return s & ReadWriteLock::kCountMask; }
inline uint64_t Waiting(uint64_t s) { return (s >> ReadWriteLock::kWaitingShift) & ReadWriteLock::kCountMask; }
inline uint64_t Writers(uint64_t s) { return (s >> ReadWriteLock::kWriterShift) & ReadWriteLock::kCountMask; }
} // namespace

void ReadWriteLock::ReadLock()
{
    uint64_t s = m_State.load(std::memory_order_relaxed);
    for (;;)
    {
        uint64_t n;
        bool wait = Writers(s) != 0;
        n = wait ? s + (1ull << kWaitingShift) : s + 1;
        if (m_State.compare_exchange_weak(s, n, std::memory_order_acquire, std::memory_order_relaxed))
        {
            if (wait)
                m_ReaderSemaphore.WaitForSignal();
            return;
        }
    }
}

void ReadWriteLock::ReadUnlock()
{
    uint64_t s = m_State.fetch_sub(1, std::memory_order_release);
    if (Active(s) == 1 && Writers(s) != 0)
        m_WriterSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    uint64_t s = m_State.fetch_add(1ull << kWriterShift, std::memory_order_acquire);
    if (Active(s) == 0 && Writers(s) == 0)
        return;
    m_WriterSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t s = m_State.load(std::memory_order_relaxed);
    uint64_t n, released;
    do
    {
        // Waiting readers become active in the same exchange that drops the writer. With 1 writer
        // and 3 waiting readers the word goes to 0 writers, 0 waiting and 3 active, and three
        // signals follow.
        released = Waiting(s);
        n = s - (1ull << kWriterShift);
        n &= ~(kCountMask << kWaitingShift);
        n += released;
    } while (!m_State.compare_exchange_weak(s, n, std::memory_order_release, std::memory_order_relaxed));
    if (released > 0)
        for (uint64_t i = 0; i < released; ++i)
            m_ReaderSemaphore.Signal();
    else if (Writers(s) > 1)
        m_WriterSemaphore.Signal();
}
