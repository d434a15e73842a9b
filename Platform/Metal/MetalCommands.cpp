// The device, its GPU timeline, command buffers, encoders and their rules, the
// validating executor, libraries and the layer of drawables.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalGLESExecutor.h"
#include "Platform/Metal/MetalInternal.h"

namespace mtl
{
// ---------------------------------------------------------------- timeline

Timeline::Timeline(Executor& executor, uint32_t lag) : m_Executor(executor), m_Lag(lag)
{
    // The thread starts in the constructor body, once the members set in the initialiser list
    // exist, because Run uses them at once.
    m_Thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "GPU timeline");
        Run();
    });
}

// Quitting does not drop work. Run leaves its loop only when m_Pending is empty, so buffers still
// waiting are executed and completed before join returns, whatever the lag.
Timeline::~Timeline()
{
    {
        // m_Quit changes under the mutex so that Run cannot test it, find it false and then go to
        // sleep just after the notification went out.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Work.notify_all();
    m_Thread.join();
}

// Hands a buffer to the timeline and returns its number. Numbers start from m_Committed + 1 and
// rise by one under the mutex, so the order in m_Pending and the numbers agree; Run and WaitFor
// compare plain counters because of this.
uint64_t Timeline::Commit(CommandBuffer& buffer)
{
    // The queue holds raw pointers, so it needs a reference of its own: the caller may let go of
    // the buffer right after committing. Run gives this reference back once the buffer is
    // complete.
    buffer.Retain();
    uint64_t number;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        number = ++m_Committed;
        // Set before the timeline can see the buffer: its executor reads the number.
        buffer.m_CommitNumber = number;
        m_Pending.push_back(&buffer);
    }
    m_Work.notify_all();
    return number;
}

// Blocks until the buffer with this number has completed, and lifts the lag for it and the ones
// before it. The number should come from Commit: a larger one would wait until that many buffers
// have been committed and run. It must not be called on the timeline thread, which would be
// waiting for itself.
void Timeline::WaitFor(uint64_t number)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The maximum keeps a wait for an early buffer from taking back what another thread has
    // already forced. Without this line, a wait for the newest buffer could hang: with a lag of 2
    // it would need two further commits.
    m_Forced = std::max(m_Forced, number);
    m_Work.notify_all();
    m_Done.wait(lock, [&] { return m_Completed >= number; });
}

// Waits for what was committed at the moment of the call. Buffers that other threads or completion
// handlers commit later are not covered.
void Timeline::WaitIdle()
{
    uint64_t last;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The number is read in a scope of its own because WaitFor takes the same mutex, which is
        // not recursive.
        last = m_Committed;
    }
    WaitFor(last);
}

// Like WaitIdle but without the wait: it lifts the lag for the buffers committed so far and
// returns at once. Layer::NextDrawable uses it while holding its own mutex, so it must not block
// on completion.
void Timeline::RunCommitted()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Forced = std::max(m_Forced, m_Committed);
    }
    m_Work.notify_all();
}

// Body of the timeline thread. It takes one buffer at a time in commit order, executes it, runs
// its completion, and then counts it. The mutex guards the queue and the counters and is not held
// while a buffer runs.
void Timeline::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        // The front buffer's number is its commit order: completed + 1.
        m_Work.wait(lock, [&] {
            // With nothing pending, only quitting may wake the loop; the test for the lag below
            // would otherwise let it through to an empty queue.
            if (m_Pending.empty())
                return m_Quit;
            const uint64_t next = m_Completed + 1;
            // The lag keeps a buffer back until that many later ones are committed. With lag 2 and
            // 3 committed, buffer 1 may run (1 + 2 <= 3) but buffer 2 may not (2 + 2 > 3), unless
            // m_Forced has reached 2 or the timeline is quitting.
            return m_Quit || next + m_Lag <= m_Committed || next <= m_Forced;
        });
        // An empty queue here means that m_Quit was set, since the wait lets nothing else through
        // in that state.
        if (m_Pending.empty())
        {
            lock.unlock();
            // Called on this thread, after the last buffer and without the lock, so an executor
            // can let go here of what is bound to the thread.
            m_Executor.TimelineEnding();
            return;
        }
        CommandBuffer* buffer = m_Pending.front();
        m_Pending.pop_front();
        // Unlocked while the buffer runs: completion handlers may commit further buffers, and
        // Complete takes the layer's mutex through Drawable::Return. NextDrawable holds that mutex
        // while it asks for the timeline's, so keeping this one locked could deadlock the two
        // threads.
        lock.unlock();
        m_Executor.Execute(*buffer);
        buffer->Complete();
        // Balances the Retain in Commit. It may destroy the buffer, so nothing below may touch it.
        buffer->Release();
        lock.lock();
        // Counted only after Complete, so that a thread released from WaitFor finds the handlers
        // already called and the presented drawables returned.
        ++m_Completed;
        m_Done.notify_all();
    }
}

// ---------------------------------------------------------------- device

Device::Device(Options options) : m_Options(std::move(options))
{
    // Without an executor in the options the device validates and does blits and clears on the
    // CPU. The default is stored in m_Options because the timeline is given a plain reference to
    // it, and something has to own it.
    if (!m_Options.executor)
        m_Options.executor = std::make_shared<ValidatingExecutor>();
    m_Timeline = std::make_unique<Timeline>(*m_Options.executor, m_Options.completionLag);
}

Device::~Device()
{
    // Buffers still waiting run now: their handlers expect to be called.
    m_Timeline->WaitIdle();
    // The timeline's thread ends here, while the rest of the device, including the executor that
    // it refers to, is still there. Buffers that handlers committed after the wait above are run
    // by its destructor.
    m_Timeline.reset();
}

void Device::WaitUntilIdle() { m_Timeline->WaitIdle(); }

Ref<CommandQueue> Device::NewCommandQueue() { return Make<CommandQueue>(*this); }
Ref<Buffer> Device::NewBuffer(size_t length, uint32_t options) { return Make<Buffer>(*this, length, options); }

Ref<Buffer> Device::NewBuffer(const void* bytes, size_t length, uint32_t options)
{
    Ref<Buffer> b = NewBuffer(length, options);
    // A null pointer or a length of zero leaves the new buffer as it was made; memcpy must not be
    // given a null pointer even for zero bytes.
    if (bytes && length)
        std::memcpy(b->Contents(), bytes, length);
    return b;
}

