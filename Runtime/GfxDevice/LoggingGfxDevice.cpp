/*
 * Carries out device calls by writing a text line for most of them and keeping just enough state
 * for the getters and later calls to answer consistently. Buffer contents live in vectors:
 * UpdateBuffer sizes them, BeginBufferWrite hands out pointers into them, and the draw calls
 * report counts to the frame statistics without reading any vertices. The dynamic VBO works the
 * same way with one chunk at a time, which must be obtained, released with its used counts and
 * then drawn. State objects are shared between equal descriptions and belong to the device until
 * it is destroyed. Log lines pass through Log or LogF, which drop them while recording is off.
 */
#include "Runtime/GfxDevice/LoggingGfxDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace
{
    std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Text beyond 511 characters is cut off, as the buffer also holds the terminating zero.
    std::string Fmt(const char* format, ...)
    {
        char buffer[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        return buffer;
    }

    // Finds the byte storage behind a buffer handle. LoggingBuffer is a second base class next to
    // the GfxBuffer side, so the cast has to go down to the complete class first, and the target
    // field tells which one that is. The buffer must therefore come from this device's own create
    // methods.
    LoggingBuffer* Bytes(GfxBuffer* b)
    {
        if (!b)
            return nullptr;
        if (b->target == GfxBuffer::kIndex)
            return static_cast<LoggingIndexBuffer*>(static_cast<IndexBuffer*>(b));
        return static_cast<LoggingVertexBuffer*>(static_cast<VertexBuffer*>(b));
    }

    // Returns the existing object for an equal description or adds a new one, so equal states have
    // the same address. The list holds pointers, so its growth does not move objects already
    // handed out. The search is linear.
    template <class T, class S>
    T* Intern(std::vector<T*>& list, const S& source)
    {
        for (T* t : list)
            if (t->source == source)
                return t;
        list.push_back(new T{source});
        return list.back();
    }
}

// The new object passes to the cache, which gives it back through DestroyVertexDeclaration.
// Comparing the two counters shows how many declarations are alive.
VertexDeclaration* LoggingVertexDeclarationCache::CreateVertexDeclaration(const ChannelLayout& layout)
{
    created.fetch_add(1);
    return new LoggingVertexDeclaration(layout);
}

void LoggingVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    destroyed.fetch_add(1);
    delete declaration;
}

// ---------------------------------------------------------------- dynamic VBO

bool LoggingDynamicVBO::GetChunk(uint32_t chunkStride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType chunkTopology,
                                 DynamicVBOChunkHandle& chunk)
{
    // The product is formed in 64 bits, since 65536 * 65536 would wrap to 0 in 32 bits and pass
    // the limit. An immediate-mode batch asks for 88 * 768 = 67584 bytes.
    const uint64_t bytes = static_cast<uint64_t>(chunkStride) * maxVertices;
    // Indices take two bytes each, so half the byte limit is the most that fits.
    if (bytes > maxChunkBytes || maxIndices > maxChunkBytes / 2)
    {
        m_Device.LogF("DynamicVBO.GetChunk refused stride=%u vertices=%u indices=%u", chunkStride, maxVertices, maxIndices);
        chunk.Reset();
        return false;
    }
    // At least one element is allocated, so the vertex pointer is not null even for an empty
    // request. The same vectors serve each chunk, so a new chunk overwrites the previous one and
    // can invalidate its pointers.
    vertices.assign(bytes ? bytes : 1, 0);
    indices.assign(maxIndices ? maxIndices : 1, 0);
    stride = chunkStride;
    topology = chunkTopology;
    // The counts stay at zero until ReleaseChunk reports what was really written.
    vertexCount = indexCount = 0;
    chunk.vertexData = vertices.data();
    chunk.indexData = maxIndices ? indices.data() : nullptr;
    // A handle of this frame, as the real buffers give.
    chunk.id = TakeChunkId();
    chunk.frame = GetCurrentFrame();
    m_Device.LogF("DynamicVBO.GetChunk stride=%u vertices=%u indices=%u topology=%d", chunkStride, maxVertices, maxIndices, chunkTopology);
    return true;
}

// Stores the used counts that DrawChunk reads afterwards. The handle is not looked at, because
// there is just one chunk.
void LoggingDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle&, uint32_t usedVertices, uint32_t usedIndices)
{
    vertexCount = usedVertices;
    indexCount = usedIndices;
    m_Device.LogF("DynamicVBO.ReleaseChunk vertices=%u indices=%u", usedVertices, usedIndices);
}

