/*
 * Loads a set of objects on the loading thread and hands them to the main thread for integration
 * in time slices. Perform fills two queues: plain ids, and ids whose upload must finish first.
 * IntegrateTimeSliced drains them, ids before uploads, and may return many times before both are
 * empty; IntegrateMainThread then frees the queues. Each queue is a chain of chunks with one
 * producer and one consumer, which share only the atomic write count and next link of a chunk. The
 * upload hooks are global, and each is tested for null before use.
 */
#include "Runtime/Loading/Preload/LoadOperation.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "Platform/Foundation/Clock.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

// ---------------------------------------------------------------- queue

template <class T>
IntegrationFifo<T>::IntegrationFifo(size_t firstChunkBytes) : m_FirstChunkBytes(firstChunkBytes)
{
    // Made here, before either side runs: both start on it.
    m_Head = m_Tail = NewChunk(m_FirstChunkBytes);
}

template <class T>
typename IntegrationFifo<T>::Chunk* IntegrationFifo<T>::NewChunk(size_t bytes)
{
    // At least one item, so a chunk smaller than T can still take the push that made it.
    const size_t capacity = std::max<size_t>(1, bytes / sizeof(T));
    void* memory = ORVAN_MALLOC(kMemSerialization, sizeof(Chunk) + capacity * sizeof(T));
    Chunk* c = new (memory) Chunk();
    c->capacity = capacity;
    c->read = 0;
    c->write.store(0, std::memory_order_relaxed);
    c->next.store(nullptr, std::memory_order_relaxed);
    m_TotalBytes += bytes;
    return c;
}

template <class T>
void IntegrationFifo<T>::Push(const T& item)
{
    // Clear leaves no chunk at all, so the first push after it starts the chain again.
    if (!m_Tail)
        m_Head = m_Tail = NewChunk(m_FirstChunkBytes);
    size_t w = m_Tail->write.load(std::memory_order_relaxed);
    if (w == m_Tail->capacity)
    {
        // Rounds the bytes made so far up to a power of two, so the chain about doubles: with 4096
        // counted the next chunk gets 4096, then with 8192 counted it gets 8192.
        size_t bytes = 1;
        while (bytes < m_TotalBytes)
            bytes <<= 1;
        Chunk* next = NewChunk(bytes);
        // Must be the last touch of the full chunk: once Front sees this link it may free that
        // chunk.
        m_Tail->next.store(next, std::memory_order_release);
        m_Tail = next;
        w = 0;
    }
    m_Tail->Items()[w] = item;
    // The release store publishes the item written above. It pairs with the acquire load in Front,
    // so a consumer that sees the new count also sees the item.
    m_Tail->write.store(w + 1, std::memory_order_release);
}

template <class T>
const T* IntegrationFifo<T>::Front()
{
    while (m_Head)
    {
        if (m_Head->read < m_Head->write.load(std::memory_order_acquire))
            return &m_Head->Items()[m_Head->read];
        // Caught up with the producer inside a chunk that still has room, so the chunk must stay.
        if (m_Head->read < m_Head->capacity)
            return nullptr;
        // Read to its end: the producer has moved on once it linked the next.
        Chunk* next = m_Head->next.load(std::memory_order_acquire);
        if (!next)
            return nullptr;
        m_Head->~Chunk();
        ORVAN_FREE(kMemSerialization, m_Head);
        m_Head = next;
    }
    return nullptr;
}

template <class T>
void IntegrationFifo<T>::Pop()
{
    // Only the read index moves; a chunk read to its end is freed by a later Front.
    if (Front())
        ++m_Head->read;
}

template <class T>
void IntegrationFifo<T>::Clear()
{
    // Relaxed loads are enough only when the producer has finished, so this must not run beside
    // Push.
    while (m_Head)
    {
        Chunk* next = m_Head->next.load(std::memory_order_relaxed);
        m_Head->~Chunk();
        ORVAN_FREE(kMemSerialization, m_Head);
        m_Head = next;
    }
    m_Tail = nullptr;
    m_TotalBytes = 0;
}

template class IntegrationFifo<InstanceID>;
template class IntegrationFifo<LoadOperation::Upload>;

// ---------------------------------------------------------------- uploads

namespace
{
LoadingUploadServices s_UploadServices;

double LoadOperationNowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool StreamsIntoItsOwnObject(int32_t classID)
{
    return IsDerivedFrom(classID, ClassID(AnimationClip)) || IsDerivedFrom(classID, ClassID(Texture)) ||
           IsDerivedFrom(classID, ClassID(Mesh));
}
} // namespace

void SetLoadingUploadServices(const LoadingUploadServices& services)
{
    s_UploadServices = services;
}

const LoadingUploadServices& GetLoadingUploadServices()
{
    return s_UploadServices;
}

// ---------------------------------------------------------------- operation

LoadOperation::LoadOperation() : m_IDQueue(4096), m_UploadQueue(32768)
{
}

LoadOperation::~LoadOperation() = default;