// Checks the descriptor before making a texture. The tests form one chain, so the first problem
// found is the one reported, and the caller gets null.
Ref<Texture> Device::NewTexture(const TextureDescriptor& d)
{
    // Depth counts towards the mip chain for 3D textures alone, because their depth shrinks from
    // level to level as well.
    const uint32_t largest = std::max({d.width, d.height, d.textureType == TextureType::Type3D ? d.depth : 1u});
    uint32_t levels = 1;
    // Counts the levels down to a size of 1. For 256 x 64 the largest side is 256; 256 >> 8 is
    // still 1 and 256 >> 9 is 0, so 9 levels are allowed.
    while ((largest >> levels) > 0)
        ++levels;
    std::ostringstream why;
    if (d.width == 0 || d.height == 0 || d.width > 16384 || d.height > 16384)
        why << "size " << d.width << "x" << d.height;
    else if (d.mipmapLevelCount == 0 || d.mipmapLevelCount > levels)
        why << d.mipmapLevelCount << " levels for " << d.width << "x" << d.height << " (at most " << levels << ")";
    else if (d.pixelFormat == PixelFormat::Invalid)
        why << "no pixel format";
    else if (d.sampleCount > 1 && (d.textureType != TextureType::Type2DMultisample || d.mipmapLevelCount != 1 || !SupportsTextureSampleCount(d.sampleCount)))
        why << d.sampleCount << " samples on this texture";
    // An empty text means that no test failed; the stream doubles as the flag.
    if (!why.str().empty())
    {
        ReportViolation("texture descriptor", why.str());
        return nullptr;
    }
    return Make<Texture>(d);
}

Ref<SamplerState> Device::NewSamplerState(const SamplerDescriptor& d)
{
    // Metal takes an anisotropy from 1 to 16, with 1 meaning none, so 0 is refused rather than
    // read as off.
    if (d.maxAnisotropy < 1 || d.maxAnisotropy > 16)
    {
        ReportViolation("sampler descriptor", "maxAnisotropy " + std::to_string(d.maxAnisotropy) + " outside 1..16");
        return nullptr;
    }
    return Make<SamplerState>(d);
}

Ref<DepthStencilState> Device::NewDepthStencilState(const DepthStencilDescriptor& d) { return Make<DepthStencilState>(d); }

namespace
{
    // Builds the error for a failed creation. The caller may pass null when it does not want the
    // reason; the failure then shows only in the null result.
    Ref<Error> Fail(Ref<Error>* error, int code, const std::string& description, const std::string& reason)
    {
        Ref<Error> e = Make<Error>(code, description, reason);
        if (error)
            *error = e;
        return e;
    }
}

// Validates the functions and attachment formats, then makes the state. Failures go into the error
// object instead of ReportViolation, as a caller can expect and handle them. A missing fragment
// function is accepted, which is what a depth-only pipeline has.
Ref<RenderPipelineState> Device::NewRenderPipelineState(const RenderPipelineDescriptor& d, Ref<Error>* error)
{
    std::string why;
    // This test comes first because the later branches dereference the vertex function.
    if (!d.vertexFunction)
        why = "no vertex function";
    else if (d.vertexFunction->GetFunctionType() != FunctionType::Vertex)
        why = "function '" + d.vertexFunction->Name() + "' is not a vertex function";
    else if (d.fragmentFunction && d.fragmentFunction->GetFunctionType() != FunctionType::Fragment)
        why = "function '" + d.fragmentFunction->Name() + "' is not a fragment function";
    else if (d.depthAttachmentPixelFormat != PixelFormat::Invalid && !IsDepthFormat(d.depthAttachmentPixelFormat))
        why = "the depth attachment's format is no depth format";
    else
        for (int i = 0; i < RenderPipelineDescriptor::kColorAttachments; ++i)
            if (d.colorAttachments[i] && IsDepthFormat(d.colorAttachments[i]->pixelFormat))
                why = "colour attachment " + std::to_string(i) + " has a depth format";
    if (!why.empty())
    {
        Fail(error, 1, "Render pipeline state creation failed", why);
        return nullptr;
    }
    // Clears the caller's error on success, so that one left over from an earlier call is not
    // taken for a failure of this one.
    if (error)
        *error = nullptr;
    return Make<RenderPipelineState>(d);
}

// Splits one source text into functions. What stands before the first entry line is common to
// them; the text between one entry line and the next belongs to the earlier entry. Each function
// gets the common part followed by its own. The text is only cut up here, not checked as GLSL, and
// the compile options are not looked at.
Ref<Library> Device::NewLibraryWithSource(const std::string& source, const CompileOptions*, Ref<Error>* error)
{
    // The dialect: GLSL ES 3.00, entries opened by "#pragma entry <stage> <name>".
    const size_t start = source.find_first_not_of(" \t\r\n");
    // The version has to be the first thing after blank space, because the common part starts
    // there and GLSL ES wants the directive on the first line of each function's text.
    if (start == std::string::npos || source.compare(start, 15, "#version 300 es") != 0)
    {
        Fail(error, 3, "Compilation failed: the source is not in the stand-in's shading language",
             "expected GLSL ES 3.00 (\"#version 300 es\") with \"#pragma entry\" lines");
        return nullptr;
    }
    struct Entry
    {
        FunctionType type;
        std::string name;
        // Offsets into source, with end one past the last character. The entry line itself lies
        // outside the range.
        size_t begin, end;
    };
    std::vector<Entry> entries;
    size_t shared = std::string::npos;
    // Goes through the text line by line; eol is the newline's position, or the end of the text
    // for a last line without one.
    for (size_t line = start; line < source.size();)
    {
        size_t eol = source.find('\n', line);
        if (eol == std::string::npos)
            eol = source.size();
        // Reading by words makes the spacing between them irrelevant. Words missing from the line
        // leave their strings empty, which the test for the name catches.
        std::istringstream words(source.substr(line, eol - line));
        std::string pragma, entry, stage, name;
        words >> pragma >> entry >> stage >> name;
        if (pragma == "#pragma" && entry == "entry")
        {
            // One bad entry line fails the whole library, so a misspelt stage does not show up
            // later as a function that cannot be found.
            if ((stage != "vertex" && stage != "fragment") || name.empty())
            {
                Fail(error, 3, "Compilation failed", "bad entry line: " + source.substr(line, eol - line));
                return nullptr;
            }
            for (const Entry& e : entries)
                if (e.name == name)
                {
                    Fail(error, 3, "Compilation failed", "entry '" + name + "' defined twice");
                    return nullptr;
                }
            // The first entry line ends the common part. Common declarations therefore have to
            // stand above it; later ones are seen by a single entry.
            if (shared == std::string::npos)
                shared = line;
            // The previous entry was opened with its end at the end of the source, and is now cut
            // at this line. The last entry keeps that first value.
            if (!entries.empty())
                entries.back().end = line;
            // The body begins at the newline that closes the entry line, so it starts on a fresh
            // line when it is joined to the common part.
            entries.push_back({stage == "vertex" ? FunctionType::Vertex : FunctionType::Fragment, name, eol, source.size()});
        }
        line = eol + 1;
    }
    if (entries.empty())
    {
        Fail(error, 3, "Compilation failed", "no entry functions");
        return nullptr;
    }
    Ref<Library> library = Make<Library>();
    // With at least one entry found, shared has been set, so the length is valid. It runs from the
    // version directive up to the first entry line.
    const std::string common = source.substr(start, shared - start);
    for (const Entry& e : entries)
        library->m_Functions.push_back(Make<Function>(e.name, e.type, common + source.substr(e.begin, e.end - e.begin)));
    if (error)
        *error = nullptr;
    return library;
}