void LoggingDynamicVBO::DrawChunk(const DynamicVBOChunkHandle&, const ChannelAssignments& assignments, uint32_t channelMask, VertexDeclaration*,
                                  const DynamicVBODrawParams*, int)
{
    // Indexed quads were written as triangles; a quad chunk without indices is still quads.
    const GfxPrimitiveType drawn = topology == kPrimitiveQuads && indexCount ? kPrimitiveTriangles : topology;
    // With indices the primitives are counted from them, otherwise from the vertices: 8 quad
    // vertices with 12 indices count as triangles from 12, without indices as quads from 8.
    const uint32_t n = indexCount ? indexCount : vertexCount;
    m_Device.GetFrameStats().AddDrawRange(true, GetPrimitiveCount(static_cast<int>(n), drawn), static_cast<int>(vertexCount), 1);
    m_Device.LogF("DynamicVBO.DrawChunk vertices=%u indices=%u topology=%d channels=0x%x inputs=0x%x", vertexCount, indexCount, drawn,
                     channelMask, assignments.inputMask);
}

void LoggingDynamicVBO::NewFrame(uint16_t frame) { m_Device.LogF("DynamicVBO.NewFrame %u", frame); }

// ---------------------------------------------------------------- device

void LoggingGfxDevice::LogF(const char* format, ...)
{
    // Leaving before the formatting keeps calls cheap while recording is off.
    if (!recording)
        return;
    // A line is cut at 511 characters.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    log.push_back(buffer);
}

// Sets up a back buffer with colour and depth and makes it the active target, so the target
// getters have an answer before the first SetRenderTargets.
LoggingGfxDevice::LoggingGfxDevice()
{
    m_Renderer = kGfxRendererNull;
    m_BackBufferColor = AllocRenderSurface(true);
    m_BackBufferDepth = AllocRenderSurface(false);
    m_BackBufferColor->backBuffer = m_BackBufferDepth->backBuffer = true;
    m_Targets.color[0] = m_BackBufferColor;
    m_Targets.depth = m_BackBufferDepth;
    m_Targets.colorCount = 1;
}

// The release calls are made here, not left to a base destructor, because virtual calls from there
// would no longer reach this class's overrides.
LoggingGfxDevice::~LoggingGfxDevice()
{
    // Geometry jobs may still be writing into buffer memory, so they must finish before anything
    // is freed.
    WaitOnAllGeometryJobs();
    ReleaseSharedResources();
    ReleaseDynamicVBO();
    DeallocRenderSurface(m_BackBufferColor);
    DeallocRenderSurface(m_BackBufferDepth);
    // The interned states are freed last; pointers returned by the Create...State methods are
    // invalid from here on.
    for (auto* s : m_BlendStates) delete s;
    for (auto* s : m_DepthStates) delete s;
    for (auto* s : m_StencilStates) delete s;
    for (auto* s : m_RasterStates) delete s;
}

// Returns copies of the lines for one operation, in call order; they survive ClearLog. The name
// must be followed by a space or the end of the line, so "UploadTexture" does not match
// "UploadTexture2D id=1". Refused calls match as well, since "refused" comes after the name.
std::vector<std::string> LoggingGfxDevice::Calls(const std::string& operation) const
{
    std::vector<std::string> r;
    for (const std::string& line : log)
        if (line.compare(0, operation.size(), operation) == 0 && (line.size() == operation.size() || line[operation.size()] == ' '))
            r.push_back(line);
    return r;
}

void LoggingGfxDevice::Clear(uint32_t flags, const ColorRGBAf& c, float depth, int stencil)
{
    LogF("Clear flags=%u color=%g,%g,%g,%g depth=%g stencil=%d", flags, c.r, c.g, c.b, c.a, depth, stencil);
}

