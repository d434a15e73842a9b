#pragma once
// Large reads handed to one background thread, "AsyncReadManager", which keeps
// up to five files open. Also the record by which an asset points at its bulk
// data in another file.
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Threads/Semaphore.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadQueued = 1,
    kAsyncReadFailed = 2,
    kAsyncReadNotQueued = 3,
};

enum AsyncReadKind : int32_t
{
    kAsyncReadKindRead = 0,
    kAsyncReadKindCloseFile = 1,
    kAsyncReadKindCloseAll = 2,
};

// Owned by the caller, who keeps it alive until it is complete.
struct AsyncReadCommand
{
    std::string path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int32_t> status{kAsyncReadNotQueued};
    int32_t kind = kAsyncReadKindRead;
    bool waiting = false;
    Semaphore doneSignal;
    uint64_t userData = 0;
};

class AsyncReadManager;

void CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager();

void AsyncReadRequest(AsyncReadCommand& command);
void SyncAsyncReadCommand(AsyncReadCommand& command);
void CloseCachedFile(const char* path);

// Open-file cache slots (for tests): the path each slot holds, empty when none.
std::string GetAsyncReadCachedPath(int slot);
const int kAsyncReadCacheSlots = 5;

struct StreamedResource
{
    core::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }

    bool operator==(const StreamedResource& o) const { return m_Source == o.m_Source && m_Offset == o.m_Offset && m_Size == o.m_Size; }
    bool operator!=(const StreamedResource& o) const { return !(*this == o); }
};
