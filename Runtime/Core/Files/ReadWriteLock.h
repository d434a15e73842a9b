#pragma once
// Reader-writer lock that prefers writers: a reader waits while any writer is
// active or waiting. One 64-bit state word holds three 21-bit counts.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Threads/Semaphore.h"

class ReadWriteLock
{
public:
    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // bits 0-20 active readers, 21-41 waiting readers, 42-62 writers
    static const uint64_t kCountMask = (1ull << 21) - 1;
    static const int kWaitingShift = 21;
    static const int kWriterShift = 42;
    uint64_t GetState() const { return m_State.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_State{0};
    Semaphore m_ReaderSemaphore;
    Semaphore m_WriterSemaphore;
};

class ReadLockScope
{
public:
    explicit ReadLockScope(ReadWriteLock& l) : m_Lock(l) { m_Lock.ReadLock(); }
    ~ReadLockScope() { m_Lock.ReadUnlock(); }
private:
    ReadWriteLock& m_Lock;
};

class WriteLockScope
{
public:
    explicit WriteLockScope(ReadWriteLock& l) : m_Lock(l) { m_Lock.WriteLock(); }
    ~WriteLockScope() { m_Lock.WriteUnlock(); }
private:
    WriteLockScope(const WriteLockScope&) = delete;
    ReadWriteLock& m_Lock;
};
