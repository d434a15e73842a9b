#pragma once
// Shared, reference-counted contents of one memory file, in three kinds.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Runtime/Core/Threads/Mutex.h"
#include <vector>

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"

class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemoryLabel label) : ThreadSharedObject(label), m_Label(label) {}
    virtual bool LockBuffer(void*& buffer) = 0;
    virtual void UnlockBuffer(void* buffer) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t count, void* destination) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t count, const void* source) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;

    MemoryLabel GetLabel() const { return m_Label; }
    void Retain() const { AddRef(); }

protected:
    MemoryLabel m_Label;
};

// Growable contents in equal blocks; empty entries read as zeros.
class MultiBlocksMemoryFileData final : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize = 8192);
    ~MultiBlocksMemoryFileData() override;
    bool LockBuffer(void*& buffer) override;
    void UnlockBuffer(void* buffer) override;
    uint64_t Read(uint64_t position, uint64_t count, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t count, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

    size_t GetBlockTableSize();

private:
    bool ResizeTable(uint64_t entries);
    uint64_t m_BlockSize;
    std::vector<uint8_t*> m_Blocks;
    uint64_t m_Size = 0;
    Mutex m_Mutex;
};

// One contiguous buffer, possibly the caller's.
class SingleBlockMemoryFileData final : public MemoryFileData
{
public:
    SingleBlockMemoryFileData(MemoryLabel label, void* buffer, uint64_t length, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;
    bool LockBuffer(void*& buffer) override;
    void UnlockBuffer(void* buffer) override;
    uint64_t Read(uint64_t position, uint64_t count, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t count, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    bool Grow(uint64_t capacity);
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    bool m_Owned = true;
    Mutex m_Mutex;
};

// A stream from one writer thread to one reader thread in recycled blocks.
class RingBufferMemoryFileData final : public MemoryFileData
{
public:
    static const uint64_t kBlockSize = 32768;

    explicit RingBufferMemoryFileData(MemoryLabel label);
    ~RingBufferMemoryFileData() override;
    bool LockBuffer(void*& buffer) override;
    void UnlockBuffer(void*) override {}
    uint64_t Read(uint64_t position, uint64_t count, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t count, const void* source) override;
    void SetSize(uint64_t) override {}
    uint64_t GetSize() override;

    void SetMaxBlocks(uint32_t count);
    void SetGrowWithoutLimit(bool flag) { m_GrowWithoutLimit.store(flag); }
    void SetBlocking(bool blocking);
    void ReleaseConsumed(uint64_t position);
    void EndWrite();
    uint64_t GetBlockSize() const { return kBlockSize; }

private:
    uint8_t* AcquireBlock();

    uint32_t m_AllocatedBlocks = 0;
    uint32_t m_MaxBlocks = 4;
    std::atomic<bool> m_GrowWithoutLimit{true};
    uint8_t* m_CurrentBlock = nullptr;
    uint64_t m_CurrentFill = 0;
    uint64_t m_ReadBase = 0;
    uint64_t m_QueuedBytes = 0;
    std::vector<uint8_t*> m_Queue;
    Mutex m_QueueMutex;
    std::vector<uint8_t*> m_Pool;
    Mutex m_PoolMutex;
    std::atomic<bool> m_WriteEnded{false};
    std::atomic<bool> m_WriterNeverWaits{false};
    std::atomic<bool> m_WriterNeverWaitsPermanent{false};
    std::atomic<bool> m_ReaderNeverWaits{false};
    std::atomic<bool> m_ReaderNeverWaitsPermanent{false};
    Semaphore m_BlockFreed;
    Semaphore m_DataQueued;
};
