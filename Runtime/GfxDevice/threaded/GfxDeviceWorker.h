#pragma once
// Executes the graphics command stream against the real device: on its own
// thread ("OrvanGfxDeviceWorker") when rendering is threaded, or inline on the
// calling thread, where it only plays display lists. It also carries the
// rendezvous points of the two threads: presentation, CPU fences, completion
// of synchronous commands, statistics and GPU program requests.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"

class GfxDevice;
class GfxThreadableDevice;
class GpuProgram;
class Thread;
class ThreadedDisplayList;
struct LockFreeQueue;

// A program to make (or, with destroy set, to destroy) on the thread that owns the
// real device; the requester waits on done.
struct GpuProgramRequest
{
    int programType = 0;
    std::vector<char> source;
    void* output = nullptr;
    GpuProgram** result = nullptr;
    GpuProgram* destroy = nullptr;
    Semaphore done;
};

class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int maxDepth, StreamRingBuffer* mainStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Makes the real device through the device factory and, when threaded, the thread. Null on failure.
    GfxDevice* Startup(int renderer, bool threaded);
    // For tests and callers that made the real device themselves.
    GfxDevice* StartupWithDevice(GfxDevice* device, bool threaded);

    virtual void ReportUnhandledCommand(uint32_t previous, uint32_t code);
    virtual int GetProcessorHint() const { return -1; }
    virtual int GetThreadPriority() const { return 2; }
    virtual void Run();

    // Reads and executes one command of the current stream.
    void RunCommand();
    // Gives the bytes read so far back to the writer (a worker thread does so in batches and before it waits).
    void ReleaseReadSpace() { m_MainStream->CommitRead(); }
    // Plays a display list on the calling thread until its end.
    void CallImmediate(ThreadedDisplayList* list);

    void WaitForSignal() { m_Completion.WaitForSignal(); }
    void WaitForPresent() { m_Present.WaitForSignal(); }
    void WaitOnCPUFence(uint32_t fence);
    void GetLastFrameStats(GfxDeviceStats& destination);
    GpuProgramRequest* QueueProgramRequest(int programType, const char* source, void* output, GpuProgram** result);
    GpuProgramRequest* QueueProgramDestruction(GpuProgram* program);
    // For requesters other than the recording thread, which must not write its stream:
    // the worker serves the queue between commands and while it waits for them.
    void WakeForRequests() { m_MainStream->WakeReader(); }
    void ProcessProgramRequests();

    GfxDevice* GetRealDevice() const { return m_Real; }
    bool IsThreaded() const { return m_Thread != nullptr; }
    // Whether the caller is the worker thread itself (inside a command it runs).
    bool IsWorkerThread() const;
    int GetDepth() const { return m_Depth; }
    uint32_t GetExecutedFences() const { return m_ExecutedFences.load(); }
    // Tests: start the executed count elsewhere.
    void SetExecutedFences(uint32_t value) { m_ExecutedFences.store(value); }
    Thread* GetThread() const { return m_Thread; }

    static constexpr int kDefaultMaxDepth = 4;
    static constexpr size_t kStreamedPiece = 0x80000000u;

private:
    static void* ThreadEntry(void* self);
    static void ReleaseBeforeBlocking(bool blocking, void* self);
    static bool ServeRequestsWhileWaiting(void* self);
    GpuProgramRequest* AddRequest(GpuProgramRequest* request);
    bool HasRequestsToServe() const { return m_OwnsDevice && m_PendingRequests.load(std::memory_order_seq_cst) > 0; }
    static constexpr int kCommitBatch = 32;
    // Streams in the reader's side of the large-data rule.
    const void* ReadData(size_t size, bool pointerForm);
    template <class T>
    T Get();
    const void* GetBytes(size_t size, uint32_t alignment = 4);
    // Streamed payloads; one of 4 GB or more travels as several pieces.
    const void* ReadStreamed(size_t size);
    void ReadStreamedTo(void* destination, size_t size);
    void SkipName();
    bool PushList(ThreadedDisplayList* list);
    void PopList();
    void Execute(uint32_t code);

    std::vector<uint8_t> m_Scratch;
    // Bone matrices copied out of the stream, whose blocks are only word-aligned.
    std::vector<Matrix4x4f> m_Bones;
    Semaphore m_Present;
    Semaphore m_Fence;
    Semaphore m_Completion;
    std::mutex m_StatsLock;
    GfxDeviceStats m_PublishedStats;
    GfxDevice* m_Real = nullptr;
    GfxThreadableDevice* m_Threadable = nullptr;
    Thread* m_Thread = nullptr;
    StreamRingBuffer* m_Stream;
    StreamRingBuffer* m_MainStream;
    std::vector<StreamRingBuffer*> m_Readers;
    std::vector<ThreadedDisplayList*> m_Stack;
    int m_Depth = 0;
    int m_UncommittedCommands = 0;
    int m_MaxDepth;
    std::atomic<uint32_t> m_ExecutedFences{0};
    bool m_Quit = false;
    LockFreeQueue* m_Requests = nullptr;
    std::atomic<int> m_PendingRequests{0};
    // The worker thread holds the real device (it gives it up while the main thread owns it).
    bool m_OwnsDevice = false;
    // Chunks the real device's geometry jobs wrote, by the identity the recording side gave them.
    std::unordered_map<int32_t, DynamicVBOChunkHandle> m_JobChunks;
};
