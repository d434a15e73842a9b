#include "Runtime/Core/Files/MemoryFileData.h"

#include <algorithm>
#include <cstring>

namespace
{
// A block table beyond this many entries is refused rather than allocated.
const uint64_t kMaxBlockTableEntries = 1ull << 24;

} // namespace

// ------------------------------------------------------------ multi-block

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize ? blockSize : 8192)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* b : m_Blocks)
        if (b)
            FreeMemory(b, m_Label);
}

size_t MultiBlocksMemoryFileData::GetBlockTableSize()
{
    MutexLock lock(m_Mutex);
    return m_Blocks.size();
}

bool MultiBlocksMemoryFileData::ResizeTable(uint64_t entries)
{
    if (entries > kMaxBlockTableEntries)
        return false;
    for (uint64_t i = entries; i < m_Blocks.size(); ++i)
        if (m_Blocks[i])
            FreeMemory(m_Blocks[i], m_Label);
    if (entries > m_Blocks.capacity())
        m_Blocks.reserve(std::max<uint64_t>(m_Blocks.capacity() * 2, entries));
    m_Blocks.resize(size_t(entries), nullptr);
    return true;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t count, void* destination)
{
    MutexLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    if (count > m_Size - position)
        count = m_Size - position;
    uint8_t* dst = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < count)
    {
        uint64_t p = position + done;
        uint64_t index = p / m_BlockSize;
        if (index >= m_Blocks.size())
            break;
        uint64_t offset = p % m_BlockSize;
        uint64_t n = std::min(count - done, m_BlockSize - offset);
        if (m_Blocks[index])
            std::memcpy(dst + done, m_Blocks[index] + offset, size_t(n));
        else
            std::memset(dst + done, 0, size_t(n));
        done += n;
    }
    return done;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t count, const void* source)
{
    MutexLock lock(m_Mutex);
    if (count == 0)
        return 0;
    if (position + count < position)
        return 0;
    uint64_t end = position + count;
    uint64_t entries = end / m_BlockSize + 1;
    if (entries > m_Blocks.size() && !ResizeTable(entries))
        return 0;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < count)
    {
        uint64_t p = position + done;
        uint64_t index = p / m_BlockSize;
        uint64_t offset = p % m_BlockSize;
        uint64_t n = std::min(count - done, m_BlockSize - offset);
        if (!m_Blocks[index])
        {
            void* b = AllocateMemory(size_t(m_BlockSize), 16, m_Label, kAllocateOptionMayFail, "", __LINE__);
            if (!b)
                break;
            std::memset(b, 0, size_t(m_BlockSize));
            m_Blocks[index] = static_cast<uint8_t*>(b);
        }
        std::memcpy(m_Blocks[index] + offset, src + done, size_t(n));
        done += n;
    }
    m_Size = std::max(m_Size, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    MutexLock lock(m_Mutex);
    uint64_t entries = size / m_BlockSize + (size % m_BlockSize ? 1 : 0);
    if (!ResizeTable(entries))
        return;
    // Bytes past the new end inside the last block read as zeros later on.
    if (size < m_Size && size % m_BlockSize && m_Blocks[size / m_BlockSize])
    {
        uint64_t offset = size % m_BlockSize;
        std::memset(m_Blocks[size / m_BlockSize] + offset, 0, size_t(m_BlockSize - offset));
    }
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    MutexLock lock(m_Mutex);
    return m_Size;
}

bool MultiBlocksMemoryFileData::LockBuffer(void*& buffer)
{
    m_Mutex.Lock();
    buffer = nullptr;
    if (m_Size == 0)
        return true;
    if (m_Size <= m_BlockSize)
    {
        // A length set without writing: give a zeroed first block.
        if (!m_Blocks[0])
        {
            m_Blocks[0] = static_cast<uint8_t*>(AllocateMemory(size_t(m_BlockSize), 16, m_Label, 0, "", __LINE__));
            std::memset(m_Blocks[0], 0, size_t(m_BlockSize));
        }
        buffer = m_Blocks[0];
        return true;
    }
    void* copy = AllocateMemory(size_t(m_Size), 16, m_Label, kAllocateOptionMayFail, "", __LINE__);
    if (copy)
        Read(0, m_Size, copy);
    buffer = copy;
    return true;
}

