/*
 * Declares a graphics device that draws nothing and makes its work visible as log lines, counters
 * and plain memory. The device creates the dynamic VBO, which logs and counts through a reference
 * back to it, and it holds the declaration cache as a member. Buffers combine an engine buffer
 * type with a byte vector, so callers can inspect uploads after the fact. Much of the state is
 * public on purpose of use: callers read the log, the last chunk and the cache counters directly,
 * and may change the recording switch and the chunk limit.
 */
#pragma once
// A device with no graphics API behind it that records every call it gets,
// one line each ("DrawBuffers ranges=1 indices=6 ..."). Buffers keep their
// bytes in memory so callers can read back what was uploaded. The base
// device's services run against it unchanged; later devices (a recording
// device, a real back end) are checked against the same log.
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// The storage half of both buffer types. It has no virtual destructor, so a buffer must not be
// deleted through a LoggingBuffer pointer.
class LoggingBuffer
{
public:
    // Its size is the size of the last UpdateBuffer. BeginBufferWrite returns pointers into this
    // vector, so resizing it can leave them dangling.
    std::vector<uint8_t> bytes;
    // Counts UpdateBuffer calls; writes through BeginBufferWrite are not included.
    int updates = 0;
};
// Two unrelated bases: the engine handles the buffer through the first, the logging code reaches
// the bytes through the second. The two base pointers can differ in address, so converting between
// them needs a cast through this class.
class LoggingVertexBuffer : public VertexBuffer, public LoggingBuffer
{
};
class LoggingIndexBuffer : public IndexBuffer, public LoggingBuffer
{
};

class LoggingVertexDeclaration : public VertexDeclaration
{
public:
    explicit LoggingVertexDeclaration(const ChannelLayout& l) : layout(l) {}
    // A copy of the layout, so the declaration does not depend on the caller's object staying
    // alive.
    ChannelLayout layout;
};

// Adds counters to the shared cache. The base class decides when a declaration is needed, and
// these overrides build and free it.
class LoggingVertexDeclarationCache : public VertexDeclarationCache
{
public:
    // The clearing must happen in this destructor: once the base destructor runs, a virtual call
    // no longer reaches DestroyVertexDeclaration of this class, and the counter would miss the
    // declarations.
    ~LoggingVertexDeclarationCache() override { ClearDeclarations(); }
    // Atomic, so the counts stay right if declarations are created or destroyed on several
    // threads.
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};

protected:
    VertexDeclaration* CreateVertexDeclaration(const ChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// The dynamic VBO holds a reference to the device, and the device's inline code names the dynamic
// VBO, so one of them has to be declared ahead.
class LoggingGfxDevice;

// Chunks in plain memory; drawing a chunk is logged and counted like a draw.
class LoggingDynamicVBO : public DynamicVBO
{
public:
    // The device must outlive this object, as each call logs through the reference.
    explicit LoggingDynamicVBO(LoggingGfxDevice& device) : m_Device(device) {}
    // Returns false and resets the handle when the request exceeds maxChunkBytes. On success the
    // memory is zeroed and ready to be written.
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk) override;
    // Must come before DrawChunk, which takes its counts from here.
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& assignments, uint32_t channelMask, VertexDeclaration* declaration,
                   const DynamicVBODrawParams* drawParams, int drawParamCount) override;
    void NewFrame(uint16_t frame) override;

    // What the last released chunk held (the chunk's memory stays until the next GetChunk).
    std::vector<uint8_t> vertices;
    // 16-bit indices, so a chunk can address vertices 0 to 65535.
    std::vector<uint16_t> indices;
    uint32_t stride = 0;
    // Vertices and indices in use, as told by the last ReleaseChunk; both are zero between
    // GetChunk and the release.
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    // 16777216 bytes for vertices, and half that number, 8388608, for indices. Lowering it makes
    // GetChunk refuse requests, which lets callers see how they cope with that.
    uint32_t maxChunkBytes = 1u << 24;

private:
    LoggingGfxDevice& m_Device;
};

// Combines the log with the few values its getters must return. Setters store the value and log
// it, so a getter reflects the last call even while recording is off.
class LoggingGfxDevice : public GfxThreadableDevice
{
public:
    LoggingGfxDevice();
    ~LoggingGfxDevice() override;