namespace
{
    // Guards the switch and the options below, which any thread may read or replace.
    std::mutex s_SystemMutex;
    bool s_SystemEnabled = false;
    Device::Options s_SystemOptions;
}

// Affects devices created from now on; those that exist keep the options they were made with.
void EnableSystemDevice(bool enabled, Device::Options options)
{
    std::lock_guard<std::mutex> lock(s_SystemMutex);
    s_SystemEnabled = enabled;
    s_SystemOptions = std::move(options);
}

bool IsSystemDeviceEnabled()
{
    std::lock_guard<std::mutex> lock(s_SystemMutex);
    return s_SystemEnabled;
}

// Makes a new device on each call, or returns null while the system device is switched off. An
// executor set in the options is shared by the devices made from them; without one, each device
// makes its own.
Ref<Device> CreateSystemDefaultDevice()
{
    std::lock_guard<std::mutex> lock(s_SystemMutex);
    return s_SystemEnabled ? Make<Device>(s_SystemOptions) : nullptr;
}

// ---------------------------------------------------------------- command buffers

Ref<CommandBuffer> CommandQueue::CommandBuffer() { return Make<mtl::CommandBuffer>(*this); }

CommandBuffer::CommandBuffer(CommandQueue& queue) : m_Device(&queue.GetDevice()) {}

CommandBuffer::~CommandBuffer()
{
    // Never committed: what it was to present goes back to the layer.
    if (m_Status.load() < kCommitted)
        for (Ref<Drawable>& d : m_Presented)
            d->Return();
}

// Only marks the status. The place on the timeline is given out by Commit.
void CommandBuffer::Enqueue()
{
    if (m_Status.load() >= kCommitted)
        return ReportViolation("command buffer order", "enqueue after commit");
    m_Status = kEnqueued;
}

// Closes the buffer for recording and gives it to the timeline. A second commit is refused, but
// one with an open encoder is reported and still carried out, so a thread waiting for this buffer
// is not left hanging.
void CommandBuffer::Commit()
{
    if (m_Status.load() >= kCommitted)
        return ReportViolation("command buffer order", "commit of a buffer committed already");
    if (m_OpenEncoders > 0)
        ReportViolation("one open encoder per command buffer", "commit while an encoder is still open");
    // The status is set before the hand-over. The timeline thread may complete the buffer before
    // Commit returns, and setting it afterwards would overwrite kCompleted with kCommitted.
    m_Status = kCommitted;
    m_Device->GetTimeline().Commit(*this);
}

void CommandBuffer::AddCompletedHandler(std::function<void(CommandBuffer&)> handler)
{
    // After commit the timeline thread may be walking through m_Handlers, and a late handler could
    // miss its call, so it is refused.
    if (m_Status.load() >= kCommitted)
        return ReportViolation("command buffer order", "completion handler added after commit");
    m_Handlers.push_back(std::move(handler));
}

void CommandBuffer::WaitUntilCompleted()
{
    if (m_Status.load() < kCommitted)
        return ReportViolation("command buffer order", "waiting for a buffer never committed");
    // Completion handlers run on the timeline thread. A wait there could not end, since that
    // thread is the one that would have to finish the work.
    if (m_Device->GetTimeline().IsTimelineThread())
        return ReportViolation("command buffer order", "waiting on the GPU timeline itself");
    m_Device->GetTimeline().WaitFor(m_CommitNumber);
}

// Runs on the timeline thread after the executor is done with the buffer. Handlers see the status
// as completed and can still read the recorded commands; the drawables go back after them.
void CommandBuffer::Complete()
{
    m_Status = kCompleted;
    for (auto& handler : m_Handlers)
        handler(*this);
    // Destroying the handlers frees what they captured, which may include a reference to this very
    // buffer that would keep it alive.
    m_Handlers.clear();
    for (Ref<Drawable>& d : m_Presented)
        d->Return();
    // Dropping these references, and those in the commands below, lets the retain count of a
    // presented drawable fall back to the layer's own.
    m_Presented.clear();
    // What the commands held is let go once they ran.
    m_Commands.clear();
}

// Shared gate for opening an encoder. A committed buffer refuses it, as the timeline may already
// be reading the commands. A second open encoder is reported but granted, so the caller still gets
// an object and the count stays matched to the encoders made.
bool CommandBuffer::CheckOpenForEncoding(const char* operation)
{
    if (m_Status.load() >= kCommitted)
    {
        ReportViolation("command buffer order", std::string(operation) + " on a committed buffer");
        return false;
    }
    if (m_OpenEncoders > 0)
        ReportViolation("one open encoder per command buffer", std::string(operation) + " while another encoder is open");
    ++m_OpenEncoders;
    return true;
}

Ref<RenderCommandEncoder> CommandBuffer::RenderCommandEncoder(const RenderPassDescriptor& descriptor)
{
    if (!CheckOpenForEncoding("renderCommandEncoder"))
        return nullptr;
    return Make<mtl::RenderCommandEncoder>(*this, descriptor);
}

Ref<BlitCommandEncoder> CommandBuffer::BlitCommandEncoder()
{
    if (!CheckOpenForEncoding("blitCommandEncoder"))
        return nullptr;
    return Make<mtl::BlitCommandEncoder>(*this);
}

// Records the present for the executor and remembers the drawable for its return. Its reference is
// held twice, by the command and by m_Presented, so NextDrawable does not count it as free while
// this buffer waits.
void CommandBuffer::PresentDrawable(Drawable& drawable)
{
    if (m_Status.load() >= kCommitted)
        return ReportViolation("command buffer order", "presentDrawable after commit");
    if (m_OpenEncoders > 0)
        ReportViolation("one open encoder per command buffer", "presentDrawable while an encoder is open");
    Command c{Command::kPresent};
    c.object = Ref<Object>(Ref<Drawable>::Retained(&drawable));
    Record(std::move(c));
    m_Presented.push_back(Ref<Drawable>::Retained(&drawable));
}

// ---------------------------------------------------------------- encoders

void CommandEncoder::EndEncoding()
{
    if (!CheckOpen("endEncoding"))
        return;
    // From here on CheckOpen refuses further calls, a second endEncoding included, so the buffer
    // is told of the end just once for each encoder.
    m_Ended = true;
    Record(Command{Command::kEndEncoder});
    m_Buffer->EncoderEnded();
}

// Asked at the start of the encoders' calls. After endEncoding, or once the buffer is committed,
// nothing more may be recorded: the command list then belongs to the timeline thread.
bool CommandEncoder::CheckOpen(const char* operation) const
{
    if (m_Ended)
    {
        ReportViolation("draws inside a pass", std::string(operation) + " after endEncoding");
        return false;
    }
    if (m_Buffer->GetStatus() >= CommandBuffer::kCommitted)
    {
        ReportViolation("command buffer order", std::string(operation) + " on an encoder of a committed buffer");
        return false;
    }
    return true;
}

