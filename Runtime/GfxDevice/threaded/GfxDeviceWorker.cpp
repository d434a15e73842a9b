/*
 * Replays recorded graphics commands on the real device, on a thread of its own or, for a display
 * list, on the thread that calls CallImmediate. Run takes one command code at a time through
 * RunCommand, and Execute reads that command's fields from m_Stream in the order they were
 * written, swaps client proxies for real objects and makes the device call. Playing a display list
 * points m_Stream at a reader over the list's bytes; its end marker, or the end of those bytes,
 * points it back. GPU program requests travel beside the stream in a queue of their own, served
 * between commands and while the ring is empty. Callers that need a result wait on an event which
 * the matching command signals as its last step.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <unistd.h>

#include "Platform/Metal/AutoreleasePool.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommandCodes.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // One value for the whole process: only the unhandled-command message reads it.
    std::atomic<uint32_t> s_LastCommand{0};
}

// A null mainStream is accepted: no hooks are installed, and at depth zero there is then no stream
// to read, which leaves playing lists through CallImmediate.
GfxDeviceWorker::GfxDeviceWorker(int maxDepth, StreamRingBuffer* mainStream) : m_Stream(mainStream), m_MainStream(mainStream), m_MaxDepth(maxDepth)
{
    // One reader per nesting level is made here and reused by PushList, so the index into
    // m_Readers and m_Stack is the depth at which a list plays.
    for (int i = 0; i < maxDepth; ++i)
        m_Readers.push_back(new StreamRingBuffer);
    m_Stack.assign(maxDepth, nullptr);
    m_Requests = CreateLockFreeQueue();
    if (mainStream)
    {
        // Both hooks serve the moment the live ring runs empty: the first gives read space back
        // before the reader sleeps, the second lets program requests be served during the wait.
        mainStream->SetReaderNotification(&GfxDeviceWorker::ReleaseBeforeBlocking, this);
        mainStream->SetReaderPoll(&GfxDeviceWorker::ServeRequestsWhileWaiting, this);
    }
}

// The thread goes first, then the device, the lists still on the stack, the readers and the queue.
// The steps after the join touch members the worker used without a lock, so they depend on the
// thread having ended.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread)
    {
        // Nothing here asks the thread to stop. The quit command must already be in the stream, or
        // the stream must have ended, or this wait does not return.
        m_Thread->WaitForExit();
        delete m_Thread;
        m_Thread = nullptr;
        // The worker gave the device up as it ended; the destroying thread takes it.
        if (m_Real)
            m_Real->AcquireThreadOwnership();
    }
    if (m_Real)
    {
        // Ownership is claimed for the destroying thread before the teardown, because destroying
        // the device makes calls on it.
        SetRealGfxDeviceThreadOwnership();
        // StartupWithDevice registered this device globally, so it normally goes through the
        // global teardown. If another device has been registered since, that one is left alone and
        // only ours is deleted.
        if (GetUncheckedRealGfxDevice() == m_Real)
            DestroyRealGfxDevice();
        else
            delete m_Real;
        m_Real = nullptr;
    }
    // Each list still on the stack holds a reference that PopList gives back.
    while (m_Depth > 0)
        PopList();
    for (StreamRingBuffer* r : m_Readers)
        delete r;
    // Requests that came too late get no program rather than a wait for ever.
    while (LockFreeQueueNode* node = Dequeue(m_Requests))
    {
        GpuProgramRequest* request = static_cast<GpuProgramRequest*>(GetPayload(node, 0));
        // The node only carried the pointer; the request itself stays alive for the thread that
        // waits on it.
        DestroyLockFreeQueueNode(node);
        if (request->result)
            *request->result = nullptr;
        // Signalling is the last touch of the request, since the waiting thread may go on and free
        // it from here.
        request->done.Signal();
    }
    DestroyLockFreeQueue(m_Requests);
}

// Returns null, with no thread started and nothing registered, when the real device cannot be
// made.
GfxDevice* GfxDeviceWorker::Startup(int renderer, bool threaded)
{
    GfxDevice* device = CreateRealGfxDevice(renderer);
    if (!device)
        return nullptr;
    return StartupWithDevice(device, threaded);
}

// Takes over a finished device. Without threading no worker is started and the calling thread
// keeps the ownership it has.
GfxDevice* GfxDeviceWorker::StartupWithDevice(GfxDevice* device, bool threaded)
{
    m_Real = device;
    // Looked up once: the busiest command asks for it.
    m_Threadable = dynamic_cast<GfxThreadableDevice*>(device);
    SetRealGfxDevice(device);
    if (threaded)
    {
        m_Thread = new Thread;
        m_Thread->SetName("OrvanGfxDeviceWorker");
        m_Thread->SetTempAllocatorSize(262144);
        // The caller must let go of the device before the thread starts, because the first thing
        // ThreadEntry does is acquire it.
        device->ReleaseThreadOwnership();
        m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, GetProcessorHint());
        m_Thread->SetPriority(GetThreadPriority());
    }
    return device;
}

// Brackets the whole replay with ownership of the device: acquired before the first command,
// released after the last, so the destructor can acquire it once the thread has ended.
void* GfxDeviceWorker::ThreadEntry(void* self)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(self);
    worker->m_Real->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // Raised only after the acquire and lowered before the release, here and in the two ownership
    // commands, so the flag does not claim a device that has already been given up.
    worker->m_OwnsDevice = true;
    // The device is told of the attachment on the worker thread, with ownership held and before
    // any command has run.
    if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(worker->m_Real))
        threadable->OnAttachedToClient();
    worker->Run();
    // Leave the device to whoever destroys it.
    worker->m_OwnsDevice = false;
    worker->m_Real->ReleaseThreadOwnership();
    return nullptr;
}

// Without a worker thread the answer is false on whichever thread asks, because m_Thread is null.
bool GfxDeviceWorker::IsWorkerThread() const { return m_Thread && m_Thread->GetPlatformThreadId() == gettid(); }

// Ends when the quit command has run or the live stream yields nothing more. Both only set m_Quit,
// so the current command and the request check after it still complete.
void GfxDeviceWorker::Run()
{
    while (!m_Quit)
    {
        // The pool spans a single command, so autoreleased objects from device calls do not pile
        // up for the life of the thread.
        RunInAutoreleasePool(*this, &GfxDeviceWorker::RunCommand);
        // Checked after each command, so a waiting program request is delayed by one command at
        // most, not until the ring runs dry. Playing a list only pushes it, so this check also
        // falls between the commands of a list.
        if (HasRequestsToServe())
            ProcessProgramRequests();
    }
}

void GfxDeviceWorker::ReportUnhandledCommand(uint32_t previous, uint32_t code)
{
    // The fixed text is 42 characters and two signed 32-bit numbers add at most 22, so with the
    // terminator 65 bytes are needed and the message is not cut.
    char message[96];
    std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", static_cast<int>(code), static_cast<int>(previous));
    ErrorString(message);
}

// Blocks until the worker has passed the given fence. The loop is needed because a signal may
// belong to an earlier fence than the one asked for.
void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The signed difference keeps the order right when the counter wraps: fence 2 against
    // 0xFFFFFFFF executed gives 3, so it waits; fence 5 against 7 gives -2, so it returns. This
    // holds while the two are less than 2^31 apart. The acquire pairs with the release store in
    // the fence command.
    while (static_cast<int32_t>(fence - m_ExecutedFences.load(std::memory_order_acquire)) > 0)
        m_Fence.WaitForSignal();
}

// Hands out the snapshot made by the last SynchronizeStats command, not the device's running
// figures, so a caller needs no ownership of the device. The lock keeps it from seeing a
// half-written copy.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& destination)
{
    std::lock_guard<std::mutex> lock(m_StatsLock);
    GfxDeviceStats::CopyFrameFigures(destination, m_PublishedStats);
}

// The source text is copied, but output and result are kept as plain pointers: both must stay
// valid until the request's done event is signalled.
GpuProgramRequest* GfxDeviceWorker::QueueProgramRequest(int programType, const char* source, void* output, GpuProgram** result)
{
    GpuProgramRequest* request = new GpuProgramRequest;
    request->programType = programType;
    // The terminator is stored too, so "abc" takes four characters and an empty string one. An
    // empty vector therefore means a null source, and that is how ProcessProgramRequests passes it
    // on.
    if (source)
        request->source.assign(source, source + std::strlen(source) + 1);
    request->output = output;
    request->result = result;
    return AddRequest(request);
}

// A non-null destroy pointer is what marks a request as a destruction, so program must not be
// null.
GpuProgramRequest* GfxDeviceWorker::QueueProgramDestruction(GpuProgram* program)
{
    GpuProgramRequest* request = new GpuProgramRequest;
    request->destroy = program;
    return AddRequest(request);
}

// Only queues the request and counts it. Waking the worker and waiting on the request's done event
// are left to the caller, who gets the same pointer back for that purpose.
GpuProgramRequest* GfxDeviceWorker::AddRequest(GpuProgramRequest* request)
{
    LockFreeQueueNode* node = CreateLockFreeQueueNode();
    SetPayload(node, 0, request);
    Enqueue(m_Requests, node);
    // After the node is in: a worker that sees the count finds the node.
    m_PendingRequests.fetch_add(1, std::memory_order_seq_cst);
    return request;
}

// Empties the queue completely, so several requests may be served by one call and a later call may
// find nothing. Must run on the thread that holds the real device, since it calls the device
// directly.
void GfxDeviceWorker::ProcessProgramRequests()
{
    while (LockFreeQueueNode* node = Dequeue(m_Requests))
    {
        GpuProgramRequest* request = static_cast<GpuProgramRequest*>(GetPayload(node, 0));
        DestroyLockFreeQueueNode(node);
        // A producer adds to the count after enqueuing, so a node can be taken here before it was
        // counted. The count is then one too low until the producer's add arrives.
        m_PendingRequests.fetch_sub(1, std::memory_order_seq_cst);
        if (request->destroy)
            m_Real->DestroyGpuProgram(request->destroy);
        else
            *request->result = m_Real->CreateGpuProgram(request->programType, request->source.empty() ? nullptr : request->source.data(), request->output);
        // Comes after the result is stored, so the woken thread finds it in place. The request is
        // not touched afterwards because that thread may free it.
        request->done.Signal();
    }
}

// The live stream's poll hook; true tells the stream that something was done. Without it a thread
// that waits for a program and writes no further commands would wait on a worker that itself
// sleeps for commands.
bool GfxDeviceWorker::ServeRequestsWhileWaiting(void* self)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(self);
    if (!worker->HasRequestsToServe())
        return false;
    worker->ProcessProgramRequests();
    return true;
}

// ---------------------------------------------------------------- reading

namespace
{
    // The reading side of packed payloads.
    struct Unpacker
    {
        // The read position inside the block, moved on by Take. It stays null when the stream gave
        // no block, and Holds then answers false.
        const uint8_t* p;
        const uint8_t* end = nullptr;   // set where the block's own fields give further sizes
        // Whether n more bytes lie inside the block.
        bool Holds(size_t n) const { return p && end && size_t(end - p) >= n; }
        // Copies the value out, so a pointer or 64-bit field may lie at an address aligned to only
        // four bytes. No bounds are checked: where sizes come from the block, Holds has to be
        // asked first.
        template <class T>
        T Take()
        {
            T v;
            std::memcpy(&v, p, sizeof(T));
            p += sizeof(T);
            return v;
        }
    };
}

// Reads one field as the client's Put wrote it. A bool travels as a 32-bit 0 or 1, so reading a
// single byte for it would put the fields after it out of step.
template <class T>
T GfxDeviceWorker::Get()
{
    if constexpr (std::is_same_v<T, bool>)
        return m_Stream->ReadValue<uint32_t>() != 0;
    else
        return m_Stream->ReadValue<T>();
}

// Returns a pointer into the stream's own memory, good only until that space is given back with
// CommitRead. Null means an empty block or a refused size, and in both cases nothing is consumed.
const void* GfxDeviceWorker::GetBytes(size_t size, uint32_t alignment)
{
    if (size == 0)
        return nullptr;
    // Writers place no block larger than its stream; a size beyond that is no size the
    // stream holds, and cut to 32 bits it would be another size than the writer's.
    if (size > m_Stream->GetBufferSize())
    {
        // The size is printed in full 64 bits because the values that get here may not fit 32.
        char message[128];
        std::snprintf(message, sizeof(message), "Gfx command block of %llu bytes is larger than its stream", static_cast<unsigned long long>(size));
        ErrorString(message);
        return nullptr;
    }
    // Blocks take whole multiples of four bytes: a size of 5 reserves 8 and a size of 8 stays 8.
    // The writer has to round the same way for the next field to be found.
    return m_Stream->ReserveRead(static_cast<uint32_t>((size + 3) & ~size_t(3)), alignment);
}

// A null destination still consumes the whole payload, which keeps the stream in step when there
// is nowhere to put the data. The body runs once even for size zero, so an empty payload still has
// its leading 32-bit value read.
void GfxDeviceWorker::ReadStreamedTo(void* destination, size_t size)
{
    // The writer sends a payload past 32 bits as several streamed pieces.
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    do
    {
        // The last piece is whatever remains: a size of kStreamedPiece + 10 takes two passes, the
        // second reading 10 bytes.
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(size - done, kStreamedPiece));
        // Each piece starts with a 32-bit value that is not needed here, but it has to be taken
        // off the stream before the data.
        m_Stream->ReadValue<uint32_t>();
        // The chunk size of 4096 equals the client's kStreamChunk. Both sides must cut the data at
        // the same places, so the two change together.
        m_Stream->ReadChunked(out ? out + done : nullptr, piece, 4, 4096);
        done += piece;
    } while (done < size);
}

// Gathers a streamed payload in m_Scratch. The pointer is good until the next streamed read or
// until a caller drops the buffer.
const void* GfxDeviceWorker::ReadStreamed(size_t size)
{
    m_Scratch.resize(size);
    ReadStreamedTo(m_Scratch.data(), size);
    return m_Scratch.data();
}

void GfxDeviceWorker::SkipName()
{
    const uint32_t n = Get<uint32_t>();
    GetBytes(n);
}

// Data arrives in one of three forms: a pointer to memory outside the stream, a streamed payload,
// or bytes in place. The choice is not recorded in the stream, so the writer must decide by the
// same flag, size limit and nesting.
const void* GfxDeviceWorker::ReadData(size_t size, bool pointerForm)
{
    if (pointerForm)
        return Get<const void*>();
    // Only live data is streamed. Inside a display list the bytes lie in place whatever their
    // size, because the list holds them complete.
    if (size > m_MainStream->GetChunkSize() && m_Depth == 0)
        return ReadStreamed(size);
    // The fields read so far have been copied out by the callers, so their space goes back first.
    // A writer still waiting to place the large block can then use it.
    m_Stream->CommitRead();
    return GetBytes(size);
}

// Takes over one reference to the list: PopList releases it when the list ends, and a refused list
// is released at once. On success the next RunCommand reads the list's first command.
bool GfxDeviceWorker::PushList(ThreadedDisplayList* list)
{
    if (m_Depth >= m_MaxDepth)
    {
        // The stack holds four lists; a deeper call would run past it.
        ErrorString("Display list nesting is deeper than the worker allows; the list is not played");
        list->Release();
        return false;
    }
    m_Stack[m_Depth] = list;
    StreamRingBuffer* reader = m_Readers[m_Depth];
    // The reader of this level is set up over the list's recorded bytes, which is why the list
    // must be kept alive until it is popped.
    reader->CreateFromBuffer(list->GetCommands().data(), static_cast<uint32_t>(list->GetCommands().size()));
    m_Stream = reader;
    ++m_Depth;
    return true;
}

// Returns to the stream below: from depth 2 to the reader of level 0, from depth 1 to the main
// stream. At depth zero it does nothing.
void GfxDeviceWorker::PopList()
{
    if (m_Depth == 0)
        return;
    --m_Depth;
    ThreadedDisplayList* list = m_Stack[m_Depth];
    m_Stack[m_Depth] = nullptr;
    // The reader is closed before the list is released, since the release may free the bytes it
    // was set up over.
    m_Readers[m_Depth]->Destroy();
    m_Stream = m_Depth > 0 ? m_Readers[m_Depth - 1] : m_MainStream;
    if (list)
        list->Release();
}

// Plays a list to its end on the calling thread. The caller keeps its own reference; the one added
// here is used up by PushList, whether the list is played or refused.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    list->AddRef();
    // The depth may be above zero when called during another replay. Running until it falls back
    // to this value also plays the lists nested in this one and leaves the outer ones untouched.
    const int base = m_Depth;
    if (!PushList(list))
        return;
    while (m_Depth > base)
        RunCommand();
}

// Runs exactly one command from whichever stream is current. Playing a list only switches streams,
// so nested lists use the m_Stack levels and not the thread's call stack.
void GfxDeviceWorker::RunCommand()
{
    // On the live ring this waits until a command is written. Null means that the stream has
    // ended.
    const void* p = m_Stream->ReserveRead(4, 4);
    if (!p)
    {
        // A list that ends without its end marker: leave it.
        if (m_Depth > 0)
            PopList();
        else
            m_Quit = true;
        return;
    }
    uint32_t code;
    std::memcpy(&code, p, 4);
    // The unsigned subtraction checks both ends at once: a code just below kGfxCmd_First wraps to
    // 0xFFFFFFFF and fails the same comparison as one past the end.
    if (code - kGfxCmd_First >= kGfxCmd_Count || IsReservedGfxCommand(code))
    {
        // The report comes before the store, so the message names the command that ran before the
        // bad one.
        ReportUnhandledCommand(s_LastCommand.load(std::memory_order_relaxed), code);
        s_LastCommand.store(code, std::memory_order_relaxed);
        return;
    }
    Execute(code);
    // Stored only after the command has run, so the default case of Execute still reports the
    // command before it.
    s_LastCommand.store(code, std::memory_order_relaxed);
    // Space goes back to the writer in batches; before the reader blocks it releases
    // everything (the stream's wait hook), so a waiting writer always gets it back.
    if (m_Depth == 0 && ++m_UncommittedCommands >= kCommitBatch)
    {
        // Commands inside a list are not counted, because the depth test fails before the
        // increment. Their bytes lie in the list and not in the ring.
        m_UncommittedCommands = 0;
        m_MainStream->CommitRead();
    }
}

// Called on both sides of a wait; only the start matters. Up to kCommitBatch commands may have
// been read without their space being returned, and a writer blocked on a full ring would
// otherwise wait for a reader that is itself asleep.
void GfxDeviceWorker::ReleaseBeforeBlocking(bool blocking, void* self)
{
    if (!blocking)
        return;
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(self);
    worker->m_MainStream->CommitRead();
    // The reader is marked waiting now: a request queued before the mark is seen here and
    // cancels the wait; one queued after it finds the mark and wakes the reader itself.
    if (worker->HasRequestsToServe())
        worker->m_MainStream->WakeReader();
}

namespace
{
    // Looks up the device's object at replay time. The client hands out a record before its object
    // exists, and the create command earlier in the stream fills in real. A null record gives a
    // null state.
    template <class H>
    H* RealState(const void* record)
    {
        return record ? static_cast<const CachedStateRecord<H>*>(record)->real : nullptr;
    }
}

// Each case must read exactly the fields its writer put, in the same order and types, or the
// commands after it are misread. Fields go into locals first and at most one read stands inside a
// call's argument list, because C++ leaves the order of evaluating arguments open. Cases that
// signal m_Completion have a caller waiting, usually with pointers to its own memory in the
// command.
void GfxDeviceWorker::Execute(uint32_t code)
{
    GfxDevice& d = *m_Real;
    switch (code)
    {
        case kGfxCmd_InvalidateState: d.InvalidateState(); break;
        // The payload was written as one packed unit, so it is taken as one block and unpacked
        // from there, as are the matrices and most state pointers below.
        case kGfxCmd_SetStateValue: d.SetStateValue(Unpacker{static_cast<const uint8_t*>(GetBytes(4))}.Take<int32_t>()); break;
        case kGfxCmd_Clear:
        {
            const uint32_t flags = Get<uint32_t>();
            ColorRGBAf c;
            c.r = Get<float>(), c.g = Get<float>(), c.b = Get<float>(), c.a = Get<float>();
            const float depth = Get<float>();
            d.Clear(flags, c, depth, Get<int32_t>());
            break;
        }
        case kGfxCmd_SetUserBackfaceMode: d.SetUserBackfaceMode(Get<bool>()); break;
        case kGfxCmd_SetForceCullMode: d.SetForceCullMode(Get<int32_t>()); break;
        case kGfxCmd_SetInvertProjectionMatrix: d.SetInvertProjectionMatrix(Get<bool>()); break;
        case kGfxCmd_BlendBarrier: d.BlendBarrier(); break;
        case kGfxCmd_CreateBlendState:
        {
            // The client already uses this record as its state. The description is read from it
            // and the real object stored back; later set commands find it through the order of the
            // stream alone.
            auto* r = static_cast<CachedBlendState*>(Get<void*>());
            r->real = d.CreateBlendState(r->source);
            break;
        }
        case kGfxCmd_CreateDepthState:
        {
            auto* r = static_cast<CachedDepthState*>(Get<void*>());
            r->real = d.CreateDepthState(r->source);
            break;
        }
        case kGfxCmd_CreateStencilState:
        {
            auto* r = static_cast<CachedStencilState*>(Get<void*>());
            r->real = d.CreateStencilState(r->source);
            break;
        }
        case kGfxCmd_CreateRasterState:
        {
            auto* r = static_cast<CachedRasterState*>(Get<void*>());
            r->real = d.CreateRasterState(r->source);
            break;
        }
        case kGfxCmd_SetBlendState: d.SetBlendState(RealState<DeviceBlendState>(Unpacker{static_cast<const uint8_t*>(GetBytes(sizeof(void*)))}.Take<const void*>())); break;
        case kGfxCmd_SetDepthState: d.SetDepthState(RealState<DeviceDepthState>(Unpacker{static_cast<const uint8_t*>(GetBytes(sizeof(void*)))}.Take<const void*>())); break;
        case kGfxCmd_SetStencilState:
        {
            DeviceStencilState* s = RealState<DeviceStencilState>(Get<const void*>());
            d.SetStencilState(s, Get<int32_t>());
            break;
        }
        case kGfxCmd_SetRasterState: d.SetRasterState(RealState<DeviceRasterState>(Unpacker{static_cast<const uint8_t*>(GetBytes(sizeof(void*)))}.Take<const void*>())); break;
        case kGfxCmd_SetSRGBWrite: d.SetSRGBWrite(Get<bool>()); break;
        case kGfxCmd_SetInvertWinding: d.SetInvertWinding(Get<bool>()); break;
        case kGfxCmd_SetGlobalDepthBias:
        {
            const float bias = Get<float>();
            d.SetGlobalDepthBias(bias, Get<float>());
            break;
        }
        case kGfxCmd_SetWireframe: d.SetWireframe(Get<bool>()); break;
        case kGfxCmd_SetWorldMatrix: d.SetWorldMatrix(Unpacker{static_cast<const uint8_t*>(GetBytes(sizeof(Matrix4x4f)))}.Take<Matrix4x4f>()); break;
        case kGfxCmd_SetViewMatrix: d.SetViewMatrix(Unpacker{static_cast<const uint8_t*>(GetBytes(sizeof(Matrix4x4f)))}.Take<Matrix4x4f>()); break;
        case kGfxCmd_SetProjectionMatrix: d.SetProjectionMatrix(Unpacker{static_cast<const uint8_t*>(GetBytes(sizeof(Matrix4x4f)))}.Take<Matrix4x4f>()); break;
        case kGfxCmd_UpdateViewProjectionMatrix: d.UpdateViewProjectionMatrix(); break;
        case kGfxCmd_SetViewport: d.SetViewport(Get<RectInt>()); break;
        case kGfxCmd_SetScissorRect: d.SetScissorRect(Get<RectInt>()); break;
        case kGfxCmd_DisableScissor: d.DisableScissor(); break;
        case kGfxCmd_SetTextures:
        {
            const ShaderStage stage = static_cast<ShaderStage>(Get<int32_t>());
            const int count = Get<int32_t>();
            // A negative count becomes zero before the multiplication; converted to size_t, -1
            // would ask for an enormous block.
            const void* bindings = GetBytes(sizeof(GfxTextureParam) * size_t(std::max(count, 0)));
            // A block the stream refused holds no bindings: the count would be read past nothing.
            if (count > 0 && !bindings)
                break;
            d.SetTextures(stage, std::max(count, 0), static_cast<const GfxTextureParam*>(bindings));
            break;
        }
        case kGfxCmd_SetTextureParams:
        {
            const TextureID id = Get<int32_t>();
            const TextureDimension dim = static_cast<TextureDimension>(Get<int32_t>());
            const int filter = Get<int32_t>(), wrap = Get<int32_t>(), aniso = Get<int32_t>();
            const float bias = Get<float>();
            const bool mips = Get<bool>();
            const int colorSpace = Get<int32_t>();
            d.SetTextureParams(id, dim, filter, wrap, aniso, bias, mips, colorSpace, Get<int32_t>());
            break;
        }
        case kGfxCmd_ApplyShaderProperties:
        {
            const uint64_t size = Get<uint64_t>();
            // The sheet is laid over the bytes where they lie in the stream, hence the 8-byte
            // alignment and the cast away from const. It must not be used after this command's
            // space is returned.
            uint8_t* bytes = const_cast<uint8_t*>(static_cast<const uint8_t*>(GetBytes(size, 8)));
            ShaderPropertySheet sheet;
            // A block that cannot be read as a sheet leaves the device's properties unchanged. Its
            // bytes are consumed already, so the next command is still found.
            if (bytes && sheet.ReadFlatInPlace(bytes, size))
                d.ApplyShaderProperties(sheet);
            break;
        }
        case kGfxCmd_ApplyShaderPropertiesShared:
        {
            const ShaderPropertySheet* sheet = static_cast<const ShaderPropertySheet*>(Get<const void*>());
            d.ApplyShaderPropertiesShared(*sheet);
            // The command carries a reference to the sheet, given back once the device has used
            // it.
            sheet->Release();
            break;
        }
        case kGfxCmd_SetShadersMainThread:
        {
            // The block holds one program pointer per stage, then one parameter pointer per stage,
            // then for each stage with a program a 32-bit length and that many bytes padded to
            // four. It is taken whole at the start, so leaving early does not disturb the next
            // command.
            GpuProgram* programs[kShaderStageCount];
            const GpuProgramParameters* params[kShaderStageCount];
            // Zeroed because stages without a program have no values in the block and must reach
            // the device as null.
            const uint8_t* blocks[kShaderStageCount] = {};
            const uint32_t total = Get<uint32_t>();
            const uint8_t* block = static_cast<const uint8_t*>(GetBytes(total));
            Unpacker u{block, block ? block + total : nullptr};
            // Two pointer tables must fit before anything is taken. A refused block fails here
            // too, since its end is null.
            if (!u.Holds(2 * kShaderStageCount * sizeof(void*)))
                break;
            for (auto& program : programs)
                program = static_cast<GpuProgram*>(u.Take<void*>());
            for (auto& param : params)
                param = static_cast<const GpuProgramParameters*>(u.Take<const void*>());
            bool whole = true;
            for (int s = 0; s < kShaderStageCount && whole; ++s)
                if (programs[s])
                {
                    whole = u.Holds(4);
                    // Kept in 64 bits so that the rounding cannot wrap: 0xFFFFFFFF + 3 would be 2
                    // in 32 bits and round down to 0, letting an impossible length pass.
                    const uint64_t n = whole ? u.Take<uint32_t>() : 0;
                    whole = whole && u.Holds((n + 3) & ~uint64_t(3));
                    // A program without values gets null, not a pointer to the next stage's data.
                    // With n = 6 the position then moves on by 8.
                    blocks[s] = whole && n ? u.p : nullptr;
                    u.p += whole ? (n + 3) & ~uint64_t(3) : 0;
                }
            if (!whole)
            {
                ErrorString("SetShadersMainThread: parameter values past the end of the command; the shaders are not set");
                break;
            }
            // A real device that is not threadable has no such call; the command is then consumed
            // without effect.
            if (m_Threadable)
                m_Threadable->SetShadersThreadable(programs, params, blocks);
            break;
        }
        case kGfxCmd_DestroyGpuProgramParameters: d.DestroyGpuProgramParameters(static_cast<GpuProgramParameters*>(Get<void*>())); break;
        case kGfxCmd_UpdateConstantBuffer:
        {
            const int id = Get<int32_t>();
            const uint64_t size = Get<uint64_t>();
            // Tells a call without data from one with data. When it is false no bytes follow in
            // the stream, so none may be read.
            const bool has = Get<bool>();
            d.UpdateConstantBuffer(id, size, has ? GetBytes(size) : nullptr);
            break;
        }
        case kGfxCmd_DestroyGpuProgram: d.DestroyGpuProgram(static_cast<GpuProgram*>(Get<void*>())); break;
        // The command carries no fields; it only makes a sleeping worker look at the queue. If the
        // poll hook was quicker, the queue is empty and this does nothing.
        case kGfxCmd_CreateGpuProgram: ProcessProgramRequests(); break;
        case kGfxCmd_WaitOnAllGeometryJobs: d.WaitOnAllGeometryJobs(); break;
        case kGfxCmd_SyncGeometryJobFence: d.CompleteGeometryJobSlot(Get<uint32_t>()); break;
        case kGfxCmd_ScheduleGeometryJobs:
        case kGfxCmd_ScheduleDynamicVBOGeometryJobs:
        {
            // Both commands start with the same fields; the dynamic one adds its topology and
            // chunk handle after the jobs.
            GeometryJobFunc function = reinterpret_cast<GeometryJobFunc>(Get<void*>());
            const int count = Get<int32_t>();
            const auto* jobs = static_cast<const GeometryJobDescription*>(GetBytes(sizeof(GeometryJobDescription) * size_t(std::max(count, 0)), 8));
            // The jobs are copied because their buffers are replaced below, and the bytes of a
            // display list must stay as recorded for its next play. A negative or zero count gives
            // no block and so an empty vector.
            std::vector<GeometryJobDescription> real(jobs, jobs + (jobs ? count : 0));
            for (GeometryJobDescription& j : real)
            {
                j.vertexBuffer = GetRealVertexBuffer(j.vertexBuffer);
                j.indexBuffer = GetRealIndexBuffer(j.indexBuffer);
            }
            if (code == kGfxCmd_ScheduleGeometryJobs)
                d.ScheduleGeometryJobs(function, real.data(), static_cast<int>(real.size()));
            else
            {
                const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(Get<int32_t>());
                // The client chose this handle while recording, before a real chunk existed. The
                // chunk made here is filed under its id, where the draw command looks it up.
                const DynamicVBOChunkHandle handle = Get<DynamicVBOChunkHandle>();
                DynamicVBOChunkHandle made;
                d.ScheduleDynamicVBOGeometryJobs(function, real.data(), static_cast<int>(real.size()), topology, &made);
                m_JobChunks[handle.id] = made;
            }
            break;
        }
        case kGfxCmd_BeginDynamicBatch:
        {
            const ChannelAssignments assignments = Get<ChannelAssignments>();
            const uint32_t mask = Get<uint32_t>();
            const uint64_t stride = Get<uint64_t>();
            // The client's declaration stands for one that may not have been made yet, so it is
            // turned into the device's own at replay.
            VertexDeclaration* declaration = ResolveVertexDeclaration(static_cast<VertexDeclaration*>(Get<void*>()), d);
            const uint64_t vertices = Get<uint64_t>(), indices = Get<uint64_t>();
            d.BeginDynamicBatch(assignments, mask, stride, declaration, vertices, indices, static_cast<GfxPrimitiveType>(Get<int32_t>()));
            break;
        }
        case kGfxCmd_AddToDynamicBatch:
        {
            const Matrix4x4f matrix = Get<Matrix4x4f>();
            // Vertices and indices are only pointed to, not copied into the stream. The mesh
            // memory must stay alive until this command has run.
            const void* vertices = Get<const void*>();
            const uint64_t stride = Get<uint64_t>();
            const uint32_t first = Get<uint32_t>(), count = Get<uint32_t>();
            const uint16_t* indices = static_cast<const uint16_t*>(Get<const void*>());
            const uint32_t indexCount = Get<uint32_t>();
            d.AddToDynamicBatch(matrix, vertices, stride, first, count, indices, indexCount, Get<uint32_t>());
            break;
        }
        case kGfxCmd_EndDynamicBatch: d.EndDynamicBatch(Get<int32_t>()); break;
        case kGfxCmd_AddSetPassCall: d.AddSetPassCall(); break;
        // The releases travel in the stream like the draws, so shared data is given up only after
        // the commands recorded before it have used it.
        case kGfxCmd_ReleaseSharedMeshData: d.ReleaseSharedMeshData(static_cast<ThreadSharedObject*>(Get<void*>())); break;
        case kGfxCmd_ReleaseSharedTextureData: d.ReleaseSharedTextureData(static_cast<ThreadSharedObject*>(Get<void*>())); break;
        case kGfxCmd_ReleaseThreadSharedObject: d.ReleaseThreadSharedObject(static_cast<ThreadSharedObject*>(Get<void*>())); break;
        case kGfxCmd_CreateGPUSkinPoseBuffer: static_cast<ThreadedGPUSkinPoseBuffer*>(Get<void*>())->real = d.CreateGPUSkinPoseBuffer(); break;
        case kGfxCmd_DeleteGPUSkinPoseBuffer:
        {
            // The proxy is deleted here and not when the client asked, since commands earlier in
            // the stream may still point to it.
            auto* t = static_cast<ThreadedGPUSkinPoseBuffer*>(Get<void*>());
            if (t->real)
                d.DeleteGPUSkinPoseBuffer(t->real);
            delete t;
            break;
        }
        case kGfxCmd_UpdateSkinPoseBuffer:
        {
            auto* t = static_cast<ThreadedGPUSkinPoseBuffer*>(Get<void*>());
            const int count = Get<int32_t>();
            const void* bones = ReadData(sizeof(Matrix4x4f) * size_t(std::max(count, 0)), false);
            // Data in the stream is aligned to four bytes only. If the matrix type needs more, the
            // bones are copied to m_Bones first; a null pointer, as for a count of zero, skips
            // this.
            if (bones && reinterpret_cast<uintptr_t>(bones) % alignof(Matrix4x4f) != 0)
            {
                m_Bones.resize(size_t(count));
                std::memcpy(static_cast<void*>(m_Bones.data()), bones, sizeof(Matrix4x4f) * size_t(count));
                bones = m_Bones.data();
            }
            d.UpdateSkinPoseBuffer(t->real, static_cast<const Matrix4x4f*>(bones), count);
            break;
        }
        case kGfxCmd_SkinOnGPU:
        {
            // A copy of the job, so its buffers can be exchanged for the real ones without
            // changing the recorded bytes.
            GPUSkinningJob job = Get<GPUSkinningJob>();
            VertexBuffer* destination = static_cast<VertexBuffer*>(Get<void*>());
            auto* pose = static_cast<ThreadedGPUSkinPoseBuffer*>(Get<void*>());
            job.source.buffer = GetRealVertexBuffer(job.source.buffer);
            job.boneWeights = GetRealVertexBuffer(job.boneWeights);
            d.SkinOnGPU(&job, GetRealVertexBuffer(destination), pose ? pose->real : nullptr);
            break;
        }
        case kGfxCmd_CreateColorRenderSurfacePlatform:
        case kGfxCmd_CreateDepthRenderSurfacePlatform:
        {
            auto* s = static_cast<ClientRenderSurface*>(Get<void*>());
            const int format = Get<int32_t>();
            // The real record gets the client's description at this point in the stream, since the
            // platform call works from the real record and not from the client's.
            CopySurfaceDescription(s->real, s);
            const bool ok = code == kGfxCmd_CreateColorRenderSurfacePlatform ? d.CreateColorRenderSurfacePlatform(s->real, format)
                                                                              : d.CreateDepthRenderSurfacePlatform(s->real, format);
            if (!ok)
            {
                // A failure is marked on both records, so the client's proxy and the device's
                // surface agree that no platform object stands behind them.
                s->flags |= kSurfaceNoPlatformObject;
                if (s->real)
                    s->real->flags |= kSurfaceNoPlatformObject;
            }
            break;
        }
        case kGfxCmd_OnRenderSurfaceAliased:
        {
            auto* s = static_cast<ClientRenderSurface*>(Get<void*>());
            // The description is brought up to date before the device is told of the alias; the
            // field still to be read is the previous texture's id.
            CopySurfaceDescription(s->real, s);
            d.OnRenderSurfaceAliased(s->real, Get<int32_t>());
            break;
        }
        case kGfxCmd_DestroyRenderSurfacePlatform: d.DestroyRenderSurfacePlatform(RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()))); break;
        case kGfxCmd_DiscardContents:
        {
            // DiscardContents takes the pointer by reference and may change it. The local variable
            // takes that change, and the client's record keeps its link.
            GfxRenderSurface* real = RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()));
            d.DiscardContents(real);
            break;
        }
        case kGfxCmd_SetRenderTargets:
        {
            RenderTargetSetup setup = Get<RenderTargetSetup>();
            // The colour array has eight slots, so a count outside 0 to 8 is cut to that range
            // before indexing.
            const int count = std::clamp(setup.colorCount, 0, 8);
            // The proxies in the copied setup are replaced slot by slot. One without a real
            // surface falls back to the device's back buffer, so a null colour slot draws to the
            // screen; depth does the same below.
            for (int i = 0; i < count; ++i)
                setup.color[i] = RealSurface(setup.color[i]) ? RealSurface(setup.color[i]) : d.GetBackBufferColorSurface();
            setup.depth = RealSurface(setup.depth) ? RealSurface(setup.depth) : d.GetBackBufferDepthSurface();
            d.SetRenderTargets(setup);
            break;
        }
        case kGfxCmd_ResolveColorSurface:
        {
            GfxRenderSurface* source = RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()));
            d.ResolveColorSurface(source, RealSurface(static_cast<GfxRenderSurface*>(Get<void*>())));
            break;
        }
        case kGfxCmd_ResolveDepthIntoTexture:
        {
            GfxRenderSurface* color = RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()));
            d.ResolveDepthIntoTexture(color, RealSurface(static_cast<GfxRenderSurface*>(Get<void*>())));
            break;
        }
        case kGfxCmd_SetRenderSurfaceStoreAction:
        {
            GfxRenderSurface* s = RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()));
            const int action = Get<int32_t>();
            d.SetRenderSurfaceStoreAction(s, action, Get<uint32_t>());
            break;
        }
        case kGfxCmd_AllocRenderSurface:
        {
            auto* s = static_cast<ClientRenderSurface*>(Get<void*>());
            s->real = d.AllocRenderSurface(Get<bool>());
            break;
        }
        case kGfxCmd_CopyRenderSurfaceRecord:
        {
            GfxRenderSurface* destination = RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()));
            d.CopyRenderSurfaceRecord(destination, RealSurface(static_cast<GfxRenderSurface*>(Get<void*>())));
            break;
        }
        case kGfxCmd_DeallocRenderSurface:
        {
            // The real surface goes if one was made, and the client's record goes in either case.
            // Both wait for this point because earlier commands may refer to them.
            auto* s = static_cast<ClientRenderSurface*>(Get<void*>());
            if (s->real)
                d.DeallocRenderSurface(s->real);
            delete s;
            break;
        }
        case kGfxCmd_SetBackBufferColorDepthSurface:
        {
            GfxRenderSurface* color = RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()));
            d.SetBackBufferColorDepthSurface(color, RealSurface(static_cast<GfxRenderSurface*>(Get<void*>())));
            break;
        }
        case kGfxCmd_RegisterNativeTexture:
        {
            const TextureID id = Get<int32_t>();
            // Native handles travel as 64 bits whatever the pointer size, and are narrowed only
            // here.
            const int64_t native = Get<int64_t>();
            d.RegisterNativeTexture(id, static_cast<intptr_t>(native), static_cast<TextureDimension>(Get<int32_t>()));
            break;
        }
        case kGfxCmd_UnregisterNativeTexture: d.UnregisterNativeTexture(Get<int32_t>()); break;
        case kGfxCmd_UploadTexture2D:
        {
            const TextureID id = Get<int32_t>();
            const TextureDimension dim = static_cast<TextureDimension>(Get<int32_t>());
            const uint64_t size = Get<uint64_t>();
            const int w = Get<int32_t>(), h = Get<int32_t>(), format = Get<int32_t>(), mips = Get<int32_t>();
            const uint32_t flags = Get<uint32_t>();
            const int colorSpace = Get<int32_t>();
            const bool has = Get<bool>();
            // Bit 0 of the flags says that a pointer was sent in place of the bytes. Without data
            // neither is in the stream, and the device gets null with the other fields unchanged.
            const void* data = has ? ReadData(size, flags & 1) : nullptr;
            d.UploadTexture2D(id, dim, static_cast<const uint8_t*>(data), size, w, h, format, mips, flags, colorSpace);
            // Swapping with an empty vector really frees the memory, where clear() would keep the
            // capacity of the largest upload. It comes after the device call because data may
            // point into m_Scratch.
            std::vector<uint8_t>().swap(m_Scratch);
            break;
        }
        case kGfxCmd_UploadTextureSubData2D:
        {
            const TextureID id = Get<int32_t>();
            const uint64_t size = Get<uint64_t>();
            const int mip = Get<int32_t>(), x = Get<int32_t>(), y = Get<int32_t>(), w = Get<int32_t>(), h = Get<int32_t>(), format = Get<int32_t>();
            const int colorSpace = Get<int32_t>();
            const bool has = Get<bool>();
            // Partial uploads carry no flags and have no pointer form: their bytes come through
            // the stream, in place or streamed.
            const void* data = has ? ReadData(size, false) : nullptr;
            d.UploadTextureSubData2D(id, static_cast<const uint8_t*>(data), size, mip, x, y, w, h, format, colorSpace);
            std::vector<uint8_t>().swap(m_Scratch);
            break;
        }
        case kGfxCmd_UploadTextureCube:
        {
            const TextureID id = Get<int32_t>();
            const uint64_t size = Get<uint64_t>(), faceSize = Get<uint64_t>();
            const int cubeSize = Get<int32_t>(), format = Get<int32_t>(), mips = Get<int32_t>();
            const uint32_t flags = Get<uint32_t>();
            const int colorSpace = Get<int32_t>();
            const bool has = Get<bool>();
            const void* data = has ? ReadData(size, flags & 1) : nullptr;
            d.UploadTextureCube(id, static_cast<const uint8_t*>(data), size, faceSize, cubeSize, format, mips, flags, colorSpace);
            std::vector<uint8_t>().swap(m_Scratch);
            break;
        }
        case kGfxCmd_UploadTexture3D:
        {
            const TextureID id = Get<int32_t>();
            const uint64_t size = Get<uint64_t>();
            const int w = Get<int32_t>(), h = Get<int32_t>(), depth = Get<int32_t>(), format = Get<int32_t>(), mips = Get<int32_t>();
            const uint32_t flags = Get<uint32_t>();
            const bool has = Get<bool>();
            const void* data = has ? ReadData(size, flags & 1) : nullptr;
            d.UploadTexture3D(id, static_cast<const uint8_t*>(data), size, w, h, depth, format, mips, flags);
            std::vector<uint8_t>().swap(m_Scratch);
            break;
        }
        case kGfxCmd_UploadTexture2DArray:
        {
            const TextureID id = Get<int32_t>();
            const uint64_t size = Get<uint64_t>();
            const int w = Get<int32_t>(), h = Get<int32_t>(), slices = Get<int32_t>(), format = Get<int32_t>(), mips = Get<int32_t>();
            const uint32_t flags = Get<uint32_t>();
            const int colorSpace = Get<int32_t>();
            const bool has = Get<bool>();
            const void* data = has ? ReadData(size, flags & 1) : nullptr;
            d.UploadTexture2DArray(id, static_cast<const uint8_t*>(data), size, w, h, slices, format, mips, flags, colorSpace);
            std::vector<uint8_t>().swap(m_Scratch);
            break;
        }
        case kGfxCmd_DeleteTexture: d.DeleteTexture(Get<int32_t>()); break;
        case kGfxCmd_CreateTextureStorage:
        {
            const TextureID id = Get<int32_t>();
            const TextureDimension dim = static_cast<TextureDimension>(Get<int32_t>());
            const int w = Get<int32_t>(), h = Get<int32_t>(), format = Get<int32_t>();
            const uint32_t flags = Get<uint32_t>();
            // Points to the caller's own array. The caller waits for m_Completion, so the array is
            // still there when the device writes to it.
            int32_t* out = static_cast<int32_t*>(Get<void*>());
            // The fields are all in locals by now, so their space can go back to the writer before
            // the device call.
            m_Stream->CommitRead();
            d.CreateTextureStorage(id, dim, w, h, format, flags, out);
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_UploadTextureStorage:
        {
            const TextureID id = Get<int32_t>();
            const RectInt region = Get<RectInt>();
            // The region's data is read straight from the caller's memory, which must stay
            // unchanged until the signal below.
            d.UploadTextureStorage(id, region, Get<const void*>());
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_CopyTexture:
        {
            const TextureID source = Get<int32_t>();
            d.CopyTexture(source, Get<int32_t>());
            break;
        }
        case kGfxCmd_CopyTextureElement:
        {
            // Source id, element and mip, followed by the same three for the destination, in the
            // order of the call's parameters.
            int v[6];
            for (int& x : v)
                x = Get<int32_t>();
            d.CopyTextureElement(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        }
        case kGfxCmd_CopyTextureRegion:
        {
            // Values 0 to 6 are the source id, element, mip, x, y, width and height; 7 to 11 are
            // the destination id, element, mip, x and y.
            int v[12];
            for (int& x : v)
                x = Get<int32_t>();
            d.CopyTextureRegion(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
            break;
        }
        case kGfxCmd_BeginFrame: d.BeginFrame(); break;
        case kGfxCmd_EndFrame: d.EndFrame(); break;
        case kGfxCmd_PresentFrame:
        {
            // Nonzero when a thread waits for this present. Signalling without a waiter could let
            // a later wait through too early.
            const uint8_t signal = Get<uint8_t>();
            // The value is not used but has to be taken off the stream.
            Get<uint32_t>();
            // Returned before presenting, which may block for the display, so the client can go on
            // writing commands meanwhile.
            m_Stream->CommitRead();
            d.PresentFrame();
            if (signal)
                m_Present.Signal();
            break;
        }
        case kGfxCmd_HandleInvalidState:
        {
            bool* result = static_cast<bool*>(Get<void*>());
            *result = d.HandleInvalidState();
            // The answer is stored before the signal. Afterwards the caller's variable may be
            // gone, so nothing may be written to it.
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_FlushCommands: d.FlushCommands(); break;
        case kGfxCmd_FinishCommands:
            d.FinishCommands();
            m_Completion.Signal();
            break;
        case kGfxCmd_InsertCPUFence:
        {
            // The space is returned first, so that a thread woken by the fence also finds the room
            // used by the commands before it.
            m_Stream->CommitRead();
            uint32_t next = m_ExecutedFences.load(std::memory_order_relaxed) + 1;
            // Zero is left out when the counter wraps: after 0xFFFFFFFF comes 1. The side that
            // numbers the fences must skip it as well, or the two counts drift apart.
            if (next == 0)
                next = 1;
            // Stored before the signal, so a woken thread sees the new count. The release makes
            // the effects of the commands before the fence visible to a waiter that loads it.
            m_ExecutedFences.store(next, std::memory_order_release);
            m_Fence.Signal();
            break;
        }
        case kGfxCmd_QuitWorker:
            // Only sets the flag; Run leaves its loop after this command. Commands written behind
            // it are not replayed.
            m_Quit = true;
            m_Completion.Signal();
            break;
        case kGfxCmd_AcquireOwnershipOnWorker:
            d.AcquireThreadOwnership();
            SetRealGfxDeviceThreadOwnership();
            // Without a worker thread the device belongs to the thread that replays this, so the
            // flag stays false.
            m_OwnsDevice = m_Thread != nullptr;
            m_Completion.Signal();
            break;
        case kGfxCmd_ReleaseOwnershipOnWorker:
            // Lowered before the device is let go. The signal comes after the release, so the
            // waiting thread can acquire the device as soon as it wakes.
            m_OwnsDevice = false;
            d.ReleaseThreadOwnership();
            m_Completion.Signal();
            break;
        case kGfxCmd_ImmediateVertex:
        {
            const float x = Get<float>(), y = Get<float>();
            d.ImmediateVertex(x, y, Get<float>());
            break;
        }
        case kGfxCmd_ImmediateNormal:
        {
            const float x = Get<float>(), y = Get<float>();
            d.ImmediateNormal(x, y, Get<float>());
            break;
        }
        case kGfxCmd_ImmediateColor:
        {
            const float r = Get<float>(), g = Get<float>(), b = Get<float>();
            d.ImmediateColor(r, g, b, Get<float>());
            break;
        }
        case kGfxCmd_ImmediateTexCoordAll:
        {
            const float x = Get<float>(), y = Get<float>();
            d.ImmediateTexCoordAll(x, y, Get<float>());
            break;
        }
        case kGfxCmd_ImmediateTexCoord:
        {
            const int unit = Get<int32_t>();
            const float x = Get<float>(), y = Get<float>();
            d.ImmediateTexCoord(unit, x, y, Get<float>());
            break;
        }
        case kGfxCmd_ImmediateBegin:
        {
            const GfxPrimitiveType type = static_cast<GfxPrimitiveType>(Get<int32_t>());
            // The assignments are in the stream only when this flag is set; otherwise the device
            // gets null.
            if (Get<bool>())
            {
                const ChannelAssignments assignments = Get<ChannelAssignments>();
                d.ImmediateBegin(type, &assignments);
            }
            else
                d.ImmediateBegin(type, nullptr);
            break;
        }
        case kGfxCmd_ImmediateEnd: d.ImmediateEnd(); break;
        case kGfxCmd_CaptureScreenshot:
        {
            const int x = Get<int32_t>(), y = Get<int32_t>(), w = Get<int32_t>(), h = Get<int32_t>();
            // Pixels and result both lie in the caller's memory, kept alive by its wait for the
            // signal.
            uint8_t* pixels = static_cast<uint8_t*>(Get<void*>());
            bool* result = static_cast<bool*>(Get<void*>());
            m_Stream->CommitRead();
            *result = d.CaptureScreenshot(x, y, w, h, pixels);
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_ReadbackImage:
        {
            void* image = Get<void*>();
            // Source x, y, width and height, then the destination x and y.
            int v[6];
            for (int& x : v)
                x = Get<int32_t>();
            bool* result = static_cast<bool*>(Get<void*>());
            *result = d.ReadbackImage(image, v[0], v[1], v[2], v[3], v[4], v[5]);
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_GrabIntoRenderTexture:
        {
            GfxRenderSurface* color = RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()));
            GfxRenderSurface* depth = RealSurface(static_cast<GfxRenderSurface*>(Get<void*>()));
            int v[4];
            for (int& x : v)
                x = Get<int32_t>();
            d.GrabIntoRenderTexture(color, depth, v[0], v[1], v[2], v[3]);
            break;
        }
        case kGfxCmd_RestoreContextState:
        {
            const uint64_t context = Get<uint64_t>();
            auto* color = static_cast<ClientRenderSurface*>(Get<void*>());
            auto* depth = static_cast<ClientRenderSurface*>(Get<void*>());
            d.RestoreContextState(context);
            // The restored context may bring other back-buffer surfaces, so both client records
            // are pointed at the current ones. The caller waits, as it would otherwise go on with
            // the old links.
            color->real = d.GetBackBufferColorSurface();
            depth->real = d.GetBackBufferDepthSurface();
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_ResetFrameStats: d.ResetFrameStats(); break;
        case kGfxCmd_BeginFrameStats: d.BeginFrameStats(); break;
        case kGfxCmd_EndFrameStats: d.EndFrameStats(); break;
        case kGfxCmd_SaveStats: d.SaveStats(); break;
        case kGfxCmd_RestoreStats: d.RestoreStats(); break;
        case kGfxCmd_SynchronizeStats:
        {
            // Publishes a copy of the frame figures under the lock that GetLastFrameStats takes,
            // so readers do not touch the device's live counters.
            std::lock_guard<std::mutex> lock(m_StatsLock);
            GfxDeviceStats::CopyFrameFigures(m_PublishedStats, d.GetFrameStats());
            break;
        }
        case kGfxCmd_CreateIndexBuffer:
        {
            IndexBuffer* proxy = static_cast<IndexBuffer*>(Get<void*>());
            // The client already holds the proxy. Commands recorded after this one resolve it at
            // replay, when the real buffer is in place.
            GetThreadedBuffer(proxy)->real = d.CreateIndexBuffer();
            break;
        }
        case kGfxCmd_CreateVertexBuffer:
        {
            VertexBuffer* proxy = static_cast<VertexBuffer*>(Get<void*>());
            GetThreadedBuffer(proxy)->real = d.CreateVertexBuffer();
            break;
        }
        case kGfxCmd_DeleteBuffer:
        {
            GfxBuffer* proxy = static_cast<GfxBuffer*>(Get<void*>());
            // The real buffer may be missing, but the proxy is destroyed in either case, at a
            // point where the commands before it are done with it.
            if (GfxBuffer* real = GetRealBuffer(proxy))
                d.DeleteBuffer(real);
            DestroyThreadedBuffer(proxy);
            break;
        }
        case kGfxCmd_UpdateBuffer:
        {
            GfxBuffer* proxy = static_cast<GfxBuffer*>(Get<void*>());
            const int usage = Get<int32_t>(), mode = Get<int32_t>();
            const uint64_t size = Get<uint64_t>();
            const uint32_t flags = Get<uint32_t>();
            const bool has = Get<bool>();
            const void* data = has ? ReadData(size, flags & 1) : nullptr;
            d.UpdateBuffer(GetRealBuffer(proxy), usage, mode, size, data, flags);
            break;
        }
        case kGfxCmd_EndBufferWrite:
        {
            GfxBuffer* real = GetRealBuffer(static_cast<GfxBuffer*>(Get<void*>()));
            const uint64_t offset = Get<uint64_t>(), size = Get<uint64_t>();
            // Read before the range is checked, so the bytes are consumed and the stream stays in
            // step even when the write is refused.
            const void* data = ReadData(size, false);
            const uint64_t capacity = real ? real->size : 0;
            // Offset and size are each compared with the capacity before their sum is formed. An
            // offset of 2^64 - 4 with a size of 8 would otherwise wrap to 4 and pass. A missing
            // real buffer takes the error branch too.
            if (real && offset <= capacity && size <= capacity && offset + size <= capacity)
            {
                // The client's single command stands for the whole begin, copy and end on the real
                // buffer. If the device gives no memory, nothing is written.
                if (void* p = d.BeginBufferWrite(real, offset, size))
                {
                    if (data)
                        std::memcpy(p, data, size);
                    d.EndBufferWrite(real, size);
                }
            }
            else
                ErrorString("Illegal offset/size in BeginBufferWrite()");
            break;
        }
        case kGfxCmd_DrawBuffers:
        {
            const uint32_t total = Get<uint32_t>();
            const uint8_t* block = static_cast<const uint8_t*>(GetBytes(total));
            Unpacker u{block, block ? block + total : nullptr};
            // Two pointers, two 32-bit counts and the channel assignments: the part of the block
            // whose size does not depend on its contents.
            constexpr size_t kHeader = 2 * sizeof(void*) + 8 + sizeof(ChannelAssignments);
            if (!u.Holds(kHeader))
                break;
            IndexBuffer* indexBuffer = static_cast<IndexBuffer*>(u.Take<void*>());
            // Limited to the eight entries of the local streams array below.
            const int streamCount = std::clamp(u.Take<int32_t>(), 0, 8);
            const int rangeCount = std::max(u.Take<int32_t>(), 0);
            VertexDeclaration* declaration = static_cast<VertexDeclaration*>(u.Take<void*>());
            const ChannelAssignments channels = u.Take<ChannelAssignments>();
            // The counts come from inside the block: the streams and ranges they name must lie in it too.
            if (!u.Holds(size_t(streamCount) * (sizeof(void*) + 4) + size_t(rangeCount) * sizeof(DrawBuffersRange)))
            {
                ErrorString("DrawBuffers: streams or ranges past the end of the command; the draw is dropped");
                break;
            }
            Unpacker& r = u;   // the streams and ranges follow in the same block
            VertexStreamSource streams[8];
            for (int i = 0; i < streamCount; ++i)
            {
                // Each stream is a pointer and a 32-bit stride packed together, 12 bytes with
                // 64-bit pointers, so two streams take 24 bytes before the ranges begin.
                streams[i].buffer = GetRealVertexBuffer(static_cast<VertexBuffer*>(r.Take<void*>()));
                streams[i].stride = r.Take<uint32_t>();
            }
            // The ranges are used where they lie in the stream, so the space must not be returned
            // before the draw call has been made.
            const auto* ranges = rangeCount ? reinterpret_cast<const DrawBuffersRange*>(r.p) : nullptr;
            d.DrawBuffers(GetRealIndexBuffer(indexBuffer), streams, streamCount, ranges, rangeCount, ResolveVertexDeclaration(declaration, d), channels);
            break;
        }
        case kGfxCmd_DynamicVBOReleaseChunk:
        {
            const uint32_t stride = Get<uint32_t>(), vertices = Get<uint32_t>(), indices = Get<uint32_t>();
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(Get<int32_t>());
            DynamicVBOChunkHandle chunk = Get<DynamicVBOChunkHandle>();
            // A device in an invalid state has no buffer to fill, but the command's data still has
            // to be read off the stream.
            DynamicVBO* vbo = d.IsValidState() ? &d.GetDynamicVBO() : nullptr;
            // The client filled memory of its own. A chunk of the real buffer is fetched here, and
            // the streamed data below goes straight into it without a copy in between.
            const bool got = vbo && vbo->GetChunk(stride, vertices, indices, topology, chunk);
            if (!got)
                chunk.vertexData = chunk.indexData = nullptr;
            // 100 vertices with a stride of 24 are 2400 bytes. If no chunk was given the
            // destination is null and the bytes are passed over. With a zero count nothing was
            // streamed, so nothing may be read.
            if (vertices)
                ReadStreamedTo(chunk.vertexData, size_t(vertices) * stride);
            // Indices are 16 bits each: 300 of them take 600 bytes.
            if (indices)
                ReadStreamedTo(chunk.indexData, size_t(indices) * 2);
            if (got)
                vbo->ReleaseChunk(chunk, vertices, indices);
            break;
        }
        case kGfxCmd_DynamicVBODrawChunk:
        {
            const ChannelAssignments assignments = Get<ChannelAssignments>();
            const uint32_t mask = Get<uint32_t>();
            VertexDeclaration* declaration = static_cast<VertexDeclaration*>(Get<void*>());
            DynamicVBOChunkHandle chunk = Get<DynamicVBOChunkHandle>();
            // A chunk filled by geometry jobs is known to the client only by the handle it made
            // up, so the real one is looked up here. Other chunks are drawn with the handle from
            // the command.
            if (auto it = m_JobChunks.find(chunk.id); it != m_JobChunks.end())
                chunk = it->second;
            const int n = Get<int32_t>();
            const auto* ranges = static_cast<const DynamicVBODrawParams*>(GetBytes(sizeof(DynamicVBODrawParams) * size_t(std::max(n, 0))));
            // The fields have been read by now, so an invalid device drops the draw without
            // upsetting the stream.
            if (d.IsValidState())
                d.GetDynamicVBO().DrawChunk(chunk, assignments, mask, ResolveVertexDeclaration(declaration, d), n ? ranges : nullptr, n);
            break;
        }
        case kGfxCmd_ResetDynamicVBO:
            // The chunks filed by the geometry jobs belong to the buffer that is about to be
            // reset, so their handles must not be found again.
            m_JobChunks.clear();
            d.ResetDynamicVBO(static_cast<uint16_t>(Get<uint32_t>()));
            break;
        case kGfxCmd_CallDisplayList:
        {
            ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(Get<void*>());
            // The patch values follow in the stream that calls the list. They have to be read
            // before PushList turns m_Stream to the list itself.
            list->ApplyPatchValues(*m_Stream);
            // At depth zero the command and its patch values came from the ring; their space goes
            // back now, as list commands do not count towards the next commit.
            if (m_Depth == 0)
                m_MainStream->CommitRead();
            // Hands over the reference carried by the command. The list's commands run in the
            // following RunCommand calls, not inside this one.
            PushList(list);
            break;
        }
        case kGfxCmd_EndDisplayList: PopList(); break;
        case kGfxCmd_SwitchStream:
        {
            StreamRingBuffer* stream = static_cast<StreamRingBuffer*>(Get<void*>());
            if (stream)
            {
                // The main stream is left alone while the other one is read, so the space read so
                // far is returned first. A null stream leaves the current one in place.
                m_MainStream->CommitRead();
                m_Stream = stream;
            }
            break;
        }
        case kGfxCmd_EndSwitchedStream:
        {
            // The pointer is read from the switched stream itself, so this must come before
            // m_Stream returns to the main stream. Nothing reads the old stream after its release.
            SecondaryStreamRegistry::Get().Release(Get<void*>());
            m_Stream = m_MainStream;
            break;
        }
        case kGfxCmd_SendPluginRenderEvent: d.SendPluginRenderEvent(Get<int32_t>()); break;
        case kGfxCmd_InvokePluginRenderCallback:
        {
            auto callback = reinterpret_cast<void (*)(int)>(Get<void*>());
            d.InvokePluginRenderCallback(callback, Get<int32_t>());
            break;
        }
        case kGfxCmd_SetComputeBufferData:
        {
            const int id = Get<int32_t>();
            const uint64_t size = Get<uint64_t>();
            // Compute data is streamed at any size, with no in-place form, so ReadData's size rule
            // does not apply here.
            d.SetComputeBufferData(id, ReadStreamed(size), size);
            break;
        }
        case kGfxCmd_GetComputeBufferData:
        {
            const int id = Get<int32_t>();
            const uint64_t size = Get<uint64_t>();
            void* destination = Get<void*>();
            m_Stream->CommitRead();
            // The device writes into the waiting caller's memory, so the signal must follow the
            // call.
            d.GetComputeBufferData(id, destination, size);
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_SetComputeBufferCounterValue:
        {
            const int id = Get<int32_t>();
            d.SetComputeBufferCounterValue(id, Get<uint32_t>());
            break;
        }
        case kGfxCmd_CopyComputeBufferCount:
        {
            const int source = Get<int32_t>(), destination = Get<int32_t>();
            d.CopyComputeBufferCount(source, destination, Get<uint32_t>());
            break;
        }
        case kGfxCmd_SetRandomWriteTargetTexture:
        {
            const int index = Get<int32_t>();
            d.SetRandomWriteTargetTexture(index, Get<int32_t>());
            break;
        }
        case kGfxCmd_SetRandomWriteTargetBuffer:
        {
            const int index = Get<int32_t>();
            d.SetRandomWriteTargetBuffer(index, Get<int32_t>());
            break;
        }
        case kGfxCmd_ClearRandomWriteTargets: d.ClearRandomWriteTargets(); break;
        case kGfxCmd_CreateComputeProgram:
        {
            auto* record = static_cast<ClientComputeRecord*>(Get<void*>());
            const uint64_t size = Get<uint64_t>();
            // The client gave out the record as the program at once; the real handle is filled in
            // here, ahead of the dispatches recorded after it.
            record->handle = d.CreateComputeProgram(static_cast<const uint8_t*>(ReadStreamed(size)), size);
            break;
        }
        case kGfxCmd_DestroyComputeProgram:
        {
            auto* record = static_cast<ClientComputeRecord*>(Get<void*>());
            d.DestroyComputeProgram(record->handle);
            // The record dies with its program, at a point where the dispatches recorded before it
            // have run.
            delete record;
            break;
        }
        case kGfxCmd_ResolveComputeProgramResources:
        {
            auto* record = static_cast<ClientComputeRecord*>(Get<void*>());
            auto* kernel = static_cast<ComputeKernelResources*>(Get<void*>());
            // The kernel structure is the caller's own and is filled in place, hence the signal
            // once it is done.
            d.ResolveComputeProgramResources(record->handle, *kernel, Get<bool>());
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_CreateComputeConstantBuffers:
        {
            const int count = std::clamp(Get<int32_t>(), 0, 16);
            uint32_t sizes[16];
            for (int i = 0; i < count; ++i)
                sizes[i] = Get<uint32_t>();
            // The new ids are written into the caller's array, so the caller waits. The destroy
            // command below carries its ids by value and needs no wait.
            int* ids = static_cast<int*>(Get<void*>());
            d.CreateComputeConstantBuffers(count, sizes, ids);
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_DestroyComputeConstantBuffers:
        {
            const int count = std::clamp(Get<int32_t>(), 0, 16);
            int ids[16];
            for (int i = 0; i < count; ++i)
                ids[i] = Get<int32_t>();
            d.DestroyComputeConstantBuffers(count, ids);
            break;
        }
        case kGfxCmd_CreateComputeBuffer:
        {
            const int id = Get<int32_t>();
            const uint64_t count = Get<uint64_t>(), stride = Get<uint64_t>();
            d.CreateComputeBuffer(id, count, stride, Get<uint32_t>());
            break;
        }
        case kGfxCmd_DestroyComputeBuffer: d.DestroyComputeBuffer(Get<int32_t>()); break;
        case kGfxCmd_UpdateComputeConstantBuffers:
        {
            const int count = std::clamp(Get<int32_t>(), 0, 16);
            const uint32_t mask = Get<uint32_t>();
            int ids[16], bindings[16];
            uint32_t sizes[16], offsets[16];
            // The four values of one buffer stand together in the stream, so they are read buffer
            // by buffer and not array by array.
            for (int i = 0; i < count; ++i)
                ids[i] = Get<int32_t>(), sizes[i] = Get<uint32_t>(), offsets[i] = Get<uint32_t>(), bindings[i] = Get<int32_t>();
            // The contents of the buffers follow as one streamed payload of this many bytes, which
            // the sizes and offsets divide up.
            const uint64_t total = Get<uint64_t>();
            d.UpdateComputeConstantBuffers(count, ids, mask, static_cast<const uint8_t*>(ReadStreamed(total)), sizes, offsets, bindings);
            break;
        }
        case kGfxCmd_UpdateComputeResources:
        {
            // Each of the three lists is a count followed by its entries. The pointers lead into
            // the stream, so no space is returned before the device call; an empty list has a null
            // pointer.
            ComputeResourceBindings r;
            r.textureCount = std::clamp(Get<int32_t>(), 0, 16);
            r.textures = static_cast<const ComputeResourceBindings::Texture*>(GetBytes(sizeof(ComputeResourceBindings::Texture) * r.textureCount));
            r.bufferCount = std::clamp(Get<int32_t>(), 0, 16);
            r.buffers = static_cast<const ComputeResourceBindings::Buffer*>(GetBytes(sizeof(ComputeResourceBindings::Buffer) * r.bufferCount));
            r.randomWriteCount = std::clamp(Get<int32_t>(), 0, 16);
            r.randomWrites =
                static_cast<const ComputeResourceBindings::RandomWrite*>(GetBytes(sizeof(ComputeResourceBindings::RandomWrite) * r.randomWriteCount));
            d.UpdateComputeResources(r);
            break;
        }
        case kGfxCmd_DispatchComputeProgram:
        {
            auto* record = static_cast<ClientComputeRecord*>(Get<void*>());
            // The handle is read from the record only now, because it may not have existed when
            // the dispatch was recorded.
            const int x = Get<int32_t>(), y = Get<int32_t>();
            d.DispatchComputeProgram(record->handle, x, y, Get<int32_t>());
            break;
        }
        case kGfxCmd_DispatchComputeProgramIndirect:
        {
            auto* record = static_cast<ClientComputeRecord*>(Get<void*>());
            const int buffer = Get<int32_t>();
            d.DispatchComputeProgramIndirect(record->handle, buffer, Get<uint32_t>());
            break;
        }
        case kGfxCmd_DrawProcedural:
        {
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(Get<int32_t>());
            const int vertices = Get<int32_t>();
            d.DrawProcedural(topology, vertices, Get<int32_t>());
            break;
        }
        case kGfxCmd_DrawProceduralIndirect:
        {
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(Get<int32_t>());
            const int buffer = Get<int32_t>();
            d.DrawProceduralIndirect(topology, buffer, Get<uint32_t>());
            break;
        }
        case kGfxCmd_SetStereoTarget: d.SetStereoTarget(Get<int32_t>()); break;
        case kGfxCmd_SetStereoMode: d.SetStereoMode(Get<int32_t>()); break;
        // Nothing is done with the two values, but they must be consumed for the next command to
        // be found.
        case kGfxCmd_UpdateVRDeviceState: Get<int32_t>(), Get<int32_t>(); break;
        case kGfxCmd_SetActiveDisplay: d.SetActiveDisplay(Get<int32_t>()); break;
        case kGfxCmd_AsyncResourceUpload:
        {
            const int slice = Get<int32_t>();
            d.AsyncResourceUpload(slice, Get<int32_t>());
            break;
        }
        case kGfxCmd_SyncAsyncResourceUpload:
        {
            const TextureID id = Get<int32_t>();
            // A pointer to the caller's handle, good only until the signal releases the caller.
            const auto* handle = static_cast<const AsyncUploadHandle*>(Get<const void*>());
            d.SyncAsyncResourceUpload(id, *handle, Get<int32_t>());
            m_Completion.Signal();
            break;
        }
        case kGfxCmd_SetTextureName:
        case kGfxCmd_SetRenderSurfaceName:
        case kGfxCmd_SetBufferName:
        case kGfxCmd_SetGpuProgramName:
        {
            // The four naming commands share one layout: the object, a length and the characters.
            // A texture is named by a 32-bit id and the others by pointer, so the first field
            // differs in size and must be read accordingly.
            void* object = nullptr;
            TextureID id = 0;
            if (code == kGfxCmd_SetTextureName)
                id = Get<int32_t>();
            else
                object = Get<void*>();
            const uint32_t n = Get<uint32_t>();
            // Points into the stream, so the name lasts only for this call; a length of zero gives
            // null.
            const char* name = static_cast<const char*>(GetBytes(n));
            if (code == kGfxCmd_SetTextureName)
                d.SetTextureName(id, name);
            else if (code == kGfxCmd_SetRenderSurfaceName)
                d.SetRenderSurfaceName(RealSurface(static_cast<GfxRenderSurface*>(object)), name);
            else if (code == kGfxCmd_SetBufferName)
                d.SetBufferName(GetRealBuffer(static_cast<GfxBuffer*>(object)), name);
            else
                d.SetGpuProgramName(static_cast<GpuProgram*>(object), name);
            break;
        }
        default:
            // Reached by codes that pass RunCommand's range check but have no case here. Only the
            // code itself has been consumed.
            ReportUnhandledCommand(s_LastCommand.load(std::memory_order_relaxed), code);
            break;
    }
}
