#pragma once
// A file read in blocks through the asynchronous read manager, with two block
// buffers and one block of read-ahead; whole-block reads go straight to the
// destination. Serialized files use 7,168-byte blocks.
#include <cstdint>
#include <string>

#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    enum { kSerializedFileBlockSize = 7168 };

    FileCacherRead(const char* path, int64_t blockSize = kSerializedFileBlockSize);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(uint8_t* destination, int64_t position, int64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    int64_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return core::string(m_Path.c_str()); }
    int64_t GetFileLength() const override { return m_FileSize; }
    bool HasReadFailed() const override { return m_Failed; }

    // Which block each buffer holds (-1 for none); for tests.
    int32_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }

private:
    struct Slot
    {
        AsyncReadCommand command;
        uint8_t* buffer = nullptr;
        int32_t block = -1;
        int64_t requested = 0;
    };
    void StartRead(int32_t block, Slot& slot);
    static bool InFlight(const Slot& slot) { return slot.command.status.load() == kAsyncReadQueued; }
    void Complete(Slot& slot);
    void ReportFailure();

    std::string m_Path;
    int64_t m_FileSize;
    int64_t m_BlockSize;
    Slot m_Slots[2];
    AsyncReadCommand m_Direct;
    bool m_Failed = false;
};

// A whole file in memory (a serialized file's companion files).
struct ResourceImage
{
    uint8_t* data = nullptr;
    int64_t size = 0;

    ResourceImage() = default;
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;
    ~ResourceImage() { Release(); }
    // Reads the whole file under "Resource"; false when it cannot be read.
    bool Load(const char* path);
    void Release();
};
