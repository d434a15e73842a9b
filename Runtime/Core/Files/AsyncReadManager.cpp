/*
 * Commands owned by the caller are queued here and carried out, in order, by one background
 * thread. A request passes through the pending list and the wake semaphore to Loop, which reads
 * through a small cache of open files and then stores a final status. The caller can poll that
 * status or block in Sync. The mutex guards the pending list, the waiting flag and changes to the
 * slots' paths. Requests made while there is no manager are dropped, so it has to be created
 * first.
 */
#include "Runtime/Core/Files/AsyncReadManager.h"

#include <vector>

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

class AsyncReadManager
{
public:
    AsyncReadManager()
    {
        m_Pending.reserve(16);
        m_Thread.SetName("AsyncReadManager");
        m_Thread.Run(&ThreadEntry, this);
    }

    ~AsyncReadManager()
    {
        // The quit flag goes up before the wake signal, so a thread asleep in Loop wakes and then
        // sees it. The files are closed after the join because the thread uses them without a
        // lock.
        m_Thread.RequestQuit();
        m_Wake.Signal();
        m_Thread.WaitForExit(true);
        for (Slot& s : m_Slots)
            s.file.Close();
    }

    void Request(AsyncReadCommand& c)
    {
        {
            MutexLock lock(m_Mutex);
            // This must happen before the thread can take the command: set later, it could
            // overwrite a final status and leave Sync waiting for ever.
            c.status.store(kAsyncReadQueued);
            m_Pending.push_back(&c);
        }
        m_Wake.Signal();
    }

    void Sync(AsyncReadCommand& c)
    {
        if (c.status.load(std::memory_order_acquire) != kAsyncReadQueued)
            return;
        m_Mutex.Lock();
        // Complete may have run since the first test, so the status is tested again under the
        // mutex. From here Complete either finds waiting set and signals, or has already stored
        // its result; no wake-up is lost.
        if (c.status.load(std::memory_order_acquire) == kAsyncReadQueued)
        {
            c.waiting = true;
            m_Mutex.Unlock();
            c.doneSignal.WaitForSignal();
            // Complete signals under the mutex: once we hold it, that thread is done with c.
            MutexLock lock(m_Mutex);
            c.waiting = false;
        }
        else
            m_Mutex.Unlock();
    }

    std::string CachedPath(int slot)
    {
        MutexLock lock(m_Mutex);
        return slot >= 0 && slot < kAsyncReadCacheSlots ? m_Slots[slot].path : std::string();
    }

private:
    struct Slot
    {
        File file;
        std::string path;
        uint32_t stamp = 0;
    };

    static void* ThreadEntry(void* self)
    {
        static_cast<AsyncReadManager*>(self)->Loop();
        return nullptr;
    }

    // The owner may free the command as soon as it sees a final status, so the status is the
    // last thing stored when nobody waits. A waiter in Sync takes the mutex again after its
    // signal, so it cannot return before the signal call here is over.
    void Complete(AsyncReadCommand& c, int32_t status)
    {
        MutexLock lock(m_Mutex);
        if (c.waiting)
        {
            c.status.store(status, std::memory_order_release);
            c.doneSignal.Signal();
        }
        else
            c.status.store(status, std::memory_order_release);
    }

    // A hit refreshes the slot's stamp; a miss takes over the slot with the lowest one. Unused and
    // closed slots have stamp 0 and go first: with stamps 4, 0, 7, 0, 5 slot 1 is chosen, as a tie
    // keeps the earlier slot.
    File* GetFile(const std::string& path)
    {
        ++m_UseCounter;
        for (Slot& s : m_Slots)
            if (s.file.IsOpen() && s.path == path)
            {
                s.stamp = m_UseCounter;
                return &s.file;
            }
        Slot* oldest = &m_Slots[0];
        for (Slot& s : m_Slots)
            if (s.stamp < oldest->stamp)
                oldest = &s;
        if (oldest->file.IsOpen())
            oldest->file.Close();
        if (oldest->file.Open(path.c_str(), kFileOpenRead, 0))
        {
            // Paths are changed by this thread alone, so it compares them without the mutex. It
            // locks to change one because CachedPath may be copying it on another thread.
            MutexLock lock(m_Mutex);
            oldest->stamp = m_UseCounter;
            oldest->path = path;
            return &oldest->file;
        }
        std::string message = "Could not open file " + path + " for read";
        ::LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        MutexLock lock(m_Mutex);
        oldest->stamp = 0;
        oldest->path.clear();
        return nullptr;
    }

