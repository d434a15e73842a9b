/*
 * Serves a file as blocks held in two buffers, so that while one block is being used the next can
 * already be loading. LockCacheBlock picks a buffer, StartRead fills in its command and Complete
 * waits for the result, while DirectRead bypasses both buffers. Failed reads turn into zero bytes
 * plus a lasting flag that the reader polls through HasReadFailed. The file's size is taken once,
 * at construction, and bounds later reads. ResourceImage instead loads a whole file into one
 * allocation.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

namespace
{
// Without the read manager (tools, early start-up) blocks are read on the caller's thread.
bool ReadNow(AsyncReadCommand& c)
{
    const bool ok = ReadFromFile(c.path.c_str(), c.buffer, c.offset, c.size);
    // The status is final before this returns, so a slot read this way is not seen as in flight.
    c.status.store(ok ? kAsyncReadDone : kAsyncReadFailed);
    return ok;
}

void Request(AsyncReadCommand& c)
{
    if (GetAsyncReadManager())
        AsyncReadRequest(c);
    else
        ReadNow(c);
}
} // namespace

// m_FileSize is computed from m_Path, so m_Path must stay declared before it in the class.
FileCacherRead::FileCacherRead(const char* path, int64_t blockSize)
    : m_Path(ToAbsoluteFilePath(path)), m_FileSize(static_cast<int64_t>(::GetFileLength(m_Path.c_str()))), m_BlockSize(blockSize)
{
    for (Slot& s : m_Slots)
    {
        s.buffer = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(blockSize), 16, kMemFile, 0, "", __LINE__));
        s.command.path = m_Path;
        s.command.buffer = s.buffer;
    }
    m_Direct.path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& s : m_Slots)
    {
        // A queued read still writes into the buffer, so it has to finish before the memory is
        // freed.
        if (InFlight(s))
            SyncAsyncReadCommand(s.command);
        FreeMemory(s.buffer, kMemFile);
    }
    if (GetAsyncReadManager())
        CloseCachedFile(m_Path.c_str());
}

void FileCacherRead::ReportFailure()
{
    // A failed read is reported as a damaged file, not read as data.
    if (!m_Failed)
        ErrorString(("The file '" + m_Path + "' is corrupted! Remove it and launch orvan again!\n[Position out of bounds!]").c_str());
    m_Failed = true;
}

void FileCacherRead::StartRead(int32_t block, Slot& slot)
{
    const int64_t offset = static_cast<int64_t>(block) * m_BlockSize;
    slot.block = block;
    // Past the end the slot counts as loaded with no bytes, so locking it gives an empty range
    // instead of a null one. With a 10000-byte file and 7168-byte blocks, block 1 requests 2832
    // bytes and block 2 none.
    if (offset >= m_FileSize || block < 0)
    {
        slot.requested = 0;
        slot.command.status.store(kAsyncReadDone);
        return;
    }
    slot.requested = std::min(m_BlockSize, m_FileSize - offset);
    slot.command.offset = static_cast<uint64_t>(offset);
    slot.command.size = static_cast<uint64_t>(slot.requested);
    slot.command.kind = kAsyncReadKindRead;
    Request(slot.command);
}

void FileCacherRead::Complete(Slot& slot)
{
    if (InFlight(slot))
        SyncAsyncReadCommand(slot.command);
    if (slot.command.status.load() == kAsyncReadFailed)
    {
        std::memset(slot.buffer, 0, static_cast<size_t>(m_BlockSize));
        // Marking the zeroed buffer as done keeps later locks of the same block from handling the
        // failure again.
        slot.command.status.store(kAsyncReadDone);
        ReportFailure();
    }
}

// Locking a block may reuse the other buffer for read-ahead, so pointers from an earlier lock must
// no longer be used. When idle, locking block 0 puts it in slot 1 and block 1 in slot 0; locking
// block 1 then finds slot 0 ready and loads block 2 over block 0.
void FileCacherRead::LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end)
{
    Slot* chosen = nullptr;
    for (Slot& s : m_Slots)
        if (s.block == block)
            chosen = &s;
    if (!chosen)
    {
        if (!InFlight(m_Slots[1]))
            chosen = &m_Slots[1];
        else if (!InFlight(m_Slots[0]))
            chosen = &m_Slots[0];
        else
        {
            Complete(m_Slots[0]);
            chosen = &m_Slots[0];
        }
        StartRead(block, *chosen);
    }
    Slot& other = chosen == &m_Slots[0] ? m_Slots[1] : m_Slots[0];
    if (!InFlight(other) && other.block != block + 1)
        StartRead(block + 1, other);
    // The wait comes after the read-ahead is requested, so both reads can be queued at once.
    Complete(*chosen);
    *start = chosen->buffer;
    *end = chosen->buffer + chosen->requested;
}

void FileCacherRead::DirectRead(uint8_t* destination, int64_t position, int64_t size)
{
    // Comparing the size with what remains, not position + size with the length, avoids overflow
    // for huge values.
    if (position < 0 || size < 0 || m_FileSize - position < size)
    {
        ErrorString("m_FileSize - position < size");
        return;
    }
    m_Direct.buffer = destination;
    m_Direct.offset = static_cast<uint64_t>(position);
    m_Direct.size = static_cast<uint64_t>(size);
    m_Direct.kind = kAsyncReadKindRead;
    Request(m_Direct);
    SyncAsyncReadCommand(m_Direct);
    if (m_Direct.status.load() == kAsyncReadFailed)
    {
        std::memset(destination, 0, static_cast<size_t>(size));
        ReportFailure();
    }
}

bool ResourceImage::Load(const char* path)
{
    Release();
    const uint64_t length = GetFileLength(path);
    // Zero length alone does not tell an empty file from an absent one. An empty file counts as
    // loaded, with null data and size 0.
    if (length == 0)
        return FileExists(path);
    uint8_t* buffer = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(length), 16, kMemResource, kAllocateOptionMayFail, "", __LINE__));
    if (!buffer)
        return false;
    if (!ReadFromFile(path, buffer, 0, length))
    {
        FreeMemory(buffer, kMemResource);
        return false;
    }
    // The members are set only after the whole read succeeded, so a failed load leaves the image
    // empty.
    data = buffer;
    size = static_cast<int64_t>(length);
    return true;
}

void ResourceImage::Release()
{
    if (data)
        FreeMemory(data, kMemResource);
    data = nullptr;
    size = 0;
}
