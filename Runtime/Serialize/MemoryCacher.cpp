/*
 * Turns block indexes into start and end pointers over memory. The readers clip the last block to
 * the data and answer null for both pointers when the index lies outside it. The writers grow to
 * hold whichever block is locked, so their storage is in whole blocks until CompleteWriting is
 * given the true byte count and fits the storage to it.
 */
#include "Runtime/Serialize/MemoryCacher.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::DirectRead(uint8_t* destination, int64_t position, int64_t size)
{
    // A range not wholly inside the data copies nothing and leaves destination as it was.
    if (position < 0 || size <= 0 || position + size > m_Size)
        return;
    std::memcpy(destination, m_Data + position, static_cast<size_t>(size));
}

void MemoryCacheReader::LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end)
{
    const int64_t offset = static_cast<int64_t>(block) * kMemoryCacheBlockSize;
    // Counted before the range check, so a lock that yields null still has to be matched by
    // UnlockCacheBlock.
    ++m_LockCount;
    if (block < 0 || offset >= m_Size)
    {
        *start = *end = nullptr;
        return;
    }
    *start = const_cast<uint8_t*>(m_Data) + offset;
    *end = *start + std::min<int64_t>(kMemoryCacheBlockSize, m_Size - offset);
}

bool MemoryCacheWriter::CompleteWriting(int64_t size)
{
    if (size == 0 && m_Data.owns_data())
    {
        m_Data.clear_dealloc();
        return true;
    }
    m_Data.resize_uninitialized(static_cast<size_t>(size));
    if (m_Data.owns_data())
        m_Data.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end)
{
    const size_t needed = (static_cast<size_t>(block) + 1) * kMemoryCacheBlockSize;
    if (m_Data.size() < needed)
    {
        // Capacity at least doubles: with 512 bytes, block 2 needs 768 and 1024 are reserved.
        // Growth can move the array, so pointers from earlier locks do not survive it.
        if (m_Data.capacity() < needed)
            m_Data.reserve(std::max(needed, m_Data.capacity() * 2));
        m_Data.resize_uninitialized(needed);
    }
    ++m_LockCount;
    *start = m_Data.data() + static_cast<size_t>(block) * kMemoryCacheBlockSize;
    *end = *start + kMemoryCacheBlockSize;
}

void MemoryCacherReadBlocks::LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end)
{
    const int64_t offset = static_cast<int64_t>(block) * m_BlockSize;
    // With a length of 600 and blocks of 256, block 2 starts at 512 and ends after 88 bytes; block
    // 3 would start at 768 and gives null.
    if (block < 0 || offset >= m_Length)
    {
        *start = *end = nullptr;
        return;
    }
    *start = m_Blocks[block];
    *end = *start + std::min(m_BlockSize, m_Length - offset);
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeMemory(block, m_Label);
}

void BlockMemoryCacheWriter::EnsureBlocks(size_t count)
{
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(AllocateMemory(kMemoryCacheBlockSize, 16, m_Label, 0, "", __LINE__)));
}

void BlockMemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end)
{
    EnsureBlocks(static_cast<size_t>(block) + 1);
    *start = m_Blocks[block];
    *end = *start + kMemoryCacheBlockSize;
}

bool BlockMemoryCacheWriter::CompleteWriting(int64_t size)
{
    m_Size = size;
    // One block beyond the full ones is kept, even at an exact multiple: 600 bytes keep 3 blocks,
    // 512 also keep 3, and 0 keeps 1.
    const size_t keep = static_cast<size_t>(size / kMemoryCacheBlockSize) + 1;
    while (m_Blocks.size() > keep)
    {
        FreeMemory(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    EnsureBlocks(keep);
    return true;
}
