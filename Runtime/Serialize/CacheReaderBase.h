#pragma once
// Block sources and sinks: a cached reader or writer sees its data as equal-sized
// blocks lent to it one at a time.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Strings/String.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copies a range straight into the destination, bypassing the block buffers.
    virtual void DirectRead(uint8_t* destination, int64_t position, int64_t size) = 0;
    // Makes the block available: its first byte and one past its last valid byte.
    virtual void LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual int64_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    virtual int64_t GetFileLength() const = 0;
    // The whole data when it lies in one piece; the default cannot tell.
    virtual const uint8_t* GetAddressOfMemory();
    // Whether a block could not be read (its bytes were zeroed and the failure logged).
    virtual bool HasReadFailed() const { return false; }
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    virtual bool CompleteWriting(int64_t size) = 0;
    virtual int32_t GetPendingWriteCount() const { return 0; }
    virtual void LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual int64_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    virtual int64_t GetFileLength() const = 0;
    virtual uint8_t* GetAddressOfMemory();
};

// Reads any range of a block source block by block.
void ReadRangeThroughBlocks(CacheReaderBase& source, uint8_t* destination, int64_t position, int64_t size);