    // The log, and a filter of it by the operation name each line starts with.
    std::vector<std::string> log;
    // Matches whole operation names, not just prefixes, and returns copies.
    std::vector<std::string> Calls(const std::string& operation) const;
    // Empties the lines and nothing else: the device state, the frame statistics and the recording
    // switch stay as they are.
    void ClearLog() { log.clear(); }
    // The caller builds the string even while recording is off, so lines with values are better
    // sent through LogF.
    void Log(const std::string& line)
    {
        if (recording)
            log.push_back(line);
    }
    // Formats only while recording.
    void LogF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Off: the device keeps working but writes no log (a device that runs for long).
    bool recording = true;

    // As a member it is destroyed after the device's destructor body, so declarations remain valid
    // while the shared resources and the dynamic VBO are released.
    LoggingVertexDeclarationCache declarations;
    // The static cast is valid because CreateDynamicVBO of this class returns a LoggingDynamicVBO.
    LoggingDynamicVBO* GetLoggingDynamicVBO() { return static_cast<LoggingDynamicVBO*>(&GetDynamicVBO()); }

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetInvertWinding(bool invert) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    // Still returns the last rectangle after DisableScissor; IsScissorEnabled tells whether it
    // applies.
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(ShaderStage stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap,
                          int colorSpace, int shadowSamplingMode = 2) override;
    void ApplyShaderProperties(const ShaderPropertySheet& sheet) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* paramsBuffer) override;
    bool IsShaderActive(ShaderStage stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* params) override;

    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    // Sets the buffer's size and contents anew; data may be null to get zeros.
    void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    // Returns null for a range outside the buffer, so callers must check the result before
    // writing.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    // Not logged itself; the created counter shows whether a request led to a new declaration.
    VertexDeclaration* GetVertexDeclaration(const ChannelLayout& layout) override { return declarations.GetVertexDeclaration(layout); }
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration, const ChannelAssignments& channels) override;

    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(GfxRenderSurface* source, GfxRenderSurface* destination) override;
    void DiscardContents(GfxRenderSurface*& surface) override;
    // An index outside 0-7 gives null instead of reading past the array. The index is not compared
    // with colorCount, so a slot beyond the count returns whatever the setup holds there.
    GfxRenderSurface* GetActiveRenderColorSurface(int index) const override { return index >= 0 && index < 8 ? m_Targets.color[index] : nullptr; }
    GfxRenderSurface* GetActiveRenderDepthSurface() const override { return m_Targets.depth; }
    int GetActiveRenderTargetCount() const override { return m_Targets.colorCount; }
    // Colour and depth surfaces use the same plain record, so the argument makes no difference.
    size_t GetRenderSurfaceRecordSize(bool) const override { return sizeof(GfxRenderSurface); }
    // The result depends on the format alone: zero or more succeeds, a negative one fails.
    bool CreateColorRenderSurfacePlatform(GfxRenderSurface* surface, int colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(GfxRenderSurface* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(GfxRenderSurface* surface) override;
    void SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int action, uint32_t flags) override;

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height, int format,
                                int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int cubeSize, int format, int mipCount,
                           uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount,
                         uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    // There is no real device that could be lost or busy, so rendering can go ahead at any time.
    bool IsReadyToRender() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    bool IsValidState() override { return true; }
    void FinishCommands() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(void* image, int x, int y, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(GfxRenderSurface* color, GfxRenderSurface* depth, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void RecreateDeviceState() override;
    void BeginPluginRendering() override;
    void EndPluginRendering() override;
    DynamicVBO* CreateDynamicVBO() override;

private:
    // Starts as the device's own back buffer and is replaced as a whole by SetRenderTargets.
    RenderTargetSetup m_Targets;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    // These four lists own their objects. Entries are added when a new description is seen and
    // freed in the destructor, so the lists grow with the number of distinct states and not with
    // the number of calls.
    std::vector<DeviceBlendState*> m_BlendStates;
    std::vector<DeviceDepthState*> m_DepthStates;
    std::vector<DeviceStencilState*> m_StencilStates;
    std::vector<DeviceRasterState*> m_RasterStates;
};