void MultiBlocksMemoryFileData::UnlockBuffer(void* buffer)
{
    if (buffer && (m_Blocks.empty() || buffer != m_Blocks[0]))
        FreeMemory(buffer, m_Label);
    m_Mutex.Unlock();
}

// ----------------------------------------------------------- single block

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemoryLabel label, void* buffer, uint64_t length, bool takeOwnership)
    : MemoryFileData(label)
{
    if (buffer && length)
    {
        m_Data = static_cast<uint8_t*>(buffer);
        m_Size = m_Capacity = length;
        m_Owned = takeOwnership;
    }
    else if (length)
    {
        m_Data = static_cast<uint8_t*>(AllocateMemory(size_t(length), 16, label, kAllocateOptionMayFail, "", __LINE__));
        m_Capacity = m_Data ? length : 0;
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Data)
        FreeMemory(m_Data, m_Label);
}

bool SingleBlockMemoryFileData::Grow(uint64_t capacity)
{
    void* p = AllocateMemory(size_t(capacity), 16, m_Label, kAllocateOptionMayFail, "", __LINE__);
    if (!p)
        return false;
    if (m_Size)
        std::memcpy(p, m_Data, size_t(m_Size));
    if (m_Owned && m_Data)
        FreeMemory(m_Data, m_Label);
    m_Data = static_cast<uint8_t*>(p);
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t count, void* destination)
{
    MutexLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    if (count > m_Size - position)
        count = m_Size - position;
    std::memcpy(destination, m_Data + position, size_t(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t count, const void* source)
{
    MutexLock lock(m_Mutex);
    if (count == 0 || position + count < position)
        return 0;
    if (!m_Owned)
    {
        if (position >= m_Capacity)
            return 0;
        if (position + count > m_Capacity)
            count = m_Capacity - position;
    }
    uint64_t end = position + count;
    if (end > m_Capacity && !Grow(std::max(end, m_Capacity * 2)))
        return 0;
    if (position > m_Size)
        std::memset(m_Data + m_Size, 0, size_t(position - m_Size));
    std::memcpy(m_Data + position, source, size_t(count));
    m_Size = std::max(m_Size, end);
    return count;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    MutexLock lock(m_Mutex);
    if (size > m_Capacity)
    {
        if (!m_Owned || !Grow(size))
            return;
    }
    if (size > m_Size)
        std::memset(m_Data + m_Size, 0, size_t(size - m_Size));
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    MutexLock lock(m_Mutex);
    return m_Size;
}

bool SingleBlockMemoryFileData::LockBuffer(void*& buffer)
{
    m_Mutex.Lock();
    buffer = m_Size ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockBuffer(void*)
{
    m_Mutex.Unlock();
}

// ------------------------------------------------------------ ring buffer

RingBufferMemoryFileData::RingBufferMemoryFileData(MemoryLabel label) : MemoryFileData(label)
{
    m_Queue.reserve(4);
    m_Pool.reserve(4);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    m_WriterNeverWaits = m_WriterNeverWaitsPermanent = true;
    m_ReaderNeverWaits = m_ReaderNeverWaitsPermanent = true;
    m_BlockFreed.Signal();
    m_DataQueued.Signal();
    if (m_CurrentBlock)
        FreeMemory(m_CurrentBlock, m_Label);
    for (uint8_t* b : m_Queue)
        FreeMemory(b, m_Label);
    for (uint8_t* b : m_Pool)
        FreeMemory(b, m_Label);
}

bool RingBufferMemoryFileData::LockBuffer(void*& buffer)
{
    buffer = nullptr;
    return false;
}

void RingBufferMemoryFileData::SetMaxBlocks(uint32_t count)
{
    {
        MutexLock lock(m_PoolMutex);
        m_MaxBlocks = count;
    }
    // A writer waiting under the old limit looks again.
    if (!m_WriterNeverWaits)
        m_BlockFreed.Signal();
}

uint8_t* RingBufferMemoryFileData::AcquireBlock()
{
    for (;;)
    {
        {
            bool allocate = false;
            {
                MutexLock lock(m_PoolMutex);
                if (!m_Pool.empty())
                {
                    uint8_t* b = m_Pool.back();
                    m_Pool.pop_back();
                    return b;
                }
                if (m_GrowWithoutLimit || m_AllocatedBlocks < m_MaxBlocks)
                {
                    ++m_AllocatedBlocks;
                    allocate = true;
                }
            }
            if (allocate)
                return static_cast<uint8_t*>(AllocateMemory(size_t(kBlockSize), 16, m_Label, 0, "", __LINE__));
        }
        if (m_WriterNeverWaits)
            return nullptr;
        m_BlockFreed.WaitForSignal();
    }
}

uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t count, const void* source)
{
    if (m_WriteEnded || count == 0)
        return 0;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < count)
    {
        if (!m_CurrentBlock)
        {
            m_CurrentBlock = AcquireBlock();
            m_CurrentFill = 0;
            if (!m_CurrentBlock)
                return done;
        }
        uint64_t n = std::min(count - done, kBlockSize - m_CurrentFill);
        std::memcpy(m_CurrentBlock + m_CurrentFill, src + done, size_t(n));
        m_CurrentFill += n;
        done += n;
        if (m_CurrentFill == kBlockSize)
        {
            {
                MutexLock lock(m_QueueMutex);
                m_Queue.push_back(m_CurrentBlock);
                m_QueuedBytes += kBlockSize;
            }
            m_CurrentBlock = nullptr;
            if (!m_ReaderNeverWaits)
                m_DataQueued.Signal();
        }
    }
    return done;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t count, void* destination)
{
    uint8_t* dst = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    {
        MutexLock lock(m_QueueMutex);
        if (position < m_ReadBase || count == 0)
            return 0;
    }
    while (done < count)
    {
        uint64_t p = position + done;
        uint8_t* block = nullptr;
        uint64_t available = 0, offset = 0;
        bool ended;
        {
            MutexLock lock(m_QueueMutex);
            if (p < m_ReadBase)
                return done;
            uint64_t rel = p - m_ReadBase;
            uint64_t index = rel / kBlockSize;
            if (index < m_Queue.size() && m_QueuedBytes > rel)
            {
                block = m_Queue[index];
                offset = rel % kBlockSize;
                available = std::min({m_QueuedBytes - rel, count - done, kBlockSize - offset});
            }
            ended = m_WriteEnded;
        }
        if (!block || available == 0)
        {
            // At the end of a finished stream there is nothing to wait for.
            if (m_ReaderNeverWaits || ended)
                return done;
            m_DataQueued.WaitForSignal();
            continue;
        }
        std::memcpy(dst + done, block + offset, size_t(available));
        done += available;
    }
    return done;
}

uint64_t RingBufferMemoryFileData::GetSize()
{
    MutexLock lock(m_QueueMutex);
    return m_ReadBase + m_QueuedBytes;
}

void RingBufferMemoryFileData::ReleaseConsumed(uint64_t position)
{
    std::vector<uint8_t*> freed;
    {
        MutexLock lock(m_QueueMutex);
        if (position < m_ReadBase + kBlockSize)
            return;
        size_t n = 0;
        while (n < m_Queue.size() && m_ReadBase + kBlockSize <= position && m_QueuedBytes >= kBlockSize)
        {
            freed.push_back(m_Queue[n]);
            m_ReadBase += kBlockSize;
            m_QueuedBytes -= kBlockSize;
            ++n;
        }
        m_Queue.erase(m_Queue.begin(), m_Queue.begin() + ptrdiff_t(n));
    }
    if (freed.empty())
        return;
    {
        MutexLock lock(m_PoolMutex);
        m_Pool.insert(m_Pool.end(), freed.begin(), freed.end());
    }
    if (!m_WriterNeverWaits)
        m_BlockFreed.Signal();
}

void RingBufferMemoryFileData::EndWrite()
{
    if (m_CurrentBlock)
    {
        MutexLock lock(m_QueueMutex);
        m_Queue.push_back(m_CurrentBlock);
        m_QueuedBytes += m_CurrentFill;
        m_CurrentBlock = nullptr;
        m_CurrentFill = 0;
    }
    {
        MutexLock lock(m_QueueMutex);
        m_WriteEnded = true;
    }
    if (!m_ReaderNeverWaits)
        m_DataQueued.Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    if (!blocking)
    {
        m_WriterNeverWaits = true;
        m_BlockFreed.Signal();
        m_ReaderNeverWaits = true;
        m_DataQueued.Signal();
        return;
    }
    m_BlockFreed.Reset();
    if (!m_WriterNeverWaitsPermanent)
        m_WriterNeverWaits = false;
    m_DataQueued.Reset();
    if (!m_ReaderNeverWaitsPermanent)
        m_ReaderNeverWaits = false;
}