namespace
{
    // The pass as it was when the encoder was made (the caller may change its descriptor later).
    void CopyAttachment(RenderPassAttachmentDescriptor& to, const RenderPassAttachmentDescriptor& from)
    {
        to.texture = from.texture, to.level = from.level, to.slice = from.slice, to.depthPlane = from.depthPlane;
        to.loadAction = from.loadAction, to.storeAction = from.storeAction;
        to.resolveTexture = from.resolveTexture, to.resolveLevel = from.resolveLevel, to.resolveSlice = from.resolveSlice;
    }

    // Copies the attachments' settings but not their textures, which both descriptors then refer
    // to. It relies on a new descriptor coming with its attachment objects, as it writes straight
    // into them; an attachment missing from the source leaves the default one.
    Ref<RenderPassDescriptor> CopyPass(const RenderPassDescriptor& d)
    {
        Ref<RenderPassDescriptor> c = Make<RenderPassDescriptor>();
        for (int i = 0; i < RenderPassDescriptor::kColorAttachments; ++i)
            if (d.colorAttachments[i])
            {
                CopyAttachment(*c->colorAttachments[i], *d.colorAttachments[i]);
                c->colorAttachments[i]->clearColor = d.colorAttachments[i]->clearColor;
            }
        if (d.depthAttachment)
        {
            CopyAttachment(*c->depthAttachment, *d.depthAttachment);
            c->depthAttachment->clearDepth = d.depthAttachment->clearDepth;
        }
        if (d.stencilAttachment)
        {
            CopyAttachment(*c->stencilAttachment, *d.stencilAttachment);
            c->stencilAttachment->clearStencil = d.stencilAttachment->clearStencil;
        }
        return c;
    }

    // Puts the attachments into one row so that a single loop can check them: the colours from 0,
    // then depth at kColorAttachments, then stencil. The cast gives both branches the common base
    // type.
    const RenderPassAttachmentDescriptor* AttachmentAt(const RenderPassDescriptor& d, int i)
    {
        if (i < RenderPassDescriptor::kColorAttachments)
            return d.colorAttachments[i].Get();
        return i == RenderPassDescriptor::kColorAttachments ? static_cast<const RenderPassAttachmentDescriptor*>(d.depthAttachment.Get())
                                                            : d.stencilAttachment.Get();
    }
}

// Checks the attachments against each other and opens the pass. Problems are reported, yet the
// pass is recorded all the same, so the commands that follow still have a beginning to belong to.
RenderCommandEncoder::RenderCommandEncoder(CommandBuffer& buffer, const RenderPassDescriptor& d) : CommandEncoder(buffer)
{
    bool sized = false;
    for (int i = 0; i < RenderPassDescriptor::kColorAttachments + 2; ++i)
    {
        const RenderPassAttachmentDescriptor* a = AttachmentAt(d, i);
        if (!a || !a->texture)
            continue;
        const std::string name = i < RenderPassDescriptor::kColorAttachments ? "colour attachment " + std::to_string(i) : i == 8 ? "depth attachment" : "stencil attachment";
        // A 3D texture is addressed by depth plane and an array by slice, so the larger of the two
        // counts is the limit.
        if (a->level >= a->texture->MipmapLevelCount() || a->slice >= std::max(a->texture->SliceCount(), a->texture->Depth()))
            ReportViolation("render pass", name + ": level or slice outside its texture");
        // Clamped because the level may just have been reported as too high; the size is then
        // taken from the last level that exists.
        const uint32_t w = a->texture->LevelWidth(std::min(a->level, a->texture->MipmapLevelCount() - 1));
        const uint32_t h = a->texture->LevelHeight(std::min(a->level, a->texture->MipmapLevelCount() - 1));
        // Attachments of a pass must match in size at the levels they use. Level 1 of a 512 x 512
        // texture fits beside level 0 of a 256 x 256 one.
        if (sized && (w != m_TargetWidth || h != m_TargetHeight))
            ReportViolation("render pass", name + " is " + std::to_string(w) + "x" + std::to_string(h) + ", another attachment " +
                                               std::to_string(m_TargetWidth) + "x" + std::to_string(m_TargetHeight));
        // Kept for SetScissorRect, which tests its rectangle against this size.
        m_TargetWidth = w, m_TargetHeight = h, sized = true;
        const bool resolves = a->storeAction == StoreAction::MultisampleResolve || a->storeAction == StoreAction::StoreAndMultisampleResolve;
        if (resolves && (!a->resolveTexture || a->texture->SampleCount() == 1 || a->resolveTexture->SampleCount() != 1))
            ReportViolation("render pass", name + ": a resolve needs a multisample texture and a single-sample resolve texture");
        if (!resolves && a->resolveTexture)
            ReportViolation("render pass", name + ": a resolve texture without a resolve store action");
    }
    Command c{Command::kBeginRenderPass};
    // A copy is recorded because execution comes later on another thread, when the caller may have
    // reused its descriptor.
    c.object = Ref<Object>(CopyPass(d));
    Record(std::move(c));
}

void RenderCommandEncoder::SetRenderPipelineState(RenderPipelineState* state)
{
    if (!CheckOpen("setRenderPipelineState"))
        return;
    // Remembered as well as recorded: CheckDrawState needs the pipeline at encoding time to know
    // which buffer indices are vertex streams.
    m_Pipeline = Ref<RenderPipelineState>::Retained(state);
    Command c{Command::kSetPipeline};
    c.object = Ref<Object>(m_Pipeline);
    Record(std::move(c));
}

void RenderCommandEncoder::SetDepthStencilState(DepthStencilState* state)
{
    if (!CheckOpen("setDepthStencilState"))
        return;
    Command c{Command::kSetDepthStencil};
    c.object = Ref<Object>(Ref<DepthStencilState>::Retained(state));
    Record(std::move(c));
}

namespace
{
    // Makes a command that carries only numbers, for the state setters below.
    Command Value(Command::Kind kind, uint64_t a, uint64_t b = 0)
    {
        Command c{kind};
        c.values[0] = a, c.values[1] = b;
        return c;
    }
}

void RenderCommandEncoder::SetStencilReferenceValue(uint32_t value)
{
    if (CheckOpen("setStencilReferenceValue"))
        Record(Value(Command::kSetStencilReference, value));
}
void RenderCommandEncoder::SetCullMode(CullMode mode)
{
    if (CheckOpen("setCullMode"))
        Record(Value(Command::kSetCullMode, uint64_t(mode)));
}
void RenderCommandEncoder::SetFrontFacingWinding(Winding winding)
{
    if (CheckOpen("setFrontFacingWinding"))
        Record(Value(Command::kSetWinding, uint64_t(winding)));
}
void RenderCommandEncoder::SetTriangleFillMode(TriangleFillMode mode)
{
    if (CheckOpen("setTriangleFillMode"))
        Record(Value(Command::kSetFillMode, uint64_t(mode)));
}