// Creating a state writes no log line. Equal descriptions return the same pointer, so the address
// logged by the matching Set call identifies the state within a run.
DeviceBlendState* LoggingGfxDevice::CreateBlendState(const GfxBlendState& s) { return Intern(m_BlendStates, s); }
DeviceDepthState* LoggingGfxDevice::CreateDepthState(const GfxDepthState& s) { return Intern(m_DepthStates, s); }
DeviceStencilState* LoggingGfxDevice::CreateStencilState(const GfxStencilState& s) { return Intern(m_StencilStates, s); }
DeviceRasterState* LoggingGfxDevice::CreateRasterState(const GfxRasterState& s) { return Intern(m_RasterStates, s); }
void LoggingGfxDevice::SetBlendState(const DeviceBlendState* s) { LogF("SetBlendState %p", static_cast<const void*>(s)); }
// Logs the values in effect, not just those of the state: a forced cull mode other than -1
// replaces the state's own, and the global biases are added. A state bias of 1 with a global bias
// of 0.5 is logged as 1.5. A null state counts as cull -1 with no bias of its own.
void LoggingGfxDevice::SetRasterState(const DeviceRasterState* s)
{
    const int cull = m_ForceCullMode != -1 ? m_ForceCullMode : (s ? s->source.cullMode : -1);
    LogF("SetRasterState cull=%d bias=%g slope=%g", cull, (s ? s->source.depthBias : 0) + m_GlobalDepthBias,
            (s ? s->source.slopeScaledDepthBias : 0) + m_GlobalSlopeDepthBias);
}
void LoggingGfxDevice::SetDepthState(const DeviceDepthState* s) { LogF("SetDepthState %p", static_cast<const void*>(s)); }
void LoggingGfxDevice::SetStencilState(const DeviceStencilState* s, int ref) { LogF("SetStencilState %p ref=%d", static_cast<const void*>(s), ref); }
void LoggingGfxDevice::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    LogF("SetSRGBWrite %d", enable);
}
void LoggingGfxDevice::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    LogF("SetUserBackfaceMode %d", enable);
}
// Takes effect at the next SetRasterState; the state already set is not logged again. -1 ends the
// forcing.
void LoggingGfxDevice::SetForceCullMode(int cullMode)
{
    m_ForceCullMode = cullMode;
    LogF("SetForceCullMode %d", cullMode);
}
void LoggingGfxDevice::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    LogF("SetWireframe %d", wire);
}
void LoggingGfxDevice::SetInvertWinding(bool invert) { LogF("SetInvertWinding %d", invert); }
void LoggingGfxDevice::SetViewport(const RectInt& r)
{
    m_Viewport = r;
    LogF("SetViewport %d,%d %dx%d", r.x, r.y, r.width, r.height);
}
// Setting a rectangle also switches the scissor on.
void LoggingGfxDevice::SetScissorRect(const RectInt& r)
{
    m_Scissor = r;
    m_ScissorEnabled = true;
    LogF("SetScissorRect %d,%d %dx%d", r.x, r.y, r.width, r.height);
}
// The rectangle is kept, so GetScissorRect still returns the last one set.
void LoggingGfxDevice::DisableScissor()
{
    m_ScissorEnabled = false;
    Log("DisableScissor");
}
// Returns early so that no strings are built while recording is off. Each texture is formatted
// separately and appended, so the 511-character limit applies to one entry and not to the whole
// line.
void LoggingGfxDevice::SetTextures(ShaderStage stage, int count, const GfxTextureParam* t)
{
    if (!recording)
        return;
    std::string line = Fmt("SetTextures stage=%d count=%d", stage, count);
    for (int i = 0; i < count; ++i)
        line += Fmt(" [unit=%d id=%d sampler=%d]", t[i].unit, t[i].textureID, t[i].samplerUnit);
    Log(line);
}
void LoggingGfxDevice::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int aniso, float mipBias, bool, int,
                                        int shadowSamplingMode)
{
    // 2 is the default argument of the declaration, so the shadow field shows up just when a
    // caller passes another mode.
    if (shadowSamplingMode != 2)
        LogF("SetTextureParams id=%d dim=%d filter=%d wrap=%d aniso=%d bias=%g shadow=%d", texture, dim, filter, wrap, aniso, mipBias, shadowSamplingMode);
    else
        LogF("SetTextureParams id=%d dim=%d filter=%d wrap=%d aniso=%d bias=%g", texture, dim, filter, wrap, aniso, mipBias);
}
void LoggingGfxDevice::ApplyShaderProperties(const ShaderPropertySheet&) { Log("ApplyShaderProperties"); }
void LoggingGfxDevice::SetShadersThreadable(GpuProgram* const*, const GpuProgramParameters* const*, const uint8_t* const*) { Log("SetShadersThreadable"); }
bool LoggingGfxDevice::IsShaderActive(ShaderStage) const { return false; }
void LoggingGfxDevice::DestroyGpuProgramParameters(GpuProgramParameters* params) { DestroyProgramParameters(params); }

