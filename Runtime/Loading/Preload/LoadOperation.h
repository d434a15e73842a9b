#pragma once
// Loads of objects on the loading thread whose textures, meshes and animation
// clips become usable while the load goes on: the thread queues what it has
// read, and the main thread integrates it a time slice at a time, 2D textures
// once their streamed upload has finished.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Loading/Preload/AsyncOperation.h"
#include "Runtime/Objects/BaseObject.h"

struct LoadProgress;

// A FIFO of fixed-size items in linked chunks, for one producer thread and one
// consumer thread; positions are published with release stores. A full chunk
// is followed by one of the next power of two not below the queue's total
// size, so the room doubles; the consumer frees a chunk it has read to its end
// once a next one exists. No size limit.
template <class T>
class IntegrationFifo
{
    static_assert(std::is_trivially_copyable<T>::value, "items are copied as bytes");

public:
    explicit IntegrationFifo(size_t firstChunkBytes);
    ~IntegrationFifo() { Clear(); }
    IntegrationFifo(const IntegrationFifo&) = delete;
    IntegrationFifo& operator=(const IntegrationFifo&) = delete;

    // Producer.
    void Push(const T& item);
    // Consumer: the oldest item (valid until Pop), or null when none has arrived.
    const T* Front();
    void Pop();
    bool Empty() { return Front() == nullptr; }
    // Neither side may be running: frees every chunk.
    void Clear();
    size_t GetCapacityBytes() const { return m_TotalBytes; }

private:
    struct Chunk
    {
        size_t capacity; // items
        size_t read;     // consumer only
        std::atomic<size_t> write;
        std::atomic<Chunk*> next;
        T* Items() { return reinterpret_cast<T*>(this + 1); }
    };
    Chunk* NewChunk(size_t bytes);

    Chunk* m_Head = nullptr;  // consumer's chunk
    Chunk* m_Tail = nullptr;  // producer's chunk
    size_t m_TotalBytes = 0;  // producer only
    const size_t m_FirstChunkBytes;
};

// What the graphics side offers the loading code: the upload a texture started
// on the loading thread (two words, empty when none), whether it has finished,
// waiting until it has, and the pumping of the uploads from the integration
// step. Absent: textures integrate as any other object.
struct LoadingUploadServices
{
    bool (*uploadOf)(Object* object, uint64_t handle[2]) = nullptr;
    bool (*isUploadDone)(const uint64_t handle[2]) = nullptr;
    void (*waitForUpload)(const uint64_t handle[2]) = nullptr;
    void (*pumpUploads)(int timeSliceMs, int bufferSizeMB) = nullptr;
};
void SetLoadingUploadServices(const LoadingUploadServices& services);
const LoadingUploadServices& GetLoadingUploadServices();

class LoadOperation : public PreloadManagerOperation
{
public:
    struct Upload
    {
        uint64_t handle[2];
        InstanceID instanceID;
    };

    LoadOperation();

    // Objects to load; filled by the creator before the operation is queued.
    std::vector<InstanceID>& GetInstanceIDs() { return m_InstanceIDs; }

    void Perform() override;
    bool IntegrateTimeSliced(int timeLimitMs) override;
    void IntegrateMainThread() override;

    // Objects waiting for the main thread (main thread).
    bool HasQueuedObjects() { return !m_IDQueue.Empty() || !m_UploadQueue.Empty(); }

protected:
    ~LoadOperation() override;

    // Loading thread: makes a load report what it reads to this operation's queues.
    void AddLoadedObjectCallback(LoadProgress& progress);
    // Loading thread: queues every object read on the thread and not yet
    // integrated, in awake order, but those in the sorted list skipped.
    void QueueThreadLoadedObjects(const std::vector<InstanceID>& skipped);
    // Loading thread, once the thread queues nothing more.
    void DoneQueueing();
    void FreeIntegrationQueues();

    std::vector<InstanceID> m_InstanceIDs;

private:
    static void ObjectLoaded(Object* object, void* self);

    IntegrationFifo<InstanceID> m_IDQueue;
    IntegrationFifo<Upload> m_UploadQueue;
    // Loading thread only: what was queued already, so that nothing is queued
    // twice and nothing waiting for its upload integrates before it.
    std::vector<InstanceID> m_Queued;
};