void RenderCommandEncoder::SetDepthBias(float bias, float slopeScale, float clamp)
{
    if (!CheckOpen("setDepthBias"))
        return;
    Command c{Command::kSetDepthBias};
    c.reals[0] = bias, c.reals[1] = slopeScale, c.reals[2] = clamp;
    Record(std::move(c));
}

void RenderCommandEncoder::SetViewport(const Viewport& v)
{
    if (!CheckOpen("setViewport"))
        return;
    Command c{Command::kSetViewport};
    // The order in which an executor finds the six values in reals.
    const double values[6] = {v.originX, v.originY, v.width, v.height, v.znear, v.zfar};
    std::copy(values, values + 6, c.reals);
    Record(std::move(c));
}

void RenderCommandEncoder::SetScissorRect(const ScissorRect& r)
{
    if (!CheckOpen("setScissorRect"))
        return;
    // Added in 64 bits so that a huge origin cannot wrap round: 4294967295 + 2 is 4294967297 here,
    // where 32 bits would give 1 and pass. The command is recorded even after a report.
    if (uint64_t(r.x) + r.width > m_TargetWidth || uint64_t(r.y) + r.height > m_TargetHeight)
        ReportViolation("bounds", "setScissorRect: the rectangle leaves the render pass's targets");
    Command c{Command::kSetScissor};
    c.values[0] = r.x, c.values[1] = r.y, c.values[2] = r.width, c.values[3] = r.height;
    Record(std::move(c));
}

// Tests the index before the caller uses it on the binding tables. A null buffer passes whatever
// the offset, and an offset equal to the length passes too. That offset <= length holds for bound
// buffers is what later lets other code subtract the two without wrapping.
bool RenderCommandEncoder::CheckBufferBinding(Buffer* buffer, size_t offset, int index, const char* operation) const
{
    if (index < 0 || index >= kMaxBufferArguments)
    {
        ReportViolation("bounds", std::string(operation) + ": buffer index " + std::to_string(index) + " outside 0..30");
        return false;
    }
    if (buffer && offset > buffer->Length())
    {
        ReportViolation("bounds", std::string(operation) + ": offset " + std::to_string(offset) + " past the buffer's " + std::to_string(buffer->Length()) +
                                      " bytes");
        return false;
    }
    return true;
}

void RenderCommandEncoder::SetVertexBuffer(Buffer* buffer, size_t offset, int index)
{
    if (!CheckOpen("setVertexBuffer") || !CheckBufferBinding(buffer, offset, index, "setVertexBuffer"))
        return;
    // The table is the encoder's own view of the bindings, read by the draw checks and the offset
    // setters. The command carries the reference that keeps the buffer alive until it has run.
    m_VertexBuffers[index] = {buffer, offset};
    Command c{Command::kSetVertexBuffer};
    c.index = uint32_t(index), c.offset = offset, c.object = Ref<Object>(Ref<Buffer>::Retained(buffer));
    Record(std::move(c));
}

void RenderCommandEncoder::SetFragmentBuffer(Buffer* buffer, size_t offset, int index)
{
    if (!CheckOpen("setFragmentBuffer") || !CheckBufferBinding(buffer, offset, index, "setFragmentBuffer"))
        return;
    m_FragmentBuffers[index] = {buffer, offset};
    Command c{Command::kSetFragmentBuffer};
    c.index = uint32_t(index), c.offset = offset, c.object = Ref<Object>(Ref<Buffer>::Retained(buffer));
    Record(std::move(c));
}

void RenderCommandEncoder::SetVertexBufferOffset(size_t offset, int index)
{
    // Called with no buffer and offset 0, this tests the index alone, which has to be valid before
    // the table is read. The offset is tested below against the buffer found there.
    if (!CheckOpen("setVertexBufferOffset") || !CheckBufferBinding(nullptr, 0, index, "setVertexBufferOffset"))
        return;
    if (!m_VertexBuffers[index].buffer)
        return ReportViolation("bounds", "setVertexBufferOffset: no buffer bound at index " + std::to_string(index));
    // A refused offset leaves both the table and the command list with the earlier one, so the two
    // stay in step.
    if (!CheckBufferBinding(m_VertexBuffers[index].buffer, offset, index, "setVertexBufferOffset"))
        return;
    // Moves the binding without recording the buffer again. This is the cheap way to step through
    // one large constant buffer, for example from offset 0 to 256 to 512.
    m_VertexBuffers[index].offset = offset;
    Command c{Command::kSetVertexBufferOffset};
    c.index = uint32_t(index), c.offset = offset;
    Record(std::move(c));
}

void RenderCommandEncoder::SetFragmentBufferOffset(size_t offset, int index)
{
    if (!CheckOpen("setFragmentBufferOffset") || !CheckBufferBinding(nullptr, 0, index, "setFragmentBufferOffset"))
        return;
    // An offset has no meaning without a buffer, so one must have been set at this index earlier
    // in the same pass.
    if (!m_FragmentBuffers[index].buffer)
        return ReportViolation("bounds", "setFragmentBufferOffset: no buffer bound at index " + std::to_string(index));
    if (!CheckBufferBinding(m_FragmentBuffers[index].buffer, offset, index, "setFragmentBufferOffset"))
        return;
    m_FragmentBuffers[index].offset = offset;
    Command c{Command::kSetFragmentBufferOffset};
    c.index = uint32_t(index), c.offset = offset;
    Record(std::move(c));
}

namespace
{
    // Common part of the texture and sampler setters: tests the index against the limit and fills
    // the command. It writes to out only on success, and the callers record only then.
    template <class T>
    bool BindAt(const CommandEncoder&, Command::Kind kind, T* object, int index, int limit, const char* operation, Command& out)
    {
        if (index < 0 || index >= limit)
        {
            ReportViolation("bounds", std::string(operation) + ": index " + std::to_string(index) + " outside 0.." + std::to_string(limit - 1));
            return false;
        }
        out = Command{kind};
        out.index = uint32_t(index);
        out.object = Ref<Object>(Ref<T>::Retained(object));
        return true;
    }
}

void RenderCommandEncoder::SetVertexTexture(Texture* texture, int index)
{
    Command c{Command::kSetVertexTexture};
    if (CheckOpen("setVertexTexture") && BindAt(*this, Command::kSetVertexTexture, texture, index, kMaxTextureArguments, "setVertexTexture", c))
        Record(std::move(c));
}
void RenderCommandEncoder::SetFragmentTexture(Texture* texture, int index)
{
    Command c{Command::kSetFragmentTexture};
    if (CheckOpen("setFragmentTexture") && BindAt(*this, Command::kSetFragmentTexture, texture, index, kMaxTextureArguments, "setFragmentTexture", c))
        Record(std::move(c));
}
void RenderCommandEncoder::SetVertexSamplerState(SamplerState* sampler, int index)
{
    Command c{Command::kSetVertexSampler};
    if (CheckOpen("setVertexSamplerState") && BindAt(*this, Command::kSetVertexSampler, sampler, index, kMaxSamplerArguments, "setVertexSamplerState", c))
        Record(std::move(c));
}
void RenderCommandEncoder::SetFragmentSamplerState(SamplerState* sampler, int index)
{
    Command c{Command::kSetFragmentSampler};
    if (CheckOpen("setFragmentSamplerState") &&
        BindAt(*this, Command::kSetFragmentSampler, sampler, index, kMaxSamplerArguments, "setFragmentSamplerState", c))
        Record(std::move(c));
}

