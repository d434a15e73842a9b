/*
 * Gives readers and writers the same lock and unlock access to memory, either as one contiguous
 * array or as separately allocated blocks. The readers and MemoryCacheWriter borrow their storage,
 * which must outlive them, while BlockMemoryCacheWriter owns its blocks and frees them when
 * destroyed. A writer is filled through LockCacheBlock and then closed with CompleteWriting, after
 * which its length is the byte count passed in.
 */
#pragma once
// Memory-backed block sources and sinks.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/CacheReaderBase.h"

enum { kMemoryCacheBlockSize = 256 };

// A byte array read in 256-byte blocks.
class MemoryCacheReader : public CacheReaderBase
{
public:
    // Pointer and size are taken once here, so the array must not be resized while the reader is
    // in use.
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data.data()), m_Size(static_cast<int64_t>(data.size())) {}
    MemoryCacheReader(const uint8_t* data, int64_t size) : m_Data(data), m_Size(size) {}

    void DirectRead(uint8_t* destination, int64_t position, int64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    int64_t GetCacheSize() const override { return kMemoryCacheBlockSize; }
    core::string GetPathName() const override { return "MemoryStream"; }
    int64_t GetFileLength() const override { return m_Size; }
    const uint8_t* GetAddressOfMemory() override { return m_Data; }
    int GetLockCount() const { return m_LockCount; }

private:
    const uint8_t* m_Data;
    int64_t m_Size;
    int m_LockCount = 0;
};

// A growable byte array written in 256-byte blocks.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}

    bool CompleteWriting(int64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    int64_t GetCacheSize() const override { return kMemoryCacheBlockSize; }
    core::string GetPathName() const override { return "MemoryStream"; }
    // Before CompleteWriting this can include the unused rest of the last block locked.
    int64_t GetFileLength() const override { return static_cast<int64_t>(m_Data.size()); }

private:
    dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};

// A list of memory blocks of one size, with a total length.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t* const* blocks, int64_t length, int64_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize) {}

    void DirectRead(uint8_t* destination, int64_t position, int64_t size) override { ReadRangeThroughBlocks(*this, destination, position, size); }
    void LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    int64_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return "none"; }
    int64_t GetFileLength() const override { return m_Length; }
    // Start of the first block alone; the next block need not follow it in memory, so longer
    // ranges go through DirectRead.
    const uint8_t* GetAddressOfMemory() override { return m_Blocks ? m_Blocks[0] : nullptr; }

private:
    uint8_t* const* m_Blocks;
    int64_t m_Length;
    // Has to match the size the blocks were allocated with: it sets both the offset of a block and
    // how far its end pointer reaches.
    int64_t m_BlockSize;
};

// A growing list of 256-byte blocks under a memory label.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;

    bool CompleteWriting(int64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override;
    // No count is needed here: growing the list moves just the array of pointers, so a locked
    // block keeps its address while others are added.
    void UnlockCacheBlock(int32_t) override {}
    int64_t GetCacheSize() const override { return kMemoryCacheBlockSize; }
    core::string GetPathName() const override { return "MemoryStream"; }
    // Stays 0 until CompleteWriting stores the size, however many blocks have been locked.
    int64_t GetFileLength() const override { return m_Size; }

    size_t GetBlockCount() const { return m_Blocks.size(); }
    // The writer keeps ownership of the array and its blocks. Fetch it after CompleteWriting,
    // since adding blocks can move the array and trimming frees those at the end.
    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }

private:
    void EnsureBlocks(size_t count);

    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
    int64_t m_Size = 0;
};
