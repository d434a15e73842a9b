#pragma once
// Recorded rendering commands replayed at fixed points of a camera's or a
// light's render (the events). The commands live in one byte stream: a 32-bit
// code at a 4-byte boundary, then its record (at an 8-byte boundary when it
// holds pointers or matrices), then any values that follow it. Each event first
// prepares every buffer of its list (references resolved, temporaries taken),
// then executes them in the same order. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/Objects/BaseObject.h"

class Camera;
class RenderNodeQueue;
class RenderTexture;
class Texture;
struct PassRenderContext;

extern const char* const kUnknownCommandMessage;          // "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s"
extern const char* const kInvalidDrawRendererPassMessage; // "RenderingCommandBuffer: invalid pass index %i in DrawRenderer"
extern const char* const kInvalidDrawMeshPassMessage;
extern const char* const kInvalidDrawProceduralPassMessage;
extern const char* const kBuiltinTargetNotFoundMessage;
extern const char* const kTemporaryNotFoundMessage;

enum RenderCommandCode : int32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh,
    kRenderCommandDrawProcedural,
    kRenderCommandDrawProceduralIndirect,
    kRenderCommandSetRenderTarget,
    kRenderCommandSetRenderTargets,
    kRenderCommandBlit,
    kRenderCommandClearTarget,
    kRenderCommandGetTemporaryTarget,
    kRenderCommandReleaseTemporaryTarget,
    kRenderCommandSetGlobalFloat,
    kRenderCommandSetGlobalVector,
    kRenderCommandSetGlobalMatrix,
    kRenderCommandSetGlobalTexture,
    kRenderCommandSetGlobalFloatArray,
    kRenderCommandSetGlobalVectorArray,
    kRenderCommandSetGlobalMatrixArray,
    kRenderCommandSetShadowSamplingMode,
    kRenderCommandIssuePluginEvent,
    kRenderCommandCount,
};

// A render target: an object by instance ID, the active target (type 1), a built-in
// slot of the camera's render loop (2..15), or a temporary by property name.
struct TargetRef
{
    int32_t instanceID = 0;
    int32_t type = 0;
    int32_t nameID = -1;
    static TargetRef Object(InstanceID id) { return TargetRef{id, 0, -1}; }
    static TargetRef Active() { return TargetRef{0, 1, -1}; }
    static TargetRef Builtin(int slot) { return TargetRef{0, slot, -1}; }
    static TargetRef Temporary(int32_t name) { return TargetRef{0, 0, name}; }
};

// Made with ORVAN_NEW(RenderingCommandBuffer, kMemRenderer)(), freed by its last Release.
class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    RenderingCommandBuffer();
    RenderingCommandBuffer(const RenderingCommandBuffer& other);
    ~RenderingCommandBuffer() override;

    // ---- recording
    void DrawRenderer(InstanceID renderer, InstanceID material, int subMesh, int pass);
    void DrawMesh(const Matrix4x4f& matrix, InstanceID mesh, InstanceID material, int subMesh, int pass);
    // Geometry made by the shader alone: vertexCount vertices of the topology, instanceCount times.
    void DrawProcedural(const Matrix4x4f& matrix, InstanceID material, int pass, int topology, int vertexCount, int instanceCount);
    void SetRenderTarget(const TargetRef& target, int mipLevel = 0, int cubeFace = -1, int depthSlice = 0);
    // Several colour targets (1 to 8; more are dropped) with one depth target.
    void SetRenderTargets(int colorCount, const TargetRef* colors, const TargetRef& depth, int mipLevel = 0, int cubeFace = -1, int depthSlice = 0);
    void Blit(const TargetRef& source, const TargetRef& destination, InstanceID material = 0, int pass = -1);
    void ClearRenderTarget(uint32_t flags, const ColorRGBAf& color, float depth, int stencil);
    void GetTemporaryTarget(int32_t name, int width, int height, int depthFormat, int colorFormat, int filterMode, int readWrite, int antiAliasing);
    void ReleaseTemporaryTarget(int32_t name);
    void SetGlobalFloat(int32_t name, float value);
    void SetGlobalVector(int32_t name, const Vector4f& value);
    void SetGlobalMatrix(int32_t name, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t name, const TargetRef& texture);
    void SetGlobalFloatArray(int32_t name, const float* values, int count);
    void SetGlobalVectorArray(int32_t name, const Vector4f* values, int count);
    void SetGlobalMatrixArray(int32_t name, const Matrix4x4f* values, int count);
    void SetShadowSamplingMode(const TargetRef& shadowMap, int mode);
    typedef void (*PluginEventFunc)(int eventID);
    void IssuePluginEvent(PluginEventFunc callback, int eventID);
    // A code with no record, for a stream written elsewhere (and for tests of damaged streams).
    void AppendRawCode(int32_t code);
    void Clear();

    // ---- replay
    void Prepare(PassRenderContext& context, RenderNodeQueue& queue);
    void Execute(PassRenderContext& context, RenderNodeQueue& queue);
    void ExecuteGlobalState(PassRenderContext& context, RenderTexture* shadowMap);
    void ReleaseTemporaries();
    bool ResolveTarget(int type, int32_t nameID, const char* label, Texture*& inOut) const;

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    size_t GetStreamSize() const { return m_Stream.size(); }
    uint32_t GetDrawNodeCount() const { return m_DrawNodeCount; }
    bool HasGlobalState() const { return m_HasGlobalState; }
    size_t GetTemporaryCount() const { return m_Temporaries.size(); }