// Returns false when the draw cannot be recorded, that is, when the encoder is closed or has no
// pipeline. The faults in bindings that it finds are reported and the draw goes on, so one call
// can report several.
bool RenderCommandEncoder::CheckDrawState(const char* operation)
{
    if (!CheckOpen(operation))
        return false;
    if (!m_Pipeline)
    {
        ReportViolation("draws inside a pass", std::string(operation) + " without a render pipeline state");
        return false;
    }
    // Constants are read at 256-byte offsets; vertex streams (a layout with a stride) at any.
    const VertexDescriptor* layout = m_Pipeline->vertexDescriptor.Get();
    for (int i = 0; i < kMaxBufferArguments; ++i)
    {
        // The pipeline's layout decides how an index is used: the same offset of 300 is fine for a
        // vertex stream but is reported for constants, as 300 % 256 is 44.
        const bool vertices = layout && layout->IsVertexBufferIndex(i);
        if (m_VertexBuffers[i].buffer && !vertices && m_VertexBuffers[i].offset % kConstantOffsetAlignment != 0)
            ReportViolation("256-byte constant offsets", std::string(operation) + ": vertex constant buffer " + std::to_string(i) + " at offset " +
                                                             std::to_string(m_VertexBuffers[i].offset));
        if (m_FragmentBuffers[i].buffer && m_FragmentBuffers[i].offset % kConstantOffsetAlignment != 0)
            ReportViolation("256-byte constant offsets", std::string(operation) + ": fragment constant buffer " + std::to_string(i) + " at offset " +
                                                             std::to_string(m_FragmentBuffers[i].offset));
        // Caught here and not when binding, since buffers and pipeline may be set in either order
        // and only their state at the draw counts.
        if (vertices && !m_VertexBuffers[i].buffer)
            ReportViolation("bounds", std::string(operation) + ": the pipeline reads vertex buffer " + std::to_string(i) + ", none is bound");
    }
    return true;
}

// Streams stepped per vertex are tested for length: the draw reads up to vertexStart +
// vertexCount. Start 4, count 6 and stride 16 need 160 bytes after the binding's offset. An
// overrun is reported and the draw is still recorded.
void RenderCommandEncoder::DrawPrimitives(PrimitiveType type, size_t vertexStart, size_t vertexCount, size_t instanceCount)
{
    if (!CheckDrawState("drawPrimitives"))
        return;
    if (const VertexDescriptor* layout = m_Pipeline->vertexDescriptor.Get())
        for (int i = 0; i < kMaxBufferArguments; ++i)
            if (layout->IsVertexBufferIndex(i) && m_VertexBuffers[i].buffer && layout->layouts[i]->stepFunction == VertexStepFunction::PerVertex &&
                (vertexStart + vertexCount) * layout->layouts[i]->stride > m_VertexBuffers[i].buffer->Length() - m_VertexBuffers[i].offset)
                ReportViolation("bounds", "drawPrimitives: vertices past the end of vertex buffer " + std::to_string(i));
    Command c{Command::kDraw};
    // A plain draw keeps its vertex count in values[2], an indexed one its index count in
    // values[1]; an executor has to tell the two kinds apart before reading.
    c.values[0] = uint64_t(type), c.values[1] = vertexStart, c.values[2] = vertexCount, c.values[3] = instanceCount;
    Record(std::move(c));
}

// Unlike a vertex overrun in DrawPrimitives, a bad index range drops the draw, so a recorded
// indexed draw has its indices inside the buffer.
void RenderCommandEncoder::DrawIndexedPrimitives(PrimitiveType type, size_t indexCount, IndexType indexType, Buffer* indexBuffer, size_t indexBufferOffset,
                                                 size_t instanceCount)
{
    if (!CheckDrawState("drawIndexedPrimitives"))
        return;
    const size_t indexSize = indexType == IndexType::UInt16 ? 2 : 4;
    // The offset must be a multiple of 4 even for 16-bit indices. The order matters: the offset is
    // tested against the length before it is subtracted from it. 100 indices of 16 bits take 200
    // bytes, so with a 256-byte buffer offset 56 just fits and 60 does not.
    if (!indexBuffer || indexBufferOffset % 4 != 0 || indexBufferOffset > indexBuffer->Length() ||
        indexCount * indexSize > indexBuffer->Length() - indexBufferOffset)
    {
        ReportViolation("bounds", "drawIndexedPrimitives: the indices are not inside the index buffer at a 4-byte offset");
        return;
    }
    Command c{Command::kDrawIndexed};
    c.values[0] = uint64_t(type), c.values[1] = indexCount, c.values[2] = uint64_t(indexType), c.values[3] = instanceCount;
    c.offset = indexBufferOffset;
    c.object = Ref<Object>(Ref<Buffer>::Retained(indexBuffer));
    Record(std::move(c));
}

BlitCommandEncoder::BlitCommandEncoder(CommandBuffer& buffer) : CommandEncoder(buffer) { Record(Command{Command::kBeginBlit}); }

// Records a copy of one rectangle between two textures. A region that leaves either texture, or a
// difference in format or sample count, drops the command, so the executor can copy bytes without
// converting or testing them.
void BlitCommandEncoder::CopyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Origin sourceOrigin, Size size, Texture* destination,
                                         uint32_t destinationSlice, uint32_t destinationLevel, Origin destinationOrigin)
{
    if (!CheckOpen("copyFromTexture"))
        return;
    // The level is tested before LevelWidth and LevelHeight are asked about it, and the sums are
    // made in 64 bits so that they cannot wrap.
    auto inside = [](const Texture* t, uint32_t slice, uint32_t level, Origin o, Size s) {
        return t && level < t->MipmapLevelCount() && slice < t->SliceCount() && uint64_t(o.x) + s.width <= t->LevelWidth(level) &&
               uint64_t(o.y) + s.height <= t->LevelHeight(level);
    };
    if (!inside(source, sourceSlice, sourceLevel, sourceOrigin, size) || !inside(destination, destinationSlice, destinationLevel, destinationOrigin, size))
        return ReportViolation("bounds", "copyFromTexture: the region leaves a texture");
    if (source->GetPixelFormat() != destination->GetPixelFormat() || source->SampleCount() != destination->SampleCount())
        return ReportViolation("bounds", "copyFromTexture: the textures differ in format or samples");
    Command c{Command::kCopyTexture};
    c.values[0] = sourceSlice, c.values[1] = sourceLevel, c.values[2] = destinationSlice, c.values[3] = destinationLevel;
    // Origins and size are packed two to a field, the first in the low 32 bits and the second in
    // the high 32. ExecuteBlitCommand unpacks them the same way, so both sides must change
    // together. A size of 64 x 32 becomes 64 + 32 * 2^32.
    c.values[4] = uint64_t(sourceOrigin.x) | uint64_t(sourceOrigin.y) << 32;
    c.values[5] = uint64_t(destinationOrigin.x) | uint64_t(destinationOrigin.y) << 32;
    c.offset = uint64_t(size.width) | uint64_t(size.height) << 32;
    c.object = Ref<Object>(Ref<Texture>::Retained(source));
    c.second = Ref<Object>(Ref<Texture>::Retained(destination));
    Record(std::move(c));
}