    void CloseSlot(Slot& s)
    {
        s.file.Close();
        MutexLock lock(m_Mutex);
        s.path.clear();
        s.stamp = 0;
    }

    void Loop()
    {
        std::vector<AsyncReadCommand*> work;
        work.reserve(16);
        while (!m_Thread.IsQuitSignaled())
        {
            m_Wake.WaitForSignal();
            {
                MutexLock lock(m_Mutex);
                // Swapping the whole list out keeps the mutex free during the reads. One wake may
                // cover several requests, and a later signal then finds the list empty.
                work.swap(m_Pending);
                m_Pending.clear();
            }
            for (AsyncReadCommand* c : work)
            {
                switch (c->kind)
                {
                    case kAsyncReadKindCloseAll:
                        for (Slot& s : m_Slots)
                            if (s.file.IsOpen())
                                CloseSlot(s);
                        Complete(*c, kAsyncReadDone);
                        break;
                    case kAsyncReadKindCloseFile:
                        for (Slot& s : m_Slots)
                            if (s.file.IsOpen() && s.path == c->path)
                                CloseSlot(s);
                        Complete(*c, kAsyncReadDone);
                        break;
                    case kAsyncReadKindRead:
                    {
                        File* f = GetFile(c->path);
                        if (!f)
                        {
                            Complete(*c, kAsyncReadFailed);
                            break;
                        }
                        // A short read counts as a failure, even though part of the buffer may
                        // have been filled.
                        uint64_t got = f->ReadAt(c->offset, c->buffer, c->size);
                        Complete(*c, got == c->size ? kAsyncReadDone : kAsyncReadFailed);
                        break;
                    }
                    default:
                        Complete(*c, kAsyncReadFailed);
                        break;
                }
            }
            work.clear();
        }
    }

    std::vector<AsyncReadCommand*> m_Pending;
    Mutex m_Mutex;
    Thread m_Thread;
    Semaphore m_Wake;
    Slot m_Slots[kAsyncReadCacheSlots];
    uint32_t m_UseCounter = 0;
};

namespace
{
std::atomic<AsyncReadManager*> g_Manager{nullptr};
}

void CreateAsyncReadManager()
{
    if (!g_Manager.load())
        g_Manager.store(ORVAN_NEW(AsyncReadManager, kMemFile)());
}

void DestroyAsyncReadManager()
{
    AsyncReadManager* m = g_Manager.exchange(nullptr);
    ORVAN_DELETE(m, kMemFile);
}

AsyncReadManager* GetAsyncReadManager()
{
    return g_Manager.load();
}

void AsyncReadRequest(AsyncReadCommand& command)
{
    if (AsyncReadManager* m = g_Manager.load())
        m->Request(command);
}

void SyncAsyncReadCommand(AsyncReadCommand& command)
{
    if (AsyncReadManager* m = g_Manager.load())
        m->Sync(command);
}

// Blocks until the thread has closed the file, which happens after the reads queued before it.
// Slots are compared as text, so path must be spelled as in the read requests.
void CloseCachedFile(const char* path)
{
    AsyncReadCommand* c = ORVAN_NEW(AsyncReadCommand, kMemFile)();
    c->path = path ? path : "";
    c->kind = kAsyncReadKindCloseFile;
    AsyncReadRequest(*c);
    SyncAsyncReadCommand(*c);
    ORVAN_DELETE(c, kMemFile);
}

std::string GetAsyncReadCachedPath(int slot)
{
    AsyncReadManager* m = g_Manager.load();
    return m ? m->CachedPath(slot) : std::string();
}