// The new buffer has no bytes yet, so BeginBufferWrite refuses it until UpdateBuffer gives it a
// size. RegisterBuffer is paired with UnregisterBuffer in DeleteBuffer.
IndexBuffer* LoggingGfxDevice::CreateIndexBuffer()
{
    LoggingIndexBuffer* b = new LoggingIndexBuffer;
    RegisterBuffer(b);
    Log("CreateIndexBuffer");
    return b;
}

VertexBuffer* LoggingGfxDevice::CreateVertexBuffer()
{
    LoggingVertexBuffer* b = new LoggingVertexBuffer;
    RegisterBuffer(b);
    Log("CreateVertexBuffer");
    return b;
}

// Replaces the whole contents. Without data the buffer is filled with zeros at the new size, which
// is how it is reserved for later writes. The vector may move, so pointers from an earlier
// BeginBufferWrite must not be used afterwards.
void LoggingGfxDevice::UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    LoggingBuffer* b = Bytes(buffer);
    if (!b)
        return;
    buffer->usage = usage;
    buffer->size = size;
    b->bytes.assign(size, 0);
    if (data && size)
        std::memcpy(b->bytes.data(), data, size);
    ++b->updates;
    // Data is logged as 1 or 0 instead of an address, which keeps the line the same from run to
    // run.
    LogF("UpdateBuffer %s usage=%d mode=%d size=%zu data=%d", buffer->target == GfxBuffer::kIndex ? "index" : "vertex", usage, mode, size,
            data ? 1 : 0);
}

// Returns a pointer straight into the stored bytes, so what the caller writes is in the buffer at
// once.
void* LoggingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    LoggingBuffer* b = Bytes(buffer);
    if (!b)
        return nullptr;
    // A size of 0 means the rest of the buffer: with 100 bytes and offset 40 that is 60. At offset
    // 100 nothing is left, and the check below refuses the call.
    if (size == 0)
        size = b->bytes.size() > offset ? b->bytes.size() - offset : 0;
    // A range past the buffer is refused, as a mapping would be; growing here would
    // move memory that earlier mappings of the same buffer still write to.
    if (size == 0 || offset > b->bytes.size() || size > b->bytes.size() - offset)
    {
        LogF("BeginBufferWrite refused offset=%zu size=%zu", offset, size);
        return nullptr;
    }
    LogF("BeginBufferWrite offset=%zu size=%zu", offset, size);
    return b->bytes.data() + offset;
}

// There is nothing to copy back or unmap; the byte count is just logged.
void LoggingGfxDevice::EndBufferWrite(GfxBuffer*, size_t bytesWritten) { LogF("EndBufferWrite %zu", bytesWritten); }

void LoggingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    // Unregistering has to come first, while the object still exists. The delete then goes through
    // the complete class, chosen by target as in Bytes.
    UnregisterBuffer(buffer);
    Log("DeleteBuffer");
    if (buffer->target == GfxBuffer::kIndex)
        delete static_cast<LoggingIndexBuffer*>(static_cast<IndexBuffer*>(buffer));
    else
        delete static_cast<LoggingVertexBuffer*>(static_cast<VertexBuffer*>(buffer));
}

// Writes one line per range, so a call with no ranges leaves no line. The stride logged is that of
// the first stream.
void LoggingGfxDevice::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                                   int rangeCount, VertexDeclaration*, const ChannelAssignments& channels)
{
    BeforeDrawCall();
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& r = ranges[i];
        const int n = static_cast<int>(indexBuffer ? r.indexCount : r.vertexCount);
        // The flag is true for the first range alone, which marks where a new draw call starts.
        m_FrameStats.AddDrawRange(i == 0, GetPrimitiveCount(n, r.topology), static_cast<int>(r.vertexCount), static_cast<int>(r.instanceCount));
        LogF("DrawBuffers range=%d topology=%d indexed=%d indices=%u vertices=%u streams=%d stride=%u inputs=0x%x", i, r.topology,
                indexBuffer ? 1 : 0, r.indexCount, r.vertexCount, streamCount, streamCount ? streams[0].stride : 0, channels.inputMask);
    }
    AfterDrawCall();
}