void BlitCommandEncoder::CopyFromBuffer(Buffer* source, size_t sourceOffset, Buffer* destination, size_t destinationOffset, size_t size)
{
    if (!CheckOpen("copyFromBuffer"))
        return;
    // Written with subtractions, each after its offset was found to be within the length; offset +
    // size could wrap for a very large size and pass. A copy of zero bytes at the very end is
    // allowed.
    if (!source || !destination || sourceOffset > source->Length() || size > source->Length() - sourceOffset || destinationOffset > destination->Length() ||
        size > destination->Length() - destinationOffset)
        return ReportViolation("bounds", "copyFromBuffer: the range leaves a buffer");
    Command c{Command::kCopyBuffer};
    c.values[0] = sourceOffset, c.values[1] = destinationOffset, c.values[2] = size;
    c.object = Ref<Object>(Ref<Buffer>::Retained(source));
    c.second = Ref<Object>(Ref<Buffer>::Retained(destination));
    Record(std::move(c));
}

void BlitCommandEncoder::GenerateMipmapsForTexture(Texture* texture)
{
    if (!CheckOpen("generateMipmapsForTexture"))
        return;
    if (!texture)
        return ReportViolation("bounds", "generateMipmapsForTexture: no texture");
    Command c{Command::kGenerateMipmaps};
    c.object = Ref<Object>(Ref<Texture>::Retained(texture));
    Record(std::move(c));
}

// ---------------------------------------------------------------- the validating executor