void LoadOperation::ObjectLoaded(Object* object, void* self)
{
    LoadOperation& op = *static_cast<LoadOperation*>(self);
    Upload upload{{0, 0}, object->GetInstanceID()};
    // An object with an upload waits for it in the upload queue. A streaming class without one
    // goes to the id queue at once, and other objects are left for QueueThreadLoadedObjects.
    if (s_UploadServices.uploadOf && s_UploadServices.uploadOf(object, upload.handle))
        op.m_UploadQueue.Push(upload);
    else if (StreamsIntoItsOwnObject(object->GetClassID()))
        op.m_IDQueue.Push(upload.instanceID);
    else
        return;
    // Remembered so that QueueThreadLoadedObjects does not queue the same object twice.
    op.m_Queued.push_back(upload.instanceID);
}

void LoadOperation::AddLoadedObjectCallback(LoadProgress& progress)
{
    progress.callbacks.push_back({&LoadOperation::ObjectLoaded, this});
}

void LoadOperation::QueueThreadLoadedObjects(const std::vector<InstanceID>& skipped)
{
    std::vector<InstanceID> order;
    GetPersistentManager().CopyActivationQueueOrder(order);
    std::sort(m_Queued.begin(), m_Queued.end());
    // New ids are appended behind this point, so the search stays within the sorted part. The
    // caller must pass skipped sorted too.
    const size_t queuedBefore = m_Queued.size();
    for (InstanceID id : order)
        if (!std::binary_search(skipped.begin(), skipped.end(), id) &&
            !std::binary_search(m_Queued.begin(), m_Queued.begin() + long(queuedBefore), id))
        {
            m_IDQueue.Push(id);
            m_Queued.push_back(id);
        }
}

void LoadOperation::Perform()
{
    PersistentManager& pm = GetPersistentManager();
    LoadProgress progress;
    float value = 0.0f;
    progress.progress = &value;
    progress.scale = 0.9f;
    progress.total = float(m_InstanceIDs.size());
    AddLoadedObjectCallback(progress);
    if (!m_InstanceIDs.empty())
        pm.LoadObjectsByInstanceID(m_InstanceIDs.data(), int(m_InstanceIDs.size()), progress);
    // Runs after the load, when the activation order holds the objects that ObjectLoaded passed
    // over.
    QueueThreadLoadedObjects({});
    std::vector<InstanceID>().swap(m_InstanceIDs);
    DoneQueueing();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int timeLimitMs)
{
    if (m_IDQueue.Empty() && m_UploadQueue.Empty())
        return true;
    PersistentManager& pm = GetPersistentManager();
    const double start = LoadOperationNowMs();
    // Elapsed time is cut to whole milliseconds: with a limit of 2, 1.9 ms counts as 1 and work
    // goes on. A limit of 0 integrates nothing. The test comes between items, so one slow object
    // can overrun the limit.
    auto timeLeft = [&] { return int(LoadOperationNowMs() - start) < timeLimitMs; };
    // Each item leaves its queue before the object is awoken: what the awake
    // runs may step this operation again.
    while (timeLeft())
    {
        const InstanceID* front = m_IDQueue.Front();
        if (!front)
            break;
        // Tried before the pop: if the lock is busy, the item stays queued for the next call.
        if (!pm.GetIntegrationLock().TryLock())
            return false;
        // Copied first, because front points into a chunk that a nested step may free.
        const InstanceID id = *front;
        m_IDQueue.Pop();
        pm.IntegrateQueuedObject(id);
    }
    while (timeLeft())
    {
        const Upload* front = m_UploadQueue.Front();
        if (!front)
            break;
        // Only the front item is tested, so an unfinished upload holds back those behind it and
        // keeps their order. Without this hook an upload counts as done.
        if (s_UploadServices.isUploadDone && !s_UploadServices.isUploadDone(front->handle))
        {
            // On the virtual clock the frame a streamed texture shows on must not hang on how
            // fast the reader is: the integration waits for its upload instead of a later frame.
            if (!pal::IsVirtualClock() || !s_UploadServices.waitForUpload)
                return false;
            s_UploadServices.waitForUpload(front->handle);
        }
        if (!pm.GetIntegrationLock().TryLock())
            return false;
        const InstanceID id = front->instanceID;
        m_UploadQueue.Pop();
        pm.IntegrateQueuedObject(id);
    }
    // False when time ran out with items left, which asks for another call.
    return m_IDQueue.Empty() && m_UploadQueue.Empty();
}

void LoadOperation::DoneQueueing()
{
    // Swapping with an empty vector frees the memory, which clear would keep. The queues hold
    // their own copies of the ids.
    std::vector<InstanceID>().swap(m_Queued);
}

void LoadOperation::FreeIntegrationQueues()
{
    m_IDQueue.Clear();
    m_UploadQueue.Clear();
}

void LoadOperation::IntegrateMainThread()
{
    // Drops whatever is still queued, so it belongs after IntegrateTimeSliced has returned true.
    FreeIntegrationQueues();
}