private:
    template <class Record>
    Record& Append(int32_t code, size_t extraBytes = 0);
    void Walk(PassRenderContext& context, RenderNodeQueue* queue, int mode, RenderTexture* shadowMap);

    std::vector<uint8_t> m_Stream;
    uint32_t m_DrawNodeCount = 0;
    bool m_HasGlobalState = false;
    std::vector<std::pair<int32_t, RenderTexture*>> m_Temporaries;
    RenderTexture* m_BuiltinTargets[16] = {};
    std::string m_Name;
};

// One list of buffers per event; each list holds one reference to each of its buffers.
class CommandBufferEventLists
{
public:
    explicit CommandBufferEventLists(int eventCount);
    ~CommandBufferEventLists() { Release(); }
    CommandBufferEventLists(const CommandBufferEventLists&) = delete;
    CommandBufferEventLists& operator=(const CommandBufferEventLists&) = delete;

    void Add(int event, RenderingCommandBuffer* buffer);   // takes a reference
    bool Remove(int event, RenderingCommandBuffer* buffer);
    const std::vector<RenderingCommandBuffer*>& Get(int event) const;
    int GetEventCount() const { return static_cast<int>(m_Lists.size()); }
    // The destination lists the very buffers; the source keeps private copies.
    void CopyFrom(CommandBufferEventLists& source);
    void Release();

    void PrepareEvent(int event, PassRenderContext& context, RenderNodeQueue& queue);
    void ExecuteEvent(int event, PassRenderContext& context, RenderNodeQueue& queue);
    void ExecuteEventGlobalState(int event, PassRenderContext& context, RenderTexture* shadowMap);
    void ReleaseEventTemporaries();

private:
    std::vector<std::vector<RenderingCommandBuffer*>> m_Lists;
};

enum { kCameraEventCount = 23, kLightEventCount = 4 };

// The event lists of a camera or a light (by the component's instance ID), made on first use.
CommandBufferEventLists& GetCameraCommandBuffers(InstanceID camera);
CommandBufferEventLists& GetLightCommandBuffers(InstanceID light);
CommandBufferEventLists* FindCameraCommandBuffers(InstanceID camera);
CommandBufferEventLists* FindLightCommandBuffers(InstanceID light);
void ForgetCommandBuffers(InstanceID owner);
void ForgetAllCommandBuffers();

// Prepare and execute a camera's event with a fresh node queue; the camera's render
// end (event 20) then returns every temporary of its buffers and of the lights'.
void RunCameraCommandBufferEvent(Camera& camera, int event);
// A light's event, with the queue the shadow code hands over (may be empty).
void RunLightCommandBufferEvent(InstanceID light, int event, PassRenderContext& context, RenderNodeQueue& queue);