namespace
{
    // 32-bit colour formats: a cleared attachment holds the clear colour.
    void FillClear(Texture& t, uint32_t level, uint32_t slice, const ClearColor& c)
    {
        const PixelFormat f = t.GetPixelFormat();
        const bool bgra = f == PixelFormat::BGRA8Unorm || f == PixelFormat::BGRA8Unorm_sRGB;
        if (!bgra && f != PixelFormat::RGBA8Unorm && f != PixelFormat::RGBA8Unorm_sRGB)
            return;
        // Clamps, scales and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.7
        // gives 255.
        auto byte = [](double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
        // Bytes in memory order. Red 1, green 0.5, blue 0, alpha 1 is written as 255, 128, 0, 255
        // for RGBA and as 0, 128, 255, 255 for BGRA.
        const uint8_t px[4] = {byte(bgra ? c.blue : c.red), byte(c.green), byte(bgra ? c.red : c.blue), byte(c.alpha)};
        uint8_t* p = t.LevelData(level, slice);
        // Multiplied by the sample count so that a multisample texture has every sample cleared,
        // not just the first.
        const size_t n = t.BytesPerImage(level) * t.SampleCount();
        for (size_t i = 0; p && i + 4 <= n; i += 4)
            std::memcpy(p + i, px, 4);
    }
}

// Carries out the three blit commands on CPU memory and ignores other kinds. It makes no tests of
// its own for bounds: the blit encoder refused bad ranges before recording.
void ExecuteBlitCommand(const Command& c)
{
    if (c.kind == Command::kCopyTexture)
    {
        auto& source = static_cast<Texture&>(*c.object);
        auto& destination = static_cast<Texture&>(*c.second);
        const uint32_t w = uint32_t(c.offset), h = uint32_t(c.offset >> 32);
        const size_t pitch = source.BytesPerRow(uint32_t(c.values[1]));
        // The texels travel through a buffer in between, which also allows source and destination
        // to be the same texture. Its pitch is a full row of the source level, enough for any
        // rectangle within it.
        std::vector<uint8_t> rows(pitch * std::max(h, 1u));
        const Region from{{uint32_t(c.values[4]), uint32_t(c.values[4] >> 32), 0}, {w, h, 1}};
        const Region to{{uint32_t(c.values[5]), uint32_t(c.values[5] >> 32), 0}, {w, h, 1}};
        source.GetBytes(rows.data(), pitch, from, uint32_t(c.values[1]), uint32_t(c.values[0]));
        destination.ReplaceRegion(to, uint32_t(c.values[3]), uint32_t(c.values[2]), rows.data(), pitch, 0);
    }
    else if (c.kind == Command::kCopyBuffer)
        std::memcpy(static_cast<uint8_t*>(static_cast<Buffer&>(*c.second).Contents()) + c.values[1],
                    static_cast<const uint8_t*>(static_cast<Buffer&>(*c.object).Contents()) + c.values[0], size_t(c.values[2]));
    else if (c.kind == Command::kGenerateMipmaps)
    {
        // Each level the mean of the 2 x 2 texels above it (the last row or column alone
        // where the level above is odd), for the byte-per-channel formats.
        auto& t = static_cast<Texture&>(*c.object);
        // Zero marks what is not filtered here: formats stored in blocks and depth formats. For
        // the rest the bytes per pixel serve as the channel count, which is right only where a
        // channel is one byte, hence the float formats are excluded next.
        const uint32_t channels = BlockWidth(t.GetPixelFormat()) == 1 && !IsDepthFormat(t.GetPixelFormat()) ? BytesPerPixelOrBlock(t.GetPixelFormat()) : 0;
        const bool bytes = t.GetPixelFormat() != PixelFormat::R32Float && t.GetPixelFormat() != PixelFormat::RGBA16Float && t.GetPixelFormat() != PixelFormat::RGBA32Float;
        if (channels == 0 || !bytes || t.GetTextureType() == TextureType::Type3D)
            return;
        for (uint32_t slice = 0; slice < t.SliceCount(); ++slice)
            for (uint32_t level = 1; level < t.MipmapLevelCount(); ++level)
            {
                const uint8_t* above = t.LevelData(level - 1, slice);
                uint8_t* out = t.LevelData(level, slice);
                const uint32_t aw = t.LevelWidth(level - 1), ah = t.LevelHeight(level - 1);
                for (uint32_t y = 0; y < t.LevelHeight(level); ++y)
                    for (uint32_t x = 0; x < t.LevelWidth(level); ++x)
                        for (uint32_t k = 0; k < channels; ++k)
                        {
                            // n counts the texels that exist. Where the level above is a single
                            // texel wide or high, the second column or row is skipped and the mean
                            // is taken over 2 or 1.
                            uint32_t sum = 0, n = 0;
                            for (uint32_t dy = 0; dy < 2; ++dy)
                                for (uint32_t dx = 0; dx < 2; ++dx)
                                    if (2 * x + dx < aw && 2 * y + dy < ah)
                                        sum += above[((2 * y + dy) * aw + 2 * x + dx) * channels + k], ++n;
                            // Adding n / 2 rounds to the nearest value: 1, 2, 2, 2 add up to 7,
                            // and (7 + 2) / 4 is 2, where plain division would give 1.
                            out[(y * t.LevelWidth(level) + x) * channels + k] = uint8_t((sum + n / 2) / n);
                        }
            }
    }
}

// Replays the command list on the timeline thread without drawing. It clears attachments, does the
// blits, follows the bindings, and shows the observer what each draw would have read.
void ValidatingExecutor::Execute(CommandBuffer& buffer)
{
    // Plain pointers are enough: the commands own the references, and the buffer keeps its
    // commands until Complete, after this function.
    struct Bound
    {
        Buffer* buffer = nullptr;
        uint64_t offset = 0;
    };
    Bound vertex[kMaxBufferArguments], fragment[kMaxBufferArguments];
    const RenderPipelineState* pipeline = nullptr;
    // Copies the bytes from the bound offset on, at most snapshotBytes of them. They are read when
    // the draw executes, not when it was encoded, so a constant overwritten by the CPU in between
    // shows up in the copy with its new value.
    auto snapshot = [this](const Bound& b, std::vector<uint8_t>& out) {
        if (!b.buffer)
            return;
        const size_t n = std::min<size_t>(snapshotBytes, b.buffer->Length() - b.offset);
        const uint8_t* p = static_cast<const uint8_t*>(b.buffer->Contents()) + b.offset;
        out.assign(p, p + n);
    };
    for (const Command& c : buffer.Commands())
    {
        switch (c.kind)
        {
            case Command::kBeginRenderPass:
            {
                auto& pass = static_cast<RenderPassDescriptor&>(*c.object);
                // Clears take effect at the start of the pass, whether or not a draw follows.
                for (auto& a : pass.colorAttachments)
                    if (a && a->texture && a->loadAction == LoadAction::Clear)
                        FillClear(*a->texture, a->level, a->slice, a->clearColor);
                // Bindings do not carry over from one encoder to the next, so each pass starts
                // with none, as the encoder's own table does.
                for (auto& b : vertex)
                    b = Bound();
                for (auto& b : fragment)
                    b = Bound();
                pipeline = nullptr;
                break;
            }
            case Command::kSetPipeline: pipeline = static_cast<const RenderPipelineState*>(c.object.Get()); break;
            // The index needs no test here, as the encoder recorded no command with one outside
            // the table.
            case Command::kSetVertexBuffer: vertex[c.index] = {static_cast<Buffer*>(c.object.Get()), c.offset}; break;
            case Command::kSetVertexBufferOffset: vertex[c.index].offset = c.offset; break;
            case Command::kSetFragmentBufferOffset: fragment[c.index].offset = c.offset; break;
            case Command::kSetFragmentBuffer: fragment[c.index] = {static_cast<Buffer*>(c.object.Get()), c.offset}; break;
            case Command::kDraw:
            case Command::kDrawIndexed:
            {
                // Without an observer the snapshots would be thrown away, so the draw costs
                // nothing.
                if (!m_Observer)
                    break;
                ExecutedDraw d;
                d.commitNumber = buffer.CommitNumber();
                d.primitive = PrimitiveType(c.values[0]);
                d.indexed = c.kind == Command::kDrawIndexed;
                // The count sits in a different field for the two kinds of draw, in the order
                // their encoder methods stored it.
                d.count = size_t(d.indexed ? c.values[1] : c.values[2]);
                d.instances = size_t(c.values[3]);
                d.pipeline = pipeline;
                for (int i = 0; i < kMaxBufferArguments; ++i)
                    snapshot(vertex[i], d.vertexConstants[i]), snapshot(fragment[i], d.fragmentConstants[i]);
                m_Observer(d);
                break;
            }
            case Command::kCopyTexture:
            case Command::kCopyBuffer:
            case Command::kGenerateMipmaps: ExecuteBlitCommand(c); break;
            default: break;
        }
    }
}

// ---------------------------------------------------------------- layer

struct LayerState
{
    // Guards the drawables' m_InFlight flags as well as the list.
    mutable std::mutex mutex;
    std::condition_variable returned;
    std::vector<Ref<Drawable>> drawables;
};

Layer::Layer(Device& device, PixelFormat format, uint32_t width, uint32_t height) : m_State(std::make_shared<LayerState>()), m_Device(&device), m_Format(format), m_Width(width), m_Height(height)
{
    TextureDescriptor d;
    d.pixelFormat = format, d.width = width, d.height = height;
    for (int i = 0; i < kDrawables; ++i)
        m_State->drawables.push_back(Make<Drawable>(std::weak_ptr<LayerState>(m_State), device.NewTexture(d)));
}

Layer::~Layer() = default;

// Returns a free drawable and blocks while there is none. It goes through the list from the front,
// so the drawables need not come back in strict rotation.
Ref<Drawable> Layer::NextDrawable()
{
    std::unique_lock<std::mutex> lock(m_State->mutex);
    for (;;)
    {
        // Free: presented and completed, dropped, or let go by everyone but the layer
        // (a buffer that is to present it holds it too).
        for (Ref<Drawable>& d : m_State->drawables)
            if (!d->m_InFlight || d->RetainCount() == 1)
            {
                // Set under the mutex, and the returned reference is made before the mutex is let
                // go. A second caller therefore finds the flag set and a count above 1, and cannot
                // pick the same drawable.
                d->m_InFlight = true;
                return d;
            }
        // A late GPU is late, not stopped: with every drawable waiting for its present,
        // the buffers committed so far run even though no later ones follow (the lag
        // would otherwise hold them back for good, the frames that would release them
        // being the ones waiting here).
        m_Device->GetTimeline().RunCommitted();
        // A drawable let go wakes nobody: look again now and then.
        m_State->returned.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void Layer::DropDrawable(Drawable& drawable) { drawable.Return(); }

// Marks the drawable free and wakes threads in NextDrawable. It is reached on completion, on
// dropping, and from a command buffer destroyed without a commit, possibly on different threads.
// Calling it twice does no harm to a drawable that has not been handed out again in between.
void Drawable::Return()
{
    const std::shared_ptr<LayerState> layer = m_Layer.lock();
    // The layer may be gone by the time the GPU work completes; then nobody is waiting and there
    // is nothing to mark.
    if (!layer)
        return;
    {
        std::lock_guard<std::mutex> lock(layer->mutex);
        m_InFlight = false;
    }
    layer->returned.notify_all();
}

// The opposite of the test for a free drawable in NextDrawable, so the two must change together. A
// drawable whose flag is still set but which nobody except the layer holds is not counted.
int Layer::InFlightCount() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return int(std::count_if(m_State->drawables.begin(), m_State->drawables.end(),
                             [](const Ref<Drawable>& d) { return d->m_InFlight && d->RetainCount() > 1; }));
}
}
