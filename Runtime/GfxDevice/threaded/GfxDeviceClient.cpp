/*
 * Presents a graphics device that does no drawing itself: a call is either written as a command
 * into a stream for a worker to run on the real device, or passed straight to the real device.
 * m_Recording makes that choice for most calls; others test m_Threaded and m_OwnershipDepth.
 * Callers hold client-side proxies, so commands carry proxy addresses and the direct path unwraps
 * them to their real objects. Calls that need an answer send the address of caller memory and wait
 * for the worker. AcquireThreadOwnership and ReleaseThreadOwnership are paired and move the real
 * device between the worker and this thread.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // Rounds a byte count up to a multiple of four: 5 gives 8, 8 stays 8 and 0 stays 0.
    // Reservations use the rounded size so that the next word starts on a 4-byte boundary, while
    // the length words written beside a block keep the unrounded count.
    size_t ClientAlign4(size_t n) { return (n + 3) & ~size_t(3); }
}

// ---------------------------------------------------------------- recording contexts

RecordingContext::RecordingContext() : stream(new StreamRingBuffer) {}
// The context owns its stream. The device's m_Stream is a borrowed pointer to the stream of one of
// its contexts and is not deleted through that name.
RecordingContext::~RecordingContext() { delete stream; }

// Readies a context for its next list after EndRecording has built a ThreadedDisplayList from it.
// stageFlags are left alone, because BeginRecording overwrites them. Only a growable stream is
// created anew here; a ring shared with the worker keeps its storage.
void RecordingContext::Reset()
{
    patches.Clear();
    ClearFlags();
    rejected = false;
    if (stream->GetMode() == StreamRingBuffer::kModeGrowable)
        stream->Create(StreamRingBuffer::kModeGrowable, 0);
}

// Forgets what was set in this context but not stageFlags. BeginRecording depends on that: it
// copies the previous context's stage flags in first and calls this afterwards.
void RecordingContext::ClearFlags()
{
    hasShaderState = false;
    stateWord = 0;
}

// ---------------------------------------------------------------- creation

GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t flags)
    : m_Flags(flags), m_Threaded(threaded), m_Recording(threaded), m_RecordingThread(std::this_thread::get_id())
{
    m_IsThreadable = true;
    m_ActiveCubeFace = -1;
    m_ActiveDepthSlice = 0;
    // Without a worker, context 0 gets no ring and m_Recording starts false, so calls go directly
    // to the real device. Commands are then written only once BeginRecording has moved m_Stream to
    // the growable context.
    if (threaded)
    {
        m_Contexts[0].stream->Create(StreamRingBuffer::kModeThreaded, kRingSize);
        m_Contexts[0].ClearFlags();
        m_Contexts[0].stream->SetWriterNotification(&GfxDeviceClient::WriterWaits, this);
    }
    // Created for both kinds of device, since display lists can be recorded without a worker as
    // well.
    m_Contexts[1].stream->Create(StreamRingBuffer::kModeGrowable, 0);
    m_Context = &m_Contexts[0];
    m_Stream = m_Contexts[0].stream;
    ResetMatrices();
    // The worker is given the live stream at construction, so the ring is created above, before
    // this line.
    m_Worker = new GfxDeviceWorker(kMaxDisplayListDepth, m_Contexts[0].stream);
    // The two back buffer proxies, colour at index 0 and depth at index 1. They exist before there
    // is a real device; SetRealGfxDevice fills in their real surfaces, so code that holds a proxy
    // need not care when that happens.
    for (int i = 0; i < 2; ++i)
    {
        ClientRenderSurface* s = new ClientRenderSurface;
        s->samples = 1;
        s->dim = kTexDim2D;
        s->colorSurface = i == 0;
        s->backBuffer = true;
        (i == 0 ? m_BackBufferColor : m_BackBufferDepth) = s;
    }
    // Paired with the Release that ends the destructor.
    m_Declarations = ThreadedVertexDeclarationCache::Acquire();
}

// Notification from the live ring, static because it is registered as a plain function with the
// device as its self argument. It is called with blocking true when the writer starts to wait for
// space and false when the wait is over. The time between the two is added up: a start at 2.000 s
// and an end at 2.003 s add 0.003 to m_WriteWaitSeconds, which EndFrameStats takes off the frame
// time.
void GfxDeviceClient::WriterWaits(bool blocking, void* self)
{
    GfxDeviceClient& client = *static_cast<GfxDeviceClient*>(self);
    if (blocking)
    {
        // Commands that submit nothing (state changes) can fill the ring: before the writer
        // waits for space it publishes them, or the reader would wait for them in turn.
        client.m_Contexts[0].stream->CommitWrite();
        client.m_WriteWaitStart = g_GfxStatsClock();
    }
    else
        client.m_WriteWaitSeconds += g_GfxStatsClock() - client.m_WriteWaitStart;
}

// Resets only the copies kept on this side. InvalidateState, which also calls this, tells the real
// device separately by command or by direct call.
void GfxDeviceClient::ResetMatrices()
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinValues.matrices[kMatProjection].SetIdentity();
    m_BuiltinValues.matrices[kMatView].SetIdentity();
    m_BuiltinValues.matrices[kMatViewProj].SetIdentity();
    m_MatrixDirty = 7;
}

// Null is accepted and just clears the pointer, leaving the renderer, the render target key and
// the back buffer proxies as they were. For a device, its current back buffer surfaces are linked
// into our proxies, so it has to be far enough along to report them.
void GfxDeviceClient::SetRealGfxDevice(GfxDevice* device)
{
    m_Real = device;
    if (!device)
        return;
    m_Renderer = device->GetRenderer();
    m_RenderTargetKey = device->GetRenderTargetKeyValue(nullptr);
    GetClientBackBufferColor()->real = device->GetBackBufferColorSurface();
    GetClientBackBufferDepth()->real = device->GetBackBufferDepthSurface();
}

// The order of the steps matters. Geometry jobs and our dynamic buffer still go through commands,
// so they come before the quit command; leftover proxies are freed once the worker has read up to
// the quit; the streams go last, after the worker that reads them.
GfxDeviceClient::~GfxDeviceClient()
{
    m_Declarations->CommitPending();
    // Our dynamic buffer writes commands: it goes while the worker still reads them.
    WaitOnAllGeometryJobs();
    ReleaseDynamicVBO();
    if (m_Threaded && m_Real)
    {
        // The worker reads the ring of context 0, so the quit must go there even if a display list
        // was still open and m_Stream pointed at its stream.
        m_Stream = m_Contexts[0].stream;
        WriteCommand(kGfxCmd_QuitWorker);
        Submit();
        // A worker without a thread (one pumped by hand) reads up to the quit here.
        if (m_Worker->IsThreaded())
            m_Worker->WaitForSignal();
        else
            m_Worker->Run();
    }
    // Proxies still linked belong to callers that never deleted them; their real buffers go with the real device.
    for (GfxBuffer*& head : m_BufferLists)
        while (head)
        {
            // head is a reference into m_BufferLists, so unlinking the first proxy moves head on
            // to the next one and the loop ends when the list is empty. The proxy is unlinked
            // before it is destroyed so that the list does not keep a freed entry.
            GfxBuffer* b = head;
            b->RemoveFromList();
            DestroyThreadedBuffer(b);
        }
    // The worker thread is joined before the stream it reads goes away.
    delete m_Worker;
    m_Worker = nullptr;
    m_Contexts[0].stream->Destroy();
    m_Contexts[1].stream->Destroy();
    m_Stream = nullptr;
    m_Context = nullptr;
    delete static_cast<ClientRenderSurface*>(m_BackBufferColor);
    delete static_cast<ClientRenderSurface*>(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    m_Declarations->Release();
}

// Has three outcomes. With kGfxCreateDirect the real device itself is returned and no client is
// built. If the real device cannot be created, the global threading mode is switched to direct and
// null is returned. Otherwise the real device is wrapped in a client, with a worker thread only
// when kGfxCreateThreaded is set.
GfxDevice* CreateClientGfxDeviceWithWorker(int renderer, uint32_t flags)
{
    if (flags & kGfxCreateDirect)
        return CreateRealGfxDevice(renderer);
    GfxDevice* real = CreateRealGfxDevice(renderer);
    if (!real)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        return nullptr;
    }
    return CreateRecordingGfxDeviceOver(real, (flags & kGfxCreateThreaded) != 0);
}

// The worker starts up with the real device before the client is pointed at it. OnAttachedToClient
// then runs inside an ownership window, so it is called on this thread while this thread holds the
// device; on an unthreaded client the acquire and release return at once. A real device that is
// not a GfxThreadableDevice is not told.
GfxDevice* CreateRecordingGfxDeviceOver(GfxDevice* real, bool threaded)
{
    GfxDeviceClient* client = new GfxDeviceClient(threaded, threaded ? kGfxCreateThreaded : 0u);
    client->GetWorker().StartupWithDevice(real, threaded);
    client->SetRealGfxDevice(real);
    client->AcquireThreadOwnership();
    if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(real))
        threadable->OnAttachedToClient();
    client->ReleaseThreadOwnership();
    return client;
}

// Routes device creation through this client. The hook passes either the threaded flag or no flag
// and not kGfxCreateDirect, so what it yields is a recording client, or null when the real device
// could not be made.
void InstallRecordingGfxDevice()
{
    GetGfxDeviceHooks().createClientDevice = [](int renderer, bool threaded) -> GfxDevice* {
        return CreateClientGfxDeviceWithWorker(renderer, threaded ? kGfxCreateThreaded : 0u);
    };
}

// ---------------------------------------------------------------- writing

void GfxDeviceClient::WriteCommand(GfxCommandCode code) { m_Stream->WriteValue<uint32_t>(code); }

// Appends one block at the given alignment, with its room rounded up to four bytes. A size of zero
// writes nothing at all, not even padding, so the count sent before the block is what tells the
// reader that nothing follows. The padding bytes are reserved but not set.
void GfxDeviceClient::PutBytes(const void* data, size_t size, uint32_t alignment)
{
    if (size == 0)
        return;
    // Callers refuse larger blocks before their command; cut to 32 bits this one would overrun its room.
    if (size > BlockLimit())
    {
        RefuseBlock(size, "PutBytes");
        return;
    }
    void* p = m_Stream->ReserveWrite(static_cast<uint32_t>(ClientAlign4(size)), alignment);
    if (p)
        std::memcpy(p, data, size);
}

// Writes the code and returns room for a payload that the caller fills in place before the command
// is submitted. No length is written, so this form suits commands whose payload size follows from
// the code alone, such as one matrix or one pointer.
uint8_t* GfxDeviceClient::WritePacked(GfxCommandCode code, size_t payloadBytes)
{
    WriteCommand(code);
    return static_cast<uint8_t*>(m_Stream->ReserveWrite(static_cast<uint32_t>(ClientAlign4(payloadBytes)), 4));
}

// As WritePacked, but for payloads of varying length: the byte count goes in front. A payload of
// 10 bytes writes the word 10 and reserves 12 bytes.
uint8_t* GfxDeviceClient::WritePackedSized(GfxCommandCode code, size_t payloadBytes)
{
    WriteCommand(code);
    Put<uint32_t>(static_cast<uint32_t>(payloadBytes));
    return static_cast<uint8_t*>(m_Stream->ReserveWrite(static_cast<uint32_t>(ClientAlign4(payloadBytes)), 4));
}

namespace
{
    // Copies one value and returns the position behind it. It uses memcpy because p need not be
    // aligned for T: in DrawBuffers a buffer pointer can follow a 4-byte stride.
    template <class T>
    uint8_t* PackInto(uint8_t* p, const T& v)
    {
        std::memcpy(p, &v, sizeof(T));
        return p + sizeof(T);
    }
}

// Null is sent as an empty name. The length word counts the terminator, so "abc" writes 4 and four
// bytes, and an empty name writes 1 and one byte padded to four. Callers check the same length
// before they write their command code, because once the code is in the stream its fields have to
// follow.
void GfxDeviceClient::PutName(const char* name)
{
    const std::string s = name ? name : "";
    Put<uint32_t>(static_cast<uint32_t>(s.size() + 1));
    PutBytes(s.c_str(), s.size() + 1);
}

// Sends a payload in one of three forms: the bare address, a chunked stream for data larger than
// the ring's chunk, or one block. With the address form the caller's memory has to stay valid
// until the command has run, while the other two copy the bytes. No marker of the chosen form is
// written, so the reader must arrive at the same one from the size and flags sent earlier.
void GfxDeviceClient::WriteBufferData(const void* data, size_t size, bool pointerForm)
{
    if (pointerForm)
    {
        Put<const void*>(data);
        Submit();
        return;
    }
    if (size > m_Contexts[0].stream->GetChunkSize() && !IsRecordingDisplayList())
    {
        WriteStreamed(data, size);
        return;
    }
    // Submitting the header before the copy lets the worker start on the command, and free the
    // ring space ahead of it, while a block of up to a whole chunk is still being written.
    Submit();
    PutBytes(data, size);
    Submit();
}

void GfxDeviceClient::WriteStreamed(const void* data, size_t size)
{
    // A streamed size word is 32-bit: a payload past it goes as several pieces, read the same way.
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    // The loop runs once even for a size of zero, so the reader finds at least one chunked write.
    // A payload of two and a half times kStreamedPiece makes three writes, the last of them half
    // as long.
    do
    {
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(size - done, GfxDeviceWorker::kStreamedPiece));
        m_Stream->WriteChunked(bytes + done, piece, 4, kStreamChunk);
        done += piece;
    } while (done < size);
}

// Reports the dropped call and returns false in every case, so a size check can report and fail in
// one expression. It has to be reached before the command code is written: a code without its
// payload would make the reader take the following command for data.
bool GfxDeviceClient::RefuseBlock(size_t bytes, const char* operation) const
{
    char message[192];
    std::snprintf(message, sizeof(message), "%s: %llu bytes are more than the graphics command stream takes as one block; the call is dropped", operation,
                  static_cast<unsigned long long>(bytes));
    ErrorString(message);
    return false;
}

// Blocks until the worker has answered, which makes the addresses of locals and of caller memory
// valid as command arguments. The command waited for must be in the live stream, since one left in
// a display list would not run before the wait. Callers therefore open a LiveScope or switch
// m_Stream by hand first.
void GfxDeviceClient::WaitForWorker()
{
    Submit();
    m_Worker->WaitForSignal();
}

// Takes the device out of display list recording for the life of the scope, for calls that must
// happen now and not at each play of the list. m_Recording is worked out afresh for the live
// context: true with a worker that holds the device, false without a worker or inside an ownership
// window, where the call then runs directly. Outside a list the scope changes nothing.
GfxDeviceClient::LiveScope::LiveScope(GfxDeviceClient& client)
    : m_Client(client), m_Depth(client.m_RecordingDepth), m_Recording(client.m_Recording), m_ListFlag(client.m_SecondFrameFlag),
      m_Context(client.m_Context), m_Stream(client.m_Stream)
{
    if (m_Depth == 0)
        return;
    client.m_RecordingDepth = 0;
    client.m_SecondFrameFlag = false;
    client.m_Context = &client.m_Contexts[0];
    client.m_Stream = client.m_Contexts[0].stream;
    client.m_Recording = client.m_Threaded && client.m_OwnershipDepth == 0;
}

// Puts back all that the constructor changed, so recording goes on where it stopped. At depth zero
// nothing was saved for restoring, and whatever the body left in m_Recording stands.
GfxDeviceClient::LiveScope::~LiveScope()
{
    if (m_Depth == 0)
        return;
    m_Client.m_RecordingDepth = m_Depth;
    m_Client.m_SecondFrameFlag = m_ListFlag;
    m_Client.m_Context = m_Context;
    m_Client.m_Stream = m_Stream;
    m_Client.m_Recording = m_Recording;
}

namespace
{
    // Raises an assertion message, and where IsGfxClientMisuseFatal says so also prints the text
    // and aborts. In other builds it returns and the misused call goes on.
    void DefaultMisuseHandler(const char* message)
    {
        AssertString(message);
        if (IsGfxClientMisuseFatal())
        {
            std::fprintf(stderr, "%s\n", message);
            std::abort();
        }
    }
    // Atomic, so the handler can be exchanged on one thread while another one loads and calls it.
    // It is not null at any time, because SetGfxClientMisuseHandler stores the default in place of
    // null.
    std::atomic<GfxClientMisuseHandler> s_MisuseHandler{&DefaultMisuseHandler};
}

bool IsGfxClientMisuseFatal()
{
#if !defined(NDEBUG) || defined(ORVAN_SANITIZER_BUILD)
    return true;
#else
    return false;
#endif
}

// Returns the handler that was in place, so a caller can install its own for a while and put the
// old one back. Passing null reinstalls the default.
GfxClientMisuseHandler SetGfxClientMisuseHandler(GfxClientMisuseHandler handler)
{
    return s_MisuseHandler.exchange(handler ? handler : &DefaultMisuseHandler);
}

// Reports a call made inside an ownership window. It does nothing on an unthreaded device or
// outside such a window, so callers can place it on their direct path without a test of their own.
void GfxDeviceClient::CheckNotOwnedByMainThread(const char* operation) const
{
    if (m_Threaded && m_OwnershipDepth > 0)
    {
        // The worker does not own the device in this window: the call runs directly
        // on this thread, which does, once the handler lets the program go on.
        const std::string message = std::string(operation) + " called while the main thread owns the real graphics device";
        s_MisuseHandler.load()(message.c_str());
    }
}

// ---------------------------------------------------------------- display-list recording

bool GfxDeviceClient::BeginRecording()
{
    // Two contexts: the live one and one list; a list inside a list has nowhere to go.
    if (m_RecordingDepth > 0)
    {
        ErrorString("BeginRecording called while a display list is already being recorded");
        return false;
    }
    // The depth doubles as the index into m_Contexts: 0 is the live context and 1 the one for the
    // list, which is why a second level is refused above.
    ++m_RecordingDepth;
    m_SecondFrameFlag = true;
    RecordingContext* previous = m_Context;
    m_Context = &m_Contexts[m_RecordingDepth];
    // The list starts with the stage flags of the context before it, so IsShaderActive keeps
    // giving the same answer until the list sets shaders. ClearFlags then resets hasShaderState,
    // which by the end of the list tells whether the list set shader state of its own.
    std::memcpy(m_Context->stageFlags, previous->stageFlags, sizeof(m_Context->stageFlags));
    m_Context->ClearFlags();
    m_Context->rejected = false;
    m_Stream = m_Context->stream;
    // Set even without a worker: this is how an unthreaded device comes to write commands while a
    // list is open.
    m_Recording = true;
    return true;
}

// Closes the list, returns to the live context, plays the list once and hands it out. It returns
// false without an open list and also for a rejected one, and *list is null in both cases. On
// success the caller owns the reference it receives; with a null list argument the made list is
// released here.
bool GfxDeviceClient::EndRecording(ThreadedDisplayList** list, const ShaderPropertySheet* patchSource)
{
    if (list)
        *list = nullptr;
    if (m_RecordingDepth == 0)
    {
        ErrorString("EndRecording called without BeginRecording");
        return false;
    }
    // The end mark has to be in the stream before the list is built below from the stream's buffer
    // and size.
    WriteCommand(kGfxCmd_EndDisplayList);
    RecordingContext& context = *m_Context;
    // Read before Reset, which clears the flag together with the patches and the stream.
    const bool rejected = context.rejected;
    ThreadedDisplayList* made = new ThreadedDisplayList(context.stream->GetBuffer(), context.stream->GetDataSize(), context.patches,
                                                        context.hasShaderState, context.stageFlags, context.stateWord);
    context.Reset();
    // From here the device is live again: depth, context, stream and m_Recording are all set back
    // before the list is played, so that the play reaches the live stream or the real device and
    // not the stream just closed.
    --m_RecordingDepth;
    m_SecondFrameFlag = m_RecordingDepth > 0;
    m_Recording = m_RecordingDepth > 0 || (m_Threaded && m_OwnershipDepth == 0);
    m_Context = &m_Contexts[m_RecordingDepth];
    m_Stream = m_Context->stream;
    // Recording wrote the commands without running them, so this play gives them their effect. A
    // rejected list is played too, and so its commands still take effect once although no list is
    // handed out.
    made->Call(*this, patchSource);
    if (rejected)
    {
        made->Release();
        return false;
    }
    if (list)
        *list = made;
    else
        made->Release();
    return true;
}

// Sets the flags of the current context without writing a command or touching the real device.
// IsShaderActive reads them back, and EndRecording passes them on with the list.
void GfxDeviceClient::SetActiveShaderStages(const bool stages[kShaderStageCount])
{
    std::memcpy(m_Context->stageFlags, stages, sizeof(m_Context->stageFlags));
    m_Context->hasShaderState = true;
}

// ---------------------------------------------------------------- render state

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    ResetMatrices();
    if (m_Recording)
        WriteCommand(kGfxCmd_InvalidateState);
    else
        m_Real->InvalidateState();
}

int GfxDeviceClient::GetContextLevel() const { return m_Real ? m_Real->GetContextLevel() : 0; }

// Like most setters here, it keeps a copy on this side besides sending the value. The real device
// may lag behind the stream, so a question answered from the copy needs no wait for the worker.
void GfxDeviceClient::SetStateValue(int value)
{
    m_StateValue7 = value;
    if (m_Recording)
        PackInto(WritePacked(kGfxCmd_SetStateValue, 4), int32_t(value));
    else
        m_Real->SetStateValue(value);
}

void GfxDeviceClient::Clear(uint32_t flags, const ColorRGBAf& c, float depth, int stencil)
{
    if (!m_Recording)
        return m_Real->Clear(flags, c, depth, stencil);
    WriteCommand(kGfxCmd_Clear);
    // The fields carry no tags: their order and widths are the layout of the command, and whatever
    // reads it has to take them in the same order. Changing one Put means changing the reader with
    // it. The Submit below lets the worker start on the clear at once.
    Put<uint32_t>(flags), Put<float>(c.r), Put<float>(c.g), Put<float>(c.b), Put<float>(c.a), Put<float>(depth), Put<int32_t>(stencil);
    Submit();
}

// Setting the value already held sends nothing. m_InMatrixSetter is raised around the base call
// because the base reaches UpdateViewProjectionMatrix from there; without it the real device would
// get an extra update besides the setter, which derives its own matrix.
void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjection)
        return;
    m_InMatrixSetter = true;
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_InMatrixSetter = false;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetInvertProjectionMatrix), Put(enable);
    else
        m_Real->SetInvertProjectionMatrix(enable);
}

void GfxDeviceClient::BlendBarrier()
{
    if (m_Recording)
        WriteCommand(kGfxCmd_BlendBarrier);
    else
        m_Real->BlendBarrier();
}

// Gives equal state descriptions one shared record. A description seen before returns its record
// with no command; a new one gets a record whose real state is made by the worker or, on the
// direct path, right here through create. The caller holds the record and not the real state, so
// the matching setters unwrap it.
template <class Record, class Cache, class Desc, class Create>
Record* GfxDeviceClient::InternState(Cache& cache, const Desc& description, GfxCommandCode code, Create create)
{
    bool created = false;
    Record* record = cache.Intern(MakeStateKey(description), created);
    if (!created)
        return record;
    // Stored before the command goes out, because the command carries nothing but the record's
    // address and the description has to be found there.
    record->source = description;
    if (m_Recording)
    {
        WriteCommand(code);
        Put<void*>(record);
        Submit();
    }
    else
        record->real = create(description);
    return record;
}

// The lambda runs only on the direct path. When recording, the command code says which kind of
// state is to be made from the record.
DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& s)
{
    return InternState<CachedBlendState>(m_BlendStates, s, kGfxCmd_CreateBlendState, [this](const GfxBlendState& d) { return m_Real->CreateBlendState(d); });
}
DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& s)
{
    return InternState<CachedDepthState>(m_DepthStates, s, kGfxCmd_CreateDepthState, [this](const GfxDepthState& d) { return m_Real->CreateDepthState(d); });
}
DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& s)
{
    return InternState<CachedStencilState>(m_StencilStates, s, kGfxCmd_CreateStencilState,
                                           [this](const GfxStencilState& d) { return m_Real->CreateStencilState(d); });
}
DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& s)
{
    return InternState<CachedRasterState>(m_RasterStates, s, kGfxCmd_CreateRasterState,
                                          [this](const GfxRasterState& d) { return m_Real->CreateRasterState(d); });
}

// The recorded command names the record and not its real state, which the worker may not have
// created yet when this is written. The direct path can unwrap it here, and null passes through as
// null on both paths.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* s)
{
    if (m_Recording)
        PackInto(WritePacked(kGfxCmd_SetBlendState, sizeof(void*)), static_cast<const void*>(s));
    else
        m_Real->SetBlendState(s ? static_cast<const CachedBlendState*>(s)->real : nullptr);
}
void GfxDeviceClient::SetRasterState(const DeviceRasterState* s)
{
    if (m_Recording)
        PackInto(WritePacked(kGfxCmd_SetRasterState, sizeof(void*)), static_cast<const void*>(s));
    else
        m_Real->SetRasterState(s ? static_cast<const CachedRasterState*>(s)->real : nullptr);
}
void GfxDeviceClient::SetDepthState(const DeviceDepthState* s)
{
    if (m_Recording)
        PackInto(WritePacked(kGfxCmd_SetDepthState, sizeof(void*)), static_cast<const void*>(s));
    else
        m_Real->SetDepthState(s ? static_cast<const CachedDepthState*>(s)->real : nullptr);
}
void GfxDeviceClient::SetStencilState(const DeviceStencilState* s, int ref)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_SetStencilState), Put<const void*>(s), Put<int32_t>(ref);
    else
        m_Real->SetStencilState(s ? static_cast<const CachedStencilState*>(s)->real : nullptr, ref);
}

// Sends no command and does not touch the real device. The value goes into the current context,
// and EndRecording hands it to the display list as its state word.
void GfxDeviceClient::SetStateFlag(int value)
{
    m_StateValue19 = value;
    m_Context->stateWord = value;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetSRGBWrite), Put(enable);
    else
        m_Real->SetSRGBWrite(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetUserBackfaceMode), Put(enable);
    else
        m_Real->SetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetForceCullMode(int mode)
{
    m_ForceCullMode = mode;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetForceCullMode), Put<int32_t>(mode);
    else
        m_Real->SetForceCullMode(mode);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetWireframe), Put(wire);
    else
        m_Real->SetWireframe(wire);
}

// ---------------------------------------------------------------- matrices, viewport, scissor

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& m)
{
    GfxDevice::SetWorldMatrix(m);
    if (m_Recording)
        PackInto(WritePacked(kGfxCmd_SetWorldMatrix, sizeof(Matrix4x4f)), m);
    else
        m_Real->SetWorldMatrix(m);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& m)
{
    m_InMatrixSetter = true;
    GfxDevice::SetViewMatrix(m);
    m_InMatrixSetter = false;
    if (m_Recording)
        PackInto(WritePacked(kGfxCmd_SetViewMatrix, sizeof(Matrix4x4f)), m);
    else
        m_Real->SetViewMatrix(m);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& m)
{
    m_InMatrixSetter = true;
    GfxDevice::SetProjectionMatrix(m);
    m_InMatrixSetter = false;
    if (m_Recording)
        PackInto(WritePacked(kGfxCmd_SetProjectionMatrix, sizeof(Matrix4x4f)), m);
    else
        m_Real->SetProjectionMatrix(m);
}

// Until a real device is set, only the matrices on this side are updated. A call from outside the
// matrix setters is passed on, since no setter command would tell the real device about it.
void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    // The base's view, projection and inversion setters reach this too; the real device derives its own there.
    if (!m_Real || m_InMatrixSetter)
        return;
    if (m_Recording)
        WriteCommand(kGfxCmd_UpdateViewProjectionMatrix);
    else
        m_Real->UpdateViewProjectionMatrix();
}

void GfxDeviceClient::SetInvertWinding(bool invert)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_SetInvertWinding), Put(invert);
    else
        m_Real->SetInvertWinding(invert);
}

void GfxDeviceClient::SetViewport(const RectInt& r)
{
    m_Viewport = r;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetViewport), Put(r);
    else
        m_Real->SetViewport(r);
}

void GfxDeviceClient::SetScissorRect(const RectInt& r)
{
    m_Scissor = r;
    m_ScissorState = 1;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetScissorRect), Put(r);
    else
        m_Real->SetScissorRect(r);
}

// Only the state changes; m_Scissor keeps the last rectangle set.
void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (m_Recording)
        WriteCommand(kGfxCmd_DisableScissor);
    else
        m_Real->DisableScissor();
}

// ---------------------------------------------------------------- textures and shaders

void GfxDeviceClient::SetTextures(ShaderStage stage, int count, const GfxTextureParam* textures)
{
    if (!m_Recording)
        return m_Real->SetTextures(stage, count, textures);
    // A negative count is sized as no bytes, so the multiplication cannot turn it into a huge
    // unsigned number.
    const size_t bytes = sizeof(GfxTextureParam) * static_cast<size_t>(std::max(count, 0));
    // The size is checked while nothing has been written yet. Past WriteCommand the call could no
    // longer be dropped, because the reader would wait for the fields that belong to the code.
    if (!FitsOneBlock(bytes, "SetTextures"))
        return;
    WriteCommand(kGfxCmd_SetTextures);
    Put<int32_t>(stage), Put<int32_t>(count);
    PutBytes(textures, bytes);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int aniso, float mipBias, bool hasMipMap, int colorSpace,
                                       int shadowSamplingMode)
{
    if (!RecordsThreadedOrRecording())
        return m_Real->SetTextureParams(texture, dim, filter, wrap, aniso, mipBias, hasMipMap, colorSpace, shadowSamplingMode);
    CheckNotOwnedByMainThread("SetTextureParams");
    // In an ownership window with no list open m_Recording is false, so once the misuse has been
    // reported the call still runs, directly on this thread.
    if (!m_Recording)
        return m_Real->SetTextureParams(texture, dim, filter, wrap, aniso, mipBias, hasMipMap, colorSpace, shadowSamplingMode);
    WriteCommand(kGfxCmd_SetTextureParams);
    Put<int32_t>(texture), Put<int32_t>(dim), Put<int32_t>(filter), Put<int32_t>(wrap), Put<int32_t>(aniso), Put<float>(mipBias), Put(hasMipMap),
        Put<int32_t>(colorSpace), Put<int32_t>(shadowSamplingMode);
    Submit();
}

// Sends a flat copy of the sheet, so the caller may change or free the sheet as soon as this
// returns. The copy is aligned to eight bytes and its unrounded size goes in front as 64 bits. An
// empty sheet sends nothing.
void GfxDeviceClient::ApplyShaderProperties(const ShaderPropertySheet& sheet)
{
    if (sheet.Count() == 0)
        return;
    if (!m_Recording)
        return m_Real->ApplyShaderProperties(sheet);
    const size_t size = sheet.GetFlatSize();
    if (!FitsOneBlock(size, "ApplyShaderProperties"))
        return;
    WriteCommand(kGfxCmd_ApplyShaderProperties);
    Put<uint64_t>(size);
    if (uint8_t* p = static_cast<uint8_t*>(m_Stream->ReserveWrite(static_cast<uint32_t>(ClientAlign4(size)), 8)))
        sheet.WriteFlat(p);
}

// Sends the sheet's address instead of a copy, which is cheaper for large sheets but means that
// changes made before the command runs would show in it. The reference is taken before the command
// is written, so the sheet outlives the call even when the caller lets go of it at once.
void GfxDeviceClient::ApplyShaderPropertiesShared(const ShaderPropertySheet& sheet)
{
    if (sheet.Count() == 0)
        return;
    if (!m_Recording)
        return m_Real->ApplyShaderPropertiesShared(sheet);
    sheet.AddRef();
    WriteCommand(kGfxCmd_ApplyShaderPropertiesShared);
    Put<const void*>(&sheet);
}

// Returns the finished program, so with a worker this call blocks. The address of the local result
// can be handed over because WaitForProgramRequest does not return before the request is done.
// Without a worker, or on the thread that owns the real device, the program is made directly.
GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const char* source, void* output)
{
    if (!m_Threaded || IsRealGfxDeviceThreadOwner())
        return m_Real->CreateGpuProgram(programType, source, output);
    GpuProgram* result = nullptr;
    WaitForProgramRequest(m_Worker->QueueProgramRequest(programType, source, output, &result));
    return result;
}

// Waits for a request that is already in the worker's queue, then frees it. The command written
// here has no fields; its place in the stream makes the request run after the commands recorded
// before it. A request from another thread has no such order relative to the stream.
void GfxDeviceClient::WaitForProgramRequest(GpuProgramRequest* request)
{
    if (std::this_thread::get_id() == m_RecordingThread)
    {
        // Always through the live stream, also while a list is recorded.
        StreamRingBuffer* stream = m_Stream;
        m_Stream = m_Contexts[0].stream;
        WriteCommand(kGfxCmd_CreateGpuProgram);
        Submit();
        m_Stream = stream;
    }
    else
    {
        // The stream has one writer, the recording thread; another thread only wakes the worker.
        m_Worker->WakeForRequests();
    }
    // The worker still uses the request until it signals, so the delete must come after the wait.
    request->done.WaitForSignal();
    delete request;
}

namespace
{
    // The property sheet alone as the value writer's source: what it lacks is
    // left to the play of a display list, by name.
    class ClientSheetLookup : public ShaderPropertyLookup
    {
    public:
        // Both arguments are kept by address and not copied. Lookups return pointers into the
        // sheet and into the built-in values, so these must stay unchanged while the values are
        // being prepared.
        ClientSheetLookup(const ShaderPropertySheet* sheet, const BuiltinShaderValues& builtins) : m_Sheet(sheet), m_Builtins(builtins) {}
        Value FindValue(int kind, int32_t name) const override
        {
            Value v;
            // A built-in name holds a tag for vector or matrix and an index into the matching
            // table. The index is checked against the table's size; one outside it leaves data and
            // count at their defaults, while the source is still given as built-in. Built-in names
            // are settled here and are not looked for in the sheet.
            if (ShaderPropertyName::IsBuiltin(name))
            {
                const uint32_t index = static_cast<uint32_t>(name) & ShaderPropertyName::kIndexMask;
                const uint32_t tag = static_cast<uint32_t>(name) & ShaderPropertyName::kTagMask;
                if (tag == ShaderPropertyName::kBuiltinVectorTag && index < kBuiltinVectorCount)
                    v.data = &m_Builtins.vectors[index], v.count = 1;
                else if (tag == ShaderPropertyName::kBuiltinMatrixTag && index < kBuiltinMatrixCount)
                    v.data = &m_Builtins.matrices[index], v.count = 1;
                v.source = kPropertyFromBuiltin;
                v.sourceIndex = static_cast<int>(index);
                return v;
            }
            const int i = m_Sheet ? m_Sheet->FindPropertyIndex(name, kind) : -1;
            if (i >= 0)
            {
                // An array size of zero marks a single value and is reported as a count of 1,
                // while an array of four gives 4.
                const int n = ShaderPropertySheet::ArraySizeOf(m_Sheet->DescriptorAt(i));
                v.data = m_Sheet->ValueData() + ShaderPropertySheet::OffsetOf(m_Sheet->DescriptorAt(i));
                v.count = n ? n : 1;
                v.source = kPropertyFromSheet;
                // The index is made relative to the start of its kind: with a range that starts at
                // 5, property 7 is reported as 2.
                v.sourceIndex = i - m_Sheet->RangeStart(kind);
            }
            return v;
        }
        // Unlike FindValue, which leaves the result at its defaults when the sheet lacks the name,
        // a miss here names the globals as the source, so that the texture is still recognised as
        // one to be filled in later.
        Texture FindTexture(int32_t name, int) const override
        {
            Texture t;
            const int i = m_Sheet ? m_Sheet->FindPropertyIndex(name, ShaderPropertySheet::kTexture) : -1;
            if (i >= 0)
            {
                t.textureID = m_Sheet->TextureAt(i)->binding.textureID;
                t.source = kPropertyFromSheet;
            }
            else
                t.source = kPropertyFromGlobals;   // left to the play
            return t;
        }
        Value FindBuffer(int32_t name) const override
        {
            Value v;
            const int i = m_Sheet ? m_Sheet->FindPropertyIndex(name, ShaderPropertySheet::kBuffer) : -1;
            if (i >= 0)
            {
                v.data = m_Sheet->ValueData() + ShaderPropertySheet::OffsetOf(m_Sheet->DescriptorAt(i));
                v.count = 1;
                v.source = kPropertyFromSheet;
            }
            return v;
        }

    private:
        const ShaderPropertySheet* m_Sheet;
        const BuiltinShaderValues& m_Builtins;
    };
}

// The length of a value block the value writer made for these parameters.
size_t MeasureParameterValues(const GpuProgramParameters& params, const uint8_t* block)
{
    if (!block)
        return 0;
    // Bytes per element of the three parameter groups, in the order in which groupCounts lists
    // them.
    static const uint32_t kElement[3] = {4, 16, 64};
    const uint8_t* p = block;
    // Reads one 32-bit word and moves p past it. memcpy is used so that the block may start at any
    // address.
    auto word = [&p]() {
        uint32_t w;
        std::memcpy(&w, p, 4);
        p += 4;
        return w;
    };
    // Walks one run of entries up to the end mark 0xFFFF. An entry's word holds the parameter
    // index in its low half and the element count in its high half, and the values follow it. The
    // group comes from the index against the running totals: with counts {2, 3, 1}, index 4 lies
    // in the second group, so the word 0x00020004 skips 2 times 16, or 32 bytes.
    auto run = [&](const int32_t counts[3]) {
        for (uint32_t w = word(); w != 0xFFFFu; w = word())
        {
            const int32_t i = static_cast<int32_t>(w & 0xFFFF);
            const int group = i < counts[0] ? 0 : (i < counts[0] + counts[1] ? 1 : 2);
            p += static_cast<size_t>(w >> 16) * kElement[group];
        }
    };
    // The order is that of the block: the loose parameters, a run for each constant buffer, a
    // counted set of 12-byte records, then pairs of words up to the mark 0xFFFFFFFF.
    run(params.groupCounts);
    for (const ConstantBufferParameters& cb : params.constantBuffers)
        run(cb.groupCounts);
    // The right side is evaluated before p is read, as C++17 lays down, so the count word has
    // already been stepped over when the records are added. A count of 2 moves p on by 24 bytes
    // after the word.
    p += 12 * static_cast<size_t>(word());
    while (word() != 0xFFFFFFFFu)
        p += 4;
    return static_cast<size_t>(p - block);
}

// Works out the parameter values of each stage on this thread, from the sheet and the built-in
// values as they are now, and then applies or records them. Later changes to the sheet therefore
// do not reach a recorded command. programs, params and single entries of them may be null; such a
// stage gets no values.
void GfxDeviceClient::SetShadersMainThread(GpuProgram* const* programs, GpuProgramParameters* const* params, const ShaderPropertySheet* sheet)
{
    ClientSheetLookup lookup(sheet, m_BuiltinValues);
    std::vector<uint8_t> buffers[kShaderStageCount];
    const uint8_t* blocks[kShaderStageCount] = {};
    const GpuProgramParameters* constParams[kShaderStageCount] = {};
    ValuePatchLists patches[kShaderStageCount];
    // Patches are collected only for a display list. A command for the worker runs once with the
    // values prepared here, but a list can be played again later and needs to know which values to
    // refresh.
    const bool listPatches = m_Recording && IsRecordingDisplayList();
    for (int s = 0; s < kShaderStageCount; ++s)
        if (programs && programs[s] && params && params[s])
        {
            // buffers own the bytes and blocks only point at them, so the vectors have to live
            // until the values have been copied or applied further down.
            params[s]->PrepareValues(lookup, buffers[s], listPatches ? &patches[s] : nullptr);
            blocks[s] = buffers[s].data();
            constParams[s] = params[s];
        }
    if (!m_Recording)
    {
        // A threadable real device takes the values prepared above. Any other gets the original
        // parameters and the sheet, and looks the values up itself.
        if (auto* threadable = m_Real->IsThreadable() ? dynamic_cast<GfxThreadableDevice*>(m_Real) : nullptr)
            threadable->SetShadersThreadable(programs, constParams, blocks);
        else
            m_Real->SetShadersMainThread(programs, params, sheet);
        // This path does not pass through SetShadersThreadable of this class, which keeps the
        // flags otherwise, so they are set here.
        for (int s = 0; s < kShaderStageCount; ++s)
            m_Context->stageFlags[s] = programs && programs[s];
        m_Context->hasShaderState = true;
        return;
    }
    // Recorded: the values travel with the command; a display list keeps the patches.
    SetShadersThreadable(programs, constParams, blocks);
    if (!listPatches)
        return;
    // The values of stage s start right after its length word; find them again.
    const uint8_t* base = static_cast<const uint8_t*>(m_Stream->GetBuffer());
    // The command just written is the last thing in the stream, so the values are found by walking
    // back from its end, last stage first: take off the padded block, note the start, then take
    // off the 4-byte length word. With an end at 200 and blocks of 20 and 10 bytes for stages 0
    // and 1, stage 1 starts at 188 and stage 0 at 164.
    size_t end = m_Stream->GetDataSize();
    size_t starts[kShaderStageCount] = {};
    for (int s = kShaderStageCount - 1; s >= 0; --s)
        if (blocks[s])
        {
            const size_t n = ClientAlign4(buffers[s].size());
            starts[s] = end - n;
            end = starts[s] - 4;
        }
    (void)base;
    for (int s = 0; s < kShaderStageCount; ++s)
        for (int kind = 0; kind < kPatchKindCount; ++kind)
            for (const ValuePatch& v : patches[s].lists[kind])
            {
                // Turns a position within one stage's values into an offset from the start of the
                // list's stream: a patch at position 8 of a block that starts at 164 gets offset
                // 172. A count below 1 is stored as 1.
                DisplayListPatch patch;
                patch.index = v.sourceIndex;
                patch.name = v.nameID;
                patch.offset = starts[s] + v.position;
                patch.count = static_cast<uint16_t>(std::max(v.count, 1));
                patch.textureUnit = static_cast<uint16_t>(v.a);
                patch.samplerUnit = v.b;
                m_Context->patches.Add(kind, patch);
            }
}

// Sends programs with values that are already prepared, either by SetShadersMainThread or by a
// caller that brings its own blocks. The programs and parameters travel by address, so they must
// outlive the command; the value bytes are copied into it.
void GfxDeviceClient::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* paramsBuffer)
{
    // Cleared in a loop of its own, because a program of kind 6 sets the flags of stages 1 and 2
    // from whatever slot it is found in. Clearing inside the second loop could wipe a flag set by
    // an earlier slot.
    for (int s = 0; s < kShaderStageCount; ++s)
        m_Context->stageFlags[s] = false;
    for (int s = 0; s < kShaderStageCount; ++s)
        if (programs && programs[s])
        {
            const int type = programs[s]->programKind;
            if (type == 6)
                m_Context->stageFlags[1] = m_Context->stageFlags[2] = true;
            else
                m_Context->stageFlags[s] = type < 0 || type == s;
        }
    m_Context->hasShaderState = true;
    if (!m_Recording)
    {
        if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(m_Real))
            threadable->SetShadersThreadable(programs, params, paramsBuffer);
        return;
    }
    // Twelve pointers, then for each stage with a program its value bytes' length and the bytes.
    size_t sizes[kShaderStageCount] = {};
    // Covers the programs and then the parameters, one pointer of each per stage, so the literal
    // has to stay twice kShaderStageCount. On a 64-bit build that is 96 bytes; one stage with 10
    // bytes of values adds a length word and 12 padded bytes, which makes 112.
    size_t total = 12 * sizeof(void*);
    for (int s = 0; s < kShaderStageCount; ++s)
        if (programs && programs[s])
        {
            sizes[s] = params && params[s] && paramsBuffer ? MeasureParameterValues(*params[s], paramsBuffer[s]) : 0;
            total += 4 + ClientAlign4(sizes[s]);
        }
    if (!FitsOneBlock(total, "SetShadersMainThread"))
        return;
    uint8_t* p = WritePackedSized(kGfxCmd_SetShadersMainThread, total);
    if (!p)
        return;
    // Empty stages are written as null pointers, so the pointer part has a fixed length and the
    // reader can tell from it which stages have a length word behind it.
    for (int s = 0; s < kShaderStageCount; ++s)
        p = PackInto(p, static_cast<const void*>(programs ? programs[s] : nullptr));
    for (int s = 0; s < kShaderStageCount; ++s)
        p = PackInto(p, static_cast<const void*>(programs && programs[s] && params ? params[s] : nullptr));
    for (int s = 0; s < kShaderStageCount; ++s)
        if (programs && programs[s])
        {
            p = PackInto(p, static_cast<uint32_t>(sizes[s]));
            if (sizes[s])
                std::memcpy(p, paramsBuffer[s], sizes[s]);
            // Moves by the padded size so that the next length word lands where the total above
            // counted it, while the length word itself holds the exact size.
            p += ClientAlign4(sizes[s]);
        }
}

// Answers from the current context, so while a list is open it describes the list and not the live
// device. A stage outside the range is simply not active.
bool GfxDeviceClient::IsShaderActive(ShaderStage stage) const { return stage >= 0 && stage < kShaderStageCount && m_Context->stageFlags[stage]; }

void GfxDeviceClient::DestroyGpuProgramParameters(GpuProgramParameters* params)
{
    if (!m_Recording)
        return m_Real->DestroyGpuProgramParameters(params);
    // Destroying an object is good for one run only, so a list that contains it must not be kept:
    // EndRecording plays it once and returns false without handing it out.
    Reject();
    WriteCommand(kGfxCmd_DestroyGpuProgramParameters);
    Put<void*>(params);
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (!m_Threaded || IsRealGfxDeviceThreadOwner())
        return m_Real->DestroyGpuProgram(program);
    // The stream has a single writer, so another thread sends the destruction through the worker's
    // request queue and waits for it. On the recording thread it becomes an ordinary command,
    // which runs after the earlier commands that may still use the program.
    if (std::this_thread::get_id() != m_RecordingThread)
        return WaitForProgramRequest(m_Worker->QueueProgramDestruction(program));
    Reject();
    WriteCommand(kGfxCmd_DestroyGpuProgram);
    Put<void*>(program);
}

void GfxDeviceClient::UpdateConstantBuffer(int id, size_t size, const void* data)
{
    if (!m_Recording)
        return m_Real->UpdateConstantBuffer(id, size, data);
    // Null data is allowed: the command then carries the size and a false flag with no bytes
    // behind it, which is why the block limit matters only when there is data.
    if (data && !FitsOneBlock(size, "UpdateConstantBuffer"))
        return;
    WriteCommand(kGfxCmd_UpdateConstantBuffer);
    Put<int32_t>(id), Put<uint64_t>(size), Put(data != nullptr);
    if (data)
        PutBytes(data, size);
}

// ---------------------------------------------------------------- buffers

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    // The caller gets the proxy at once and can use it in further commands, since those name the
    // proxy and run after the create command has filled in its real buffer.
    ThreadedIndexBuffer* b = new ThreadedIndexBuffer;
    RegisterBuffer(b);
    // The cast to IndexBuffer* comes before the one to void* on purpose. An object with several
    // bases can have a different address for each, so the reader has to cast back to the same type
    // that was written.
    if (m_Recording)
        WriteCommand(kGfxCmd_CreateIndexBuffer), Put<void*>(static_cast<IndexBuffer*>(b)), Submit();
    else
        b->real = m_Real->CreateIndexBuffer();
    return b;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    ThreadedVertexBuffer* b = new ThreadedVertexBuffer;
    RegisterBuffer(b);
    if (m_Recording)
        WriteCommand(kGfxCmd_CreateVertexBuffer), Put<void*>(static_cast<VertexBuffer*>(b)), Submit();
    else
        b->real = m_Real->CreateVertexBuffer();
    return b;
}

// usage, size and mode are noted on the proxy first, because BeginBufferWrite later takes the size
// from there without asking the worker. Bit 0 of flags sends the data by address, so the caller
// has to keep it alive until the command has run. Null data passes on the size and usage alone.
void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)
{
    ThreadedBuffer* t = GetThreadedBuffer(buffer);
    if (!t)
        return;
    buffer->usage = usage;
    buffer->size = size;
    t->mode = mode;
    if (!m_Recording)
        return m_Real->UpdateBuffer(t->real, usage, mode, size, data, flags);
    if (data && !DataFits(size, (flags & 1) != 0, "UpdateBuffer"))
        return;
    WriteCommand(kGfxCmd_UpdateBuffer);
    Put<void*>(buffer), Put<int32_t>(usage), Put<int32_t>(mode), Put<uint64_t>(size), Put<uint32_t>(flags), Put(data != nullptr);
    if (data)
        WriteBufferData(data, size, (flags & 1) != 0);
}

// While recording, the caller gets a private staging block instead of the buffer's own memory. Its
// contents are not set, so the caller must write all the bytes it later reports to EndBufferWrite.
// A begin that follows another without an end throws the first block away.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    ThreadedBuffer* t = GetThreadedBuffer(buffer);
    if (!t)
        return nullptr;
    if (!m_Recording)
        return m_Real->BeginBufferWrite(t->real, offset, size);
    // Offset 0 with size 0 stands for the whole buffer, using the size noted by the last
    // UpdateBuffer.
    if (offset == 0 && size == 0)
        size = buffer->size;
    delete[] t->staging;
    // At least one byte is allocated, so an empty request still gives storage of its own.
    t->staging = new uint8_t[size ? size : 1];
    t->stagingOffset = offset;
    t->stagingSize = size;
    return t->staging;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    ThreadedBuffer* t = GetThreadedBuffer(buffer);
    if (!t)
        return;
    // A staging block shows that the write began while recording, and such a write is finished
    // from that block below. Without one, the direct path ends the write that the real device
    // began.
    if (!m_Recording && !t->staging)
        return m_Real->EndBufferWrite(t->real, bytesWritten);
    // Never more than the block BeginBufferWrite handed out.
    if (bytesWritten > t->stagingSize)
    {
        ErrorString("EndBufferWrite: more bytes written than BeginBufferWrite gave");
        bytesWritten = t->stagingSize;
    }
    // With no bytes written no command is sent, but the staging block is still freed below.
    if (bytesWritten && DataFits(bytesWritten, false, "EndBufferWrite"))
    {
        WriteCommand(kGfxCmd_EndBufferWrite);
        Put<void*>(buffer), Put<uint64_t>(t->stagingOffset), Put<uint64_t>(bytesWritten);
        WriteBufferData(t->staging, bytesWritten, false);
    }
    // The block can go at once, because WriteBufferData was told not to use the address form and
    // has copied the bytes into the stream.
    delete[] t->staging;
    t->staging = nullptr;
    t->stagingOffset = t->stagingSize = 0;
}

// The proxy leaves the device's list first, so the destructor's sweep will not free it a second
// time. When recording, it is not freed here, because commands already in the stream may still
// name it; the delete command comes after them.
void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    UnregisterBuffer(buffer);
    if (m_Recording)
    {
        WriteCommand(kGfxCmd_DeleteBuffer), Put<void*>(buffer), Submit();
        return;
    }
    if (GfxBuffer* real = GetRealBuffer(buffer))
        m_Real->DeleteBuffer(real);
    DestroyThreadedBuffer(buffer);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const ChannelLayout& layout) { return m_Declarations->GetVertexDeclaration(layout); }

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                  VertexDeclaration* declaration, const ChannelAssignments& channels)
{
    // Eight is the size of the array of unwrapped streams on the direct path, so further streams
    // are dropped on both paths.
    streamCount = std::clamp(streamCount, 0, 8);
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        rangeCount = std::max(rangeCount, 0);
        const size_t rangeBytes = sizeof(DrawBuffersRange) * static_cast<size_t>(rangeCount);
        // The exact size of what is packed below: two pointers, two 4-byte counts, the channel
        // assignments, a pointer and a 4-byte stride per stream, and the ranges. The PackInto
        // calls have to add up to this figure, so a new field must be added in both places.
        const size_t total = 2 * sizeof(void*) + 8 + sizeof(ChannelAssignments) + streamCount * (sizeof(void*) + 4) + rangeBytes;
        if (rangeCount > 1 && ClientAlign4(total) > BlockLimit())
        {
            // More ranges than the ring takes in one command: each half is a draw of its own.
            const int half = rangeCount / 2;
            // The halves keep the order of the ranges, and each one splits again if it is still
            // too large: five ranges become two and then three. A single range is not split, so if
            // that does not fit, the check below drops the draw.
            DrawBuffers(indexBuffer, streams, streamCount, ranges, half, declaration, channels);
            DrawBuffers(indexBuffer, streams, streamCount, ranges + half, rangeCount - half, declaration, channels);
            return;
        }
        if (!FitsOneBlock(total, "DrawBuffers"))
            return;
        if (uint8_t* p = WritePackedSized(kGfxCmd_DrawBuffers, total))
        {
            p = PackInto(p, static_cast<void*>(indexBuffer));
            p = PackInto(p, int32_t(streamCount));
            p = PackInto(p, int32_t(rangeCount));
            p = PackInto(p, static_cast<void*>(declaration));
            p = PackInto(p, channels);
            for (int i = 0; i < streamCount; ++i)
                p = PackInto(p, static_cast<void*>(streams[i].buffer)), p = PackInto(p, streams[i].stride);
            if (rangeBytes)
                std::memcpy(p, ranges, rangeBytes);
        }
        Submit();
        return;
    }
    CheckNotOwnedByMainThread("DrawBuffers");
    // The real device knows nothing of proxies, so the streams, the index buffer and the
    // declaration are all replaced by their real counterparts before the direct call.
    VertexStreamSource real[8];
    for (int i = 0; i < streamCount; ++i)
        real[i] = {GetRealVertexBuffer(streams[i].buffer), streams[i].stride};
    m_Real->DrawBuffers(GetRealIndexBuffer(indexBuffer), real, streamCount, ranges, rangeCount, ResolveVertexDeclaration(declaration, *m_Real), channels);
}

namespace
{
    // Works on a copy because the caller's descriptions are const. A negative count gives an empty
    // list.
    std::vector<GeometryJobDescription> RealJobs(const GeometryJobDescription* jobs, int count)
    {
        std::vector<GeometryJobDescription> r(jobs, jobs + std::max(count, 0));
        for (GeometryJobDescription& j : r)
        {
            j.vertexBuffer = GetRealVertexBuffer(j.vertexBuffer);
            j.indexBuffer = GetRealIndexBuffer(j.indexBuffer);
        }
        return r;
    }
}

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobDescription* jobs, int count)
{
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        if (!FitsOneBlock(sizeof(GeometryJobDescription) * static_cast<size_t>(std::max(count, 0)), "ScheduleGeometryJobs"))
            return;
        WriteCommand(kGfxCmd_ScheduleGeometryJobs);
        Put<void*>(reinterpret_cast<void*>(function)), Put<int32_t>(count);
        // Aligned to eight bytes because the descriptions contain pointers.
        PutBytes(jobs, sizeof(GeometryJobDescription) * static_cast<size_t>(std::max(count, 0)), 8);
        Submit();
        return;
    }
    CheckNotOwnedByMainThread("ScheduleGeometryJobs");
    const std::vector<GeometryJobDescription> real = RealJobs(jobs, count);
    m_Real->ScheduleGeometryJobs(function, real.data(), count);
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobDescription* jobs, int count, GfxPrimitiveType topology,
                                                     DynamicVBOChunkHandle* chunkOut)
{
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        if (!FitsOneBlock(sizeof(GeometryJobDescription) * static_cast<size_t>(std::max(count, 0)), "ScheduleDynamicVBOGeometryJobs"))
            return;
        // The chunk id is picked on this side so that the caller has a usable handle straight
        // away. The same handle goes into the command, which lets the worker tie the chunk it
        // fills to the one the caller already names.
        DynamicVBOChunkHandle handle;
        handle.id = DynamicVBO::TakeChunkId();
        handle.frame = 0x80000000u;
        if (chunkOut)
            *chunkOut = handle;
        WriteCommand(kGfxCmd_ScheduleDynamicVBOGeometryJobs);
        Put<void*>(reinterpret_cast<void*>(function)), Put<int32_t>(count);
        PutBytes(jobs, sizeof(GeometryJobDescription) * static_cast<size_t>(std::max(count, 0)), 8);
        Put<int32_t>(topology), Put(handle);
        Submit();
        return;
    }
    CheckNotOwnedByMainThread("ScheduleDynamicVBOGeometryJobs");
    m_Real->ScheduleDynamicVBOGeometryJobs(function, jobs, count, topology, chunkOut);
}

// Fence ids come from this device's pool (callers allocate them here); the real
// device completes the job slot the id names.
void GfxDeviceClient::SyncGeometryJobFence(uint32_t fenceId)
{
    // A fence that is no longer held releases nothing and sends nothing, so syncing the same fence
    // twice does no harm.
    if (!ReleaseGeometryJobFence(fenceId))
        return;
    // The low 24 bits are the slot: the id 0x05000003 names slot 3. The bits above belong to the
    // id on this side and are not sent on.
    const uint32_t slot = fenceId & 0x00FFFFFFu;
    if (m_Threaded && m_OwnershipDepth == 0)
        return WriteCommand(kGfxCmd_SyncGeometryJobFence), Put<uint32_t>(slot);
    CheckNotOwnedByMainThread("SyncGeometryJobFence");
    m_Real->CompleteGeometryJobSlot(slot);
}

// With a worker this returns without waiting; the wait is a command and holds up the worker, not
// this thread. The fences on this side are released even when there is no real device yet.
void GfxDeviceClient::WaitOnAllGeometryJobs()
{
    ReleaseAllGeometryJobFences();
    if (!m_Real)
        return;
    if (m_Threaded && m_OwnershipDepth == 0)
        return WriteCommand(kGfxCmd_WaitOnAllGeometryJobs), Submit();
    CheckNotOwnedByMainThread("WaitOnAllGeometryJobs");
    m_Real->WaitOnAllGeometryJobs();
}

void GfxDeviceClient::BeginDynamicBatch(const ChannelAssignments& assignments, uint32_t channelMask, size_t stride, VertexDeclaration* declaration,
                                        size_t vertexBudget, size_t indexBudget, GfxPrimitiveType topology)
{
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        // Nothing is submitted here. The opening of the batch goes out with the first
        // AddToDynamicBatch or with EndDynamicBatch, both of which submit.
        WriteCommand(kGfxCmd_BeginDynamicBatch);
        Put(assignments), Put<uint32_t>(channelMask), Put<uint64_t>(stride), Put<void*>(declaration), Put<uint64_t>(vertexBudget),
            Put<uint64_t>(indexBudget), Put<int32_t>(topology);
        return;
    }
    CheckNotOwnedByMainThread("BeginDynamicBatch");
    m_Real->BeginDynamicBatch(assignments, channelMask, stride, ResolveVertexDeclaration(declaration, *m_Real), vertexBudget, indexBudget, topology);
}

void GfxDeviceClient::AddToDynamicBatch(const Matrix4x4f& matrix, const void* vertices, size_t stride, uint32_t firstVertex, uint32_t vertexCount,
                                        const uint16_t* indices, uint32_t indexCount, uint32_t transformFlags)
{
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        // The caller keeps vertices and indices valid until the worker has run this.
        WriteCommand(kGfxCmd_AddToDynamicBatch);
        // The matrix is copied into the command, while the vertices and indices are sent as
        // addresses; these are the two blocks the caller has to keep.
        Put(matrix), Put<const void*>(vertices), Put<uint64_t>(stride), Put<uint32_t>(firstVertex), Put<uint32_t>(vertexCount), Put<const void*>(indices),
            Put<uint32_t>(indexCount), Put<uint32_t>(transformFlags);
        Submit();
        return;
    }
    CheckNotOwnedByMainThread("AddToDynamicBatch");
    m_Real->AddToDynamicBatch(matrix, vertices, stride, firstVertex, vertexCount, indices, indexCount, transformFlags);
}

void GfxDeviceClient::EndDynamicBatch(int transformType)
{
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        WriteCommand(kGfxCmd_EndDynamicBatch), Put<int32_t>(transformType), Submit();
        return;
    }
    CheckNotOwnedByMainThread("EndDynamicBatch");
    m_Real->EndDynamicBatch(transformType);
}

void GfxDeviceClient::AddSetPassCall()
{
    if (m_Threaded && m_OwnershipDepth == 0)
        return WriteCommand(kGfxCmd_AddSetPassCall);
    CheckNotOwnedByMainThread("AddSetPassCall");
    m_Real->AddSetPassCall();
}

// Sent through the stream so that the release comes after the earlier commands that may still read
// the data. The two release methods below work in the same way.
void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* object)
{
    if (m_Threaded && m_OwnershipDepth == 0)
        return WriteCommand(kGfxCmd_ReleaseSharedMeshData), Put<void*>(object);
    CheckNotOwnedByMainThread("ReleaseSharedMeshData");
    m_Real->ReleaseSharedMeshData(object);
}
void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* object)
{
    if (m_Threaded && m_OwnershipDepth == 0)
        return WriteCommand(kGfxCmd_ReleaseSharedTextureData), Put<void*>(object);
    CheckNotOwnedByMainThread("ReleaseSharedTextureData");
    m_Real->ReleaseSharedTextureData(object);
}
void GfxDeviceClient::ReleaseThreadSharedObject(ThreadSharedObject* object)
{
    if (m_Threaded && m_OwnershipDepth == 0)
        return WriteCommand(kGfxCmd_ReleaseThreadSharedObject), Put<void*>(object);
    CheckNotOwnedByMainThread("ReleaseThreadSharedObject");
    m_Real->ReleaseThreadSharedObject(object);
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* b = new ThreadedGPUSkinPoseBuffer;
    if (m_Threaded && m_OwnershipDepth == 0)
        WriteCommand(kGfxCmd_CreateGPUSkinPoseBuffer), Put<void*>(b), Submit();
    else
    {
        CheckNotOwnedByMainThread("CreateGPUSkinPoseBuffer");
        b->real = m_Real->CreateGPUSkinPoseBuffer();
    }
    return b;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!buffer)
        return;
    // As with buffers, the proxy is left to the worker, because updates and skinning commands
    // written earlier still refer to it.
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        WriteCommand(kGfxCmd_DeleteGPUSkinPoseBuffer), Put<void*>(buffer), Submit();
        return;
    }
    CheckNotOwnedByMainThread("DeleteGPUSkinPoseBuffer");
    auto* t = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (t->real)
        m_Real->DeleteGPUSkinPoseBuffer(t->real);
    delete t;
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int count)
{
    if (!buffer)
        return;
    auto* t = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    // Noted on this side before the size check, so the proxy carries the new count even when the
    // update itself is dropped. A negative count sends no matrix bytes; 30 bones send 30 times 64,
    // or 1920 bytes.
    t->boneCount = count;
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        if (!DataFits(sizeof(Matrix4x4f) * static_cast<size_t>(std::max(count, 0)), false, "UpdateSkinPoseBuffer"))
            return;
        WriteCommand(kGfxCmd_UpdateSkinPoseBuffer), Put<void*>(buffer), Put<int32_t>(count);
        WriteBufferData(bones, sizeof(Matrix4x4f) * static_cast<size_t>(std::max(count, 0)), false);
        return;
    }
    CheckNotOwnedByMainThread("UpdateSkinPoseBuffer");
    m_Real->UpdateSkinPoseBuffer(t->real, bones, count);
}

// skinJob has to point at a GPUSkinningJob, as nothing in the signature checks it. The job is
// copied into the command with its proxies still in place. The direct path changes a copy instead,
// so the caller's job keeps its proxies, and it accepts a null pose.
void GfxDeviceClient::SkinOnGPU(const void* skinJob, VertexBuffer* destination, GPUSkinPoseBuffer* pose)
{
    const GPUSkinningJob& job = *static_cast<const GPUSkinningJob*>(skinJob);
    if (m_Threaded && m_OwnershipDepth == 0)
    {
        WriteCommand(kGfxCmd_SkinOnGPU), Put(job), Put<void*>(destination), Put<void*>(pose), Submit();
        return;
    }
    CheckNotOwnedByMainThread("SkinOnGPU");
    GPUSkinningJob real = job;
    real.source.buffer = GetRealVertexBuffer(job.source.buffer);
    real.boneWeights = GetRealVertexBuffer(job.boneWeights);
    m_Real->SkinOnGPU(&real, GetRealVertexBuffer(destination), pose ? static_cast<ThreadedGPUSkinPoseBuffer*>(pose)->real : nullptr);
}

// ---------------------------------------------------------------- render surfaces and targets

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    // Slots past the count are cleared, so no surface of an earlier, larger set remains active.
    // The active set is tracked here because size queries are answered from it without asking the
    // worker.
    const int count = std::clamp(setup.colorCount, 0, 8);
    for (int i = 0; i < 8; ++i)
        m_ActiveColor[i] = i < count ? static_cast<ClientRenderSurface*>(setup.color[i]) : nullptr;
    m_ActiveDepth = static_cast<ClientRenderSurface*>(setup.depth);
    m_ActiveColorCount = setup.colorCount;
    m_ActiveCubeFace = setup.cubemapFace;
    m_ActiveDepthSlice = setup.depthSlice;
    CheckTargetSizes();
    if (m_Recording)
    {
        WriteCommand(kGfxCmd_SetRenderTargets), Put(setup), Submit();
        return;
    }
    RenderTargetSetup real = setup;
    // A colour slot within the count that has no real surface falls back to the real back buffer,
    // and so does the depth below. setup is copied first, so the caller's proxies are not
    // overwritten.
    for (int i = 0; i < count; ++i)
        real.color[i] = RealSurface(setup.color[i]) ? RealSurface(setup.color[i]) : m_Real->GetBackBufferColorSurface();
    real.depth = RealSurface(setup.depth) ? RealSurface(setup.depth) : m_Real->GetBackBufferDepthSurface();
    m_Real->SetRenderTargets(real);
}

// Only reports a mismatch; the targets are set all the same. A back buffer colour surface is left
// out of the comparison, and so is a set with no colour or no depth.
void GfxDeviceClient::CheckTargetSizes()
{
    const ClientRenderSurface* color = m_ActiveColor[0];
    const ClientRenderSurface* depth = m_ActiveDepth;
    if (color && !color->backBuffer && depth && (color->width != depth->width || color->height != depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
}

GfxRenderSurface* GfxDeviceClient::GetActiveRenderColorSurface(int index) const { return index >= 0 && index < 8 ? m_ActiveColor[index] : nullptr; }

// Tries the proxy's own width first, then that of its real surface, and gives 0 when neither is
// known. With no active colour surface the back buffer proxy is asked in the same way.
// GetCurrentTargetHeight follows the same steps.
int GfxDeviceClient::GetCurrentTargetWidth() const
{
    const ClientRenderSurface* s = m_ActiveColor[0];
    if (!s)
        return m_BackBufferColor->width ? m_BackBufferColor->width : (RealSurface(m_BackBufferColor) ? RealSurface(m_BackBufferColor)->width : 0);
    return s->width ? s->width : (s->real ? s->real->width : 0);
}

int GfxDeviceClient::GetCurrentTargetHeight() const
{
    const ClientRenderSurface* s = m_ActiveColor[0];
    if (!s)
        return m_BackBufferColor->height ? m_BackBufferColor->height : (RealSurface(m_BackBufferColor) ? RealSurface(m_BackBufferColor)->height : 0);
    return s->height ? s->height : (s->real ? s->real->height : 0);
}

void GfxDeviceClient::ResolveColorSurface(GfxRenderSurface* source, GfxRenderSurface* destination)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_ResolveColorSurface), Put<void*>(source), Put<void*>(destination);
    else
        m_Real->ResolveColorSurface(RealSurface(source), RealSurface(destination));
}

void GfxDeviceClient::ResolveDepthIntoTexture(GfxRenderSurface* color, GfxRenderSurface* depth)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_ResolveDepthIntoTexture), Put<void*>(color), Put<void*>(depth);
    else
        m_Real->ResolveDepthIntoTexture(RealSurface(color), RealSurface(depth));
}

void GfxDeviceClient::DiscardContents(GfxRenderSurface*& surface)
{
    if (!surface)
        return;
    if (m_Recording)
    {
        WriteCommand(kGfxCmd_DiscardContents), Put<void*>(surface);
        return;
    }
    // The real device takes the pointer by reference and could change it. Passing a local keeps
    // the caller's proxy pointer as it was.
    GfxRenderSurface* real = RealSurface(surface);
    m_Real->DiscardContents(real);
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(GfxRenderSurface* color, GfxRenderSurface* depth)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_SetBackBufferColorDepthSurface), Put<void*>(color), Put<void*>(depth), Submit();
    else
        m_Real->SetBackBufferColorDepthSurface(RealSurface(color), RealSurface(depth));
    // Our two back buffer proxies stay the same objects and only take over the description of the
    // given surfaces. real and backBuffer are written back after the copy, so the proxies keep
    // their link to the real surfaces and are still recognised as back buffers. A null argument
    // leaves its proxy unchanged.
    ClientRenderSurface* back[2] = {GetClientBackBufferColor(), GetClientBackBufferDepth()};
    GfxRenderSurface* given[2] = {color, depth};
    for (int i = 0; i < 2; ++i)
    {
        GfxRenderSurface* real = back[i]->real;
        if (given[i])
            static_cast<GfxRenderSurface&>(*back[i]) = *given[i];
        back[i]->real = real;
        back[i]->backBuffer = true;
    }
}

GfxRenderSurface* GfxDeviceClient::AllocRenderSurface(bool colorSurface)
{
    ClientRenderSurface* s = new ClientRenderSurface;
    s->samples = 1;
    s->dim = kTexDim2D;
    s->colorSurface = colorSurface;
    if (m_Recording)
        WriteCommand(kGfxCmd_AllocRenderSurface), Put<void*>(s), Put(colorSurface);
    else
        s->real = m_Real->AllocRenderSurface(colorSurface);
    return s;
}

void GfxDeviceClient::DeallocRenderSurface(GfxRenderSurface* surface)
{
    if (!surface)
        return;
    if (m_Recording)
    {
        WriteCommand(kGfxCmd_DeallocRenderSurface), Put<void*>(surface);
        return;
    }
    if (GfxRenderSurface* real = RealSurface(surface))
        m_Real->DeallocRenderSurface(real);
    delete static_cast<ClientRenderSurface*>(surface);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(GfxRenderSurface* surface, int colorFormat)
{
    // When recording, true only means that the command was queued, since the real outcome is not
    // known yet. The direct path copies the proxy's description to the real surface first, because
    // the real device creates from its own record, and then returns the actual result.
    if (m_Recording)
    {
        WriteCommand(kGfxCmd_CreateColorRenderSurfacePlatform), Put<void*>(surface), Put<int32_t>(colorFormat);
        return true;
    }
    GfxRenderSurface* real = RealSurface(surface);
    CopySurfaceDescription(real, surface);
    return m_Real->CreateColorRenderSurfacePlatform(real, colorFormat);
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(GfxRenderSurface* surface, int depthFormat)
{
    if (m_Recording)
    {
        WriteCommand(kGfxCmd_CreateDepthRenderSurfacePlatform), Put<void*>(surface), Put<int32_t>(depthFormat);
        return true;
    }
    GfxRenderSurface* real = RealSurface(surface);
    CopySurfaceDescription(real, surface);
    return m_Real->CreateDepthRenderSurfacePlatform(real, depthFormat);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(GfxRenderSurface* surface)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_DestroyRenderSurfacePlatform), Put<void*>(surface);
    else
        m_Real->DestroyRenderSurfacePlatform(RealSurface(surface));
}

void GfxDeviceClient::CopyRenderSurfaceRecord(GfxRenderSurface* destination, const GfxRenderSurface* source)
{
    if (!destination || !source)
        return;
    auto* d = static_cast<ClientRenderSurface*>(destination);
    // The assignment replaces the description, but the destination has to keep its own real
    // surface. Taking over the source's would make two proxies stand for the same one.
    GfxRenderSurface* real = d->real;
    static_cast<GfxRenderSurface&>(*d) = *source;
    d->real = real;
    if (m_Recording)
        WriteCommand(kGfxCmd_CopyRenderSurfaceRecord), Put<void*>(destination), Put<const void*>(source);
    else
        m_Real->CopyRenderSurfaceRecord(real, RealSurface(const_cast<GfxRenderSurface*>(source)));
}

void GfxDeviceClient::OnRenderSurfaceAliased(GfxRenderSurface* surface, TextureID previous)
{
    if (m_Recording)
    {
        WriteCommand(kGfxCmd_OnRenderSurfaceAliased), Put<void*>(surface), Put<int32_t>(previous);
        return;
    }
    CopySurfaceDescription(RealSurface(surface), surface);
    m_Real->OnRenderSurfaceAliased(RealSurface(surface), previous);
}

bool GfxDeviceClient::IsRenderTextureSizeSupported(int width, int height) const { return m_Real ? m_Real->IsRenderTextureSizeSupported(width, height) : true; }

void GfxDeviceClient::SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int action, uint32_t flags)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_SetRenderSurfaceStoreAction), Put<void*>(surface), Put<int32_t>(action), Put<uint32_t>(flags);
    else
        m_Real->SetRenderSurfaceStoreAction(RealSurface(surface), action, flags);
}

// ---------------------------------------------------------------- textures

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim)
{
    // From the worker (the shell's present) the stream is not this thread's to write.
    if (m_Recording && !CalledOnWorker())
        WriteCommand(kGfxCmd_RegisterNativeTexture), Put<int32_t>(texture), Put<int64_t>(nativeTexture), Put<int32_t>(dim), Submit();
    else
        m_Real->RegisterNativeTexture(texture, nativeTexture, dim);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (m_Recording && !CalledOnWorker())
        WriteCommand(kGfxCmd_UnregisterNativeTexture), Put<int32_t>(texture), Submit();
    else
        m_Real->UnregisterNativeTexture(texture);
}

// This is the pattern of the uploads that follow: report misuse, go direct when not recording,
// check the size before the first word is written, reject an open list, then write the header and
// the data. Bit 0 of uploadFlags sends the address instead of the bytes, so that memory has to
// stay valid until the command has run. Null data sends the header alone.
void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, int width, int height, int format,
                                      int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (RecordsThreadedOrRecording())
        CheckNotOwnedByMainThread("UploadTexture2D");
    if (!m_Recording)
        return m_Real->UploadTexture2D(texture, dim, data, size, width, height, format, mipCount, uploadFlags, colorSpace);
    if (data && !DataFits(size, (uploadFlags & 1) != 0, "UploadTexture2D"))
        return;
    Reject();
    WriteCommand(kGfxCmd_UploadTexture2D);
    Put<int32_t>(texture), Put<int32_t>(dim), Put<uint64_t>(size), Put<int32_t>(width), Put<int32_t>(height), Put<int32_t>(format), Put<int32_t>(mipCount),
        Put<uint32_t>(uploadFlags), Put<int32_t>(colorSpace), Put(data != nullptr);
    if (data)
        WriteBufferData(data, size, (uploadFlags & 1) != 0);
    else
        Submit();
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height,
                                             int format, int colorSpace)
{
    if (RecordsThreadedOrRecording())
        CheckNotOwnedByMainThread("UploadTextureSubData2D");
    if (!m_Recording)
        return m_Real->UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format, colorSpace);
    // There are no upload flags here, so the data is copied into the stream in all cases and the
    // caller can free it on return.
    if (data && !DataFits(size, false, "UploadTextureSubData2D"))
        return;
    Reject();
    WriteCommand(kGfxCmd_UploadTextureSubData2D);
    Put<int32_t>(texture), Put<uint64_t>(size), Put<int32_t>(mipLevel), Put<int32_t>(x), Put<int32_t>(y), Put<int32_t>(width), Put<int32_t>(height),
        Put<int32_t>(format), Put<int32_t>(colorSpace), Put(data != nullptr);
    if (data)
        WriteBufferData(data, size, false);
    else
        Submit();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int cubeSize, int format, int mipCount,
                                        uint32_t uploadFlags, int colorSpace)
{
    if (RecordsThreadedOrRecording())
        CheckNotOwnedByMainThread("UploadTextureCube");
    if (!m_Recording)
        return m_Real->UploadTextureCube(texture, data, size, faceSize, cubeSize, format, mipCount, uploadFlags, colorSpace);
    if (data && !DataFits(size, (uploadFlags & 1) != 0, "UploadTextureCube"))
        return;
    Reject();
    WriteCommand(kGfxCmd_UploadTextureCube);
    Put<int32_t>(texture), Put<uint64_t>(size), Put<uint64_t>(faceSize), Put<int32_t>(cubeSize), Put<int32_t>(format), Put<int32_t>(mipCount),
        Put<uint32_t>(uploadFlags), Put<int32_t>(colorSpace), Put(data != nullptr);
    if (data)
        WriteBufferData(data, size, (uploadFlags & 1) != 0);
    else
        Submit();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount,
                                      uint32_t uploadFlags)
{
    if (RecordsThreadedOrRecording())
        CheckNotOwnedByMainThread("UploadTexture3D");
    if (!m_Recording)
        return m_Real->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, uploadFlags);
    if (data && !DataFits(size, (uploadFlags & 1) != 0, "UploadTexture3D"))
        return;
    Reject();
    WriteCommand(kGfxCmd_UploadTexture3D);
    Put<int32_t>(texture), Put<uint64_t>(size), Put<int32_t>(width), Put<int32_t>(height), Put<int32_t>(depth), Put<int32_t>(format), Put<int32_t>(mipCount),
        Put<uint32_t>(uploadFlags), Put(data != nullptr);
    if (data)
        WriteBufferData(data, size, (uploadFlags & 1) != 0);
    else
        Submit();
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int width, int height, int slices, int format, int mipCount,
                                           uint32_t uploadFlags, int colorSpace)
{
    if (RecordsThreadedOrRecording())
        CheckNotOwnedByMainThread("UploadTexture2DArray");
    if (!m_Recording)
        return m_Real->UploadTexture2DArray(texture, data, size, width, height, slices, format, mipCount, uploadFlags, colorSpace);
    if (data && !DataFits(size, (uploadFlags & 1) != 0, "UploadTexture2DArray"))
        return;
    Reject();
    WriteCommand(kGfxCmd_UploadTexture2DArray);
    Put<int32_t>(texture), Put<uint64_t>(size), Put<int32_t>(width), Put<int32_t>(height), Put<int32_t>(slices), Put<int32_t>(format), Put<int32_t>(mipCount),
        Put<uint32_t>(uploadFlags), Put<int32_t>(colorSpace), Put(data != nullptr);
    if (data)
        WriteBufferData(data, size, (uploadFlags & 1) != 0);
    else
        Submit();
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    CompleteMainDevicePendingFences();
    if (m_Recording)
        WriteCommand(kGfxCmd_DeleteTexture), Put<int32_t>(texture);
    else
        m_Real->DeleteTexture(texture);
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    if (RecordsThreadedOrRecording())
        CheckNotOwnedByMainThread("CopyTexture");
    if (!m_Recording)
        return m_Real->CopyTexture(source, destination);
    Reject();
    WriteCommand(kGfxCmd_CopyTexture), Put<int32_t>(source), Put<int32_t>(destination);
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination, int destinationElement, int destinationMip)
{
    if (RecordsThreadedOrRecording())
        CheckNotOwnedByMainThread("CopyTextureElement");
    if (!m_Recording)
        return m_Real->CopyTextureElement(source, sourceElement, sourceMip, destination, destinationElement, destinationMip);
    Reject();
    WriteCommand(kGfxCmd_CopyTextureElement);
    Put<int32_t>(source), Put<int32_t>(sourceElement), Put<int32_t>(sourceMip), Put<int32_t>(destination), Put<int32_t>(destinationElement),
        Put<int32_t>(destinationMip);
}

void GfxDeviceClient::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                                        TextureID destination, int destinationElement, int destinationMip, int destinationX, int destinationY)
{
    if (RecordsThreadedOrRecording())
        CheckNotOwnedByMainThread("CopyTextureRegion");
    if (!m_Recording)
        return m_Real->CopyTextureRegion(source, sourceElement, sourceMip, sourceX, sourceY, width, height, destination, destinationElement, destinationMip,
                                         destinationX, destinationY);
    Reject();
    WriteCommand(kGfxCmd_CopyTextureRegion);
    // The twelve values go out in the order of the parameters, all with the same width, so a
    // swapped pair would not show up as an error in the reader.
    for (int v : {source, sourceElement, sourceMip, sourceX, sourceY, width, height, destination, destinationElement, destinationMip, destinationX,
                  destinationY})
        Put<int32_t>(v);
}

void GfxDeviceClient::CreateTextureStorage(TextureID texture, TextureDimension dim, int width, int height, int format, uint32_t flags, int32_t out[2])
{
    // The list has to be rejected before LiveScope makes the live context current, because the
    // mark belongs to the context of the list. The storage is then created right away on the live
    // stream and is not part of the recorded list.
    if (m_RecordingDepth > 0)
        Reject();
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->CreateTextureStorage(texture, dim, width, height, format, flags, out);
    Reject();
    // Set before the command is sent, since the worker receives the address of out and may write
    // it at any moment from then on. The wait below keeps the caller's array valid for it.
    out[0] = out[1] = 1;
    WriteCommand(kGfxCmd_CreateTextureStorage);
    Put<int32_t>(texture), Put<int32_t>(dim), Put<int32_t>(width), Put<int32_t>(height), Put<int32_t>(format), Put<uint32_t>(flags), Put<void*>(out);
    WaitForWorker();
}

void GfxDeviceClient::UploadTextureStorage(TextureID texture, const RectInt& region, const void* data)
{
    if (m_RecordingDepth > 0)
        Reject();
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->UploadTextureStorage(texture, region, data);
    Reject();
    // The texel size is the storage's business: the caller's memory is handed over and waited for.
    WriteCommand(kGfxCmd_UploadTextureStorage), Put<int32_t>(texture), Put(region), Put<const void*>(data);
    WaitForWorker();
}

// ---------------------------------------------------------------- frames

bool GfxDeviceClient::IsReadyToRender() const { return m_Threaded ? true : m_Real->IsReadyToRender(); }

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Recording)
    {
        // Waits until the worker has signalled the present that is still pending, which stops this
        // thread from running ahead frame after frame. When something outside paces the frames the
        // wait is skipped and the present stays marked as pending.
        if (m_PresentPending && !IsFramePacedExternally())
        {
            m_Worker->WaitForPresent();
            m_PresentPending = false;
        }
        WriteCommand(kGfxCmd_BeginFrame);
    }
    else
        m_Real->BeginFrame();
    m_RenderTargetKey = m_Real->GetRenderTargetKeyValue(nullptr);
}

void GfxDeviceClient::EndFrame()
{
    // An end without a begin is ignored, so HandleInvalidState can end the frame early without the
    // later EndFrame sending a second one.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_Recording)
        WriteCommand(kGfxCmd_EndFrame);
    else
        m_Real->EndFrame();
    m_Declarations->CommitPending();
}

void GfxDeviceClient::PresentFrame()
{
    if (!m_Recording)
        return m_Real->PresentFrame();
    // A signal is asked for only when none is outstanding, so that one wait in BeginFrame matches
    // one signal. The first present sends 1; a second one before any wait sends 0; once BeginFrame
    // has waited and cleared the flag, the next sends 1 again.
    const uint8_t signal = m_PresentPending ? 0 : 1;
    m_PresentPending = true;
    ++m_PresentCount;
    WriteCommand(kGfxCmd_PresentFrame);
    Put<uint8_t>(signal);   // widened to a 4-byte field by the stream
    Put<uint32_t>(m_PresentCount);
    Submit();
}

void GfxDeviceClient::ResetDynamicVBO(uint16_t frame)
{
    if (m_Threaded && m_OwnershipDepth == 0)
        WriteCommand(kGfxCmd_ResetDynamicVBO), Put<uint32_t>(frame), Submit();
    else
    {
        CheckNotOwnedByMainThread("ResetDynamicVBO");
        m_Real->ResetDynamicVBO(frame);
    }
    // The dynamic buffer on this side has its own frame to start, besides the one of the real
    // device. It is not created just for that.
    if (DynamicVBO* vbo = GetDynamicVBOIfExists())
        vbo->NewFrame(frame);
}

bool GfxDeviceClient::IsValidState() { return m_Real ? m_Real->IsValidState() : true; }

// Recovers the real device on this thread. The jobs are waited for and an open frame is ended
// first, so that the worker has nothing left in progress when it gives the device up. The recovery
// itself then runs inside an ownership window.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    WaitOnAllGeometryJobs();
    LiveScope live(*this);
    const bool wasInside = m_InsideFrame;
    if (wasInside)
        EndFrame();
    AcquireThreadOwnership();
    const bool result = m_Real->HandleInvalidState();
    ReleaseThreadOwnership();
    // The frame is opened again only if recovery worked; after a failure the device stays outside
    // a frame.
    if (wasInside && result)
        BeginFrame();
    return result;
}

void GfxDeviceClient::ResetInvalidState()
{
    // The comparison with this prevents endless recursion in case the unchecked device is this
    // client.
    if (GfxDevice* d = GetUncheckedRealGfxDevice(); d && d != this)
        d->ResetInvalidState();
}

void GfxDeviceClient::FlushCommands()
{
    if (m_Recording)
        WriteCommand(kGfxCmd_FlushCommands), Submit();
    else
        m_Real->FlushCommands();
}

void GfxDeviceClient::FinishCommands()
{
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->FinishCommands();
    WriteCommand(kGfxCmd_FinishCommands);
    WaitForWorker();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    // A fence is a point in the live order: one in a list would pass at every play.
    LiveScope live(*this);
    WriteCommand(kGfxCmd_InsertCPUFence);
    Submit();
    // The command carries no number, so this counter and the worker's have to advance in step, one
    // for each fence inserted. Zero is skipped when the counter wraps: after 0xFFFFFFFF comes 1.
    // That leaves 0 free for what an unthreaded device returns.
    if (++m_LastFence == 0)
        m_LastFence = 1;
    return m_LastFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    if (!m_Threaded)
        return 0;
    // The number the next InsertCPUFence will return, worked out with the same skip over zero but
    // without inserting anything.
    return m_LastFence + 1 == 0 ? 1 : m_LastFence + 1;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order right across the wrap. With the last fence at 7, fence
    // 5 gives -2 and is waited for, while fence 8 gives 1 and is refused, as waiting for a fence
    // not yet inserted could block for good. With the last fence at 2, fence 0xFFFFFFFE gives -4
    // and still counts as older.
    if (static_cast<int32_t>(fence - m_LastFence) < 1)
        m_Worker->WaitOnCPUFence(fence);
    else
        ErrorString("CPU fence is invalid or very old!");
}

// Moves the real device to this thread. Calls nest: only the first one does the hand-over, and
// each needs its own ReleaseThreadOwnership. On an unthreaded device it does nothing.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_OwnershipDepth++ > 0)
        return;
    // The hand-over command belongs in the live stream even while a list is being recorded, so the
    // stream is switched for these two lines and then put back.
    StreamRingBuffer* stream = m_Stream;
    m_Stream = m_Contexts[0].stream;
    WriteCommand(kGfxCmd_ReleaseOwnershipOnWorker);
    WaitForWorker();
    m_Stream = stream;
    // Comes after the wait, when the worker has run all earlier commands and let go of the device;
    // before that both threads would hold it at once.
    m_Real->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // From now on calls run directly on this thread, except those that go into an open display
    // list.
    m_Recording = m_RecordingDepth > 0;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_OwnershipDepth == 0)
        return;
    // Only the outermost release hands the device back, and a release without an acquire is
    // ignored above. The steps mirror the acquire: this thread lets go first, and then the worker
    // is told to take over and is waited for.
    if (--m_OwnershipDepth > 0)
        return;
    m_Real->ReleaseThreadOwnership();
    m_Recording = true;
    StreamRingBuffer* stream = m_Stream;
    m_Stream = m_Contexts[0].stream;
    WriteCommand(kGfxCmd_AcquireOwnershipOnWorker);
    WaitForWorker();
    m_Stream = stream;
}

// ---------------------------------------------------------------- immediate mode

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Recording)
        return m_Real->ImmediateVertex(x, y, z);
    // The vertex submits, while normal, colour and texture coordinates do not. Those attributes
    // come before their vertex and go out together with it.
    WriteCommand(kGfxCmd_ImmediateVertex), Put(x), Put(y), Put(z), Submit();
}
void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Recording)
        return m_Real->ImmediateNormal(x, y, z);
    WriteCommand(kGfxCmd_ImmediateNormal), Put(x), Put(y), Put(z);
}
void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Recording)
        return m_Real->ImmediateColor(r, g, b, a);
    WriteCommand(kGfxCmd_ImmediateColor), Put(r), Put(g), Put(b), Put(a);
}
void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Recording)
        return m_Real->ImmediateTexCoordAll(x, y, z);
    WriteCommand(kGfxCmd_ImmediateTexCoordAll), Put(x), Put(y), Put(z);
}
void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Recording)
        return m_Real->ImmediateTexCoord(unit, x, y, z);
    WriteCommand(kGfxCmd_ImmediateTexCoord), Put<int32_t>(unit), Put(x), Put(y), Put(z);
}
void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, const ChannelAssignments* assignments)
{
    if (!m_Recording)
        return m_Real->ImmediateBegin(type, assignments);
    // The flag tells the reader whether channel assignments follow, since null is allowed and then
    // takes no room.
    WriteCommand(kGfxCmd_ImmediateBegin), Put<int32_t>(type), Put(assignments != nullptr);
    if (assignments)
        Put(*assignments);
    Submit();
}
void GfxDeviceClient::ImmediateEnd()
{
    if (!m_Recording)
        return m_Real->ImmediateEnd();
    WriteCommand(kGfxCmd_ImmediateEnd), Submit();
}

// ---------------------------------------------------------------- read-back

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->CaptureScreenshot(x, y, width, height, rgba32);
    bool result = false;
    WriteCommand(kGfxCmd_CaptureScreenshot);
    // The address of the local result is sent along with the caller's pixel buffer. Both are
    // written by the worker, so the wait below must come before result is read.
    Put<int32_t>(x), Put<int32_t>(y), Put<int32_t>(width), Put<int32_t>(height), Put<void*>(rgba32), Put<void*>(&result);
    WaitForWorker();
    return result;
}

bool GfxDeviceClient::ReadbackImage(void* image, int x, int y, int width, int height, int destX, int destY)
{
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->ReadbackImage(image, x, y, width, height, destX, destY);
    bool result = false;
    WriteCommand(kGfxCmd_ReadbackImage);
    Put<void*>(image);
    for (int v : {x, y, width, height, destX, destY})
        Put<int32_t>(v);
    Put<void*>(&result);
    WaitForWorker();
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(GfxRenderSurface* color, GfxRenderSurface* depth, int x, int y, int width, int height)
{
    if (!m_Recording)
        return m_Real->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
    WriteCommand(kGfxCmd_GrabIntoRenderTexture), Put<void*>(color), Put<void*>(depth);
    for (int v : {x, y, width, height})
        Put<int32_t>(v);
    Submit();
}

void GfxDeviceClient::RestoreContextState(uint64_t context)
{
    LiveScope live(*this);
    if (!m_Recording)
    {
        m_Real->RestoreContextState(context);
        GetClientBackBufferColor()->real = m_Real->GetBackBufferColorSurface();
        GetClientBackBufferDepth()->real = m_Real->GetBackBufferDepthSurface();
        return;
    }
    // The two back buffer proxies are sent along because their real surfaces can change with the
    // context. The direct path above refreshes the same two links itself.
    WriteCommand(kGfxCmd_RestoreContextState), Put<uint64_t>(context), Put<void*>(m_BackBufferColor), Put<void*>(m_BackBufferDepth);
    WaitForWorker();
}

// ---------------------------------------------------------------- statistics

void GfxDeviceClient::ResetFrameStats()
{
    m_FrameStats.ResetMemory();
    if (m_Recording)
        WriteCommand(kGfxCmd_ResetFrameStats);
    else
        m_Real->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    m_FrameStats.BeginTiming();
    if (m_Recording)
    {
        // Cleared at the start of the frame, so that waits from before it are not taken off its
        // time.
        m_WriteWaitSeconds = 0;
        WriteCommand(kGfxCmd_BeginFrameStats);
    }
    else
        m_Real->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    // Timing is ended before the correction below. A frame of 16 ms in which this thread was
    // blocked for 3 ms on a full ring is reported as 13 ms.
    m_FrameStats.EndTiming();
    if (m_Recording)
    {
        // Time blocked on a full ring is the worker's, not this thread's.
        m_FrameStats.frameTime -= static_cast<float>(m_WriteWaitSeconds);
        m_WriteWaitSeconds = 0;
        WriteCommand(kGfxCmd_EndFrameStats);
    }
    else
        m_Real->EndFrameStats();
}

void GfxDeviceClient::SaveStats()
{
    // The destination comes first in these copies: saving writes m_SavedStats and RestoreStats
    // swaps the two. Only the memory figures are copied on this side.
    GfxDeviceStats::CopyMemoryFigures(m_SavedStats, m_FrameStats);
    if (m_Recording)
        WriteCommand(kGfxCmd_SaveStats);
    else
        m_Real->SaveStats();
}

void GfxDeviceClient::RestoreStats()
{
    GfxDeviceStats::CopyMemoryFigures(m_FrameStats, m_SavedStats);
    if (m_Recording)
        WriteCommand(kGfxCmd_RestoreStats);
    else
        m_Real->RestoreStats();
}

// Takes the figures the worker published last and does not wait for newer ones, so they can
// describe an earlier frame. The command passes the request on to the worker, in order with the
// other commands. Without a worker the real device is read directly.
void GfxDeviceClient::SynchronizeStats()
{
    if (m_Threaded)
    {
        GfxDeviceStats published;
        m_Worker->GetLastFrameStats(published);
        GfxDeviceStats::CopyFrameFigures(m_FrameStats, published);
        if (m_Recording)
            WriteCommand(kGfxCmd_SynchronizeStats);
        return;
    }
    GfxDeviceStats::CopyFrameFigures(m_FrameStats, m_Real->GetFrameStats());
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetGlobalDepthBias), Put(bias), Put(slopeBias);
    else
        m_Real->SetGlobalDepthBias(bias, slopeBias);
}

// ---------------------------------------------------------------- debug names

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Recording)
        return m_Real->SetTextureName(texture, name);
    // Measures just what PutName will write: the characters and the terminator, or a single byte
    // for null. The three setters that follow make the same check.
    if (!FitsOneBlock(name ? std::strlen(name) + 1 : 1, "SetTextureName"))
        return;
    Reject();
    WriteCommand(kGfxCmd_SetTextureName), Put<int32_t>(texture), PutName(name);
}
void GfxDeviceClient::SetRenderSurfaceName(GfxRenderSurface* surface, const char* name)
{
    if (!m_Recording)
        return m_Real->SetRenderSurfaceName(RealSurface(surface), name);
    if (!FitsOneBlock(name ? std::strlen(name) + 1 : 1, "SetRenderSurfaceName"))
        return;
    Reject();
    WriteCommand(kGfxCmd_SetRenderSurfaceName), Put<void*>(surface), PutName(name);
}
void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Recording)
        return m_Real->SetBufferName(GetRealBuffer(buffer), name);
    if (!FitsOneBlock(name ? std::strlen(name) + 1 : 1, "SetBufferName"))
        return;
    Reject();
    WriteCommand(kGfxCmd_SetBufferName), Put<void*>(buffer), PutName(name);
}
void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Recording)
        return m_Real->SetGpuProgramName(program, name);
    if (!FitsOneBlock(name ? std::strlen(name) + 1 : 1, "SetGpuProgramName"))
        return;
    Reject();
    WriteCommand(kGfxCmd_SetGpuProgramName), Put<void*>(program), PutName(name);
}

// ---------------------------------------------------------------- forwarded and own protocol

void GfxDeviceClient::KickCommandQueue()
{
    // Nothing new is published: waking the reader only lets it look again.
    if (m_Threaded)
        m_Contexts[0].stream->WakeReader();
}

// m_Worker is tested because the destructor clears it and calls can arrive before it is made.
bool GfxDeviceClient::CalledOnWorker() const { return m_Threaded && m_Worker && m_Worker->IsWorkerThread(); }

// Runs call at a moment when the current thread may use the real device, and returns its result,
// or false when there is no real device. call is run before this returns, so the lambdas that use
// it can capture their arguments by reference.
template <class Call>
bool GfxDeviceClient::OnRealDeviceThread(Call call)
{
    if (!m_Real)
        return false;
    // The thread that holds the device (the worker, whose present reaches the shell, or
    // this thread inside an ownership window) calls it at once.
    if (!m_Threaded || m_OwnershipDepth > 0 || CalledOnWorker())
        return call();
    // Otherwise this thread takes the device, after the worker has run every command
    // before, and gives it back.
    AcquireThreadOwnership();
    const bool result = call();
    ReleaseThreadOwnership();
    return result;
}

bool GfxDeviceClient::BlitToNativeFramebuffer(TextureID texture, uint32_t framebuffer, int width, int height)
{
    return OnRealDeviceThread([&] { return m_Real->BlitToNativeFramebuffer(texture, framebuffer, width, height); });
}

bool GfxDeviceClient::DeleteNativeTexture(intptr_t nativeTexture)
{
    return OnRealDeviceThread([&] { return m_Real->DeleteNativeTexture(nativeTexture); });
}

int GfxDeviceClient::GetDefaultRenderTextureFormat() const { return m_Real ? m_Real->GetDefaultRenderTextureFormat() : 0; }
int GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const { return m_Real ? m_Real->GetDefaultHDRRenderTextureFormat() : 2; }
bool GfxDeviceClient::QueryBoolState() { return m_Real ? m_Real->QueryBoolState() : true; }

void* GfxDeviceClient::GetNativeGfxDevice()
{
    // Taking ownership first lets the worker finish all earlier commands, so the pointer is read
    // when no other thread is using the device.
    AcquireThreadOwnership();
    void* r = m_Real->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return r;
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    // As above; the wait also means that uploads recorded earlier have run by the time the texture
    // is looked up.
    AcquireThreadOwnership();
    intptr_t r = m_Real->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return r;
}

void GfxDeviceClient::SendPluginRenderEvent(int eventID)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_SendPluginRenderEvent), Put<int32_t>(eventID);
    else
        m_Real->SendPluginRenderEvent(eventID);
}

// The callback is sent by address and runs wherever the command is carried out. With a worker that
// is the worker's thread, some time after this call has returned, so it must not count on the
// caller's thread.
void GfxDeviceClient::InvokePluginRenderCallback(void (*callback)(int), int eventID)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_InvokePluginRenderCallback), Put<void*>(reinterpret_cast<void*>(callback)), Put<int32_t>(eventID);
    else
        m_Real->InvokePluginRenderCallback(callback, eventID);
}

// ---------------------------------------------------------------- compute

void GfxDeviceClient::SetComputeBufferData(int id, const void* data, size_t size)
{
    if (!m_Recording)
        return m_Real->SetComputeBufferData(id, data, size);
    Reject();
    WriteCommand(kGfxCmd_SetComputeBufferData), Put<int32_t>(id), Put<uint64_t>(size);
    // Streamed for any size, unlike WriteBufferData, so there is no size limit to check before the
    // command.
    WriteStreamed(data, size);
}

void GfxDeviceClient::GetComputeBufferData(int id, void* destination, size_t size)
{
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->GetComputeBufferData(id, destination, size);
    // destination is the caller's memory and is written by the worker; the wait makes it complete
    // on return.
    WriteCommand(kGfxCmd_GetComputeBufferData), Put<int32_t>(id), Put<uint64_t>(size), Put<void*>(destination);
    WaitForWorker();
}

void GfxDeviceClient::SetComputeBufferCounterValue(int id, uint32_t value)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_SetComputeBufferCounterValue), Put<int32_t>(id), Put<uint32_t>(value);
    else
        m_Real->SetComputeBufferCounterValue(id, value);
}

void GfxDeviceClient::CopyComputeBufferCount(int source, int destination, uint32_t offset)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_CopyComputeBufferCount), Put<int32_t>(source), Put<int32_t>(destination), Put<uint32_t>(offset);
    else
        m_Real->CopyComputeBufferCount(source, destination, offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // Noted for one target of either kind and cleared only by ClearRandomWriteTargets, so it stays
    // true when a single slot is set again.
    m_RandomWriteTargets = true;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetRandomWriteTargetTexture), Put<int32_t>(index), Put<int32_t>(texture);
    else
        m_Real->SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, int buffer)
{
    m_RandomWriteTargets = true;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer), Put<int32_t>(index), Put<int32_t>(buffer);
    else
        m_Real->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargets = false;
    if (m_Recording)
        WriteCommand(kGfxCmd_ClearRandomWriteTargets);
    else
        m_Real->ClearRandomWriteTargets();
}

bool GfxDeviceClient::HasRandomWriteTargets() const { return GetGfxDeviceCaps().hasCompute && m_RandomWriteTargets; }

void* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    // The record is the caller's name for the program and is valid at once. Its handle is filled
    // in later by the worker, or right here on the direct path, so recorded calls send the record
    // and leave the handle unread.
    ClientComputeRecord* record = new ClientComputeRecord;
    if (!m_Recording)
    {
        record->handle = m_Real->CreateComputeProgram(code, size);
        return record;
    }
    Reject();
    WriteCommand(kGfxCmd_CreateComputeProgram), Put<void*>(record), Put<uint64_t>(size);
    WriteStreamed(code, size);
    return record;
}

// The caller's pointer is cleared on both paths, which makes a second destroy do nothing. When
// recording, the record is not deleted here, because dispatches written earlier still name it.
void GfxDeviceClient::DestroyComputeProgram(void*& program)
{
    if (!program)
        return;
    auto* record = static_cast<ClientComputeRecord*>(program);
    if (m_Recording)
        WriteCommand(kGfxCmd_DestroyComputeProgram), Put<void*>(record);
    else
    {
        m_Real->DestroyComputeProgram(record->handle);
        delete record;
    }
    program = nullptr;
}

void GfxDeviceClient::ResolveComputeProgramResources(void* program, ComputeKernelResources& kernel, bool updateOnly)
{
    if (!program)
        return;
    auto* record = static_cast<ClientComputeRecord*>(program);
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->ResolveComputeProgramResources(record->handle, kernel, updateOnly);
    // kernel is sent by address and filled in by the worker, so the caller may use it only after
    // the wait.
    WriteCommand(kGfxCmd_ResolveComputeProgramResources), Put<void*>(record), Put<void*>(&kernel), Put(updateOnly);
    WaitForWorker();
}

// Compute constant buffers are named by ids here; the id stands for a record of the size.
void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, int* ids)
{
    // At most 16 buffers are handled in one call; further entries of sizes and ids are left
    // untouched. The other constant buffer calls use the same limit.
    count = std::clamp(count, 0, 16);
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->CreateComputeConstantBuffers(count, sizes, ids);
    WriteCommand(kGfxCmd_CreateComputeConstantBuffers), Put<int32_t>(count);
    for (int i = 0; i < count; ++i)
        Put<uint32_t>(sizes[i]);
    Put<void*>(ids);
    // The ids are the worker's: wait for them.
    WaitForWorker();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, int* ids)
{
    count = std::clamp(count, 0, 16);
    if (!m_Recording)
        return m_Real->DestroyComputeConstantBuffers(count, ids);
    WriteCommand(kGfxCmd_DestroyComputeConstantBuffers), Put<int32_t>(count);
    for (int i = 0; i < count; ++i)
        Put<int32_t>(ids[i]);
    // Done after the ids have been written into the command, since clearing them first would send
    // zeros.
    for (int i = 0; i < count; ++i)
        ids[i] = 0;
}

void GfxDeviceClient::CreateComputeBuffer(int id, uint64_t count, uint64_t stride, uint32_t flags)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_CreateComputeBuffer), Put<int32_t>(id), Put<uint64_t>(count), Put<uint64_t>(stride), Put<uint32_t>(flags);
    else
        m_Real->CreateComputeBuffer(id, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(int id)
{
    // An id of 0 stands for no buffer and is ignored.
    if (id == 0)
        return;
    if (m_Recording)
        WriteCommand(kGfxCmd_DestroyComputeBuffer), Put<int32_t>(id);
    else
        m_Real->DestroyComputeBuffer(id);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const int* ids, uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes,
                                                   const uint32_t* offsets, const int* bindings)
{
    count = std::clamp(count, 0, 16);
    if (count == 0)
        return;
    if (!m_Recording)
        return m_Real->UpdateComputeConstantBuffers(count, ids, dirtyMask, data, sizes, offsets, bindings);
    // Finds how much of data has to travel: the furthest end of the buffers marked dirty. With
    // mask 5, offsets 0, 64, 256 and sizes 64, 192, 32, the ends are 64 and 288, so 288 bytes are
    // sent, including the clean middle buffer. The sum is made in 64 bits so that an offset and a
    // size cannot wrap.
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
        if (dirtyMask & (1u << i))
            total = std::max<uint64_t>(total, uint64_t(offsets[i]) + sizes[i]);
    WriteCommand(kGfxCmd_UpdateComputeConstantBuffers), Put<int32_t>(count), Put<uint32_t>(dirtyMask);
    // The entries of clean buffers are sent as well, so that entry i still belongs to bit i of the
    // mask.
    for (int i = 0; i < count; ++i)
        Put<int32_t>(ids[i]), Put<uint32_t>(sizes[i]), Put<uint32_t>(offsets[i]), Put<int32_t>(bindings[i]);
    Put<uint64_t>(total);
    WriteStreamed(data, total);
}

void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& r)
{
    if (!m_Recording)
        return m_Real->UpdateComputeResources(r);
    WriteCommand(kGfxCmd_UpdateComputeResources);
    // A negative count becomes 0, and then only the count itself is written, as PutBytes adds
    // nothing for an empty block.
    const int tc = std::clamp(r.textureCount, 0, 16), bc = std::clamp(r.bufferCount, 0, 16), wc = std::clamp(r.randomWriteCount, 0, 16);
    Put<int32_t>(tc), PutBytes(r.textures, sizeof(ComputeResourceBindings::Texture) * tc);
    Put<int32_t>(bc), PutBytes(r.buffers, sizeof(ComputeResourceBindings::Buffer) * bc);
    Put<int32_t>(wc), PutBytes(r.randomWrites, sizeof(ComputeResourceBindings::RandomWrite) * wc);
}

void GfxDeviceClient::DispatchComputeProgram(void* program, int x, int y, int z)
{
    if (!program)
        return;
    // On the recorded path the handle is not read, because the worker may not have created the
    // program yet. The indirect form below does the same.
    auto* record = static_cast<ClientComputeRecord*>(program);
    if (m_Recording)
        WriteCommand(kGfxCmd_DispatchComputeProgram), Put<void*>(record), Put<int32_t>(x), Put<int32_t>(y), Put<int32_t>(z);
    else
        m_Real->DispatchComputeProgram(record->handle, x, y, z);
}

void GfxDeviceClient::DispatchComputeProgramIndirect(void* program, int argumentBuffer, uint32_t offset)
{
    if (!program)
        return;
    auto* record = static_cast<ClientComputeRecord*>(program);
    if (m_Recording)
        WriteCommand(kGfxCmd_DispatchComputeProgramIndirect), Put<void*>(record), Put<int32_t>(argumentBuffer), Put<uint32_t>(offset);
    else
        m_Real->DispatchComputeProgramIndirect(record->handle, argumentBuffer, offset);
}

void GfxDeviceClient::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_DrawProcedural), Put<int32_t>(topology), Put<int32_t>(vertexCount), Put<int32_t>(instanceCount);
    else
        m_Real->DrawProcedural(topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBuffer, uint32_t offset)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_DrawProceduralIndirect), Put<int32_t>(topology), Put<int32_t>(argumentBuffer), Put<uint32_t>(offset);
    else
        m_Real->DrawProceduralIndirect(topology, argumentBuffer, offset);
}

// ---------------------------------------------------------------- stereo, displays, uploads

void GfxDeviceClient::SetStereoTarget(int eye)
{
    if (m_Recording)
        WriteCommand(kGfxCmd_SetStereoTarget), Put<int32_t>(eye);
    else
        m_Real->SetStereoTarget(eye);
}

void GfxDeviceClient::SetStereoMode(int mode)
{
    // The mode already held is not sent again, so the copy here has to be the only route by which
    // the mode changes.
    if (mode == m_StereoMode)
        return;
    m_StereoMode = mode;
    if (m_Recording)
        WriteCommand(kGfxCmd_SetStereoMode), Put<int32_t>(mode);
    else
        m_Real->SetStereoMode(mode);
}

int GfxDeviceClient::SetActiveDisplay(int index)
{
    if (!m_Recording)
        return m_Real->SetActiveDisplay(index);
    // The answer 1 is given without knowing the real device's result; only the direct path returns
    // that.
    WriteCommand(kGfxCmd_SetActiveDisplay), Put<int32_t>(index), Submit();
    return 1;
}

void GfxDeviceClient::AsyncResourceUpload(int timeSliceMS, int bufferSizeMB)
{
    if (!m_Recording)
        return m_Real->AsyncResourceUpload(timeSliceMS, bufferSizeMB);
    WriteCommand(kGfxCmd_AsyncResourceUpload), Put<int32_t>(timeSliceMS), Put<int32_t>(bufferSizeMB), Submit();
}

void GfxDeviceClient::SyncAsyncResourceUpload(TextureID texture, const AsyncUploadHandle& handle, int bufferSizeMB)
{
    LiveScope live(*this);
    if (!m_Recording)
        return m_Real->SyncAsyncResourceUpload(texture, handle, bufferSizeMB);
    // The handle is sent by address although it belongs to the caller, so this has to wait until
    // the worker has used it.
    WriteCommand(kGfxCmd_SyncAsyncResourceUpload), Put<int32_t>(texture), Put<const void*>(&handle), Put<int32_t>(bufferSizeMB);
    WaitForWorker();
}

// Takes over state from another device but not its render targets: the active surfaces are
// cleared, since those of the other device are its own proxies. The cast is there because
// GetSRGBWrite is not a const method. Copying from itself is skipped, as it would lose the active
// targets.
void GfxDeviceClient::CopyStateFromClient(const GfxDevice& other)
{
    if (&other == this)
        return;
    GfxDevice::CopyStateFromClient(other);
    for (ClientRenderSurface*& s : m_ActiveColor)
        s = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
    m_SRGBWrite = const_cast<GfxDevice&>(other).GetSRGBWrite();
}

// This buffer writes its work as commands through this device, which is why the destructor
// releases it while the worker is still reading.
DynamicVBO* GfxDeviceClient::CreateDynamicVBO() { return new ThreadedDynamicVBO(*this); }
