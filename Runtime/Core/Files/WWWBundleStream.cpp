/*
 * Feeds downloaded bytes to an asset-bundle loader and tracks when the result may be taken. Create
 * links a stream into a mutex-guarded ring, Feed passes chunks on and records failure or the end
 * of data, and UpdateAllStreams or WaitForData then marks the stream completed and unlinks it.
 * TakeAssetBundle finally trades the loader for a bundle ID. Lifetime is a count guarded by the
 * same mutex, while the status flags are atomics that can be read without it.
 */
#include "Runtime/Core/Files/WWWBundleStream.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

namespace
{
WWWBundleStreamHooks g_Hooks;
Mutex g_ListMutex;
} // namespace

// Circular list with a sentinel head.
struct WWWBundleStreamList
{
    static WWWBundleStream*& Head()
    {
        static WWWBundleStream* head = nullptr;
        return head;
    }
    static WWWBundleStream* EnsureHead()
    {
        WWWBundleStream*& h = Head();
        if (!h)
        {
            h = ORVAN_NEW(WWWBundleStream, kMemFile)();
            // An empty ring is the sentinel linked to itself, so inserting and unlinking never
            // have to handle a null neighbour.
            h->m_Previous = h->m_Next = h;
        }
        return h;
    }
    static void Init(void*) { MutexLock lock(g_ListMutex); EnsureHead(); }
    static void Cleanup(void*)
    {
        MutexLock lock(g_ListMutex);
        WWWBundleStream* h = Head();
        if (!h)
            return;
        // Release the list's reference of every stream still in it; clear what remains.
        while (h->m_Next != h)
        {
            WWWBundleStream* s = h->m_Next;
            s->Unlink();
            s->Release();
        }
        // The sentinel is destroyed directly because it was never given a reference; its count is
        // still 0. Clearing Head lets EnsureHead build a new one.
        h->~WWWBundleStream();
        FreeMemory(h, kMemFile);
        Head() = nullptr;
    }
};

namespace
{
StaticInitCleanupEntry g_ListEntry(&WWWBundleStreamList::Init, &WWWBundleStreamList::Cleanup, 0);
}

void SetWWWBundleStreamHooks(const WWWBundleStreamHooks& hooks)
{
    g_Hooks = hooks;
}

// The returned stream's single reference belongs to the list and is dropped by the final Feed, so
// a caller that uses the stream beyond that must Retain it first.
WWWBundleStream* WWWBundleStream::Create(const char* url, uint64_t versionHigh, uint64_t versionLow, uint32_t checksum, bool useCache)
{
    WWWBundleStream* s = ORVAN_NEW(WWWBundleStream, kMemFile)();
    s->m_Loader = g_Hooks.createLoader ? g_Hooks.createLoader(url) : nullptr;
    if (s->m_Loader)
    {
        if (useCache && g_Hooks.cachedFilePath)
            s->m_Loader->SetCachePath(g_Hooks.cachedFilePath(url, versionHigh, versionLow));
        s->m_Loader->SetExpectedChecksum(checksum);
    }
    MutexLock lock(g_ListMutex);
    WWWBundleStream* head = WWWBundleStreamList::EnsureHead();
    // Inserts at the tail, just before the sentinel. With one stream A in the ring, A's next and
    // the sentinel's previous both become s.
    s->m_Previous = head->m_Previous;
    s->m_Next = head;
    head->m_Previous->m_Next = s;
    head->m_Previous = s;
    s->m_RefCount = 1;
    return s;
}

WWWBundleStream::~WWWBundleStream()
{
    if (m_Loader)
        m_Loader->Release();
}

// Call with g_ListMutex held. Null links mark a stream that is already out, so Release can call
// this again after completion has unlinked it.
void WWWBundleStream::Unlink()
{
    if (!m_Next)
        return;
    m_Previous->m_Next = m_Next;
    m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
}

void WWWBundleStream::Retain()
{
    MutexLock lock(g_ListMutex);
    ++m_RefCount;
}

void WWWBundleStream::Release()
{
    {
        MutexLock lock(g_ListMutex);
        if (--m_RefCount > 0)
            return;
        // Unlinked under the same lock that saw the count reach zero, so a list walk cannot meet a
        // stream that is being destroyed. The destructor calls into the loader and runs after the
        // lock is dropped.
        Unlink();
    }
    this->~WWWBundleStream();
    FreeMemory(this, kMemFile);
}