// Keeps a copy of the setup for the target getters; the surfaces in it are not owned through that
// copy.
void LoggingGfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    m_Targets = setup;
    ++m_FrameStats.renderTargetSwitches;
    LogF("SetRenderTargets colors=%d mip=%d face=%d", setup.colorCount, setup.mipLevel, setup.cubemapFace);
}
void LoggingGfxDevice::ResolveColorSurface(GfxRenderSurface*, GfxRenderSurface*) { Log("ResolveColorSurface"); }
void LoggingGfxDevice::DiscardContents(GfxRenderSurface*&) { Log("DiscardContents"); }
// Allocates nothing. A negative format is reported as failure, so callers can go through their
// error path.
bool LoggingGfxDevice::CreateColorRenderSurfacePlatform(GfxRenderSurface* s, int format)
{
    LogF("CreateColorRenderSurfacePlatform %dx%d format=%d", s->width, s->height, format);
    return format >= 0;
}
bool LoggingGfxDevice::CreateDepthRenderSurfacePlatform(GfxRenderSurface* s, int format)
{
    LogF("CreateDepthRenderSurfacePlatform %dx%d format=%d", s->width, s->height, format);
    return format >= 0;
}
void LoggingGfxDevice::DestroyRenderSurfacePlatform(GfxRenderSurface*) { Log("DestroyRenderSurfacePlatform"); }
void LoggingGfxDevice::SetRenderSurfaceStoreAction(GfxRenderSurface*, int action, uint32_t) { LogF("SetRenderSurfaceStoreAction %d", action); }

// The pixels are not kept, so an upload can be checked by its logged parameters but not read back.
void LoggingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t*, size_t size, int width, int height, int format, int mips,
                                       uint32_t, int)
{
    LogF("UploadTexture2D id=%d %dx%d format=%d mips=%d size=%zu", texture, width, height, format, mips, size);
}
void LoggingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t*, size_t, int mip, int x, int y, int width, int height, int, int)
{
    LogF("UploadTextureSubData2D id=%d mip=%d %d,%d %dx%d", texture, mip, x, y, width, height);
}
void LoggingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t*, size_t, size_t, int size, int format, int mips, uint32_t, int)
{
    LogF("UploadTextureCube id=%d size=%d format=%d mips=%d", texture, size, format, mips);
}
void LoggingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t*, size_t, int width, int height, int depth, int format, int mips, uint32_t)
{
    LogF("UploadTexture3D id=%d %dx%dx%d format=%d mips=%d", texture, width, height, depth, format, mips);
}
void LoggingGfxDevice::DeleteTexture(TextureID texture) { LogF("DeleteTexture id=%d", texture); }

void LoggingGfxDevice::BeginFrame()
{
    m_InsideFrame = true;
    Log("BeginFrame");
}
void LoggingGfxDevice::EndFrame()
{
    m_InsideFrame = false;
    Log("EndFrame");
}
void LoggingGfxDevice::PresentBackBuffer() { Log("PresentBackBuffer"); }
void LoggingGfxDevice::FinishCommands() { Log("FinishCommands"); }
bool LoggingGfxDevice::CaptureScreenshot(int, int, int width, int height, uint8_t* rgba32)
{
    // Gives the caller a defined, all-zero image: 64 by 32 pixels clear 8192 bytes. The cast
    // widens the product before it can overflow an int.
    if (rgba32)
        std::memset(rgba32, 0, static_cast<size_t>(width) * height * 4);
    LogF("CaptureScreenshot %dx%d", width, height);
    return true;
}
// Reports failure and leaves the image untouched, unlike CaptureScreenshot, which succeeds.
bool LoggingGfxDevice::ReadbackImage(void*, int, int, int width, int height, int, int)
{
    LogF("ReadbackImage %dx%d", width, height);
    return false;
}
void LoggingGfxDevice::GrabIntoRenderTexture(GfxRenderSurface*, GfxRenderSurface*, int, int, int width, int height)
{
    LogF("GrabIntoRenderTexture %dx%d", width, height);
}
// Writes no line, so a draw shows up in the log through its range lines alone.
void LoggingGfxDevice::BeforeDrawCall() {}
void LoggingGfxDevice::RecreateDeviceState() { Log("RecreateDeviceState"); }
// The base class does the actual work; the line is written first, so it precedes whatever the base
// logs.
void LoggingGfxDevice::BeginPluginRendering()
{
    Log("BeginPluginRendering");
    GfxDevice::BeginPluginRendering();
}
void LoggingGfxDevice::EndPluginRendering()
{
    Log("EndPluginRendering");
    GfxDevice::EndPluginRendering();
}
// GetLoggingDynamicVBO relies on this exact type for its cast.
DynamicVBO* LoggingGfxDevice::CreateDynamicVBO() { return new LoggingDynamicVBO(*this); }