void WWWBundleStream::Feed(const void* bytes, size_t count, bool final)
{
    if (!m_Loader)
        return;
    if (!m_Loader->FeedChunk(bytes, count))
    {
        // The text is written before the release store of m_Failed, so a thread that sees the flag
        // also sees the message.
        m_Error = m_Loader->GetError();
        m_Failed.store(true, std::memory_order_release);
    }
    // After a refused chunk FinishData is skipped, which keeps the first error and leaves m_Cached
    // false.
    if (final && !m_Failed.load(std::memory_order_acquire))
    {
        if (m_Loader->FinishData())
            m_Cached.store(!m_Loader->GetCachePath().empty(), std::memory_order_release);
        else
        {
            m_Error = m_Loader->GetError();
            m_Failed.store(true, std::memory_order_release);
        }
    }
    if (final)
    {
        // Must come before Release, which may destroy this stream; nothing may touch a member
        // after that call.
        m_AllDataReceived.store(true, std::memory_order_release);
        Release();  // the list's reference
    }
}

void WWWBundleStream::SetPriority(int32_t priority)
{
    if (m_Loader)
        m_Loader->SetPriority(priority);
}

// Failure counts as done at once. Success needs both the final chunk and the completion step, so a
// fully fed stream still reports false until UpdateAllStreams, CompleteIfReady or WaitForData has
// run.
bool WWWBundleStream::IsDone() const
{
    return m_Failed.load(std::memory_order_acquire) ||
           (m_AllDataReceived.load(std::memory_order_acquire) && m_Completed.load(std::memory_order_acquire));
}

uint64_t WWWBundleStream::Progress() const
{
    return m_Loader ? m_Loader->GetProcessedBytes() : 0;
}

// Call with g_ListMutex held. Failed streams are passed over and stay in the list until their last
// Release. Unlinking here does not change the reference count.
void WWWBundleStream::CompleteIfReadyLocked()
{
    if (!m_Failed.load(std::memory_order_acquire) && m_Loader && m_AllDataReceived.load(std::memory_order_acquire))
    {
        m_Completed.store(true, std::memory_order_release);
        Unlink();
    }
}

void WWWBundleStream::CompleteIfReady()
{
    MutexLock lock(g_ListMutex);
    CompleteIfReadyLocked();
}

void WWWBundleStream::UpdateAllStreams()
{
    MutexLock lock(g_ListMutex);
    WWWBundleStream* head = WWWBundleStreamList::Head();
    if (!head)
        return;
    for (WWWBundleStream* s = head->m_Next; s != head;)
    {
        // Read beforehand, because completing the stream sets its m_Next to null.
        WWWBundleStream* next = s->m_Next;
        s->CompleteIfReadyLocked();
        s = next;
    }
}

// Counts linked streams, so a completed one is left out even while someone still holds a
// reference.
size_t WWWBundleStream::GetLiveStreamCount()
{
    MutexLock lock(g_ListMutex);
    WWWBundleStream* head = WWWBundleStreamList::Head();
    size_t n = 0;
    if (head)
        for (WWWBundleStream* s = head->m_Next; s != head; s = s->m_Next)
            ++n;
    return n;
}

// Blocks until the final Feed, which must therefore come from another thread unless it has already
// happened.
void WWWBundleStream::WaitForData()
{
    while (!m_AllDataReceived.load(std::memory_order_acquire))
        Thread::Sleep(0.001);
    CompleteIfReady();
}

int32_t WWWBundleStream::TakeAssetBundle()
{
    // A stored ID answers repeated calls; for a failed stream that took nothing, m_Bundle is still
    // 0.
    if (m_Bundle != 0 || m_Failed.load(std::memory_order_acquire))
        return m_Bundle;
    if (!m_Loader)
        return 0;
    m_Bundle = m_Loader->FinishAndTakeAssetBundle();
    m_Loader->Release();
    // Cleared so that the destructor does not release the loader twice. If the loader gave 0,
    // later calls find no loader and return 0 again.
    m_Loader = nullptr;
    return m_Bundle;
}
