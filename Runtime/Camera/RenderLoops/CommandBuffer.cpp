/*
 * Records rendering commands as a flat byte stream of codes and plain records, and replays that
 * stream at camera and light events. The recording methods append through one template, and a
 * single walk reads the stream back in one of three modes: prepare turns instance IDs into
 * pointers and queue nodes written into the records, execute issues the work, and a reduced mode
 * applies just the shader properties. Prepare has to run before execute, with the same node queue,
 * because execute reads what prepare stored. Event lists hold counted references to buffers and
 * are found through two maps keyed by camera or light ID. Temporary render textures are taken from
 * the pool during prepare and stay with their buffer until the camera's last event releases them.
 */
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Argument order and types have to match the FormatString calls in Walk: the code that could not
// be read, the code handled before it, then the buffer's name.
const char* const kUnknownCommandMessage = "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s";
const char* const kInvalidDrawRendererPassMessage = "RenderingCommandBuffer: invalid pass index %i in DrawRenderer";
const char* const kInvalidDrawMeshPassMessage = "RenderingCommandBuffer: invalid pass index %i in DrawMesh";
const char* const kInvalidDrawProceduralPassMessage = "RenderingCommandBuffer: invalid pass index %i in DrawProcedural";
const char* const kBuiltinTargetNotFoundMessage = "CommandBuffer: built-in render texture type %i not found while executing %s (%s)";
const char* const kTemporaryNotFoundMessage = "CommandBuffer: temporary render texture %s not found while executing %s (%s)";

namespace
{
    // The record structs are laid directly over bytes of the stream. Append clears them with
    // memset and a growing stream moves them as raw bytes, so members must stay plain data.
    // Recording fills in IDs and numbers; node indices and object pointers are written later by
    // the walk, which is why a replay modifies the stream.
    struct DrawRendererRecord
    {
        int32_t renderer, material;
        int16_t subMesh, pass;
        Shader* shader;
        void* materialData;
        int32_t node;
    };
    // blockSize is the byte length of a property block placed right after the record. DrawMesh
    // leaves it at the zero Append wrote, so the walk then skips nothing.
    struct DrawMeshRecord
    {
        float matrix[16];
        int32_t mesh, material;
        int16_t subMesh, pass;
        int32_t blockSize;
        Shader* shader;
        void* materialData;
        int32_t node;
    };
    struct DrawProceduralRecord
    {
        float matrix[16];
        int32_t material, pass, topology, vertexCount, instanceCount, blockSize;
        Shader* shader;
        void* materialData;
    };
    // texture receives the object behind target's instance ID during prepare. Execute offers it to
    // ResolveTarget, which keeps or replaces it depending on the target's type and name.
    struct SetRenderTargetRecord
    {
        TargetRef target;
        int32_t mipLevel, cubeFace, depthSlice;
        RenderTexture* texture;
    };
    // The arrays hold eight colour targets, the same limit the recorder and the walk clamp count
    // to. The surfaces are looked up during execute, once the textures are resolved.
    struct SetRenderTargetsRecord
    {
        int32_t count;
        int32_t colorIDs[8], colorTypes[8], colorNames[8];
        int32_t depthID, depthType, depthName;
        int32_t mipLevel, cubeFace, depthSlice;
        RenderTexture* colors[8];
        RenderTexture* depth;
        GfxRenderSurface* colorSurfaces[8];
        GfxRenderSurface* depthSurface;
    };
    struct BlitRecord
    {
        TargetRef source, destination;
        int32_t material;
        int16_t pass;
        Texture* sourceTexture;
        RenderTexture* destinationTexture;
        Shader* shader;
        void* materialData;
    };
    struct ClearRecord
    {
        float color[4];
        int32_t flags;
        float depth;
        int32_t stencil;
    };
    struct GetTemporaryRecord
    {
        int32_t name, width, height, colorFormat, depthFormat, filterMode, readWrite, antiAliasing;
        void* texture;
    };
    struct NameRecord
    {
        int32_t name;
    };
    struct FloatRecord
    {
        int32_t name;
        float value;
    };
    struct VectorRecord
    {
        int32_t name;
        float value[4];
    };
    struct MatrixRecord
    {
        int32_t name;
        float value[16];
        void* alignAsPointer;   // matrices begin on 8 bytes
    };
    struct TextureRecord
    {
        int32_t name;
        TargetRef texture;
        Texture* prepared;
    };
    // Header of a variable-length command: count elements follow immediately, 8 bytes after the
    // start of the record. The element size is not stored; it follows from the command code.
    struct ArrayRecord
    {
        int32_t name, count;
    };
    struct ShadowSamplingRecord
    {
        TargetRef target;
        int32_t mode;
        RenderTexture* prepared;
    };
    struct PluginRecord
    {
        RenderingCommandBuffer::PluginEventFunc callback;
        int32_t eventID;
    };

    // Size and alignment of a command's record, which the walk needs to step over a command. Size
    // 0 means that no record is known for the code.
    struct CommandLayout
    {
        size_t size;
        bool align8;
    };
    // Each size must belong to the same struct the recording method passes to Append. Append
    // advances by sizeof(Record) and the walk by this size, so a mismatch would make the walk read
    // the following commands from wrong offsets. A new command therefore needs a line here as well
    // as a case in Walk.
    CommandLayout LayoutOf(int32_t code)
    {
        switch (code)
        {
            case kRenderCommandDrawRenderer: return {sizeof(DrawRendererRecord), true};
            case kRenderCommandDrawMesh: return {sizeof(DrawMeshRecord), true};
            case kRenderCommandDrawProcedural:
            case kRenderCommandDrawProceduralIndirect: return {sizeof(DrawProceduralRecord), true};
            case kRenderCommandSetRenderTarget: return {sizeof(SetRenderTargetRecord), true};
            case kRenderCommandSetRenderTargets: return {sizeof(SetRenderTargetsRecord), true};
            case kRenderCommandBlit: return {sizeof(BlitRecord), true};
            case kRenderCommandClearTarget: return {sizeof(ClearRecord), false};
            case kRenderCommandGetTemporaryTarget: return {sizeof(GetTemporaryRecord), true};
            case kRenderCommandReleaseTemporaryTarget: return {sizeof(NameRecord), false};
            case kRenderCommandSetGlobalFloat: return {sizeof(FloatRecord), false};
            case kRenderCommandSetGlobalVector: return {sizeof(VectorRecord), false};
            case kRenderCommandSetGlobalMatrix: return {sizeof(MatrixRecord), true};
            case kRenderCommandSetGlobalTexture: return {sizeof(TextureRecord), true};
            case kRenderCommandSetGlobalFloatArray:
            case kRenderCommandSetGlobalVectorArray:
            case kRenderCommandSetGlobalMatrixArray: return {sizeof(ArrayRecord), false};
            case kRenderCommandSetShadowSamplingMode: return {sizeof(ShadowSamplingRecord), true};
            case kRenderCommandIssuePluginEvent: return {sizeof(PluginRecord), true};
            default: return {0, false};
        }
    }
    // Works for powers of two only, since it masks off the low bits. AlignUp(13, 4) is 16 & ~3 =
    // 16, AlignUp(17, 8) is 24, and an aligned value stays as it is.
    size_t AlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }
    // One float, one four-float vector or one 16-float matrix. Any other code also gets 64, so
    // callers check for an array command first.
    size_t ArrayElementBytes(int32_t code) { return code == kRenderCommandSetGlobalFloatArray ? 4 : (code == kRenderCommandSetGlobalVectorArray ? 16 : 64); }

    // A stream is replayed again and again, so a bad command would otherwise repeat its message
    // with each replay.
    void LogOnceFormatted(uint32_t mode, const core::string& text) { LogMessageOnce(text.c_str(), mode, 0); }

    // Prepare looks up objects and collects nodes without drawing. Execute does the full work.
    // Global state applies property values and textures but leaves render targets and draws alone.
    enum WalkMode
    {
        kWalkPrepare,
        kWalkExecute,
        kWalkGlobalState,
    };

    // The camera's built-in textures: slot 2 is its current target, the others its loop's.
    void FillBuiltinTargets(RenderTexture* (&targets)[16])
    {
        // Starting from null keeps pointers of an earlier prepare from surviving when there is no
        // current camera. Slots 0 and 1 stay null: ResolveTarget answers type 1 from the active
        // texture and looks type 0 up by name.
        std::fill(std::begin(targets), std::end(targets), nullptr);
        Camera* camera = GetCameraManager().GetCurrentCamera();
        if (!camera)
            return;
        targets[2] = camera->GetCurrentTargetTexture();
        // Depth, depth-normals, the deferred buffers, reflections and motion vectors: what the
        // running loop of this camera has made so far.
        const CameraRenderLoop* loop = GetRunningCameraRenderLoop();
        // A loop running for a different camera must not lend its textures, as they show that
        // camera's view. Slots 3 to 15 then stay null, and a command that refers to one gets a
        // warning.
        if (!loop || !loop->m_Context || loop->m_Context->m_Camera != camera)
            return;
        // Two limits apply: 16 entries in the destination array and however many slots the loop
        // has.
        for (int slot = 3; slot < 16 && slot < kBuiltinRenderTextureSlots; ++slot)
            targets[slot] = loop->m_BuiltinTextures[slot];
    }

    // The map is allocated on first use and never deleted, so it can still be used while other
    // static objects are being destroyed.
    std::map<InstanceID, CommandBufferEventLists*>& CameraLists()
    {
        static std::map<InstanceID, CommandBufferEventLists*>* lists = new std::map<InstanceID, CommandBufferEventLists*>();
        return *lists;
    }
    std::map<InstanceID, CommandBufferEventLists*>& LightLists()
    {
        static std::map<InstanceID, CommandBufferEventLists*>* lists = new std::map<InstanceID, CommandBufferEventLists*>();
        return *lists;
    }

    // The render loop raises camera events through its hooks; the buffers answer them.
    struct InstallCommandBufferHook
    {
        // Runs during static initialisation, so linking this code in is enough to connect camera
        // events to the buffers. A hook that is already installed is kept.
        InstallCommandBufferHook()
        {
            RenderLoopHooks& hooks = GetRenderLoopHooks();
            if (!hooks.cameraEvent)
                hooks.cameraEvent = RunCameraCommandBufferEvent;
        }
    } s_InstallCommandBufferHook;
}

RenderingCommandBuffer::RenderingCommandBuffer() : ThreadSharedObject(kMemRenderer) {}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& o)
    : ThreadSharedObject(kMemRenderer), m_Stream(o.m_Stream), m_DrawNodeCount(o.m_DrawNodeCount), m_HasGlobalState(o.m_HasGlobalState),
      m_Temporaries(o.m_Temporaries), m_Name(o.m_Name)
{
}

// Temporaries still held from a prepare go back to the pool before the buffer disappears.
RenderingCommandBuffer::~RenderingCommandBuffer() { ReleaseTemporaries(); }

// Adds a command code, padding, a zeroed record and room for extraBytes of payload. The returned
// reference points into m_Stream, so the next Append may invalidate it; callers fill in the record
// first. With 8-byte pointers, SetGlobalFloat on an empty stream puts its code at 0 and its record
// at 4 to 11, and a following SetGlobalMatrix puts its code at 12 and its 80-byte record at 16 to
// 95.
template <class Record>
Record& RenderingCommandBuffer::Append(int32_t code, size_t extraBytes)
{
    size_t pos = AlignUp(m_Stream.size(), 4);
    m_Stream.resize(pos + 4);
    std::memcpy(m_Stream.data() + pos, &code, 4);
    const CommandLayout layout = LayoutOf(code);
    // Records containing pointers start on an offset divisible by 8, others on one divisible by 4.
    // Walk repeats this calculation, so the two have to change together.
    pos = AlignUp(m_Stream.size(), layout.align8 ? 8 : 4);
    // The payload is rounded up to 4 as well, which keeps the stream's length a multiple of 4
    // between commands.
    m_Stream.resize(AlignUp(pos + sizeof(Record), 4) + AlignUp(extraBytes, 4), 0);
    // The pointer is taken only after the last resize, because resizing may move the storage.
    Record* r = reinterpret_cast<Record*>(m_Stream.data() + pos);
    std::memset(static_cast<void*>(r), 0, sizeof(Record));
    return *r;
}

// Records IDs only; the renderer and material are looked up at replay and may be gone by then. A
// pass of -1 draws all passes. subMesh and pass are stored in 16 bits, so they must lie between
// -32768 and 32767.
void RenderingCommandBuffer::DrawRenderer(InstanceID renderer, InstanceID material, int subMesh, int pass)
{
    DrawRendererRecord& r = Append<DrawRendererRecord>(kRenderCommandDrawRenderer);
    r.renderer = renderer;
    r.material = material;
    r.subMesh = static_cast<int16_t>(subMesh);
    r.pass = static_cast<int16_t>(pass);
    // No node yet. Execute skips the draw until a prepare walk has put the renderer into the queue
    // and stored its index here.
    r.node = -1;
    ++m_DrawNodeCount;
}

// The matrix is copied into the stream, so the caller's may change afterwards. The mesh needs no
// queue node: execute draws it directly with this matrix.
void RenderingCommandBuffer::DrawMesh(const Matrix4x4f& matrix, InstanceID mesh, InstanceID material, int subMesh, int pass)
{
    DrawMeshRecord& r = Append<DrawMeshRecord>(kRenderCommandDrawMesh);
    std::memcpy(r.matrix, matrix.GetPtr(), sizeof(r.matrix));
    r.mesh = mesh;
    r.material = material;
    r.subMesh = static_cast<int16_t>(subMesh);
    r.pass = static_cast<int16_t>(pass);
    r.node = -1;
    ++m_DrawNodeCount;
}

void RenderingCommandBuffer::DrawProcedural(const Matrix4x4f& matrix, InstanceID material, int pass, int topology, int vertexCount, int instanceCount)
{
    DrawProceduralRecord& r = Append<DrawProceduralRecord>(kRenderCommandDrawProcedural);
    std::memcpy(r.matrix, matrix.GetPtr(), sizeof(r.matrix));
    r.material = material;
    r.pass = pass;
    r.topology = topology;
    r.vertexCount = vertexCount;
    r.instanceCount = instanceCount;
    r.blockSize = 0;
}

// The references are split into parallel arrays of IDs, types and names. A count above 8 is cut to
// 8 and a negative one becomes 0, which execute treats as nothing to set.
void RenderingCommandBuffer::SetRenderTargets(int colorCount, const TargetRef* colors, const TargetRef& depth, int mipLevel, int cubeFace, int depthSlice)
{
    SetRenderTargetsRecord& r = Append<SetRenderTargetsRecord>(kRenderCommandSetRenderTargets);
    r.count = std::clamp(colorCount, 0, 8);
    for (int i = 0; i < r.count; ++i)
    {
        r.colorIDs[i] = colors[i].instanceID;
        r.colorTypes[i] = colors[i].type;
        r.colorNames[i] = colors[i].nameID;
    }
    r.depthID = depth.instanceID;
    r.depthType = depth.type;
    r.depthName = depth.nameID;
    r.mipLevel = mipLevel;
    r.cubeFace = cubeFace;
    r.depthSlice = depthSlice;
}

void RenderingCommandBuffer::SetRenderTarget(const TargetRef& target, int mipLevel, int cubeFace, int depthSlice)
{
    SetRenderTargetRecord& r = Append<SetRenderTargetRecord>(kRenderCommandSetRenderTarget);
    r.target = target;
    r.mipLevel = mipLevel;
    r.cubeFace = cubeFace;
    r.depthSlice = depthSlice;
}

void RenderingCommandBuffer::Blit(const TargetRef& source, const TargetRef& destination, InstanceID material, int pass)
{
    BlitRecord& r = Append<BlitRecord>(kRenderCommandBlit);
    r.source = source;
    r.destination = destination;
    r.material = material;
    r.pass = static_cast<int16_t>(pass);
}

void RenderingCommandBuffer::ClearRenderTarget(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    ClearRecord& r = Append<ClearRecord>(kRenderCommandClearTarget);
    r.color[0] = color.r;
    r.color[1] = color.g;
    r.color[2] = color.b;
    r.color[3] = color.a;
    r.flags = static_cast<int32_t>(flags);
    r.depth = depth;
    r.stencil = stencil;
}

void RenderingCommandBuffer::GetTemporaryTarget(int32_t name, int width, int height, int depthFormat, int colorFormat, int filterMode, int readWrite,
                                                int antiAliasing)
{
    GetTemporaryRecord& r = Append<GetTemporaryRecord>(kRenderCommandGetTemporaryTarget);
    r.name = name;
    r.width = width;
    r.height = height;
    r.colorFormat = colorFormat;
    r.depthFormat = depthFormat;
    r.filterMode = filterMode;
    r.readWrite = readWrite;
    r.antiAliasing = antiAliasing;
    // Counts as global state because replaying the command binds the temporary as a texture
    // property under its own name.
    m_HasGlobalState = true;
}

void RenderingCommandBuffer::ReleaseTemporaryTarget(int32_t name) { Append<NameRecord>(kRenderCommandReleaseTemporaryTarget).name = name; }

void RenderingCommandBuffer::SetGlobalFloat(int32_t name, float value)
{
    FloatRecord& r = Append<FloatRecord>(kRenderCommandSetGlobalFloat);
    r.name = name;
    r.value = value;
    m_HasGlobalState = true;
}

void RenderingCommandBuffer::SetGlobalVector(int32_t name, const Vector4f& value)
{
    VectorRecord& r = Append<VectorRecord>(kRenderCommandSetGlobalVector);
    r.name = name;
    std::memcpy(r.value, &value, sizeof(r.value));
    m_HasGlobalState = true;
}

void RenderingCommandBuffer::SetGlobalMatrix(int32_t name, const Matrix4x4f& value)
{
    MatrixRecord& r = Append<MatrixRecord>(kRenderCommandSetGlobalMatrix);
    r.name = name;
    std::memcpy(r.value, value.GetPtr(), sizeof(r.value));
    m_HasGlobalState = true;
}

void RenderingCommandBuffer::SetGlobalTexture(int32_t name, const TargetRef& texture)
{
    TextureRecord& r = Append<TextureRecord>(kRenderCommandSetGlobalTexture);
    r.name = name;
    r.texture = texture;
    m_HasGlobalState = true;
}

// The values are copied right behind the record, so the caller's array need not outlive the call.
// Three floats on an empty stream give the code at 0, the record at 4, the values at 12 and a
// stream of 24 bytes. A negative count is recorded as an empty array.
void RenderingCommandBuffer::SetGlobalFloatArray(int32_t name, const float* values, int count)
{
    count = std::max(0, count);
    const size_t bytes = static_cast<size_t>(count) * 4;
    ArrayRecord& r = Append<ArrayRecord>(kRenderCommandSetGlobalFloatArray, bytes);
    r.name = name;
    r.count = count;
    // This offset has to equal the position the walk computes as next, which is the end of the
    // record rounded up to 4.
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + AlignUp(sizeof(ArrayRecord), 4), values, bytes);
    m_HasGlobalState = true;
}

void RenderingCommandBuffer::SetGlobalVectorArray(int32_t name, const Vector4f* values, int count)
{
    count = std::max(0, count);
    const size_t bytes = static_cast<size_t>(count) * 16;
    ArrayRecord& r = Append<ArrayRecord>(kRenderCommandSetGlobalVectorArray, bytes);
    r.name = name;
    r.count = count;
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + AlignUp(sizeof(ArrayRecord), 4), values, bytes);
    m_HasGlobalState = true;
}

void RenderingCommandBuffer::SetGlobalMatrixArray(int32_t name, const Matrix4x4f* values, int count)
{
    count = std::max(0, count);
    const size_t bytes = static_cast<size_t>(count) * 64;
    ArrayRecord& r = Append<ArrayRecord>(kRenderCommandSetGlobalMatrixArray, bytes);
    r.name = name;
    r.count = count;
    uint8_t* out = reinterpret_cast<uint8_t*>(&r) + AlignUp(sizeof(ArrayRecord), 4);
    // Copied one matrix at a time through GetPtr, so the stream holds tightly packed groups of 16
    // floats whatever the layout of the matrix type.
    for (int i = 0; i < count; ++i)
        std::memcpy(out + static_cast<size_t>(i) * 64, values[i].GetPtr(), 64);
    m_HasGlobalState = true;
}

void RenderingCommandBuffer::SetShadowSamplingMode(const TargetRef& shadowMap, int mode)
{
    ShadowSamplingRecord& r = Append<ShadowSamplingRecord>(kRenderCommandSetShadowSamplingMode);
    r.target = shadowMap;
    r.mode = mode;
}

void RenderingCommandBuffer::IssuePluginEvent(PluginEventFunc callback, int eventID)
{
    PluginRecord& r = Append<PluginRecord>(kRenderCommandIssuePluginEvent);
    r.callback = callback;
    r.eventID = eventID;
}

// Writes a code without any record. If the walk expects a record for it, the bytes that follow are
// read as that record, or the walk stops with an error when too few remain. A raw SetGlobalFloat
// code alone in a stream fails this way: its record would end at 12 but the stream ends at 4.
void RenderingCommandBuffer::AppendRawCode(int32_t code)
{
    const size_t pos = AlignUp(m_Stream.size(), 4);
    m_Stream.resize(pos + 4);
    std::memcpy(m_Stream.data() + pos, &code, 4);
}

// Temporaries are returned first, since the commands that asked for them are about to be dropped.
// Both counters are reset so that an emptied buffer reports no draws and no global state.
void RenderingCommandBuffer::Clear()
{
    ReleaseTemporaries();
    m_Stream.clear();
    m_DrawNodeCount = 0;
    m_HasGlobalState = false;
}

// Hands the textures back and empties the list, so a second call does nothing. Names recorded in
// the stream cannot be resolved again until the next prepare.
void RenderingCommandBuffer::ReleaseTemporaries()
{
    TempBufferManager& pool = GetTempBufferManager();
    for (auto& t : m_Temporaries)
        if (t.second)
            pool.ReleaseTempBuffer(t.second);
    m_Temporaries.clear();
}

// Turns a recorded reference into a texture. On entry inOut holds the object found from the
// instance ID, and it is kept when the type names no special target and nameID is -1. Type 1 is
// the active texture, 2 to 15 are the camera's built-in ones, and anything else with a name is
// searched among this buffer's own temporaries. A false result means the reference was not found,
// a warning was issued and the command should be skipped.
bool RenderingCommandBuffer::ResolveTarget(int type, int32_t nameID, const char* label, Texture*& inOut) const
{
    if (type == 1)
    {
        inOut = RenderTexture::GetActive();
        return true;
    }
    if (type >= 2 && type <= 15)
    {
        inOut = m_BuiltinTargets[type];
        // Null is a valid answer for type 2: a camera without a target texture draws to the back
        // buffer. For the other built-in types null means the texture has not been made.
        if (type == 2 || inOut)
            return true;
        LogOnceFormatted(kLogModeWarning, FormatString(kBuiltinTargetNotFoundMessage, type, m_Name.c_str(), label));
        return false;
    }
    if (nameID == -1)
        return true;
    // Temporaries belong to one buffer, so a name requested in another buffer is not found here.
    // The first entry with the name is used.
    for (const auto& t : m_Temporaries)
        if (t.first == nameID && t.second)
        {
            inOut = t.second;
            return true;
        }
    inOut = nullptr;
    LogOnceFormatted(kLogModeWarning, FormatString(kTemporaryNotFoundMessage, FastPropertyName::GetName(nameID), m_Name.c_str(), label));
    return false;
}

// Has to come before Execute. It fills m_BuiltinTargets, takes the temporaries from the pool and
// stores node indices that are valid for this queue only.
void RenderingCommandBuffer::Prepare(PassRenderContext& context, RenderNodeQueue& queue) { Walk(context, &queue, kWalkPrepare, nullptr); }
void RenderingCommandBuffer::Execute(PassRenderContext& context, RenderNodeQueue& queue) { Walk(context, &queue, kWalkExecute, nullptr); }
// A shortened replay for callers that need just the property values. It passes no queue, and it
// still relies on an earlier Prepare for temporaries, built-in targets and looked-up textures.
void RenderingCommandBuffer::ExecuteGlobalState(PassRenderContext& context, RenderTexture* shadowMap)
{
    if (m_HasGlobalState)
        Walk(context, nullptr, kWalkGlobalState, shadowMap);
}

namespace
{
    // The targets active when a buffer starts executing: every colour surface with its
    // texture, the depth surface and the cube face.
    struct SavedTargets
    {
        int count = 0;
        GfxRenderSurface* colors[8] = {};
        RenderTexture* textures[8] = {};
        GfxRenderSurface* depth = nullptr;
        int cubeFace = -1;
        void Save(GfxDevice& device)
        {
            // At least one colour target is saved, even when the device reports none, and no more
            // than the arrays can hold.
            count = std::clamp(device.GetActiveRenderTargetCount(), 1, 8);
            for (int i = 0; i < count; ++i)
            {
                colors[i] = device.GetActiveRenderColorSurface(i);
                textures[i] = RenderTexture::GetActive(i);
            }
            depth = device.GetActiveRenderDepthSurface();
            cubeFace = device.GetActiveCubeFace();
        }
        void Restore() { RenderTexture::SetActive(count, colors, depth, textures, 0, cubeFace, 0, 0); }
    };

    // Returns null for a missing texture and also for one that is not a render texture. Callers
    // read null as the back buffer.
    RenderTexture* CommandTargetTexture(Texture* texture)
    {
        return texture && texture->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(texture) : nullptr;
    }

    // Applies every requested pass of the material's active sub-shader; false for a pass index out of range.
    template <class Draw>
    bool DrawWithPasses(Material& material, int pass, PassRenderContext& context, const char* invalidMessage, Draw draw)
    {
        Shader* shader = material.GetShader();
        ShaderLab::RuntimeShader* rt = shader ? shader->GetRuntimeShader() : nullptr;
        // A material without a usable shader draws nothing, but that is not a bad pass index, so
        // no error is logged.
        if (!rt || rt->GetSubShaderCount() == 0)
            return true;
        const int sub = rt->activeSubShader;
        const int count = rt->GetSubShader(sub).GetPassCount();
        if (pass >= count || pass < -1)
        {
            LogOnceFormatted(kLogModeError, FormatString(invalidMessage, pass));
            return false;
        }
        // With three passes, -1 gives the range 0 to 3 and draws passes 0, 1 and 2; 2 gives 2 to 3
        // and draws just the last; 3 has already been rejected above.
        const int first = pass < 0 ? 0 : pass, end = pass < 0 ? count : pass + 1;
        for (int p = first; p < end; ++p)
            if (const ChannelAssignments* channels = material.SetPass(p, context, sub))
                draw(*channels);
        return true;
    }
}

void RenderingCommandBuffer::Walk(PassRenderContext& context, RenderNodeQueue* queue, int mode, RenderTexture* shadowMap)
{
    (void)shadowMap;
    if (m_Stream.empty())
        return;
    // Without a graphics device the draw cases do nothing, while property values are still
    // applied.
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    if (mode == kWalkPrepare)
        FillBuiltinTargets(m_BuiltinTargets);
    // Execution keeps the targets and matrices it found, and puts them back when it changed them.
    SavedTargets saved;
    if (mode == kWalkExecute && device)
        saved.Save(*device);
    bool targetsChanged = false;
    RenderTexture* sampledShadowMap = nullptr;
    int sampledFilter = 0;
    Matrix4x4f world, view, projection;
    if (mode == kWalkExecute && device)
    {
        world = device->GetWorldMatrix();
        view = device->GetViewMatrix();
        projection = device->GetProjectionMatrix();
    }
    // Values go straight into the context's property sheet. Unlike targets and matrices they are
    // not put back after the walk, so later rendering with the same context sees them.
    ShaderPropertySheet& globals = context.properties;

    // Used only in error messages, as the preceding command when the very first code is bad.
    int32_t previous = 19;
    size_t pos = 0;
    while (pos < m_Stream.size())
    {
        pos = AlignUp(pos, 4);
        if (pos + 4 > m_Stream.size())
            break;
        int32_t code;
        std::memcpy(&code, m_Stream.data() + pos, 4);
        pos += 4;
        const CommandLayout layout = LayoutOf(code);
        const size_t recordPos = AlignUp(pos, layout.align8 ? 8 : 4);
        // The code's range and the record's end are checked before the record is touched. After a
        // bad code the length of the command is unknown, so the rest of the stream cannot be
        // located and the walk stops.
        if (code < 0 || code >= kRenderCommandCount || recordPos + layout.size > m_Stream.size())
        {
            LogOnceFormatted(kLogModeError, FormatString(kUnknownCommandMessage, code, previous, m_Name.c_str()));
            break;
        }
        uint8_t* record = m_Stream.data() + recordPos;
        size_t next = AlignUp(recordPos + layout.size, 4);
        if (code >= kRenderCommandSetGlobalFloatArray && code <= kRenderCommandSetGlobalMatrixArray)
        {
            const ArrayRecord& a = *reinterpret_cast<ArrayRecord*>(record);
            const size_t bytes = static_cast<size_t>(std::max(0, a.count)) * ArrayElementBytes(code);
            // The count comes from the stream, so the payload's end is checked before any value is
            // read. For three floats at the start of a stream, next is 12, bytes is 12 and the
            // walk continues at 24.
            if (next + bytes > m_Stream.size())
            {
                LogOnceFormatted(kLogModeError, FormatString(kUnknownCommandMessage, code, previous, m_Name.c_str()));
                break;
            }
            if (mode != kWalkPrepare)
            {
                const int kind = code == kRenderCommandSetGlobalFloatArray ? ShaderPropertySheet::kFloat
                                                                             : (code == kRenderCommandSetGlobalVectorArray ? ShaderPropertySheet::kVector : ShaderPropertySheet::kMatrix);
                globals.SetArray(a.name, kind, m_Stream.data() + next, ArrayElementBytes(code), a.count);
            }
            next += AlignUp(bytes, 4);
        }
        else if (code >= kRenderCommandDrawMesh && code <= kRenderCommandDrawProceduralIndirect)
        {
            // The property block that follows the record.
            const int32_t blockSize = code == kRenderCommandDrawMesh ? reinterpret_cast<DrawMeshRecord*>(record)->blockSize
                                                                     : reinterpret_cast<DrawProceduralRecord*>(record)->blockSize;
            const size_t bytes = AlignUp(static_cast<size_t>(std::max(0, blockSize)), 4);
            if (next + bytes > m_Stream.size())
            {
                LogOnceFormatted(kLogModeError, FormatString(kUnknownCommandMessage, code, previous, m_Name.c_str()));
                break;
            }
            next += bytes;
        }
        previous = code;
        // Moved on before the switch, so a case can leave early with break and the walk still
        // finds the next command.
        pos = next;

        switch (code)
        {
            case kRenderCommandDrawRenderer:
            {
                if (mode == kWalkGlobalState)
                    break;
                DrawRendererRecord& r = *reinterpret_cast<DrawRendererRecord*>(record);
                if (mode == kWalkPrepare)
                {
                    // Reset first: an index left by an earlier prepare belongs to another queue
                    // state and could point at an unrelated node.
                    r.node = -1;
                    Renderer* renderer = PPtr<Renderer>::FromInstanceID(r.renderer);
                    Material* material = PPtr<Material>::FromInstanceID(r.material);
                    if (renderer && material && queue)
                        r.node = renderer->AddAsRenderNode(*queue, 0.0f);
                    break;
                }
                Material* material = PPtr<Material>::FromInstanceID(r.material);
                // The material is looked up again because it may have been destroyed since
                // prepare. The index is compared with the queue's size before the node is read.
                if (r.node < 0 || !material || !queue || static_cast<size_t>(r.node) >= queue->Size() || !device)
                    break;
                RenderNode& node = queue->GetNode(static_cast<size_t>(r.node));
                device->SetWorldMatrixAndType(node.worldMatrix, node.transformType);
                const uint32_t index = static_cast<uint32_t>(r.node);
                const int subMesh = r.subMesh;
                DrawWithPasses(*material, r.pass, context, kInvalidDrawRendererPassMessage, [&](const ChannelAssignments& channels) {
                    if (node.draw)
                        node.draw(*queue, index, channels, subMesh);
                });
                break;
            }
            case kRenderCommandDrawMesh:
            {
                if (mode != kWalkExecute || !device)
                    break;
                DrawMeshRecord& r = *reinterpret_cast<DrawMeshRecord*>(record);
                Material* material = PPtr<Material>::FromInstanceID(r.material);
                Mesh* mesh = PPtr<Mesh>::FromInstanceID(r.mesh);
                if (!material || !mesh)
                    break;
                const Matrix4x4f matrix(r.matrix);
                const int subMesh = r.subMesh;
                DrawWithPasses(*material, r.pass, context, kInvalidDrawMeshPassMessage,
                               [&](const ChannelAssignments& channels) { DrawMeshNow(channels, *mesh, matrix, subMesh, 1); });
                break;
            }
            case kRenderCommandSetRenderTarget:
            {
                SetRenderTargetRecord& r = *reinterpret_cast<SetRenderTargetRecord*>(record);
                if (mode == kWalkPrepare)
                {
                    r.texture = PPtr<RenderTexture>::FromInstanceID(r.target.instanceID);
                    break;
                }
                Texture* texture = r.texture;
                // Resolved before the mode is tested, so a global-state walk still warns about a
                // missing target although it does not activate anything.
                if (!ResolveTarget(r.target.type, r.target.nameID, "SetRenderTarget", texture) || mode == kWalkGlobalState)
                    break;
                RenderTexture* rt = texture && texture->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(texture) : nullptr;
                RenderTexture::SetActive(rt, r.mipLevel, r.cubeFace, r.depthSlice, 0);
                targetsChanged = true;
                break;
            }
            case kRenderCommandSetRenderTargets:
            {
                SetRenderTargetsRecord& r = *reinterpret_cast<SetRenderTargetsRecord*>(record);
                const int count = std::clamp(r.count, 0, 8);
                if (mode == kWalkPrepare)
                {
                    for (int i = 0; i < count; ++i)
                        r.colors[i] = PPtr<RenderTexture>::FromInstanceID(r.colorIDs[i]);
                    r.depth = PPtr<RenderTexture>::FromInstanceID(r.depthID);
                    break;
                }
                if (mode == kWalkGlobalState)
                {
                    // Reported like the full replay would, but nothing becomes active.
                    Texture* first = count > 0 ? r.colors[0] : nullptr;
                    if (count > 0)
                        ResolveTarget(r.colorTypes[0], r.colorNames[0], "SetRenderTarget color buffer", first);
                    break;
                }
                if (!device || count == 0)
                    break;
                // Every reference is resolved (and reported); the targets change only when all of them resolved.
                bool resolved = true;
                RenderTexture* textures[8] = {};
                for (int i = 0; i < count; ++i)
                {
                    Texture* texture = r.colors[i];
                    if (!ResolveTarget(r.colorTypes[i], r.colorNames[i], "SetRenderTarget color buffer", texture))
                    {
                        resolved = false;
                        // Continues instead of stopping, so that each unresolved colour target
                        // gets its own warning. If the second of two colours names an unknown
                        // temporary, the depth buffer is still checked, nothing is activated, and
                        // later draws go to the targets that were active before.
                        continue;
                    }
                    textures[i] = CommandTargetTexture(texture);
                    // A reference that resolved to null selects the device's back buffer; the
                    // depth surface below follows the same rule.
                    r.colorSurfaces[i] = textures[i] ? textures[i]->GetColorBuffer() : device->GetBackBufferColorSurface();
                }
                Texture* depthTexture = r.depth;
                if (ResolveTarget(r.depthType, r.depthName, "SetRenderTarget depth buffer", depthTexture))
                {
                    RenderTexture* rt = CommandTargetTexture(depthTexture);
                    r.depthSurface = rt ? rt->GetDepthBuffer() : device->GetBackBufferDepthSurface();
                }
                else
                    resolved = false;
                if (!resolved)
                    break;
                RenderTexture::SetActive(count, r.colorSurfaces, r.depthSurface, textures, r.mipLevel, r.cubeFace, r.depthSlice, 0);
                targetsChanged = true;
                break;
            }
            case kRenderCommandDrawProcedural:
            {
                if (mode != kWalkExecute || !device)
                    break;
                const DrawProceduralRecord& r = *reinterpret_cast<DrawProceduralRecord*>(record);
                Material* material = PPtr<Material>::FromInstanceID(r.material);
                if (!material)
                    break;
                device->SetWorldMatrixAndType(Matrix4x4f(r.matrix), 1);
                const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(r.topology);
                const int vertexCount = r.vertexCount, instanceCount = r.instanceCount;
                DrawWithPasses(*material, r.pass, context, kInvalidDrawProceduralPassMessage,
                               [&](const ChannelAssignments&) { ::DrawProcedural(topology, vertexCount, instanceCount); });
                break;
            }
            case kRenderCommandBlit:
            {
                BlitRecord& r = *reinterpret_cast<BlitRecord*>(record);
                if (mode == kWalkPrepare)
                {
                    r.sourceTexture = PPtr<Texture>::FromInstanceID(r.source.instanceID);
                    r.destinationTexture = PPtr<RenderTexture>::FromInstanceID(r.destination.instanceID);
                    break;
                }
                if (mode == kWalkGlobalState)
                    break;
                Texture* source = r.sourceTexture;
                // A source found by its instance ID is used directly, and its type and name matter
                // only when there is none. The destination below is always resolved, so there a
                // special type overrides the object found by ID.
                if (!source && !ResolveTarget(r.source.type, r.source.nameID, "Blit source", source))
                    break;
                Texture* destination = r.destinationTexture;
                if (!ResolveTarget(r.destination.type, r.destination.nameID, "Blit destination", destination))
                    break;
                RenderTexture* target = destination && destination->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(destination) : nullptr;
                if (Material* material = PPtr<Material>::FromInstanceID(r.material))
                    Graphics::BlitMaterial(source, target, *material, r.pass, true);
                else
                    Graphics::Blit(source, target);
                // A blit is counted as a target change, so the targets saved at the start are made
                // active again when the walk ends.
                targetsChanged = true;
                break;
            }
            case kRenderCommandClearTarget:
            {
                if (mode != kWalkExecute || !device)
                    break;
                const ClearRecord& r = *reinterpret_cast<ClearRecord*>(record);
                device->Clear(static_cast<uint32_t>(r.flags), ColorRGBAf(r.color[0], r.color[1], r.color[2], r.color[3]), r.depth, r.stencil);
                break;
            }
            case kRenderCommandGetTemporaryTarget:
            {
                GetTemporaryRecord& r = *reinterpret_cast<GetTemporaryRecord*>(record);
                if (mode == kWalkPrepare)
                {
                    TempBufferManager& pool = GetTempBufferManager();
                    // While both eyes draw in one pass the temporary is a double-wide eye target.
                    const int vrUsage = device && device->GetStereoMode() == kStereoModeSinglePass ? 2 : 0;
                    RenderTexture* t = pool.GetTempBuffer(r.width, r.height, r.depthFormat, r.colorFormat, 0, r.readWrite, vrUsage, std::max(1, r.antiAliasing));
                    // When the pool has no texture to give, nothing is listed, and later commands
                    // using the name get the not-found warning.
                    if (t)
                    {
                        t->SetFilterMode(r.filterMode);
                        m_Temporaries.emplace_back(r.name, t);
                    }
                    break;
                }
                Texture* texture = nullptr;
                // Type 0 goes straight to the search by name. The temporary becomes visible to
                // shaders under the name it was requested with.
                if (ResolveTarget(0, r.name, "Temporary Render Target", texture))
                    globals.SetTexture(r.name, texture);
                break;
            }
            case kRenderCommandSetGlobalFloat:
                if (mode != kWalkPrepare)
                {
                    const FloatRecord& r = *reinterpret_cast<FloatRecord*>(record);
                    globals.SetFloat(r.name, 0, r.value);
                }
                break;
            case kRenderCommandSetGlobalVector:
                if (mode != kWalkPrepare)
                {
                    const VectorRecord& r = *reinterpret_cast<VectorRecord*>(record);
                    globals.SetVector(r.name, Vector4f(r.value[0], r.value[1], r.value[2], r.value[3]), 0);
                }
                break;
            case kRenderCommandSetGlobalMatrix:
                if (mode != kWalkPrepare)
                {
                    const MatrixRecord& r = *reinterpret_cast<MatrixRecord*>(record);
                    globals.SetMatrix(r.name, Matrix4x4f(r.value), 0);
                }
                break;
            case kRenderCommandSetGlobalTexture:
            {
                TextureRecord& r = *reinterpret_cast<TextureRecord*>(record);
                if (mode == kWalkPrepare)
                {
                    r.prepared = PPtr<Texture>::FromInstanceID(r.texture.instanceID);
                    break;
                }
                Texture* texture = r.prepared;
                // With a name of -1 and no object found by ID this still succeeds and sets the
                // property to null. A named temporary that is missing leaves the property as it
                // was.
                if (ResolveTarget(r.texture.type, r.texture.nameID, "SetRenderTarget", texture))
                    globals.SetTexture(r.name, texture);
                break;
            }
            case kRenderCommandSetShadowSamplingMode:
            {
                ShadowSamplingRecord& r = *reinterpret_cast<ShadowSamplingRecord*>(record);
                if (mode == kWalkPrepare)
                {
                    r.prepared = PPtr<RenderTexture>::FromInstanceID(r.target.instanceID);
                    break;
                }
                if (mode != kWalkExecute)
                    break;
                Texture* texture = r.prepared;
                if (!ResolveTarget(r.target.type, r.target.nameID, "Shadowmap", texture) || !texture || !texture->IsDerivedFrom(ClassID(RenderTexture)))
                    break;
                RenderTexture* rt = static_cast<RenderTexture*>(texture);
                if (rt->GetColorFormat() != 3)
                    break;
                rt->SetShadowSamplingMode(r.mode);
                sampledShadowMap = rt;
                // Read before the branch below may overwrite it with 0.
                sampledFilter = rt->GetSettings().m_FilterMode;
                if (r.mode == 1)
                {
                    rt->SetFilterMode(0);
                    rt->ApplySettings();
                }
                break;
            }
            case kRenderCommandIssuePluginEvent:
            {
                if (mode != kWalkExecute || !device)
                    break;
                const PluginRecord& r = *reinterpret_cast<PluginRecord*>(record);
                device->BeginPluginRendering();
                // The begin and end calls surround the callback even when it is null, so they stay
                // paired.
                if (r.callback)
                    r.callback(r.eventID);
                device->EndPluginRendering();
                break;
            }
            default: break;
        }
    }

    // The other two modes save no targets or matrices, so they have nothing to put back.
    if (mode != kWalkExecute)
        return;
    // A walk cut short by a bad code also arrives here, so changes made by the commands before it
    // are undone as well.
    if (sampledShadowMap)
    {
        sampledShadowMap->SetShadowSamplingMode(0);
        sampledShadowMap->SetFilterMode(sampledFilter);
        sampledShadowMap->ApplySettings();
    }
    if (targetsChanged && device)
        saved.Restore();
    if (device)
    {
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(view);
        device->SetWorldMatrix(world);
    }
}

// One list per event; a negative count gives none, and then each event number is out of range.
CommandBufferEventLists::CommandBufferEventLists(int eventCount) : m_Lists(static_cast<size_t>(std::max(0, eventCount))) {}

// Takes a reference that Remove or Release gives back. The same buffer may be added twice to an
// event; it then runs twice and holds two references.
void CommandBufferEventLists::Add(int event, RenderingCommandBuffer* buffer)
{
    if (!buffer || event < 0 || event >= GetEventCount())
        return;
    buffer->AddRef();
    m_Lists[static_cast<size_t>(event)].push_back(buffer);
}

bool CommandBufferEventLists::Remove(int event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= GetEventCount())
        return false;
    auto& list = m_Lists[static_cast<size_t>(event)];
    const auto it = std::find(list.begin(), list.end(), buffer);
    if (it == list.end())
        return false;
    // Erased before the reference is dropped, because Release may destroy the buffer. Only the
    // first match goes, so a buffer added twice stays listed once.
    list.erase(it);
    buffer->Release();
    return true;
}

// An event out of range yields a shared empty list, so callers can loop without checking. The
// result refers to the live list and changes with Add and Remove, which is why the event runners
// below work on a held copy.
const std::vector<RenderingCommandBuffer*>& CommandBufferEventLists::Get(int event) const
{
    static const std::vector<RenderingCommandBuffer*> kNone;
    return event >= 0 && event < GetEventCount() ? m_Lists[static_cast<size_t>(event)] : kNone;
}

void CommandBufferEventLists::CopyFrom(CommandBufferEventLists& source)
{
    // The lists held so far give up their references first; the assignment below would otherwise
    // overwrite the pointers and lose them.
    Release();
    // Pointers move over without AddRef because the source gives up its claim to them: the loop
    // replaces each of its entries with a fresh copy. If the source listed A and B, this object
    // ends up with A and B themselves and the source with copies of them.
    m_Lists = source.m_Lists;
    for (auto& list : source.m_Lists)
        for (RenderingCommandBuffer*& b : list)
            if (b)
                b = ORVAN_NEW(RenderingCommandBuffer, kMemRenderer)(*b);
}

void CommandBufferEventLists::Release()
{
    for (auto& list : m_Lists)
    {
        for (RenderingCommandBuffer* b : list)
            if (b)
                b->Release();
        list.clear();
    }
}

namespace
{
    // The event's buffers, each held for the walk: a plug-in event or a renderer may take
    // a buffer off its list, or destroy the list's camera or light, while the walk runs.
    struct HeldEventBuffers
    {
        // Copies the list and then takes a reference on each entry. No null check is needed for
        // entries that came through Add, which refuses null.
        explicit HeldEventBuffers(const std::vector<RenderingCommandBuffer*>& list) : buffers(list)
        {
            for (RenderingCommandBuffer* b : buffers)
                b->AddRef();
        }
        ~HeldEventBuffers()
        {
            for (RenderingCommandBuffer* b : buffers)
                b->Release();
        }
        // A copied holder would release the same references a second time.
        HeldEventBuffers(const HeldEventBuffers&) = delete;
        HeldEventBuffers& operator=(const HeldEventBuffers&) = delete;
        std::vector<RenderingCommandBuffer*> buffers;
    };
}

void CommandBufferEventLists::PrepareEvent(int event, PassRenderContext& context, RenderNodeQueue& queue)
{
    // The loop uses only the held copy and no member of this object, so the lists may be changed
    // or deleted while a buffer runs.
    const HeldEventBuffers held(Get(event));
    for (RenderingCommandBuffer* b : held.buffers)
        b->Prepare(context, queue);
}

void CommandBufferEventLists::ExecuteEvent(int event, PassRenderContext& context, RenderNodeQueue& queue)
{
    const HeldEventBuffers held(Get(event));
    for (RenderingCommandBuffer* b : held.buffers)
        b->Execute(context, queue);
}

// Does not prepare anything; buffers whose commands name temporaries need an earlier PrepareEvent
// whose temporaries have not been released yet.
void CommandBufferEventLists::ExecuteEventGlobalState(int event, PassRenderContext& context, RenderTexture* shadowMap)
{
    const HeldEventBuffers held(Get(event));
    for (RenderingCommandBuffer* b : held.buffers)
        b->ExecuteGlobalState(context, shadowMap);
}

void CommandBufferEventLists::ReleaseEventTemporaries()
{
    for (auto& list : m_Lists)
        for (RenderingCommandBuffer* b : list)
            b->ReleaseTemporaries();
}

// Creates the lists on first request. The reference is to a heap object, not to the map's slot, so
// it stays valid as the map grows and ends when the owner is forgotten.
CommandBufferEventLists& GetCameraCommandBuffers(InstanceID camera)
{
    CommandBufferEventLists*& lists = CameraLists()[camera];
    if (!lists)
        lists = new CommandBufferEventLists(kCameraEventCount);
    return *lists;
}

CommandBufferEventLists& GetLightCommandBuffers(InstanceID light)
{
    CommandBufferEventLists*& lists = LightLists()[light];
    if (!lists)
        lists = new CommandBufferEventLists(kLightEventCount);
    return *lists;
}

// Unlike the getter this adds no entry, so rendering a camera that has no buffers leaves the map
// unchanged.
CommandBufferEventLists* FindCameraCommandBuffers(InstanceID camera)
{
    const auto it = CameraLists().find(camera);
    return it == CameraLists().end() ? nullptr : it->second;
}

CommandBufferEventLists* FindLightCommandBuffers(InstanceID light)
{
    const auto it = LightLists().find(light);
    return it == LightLists().end() ? nullptr : it->second;
}

// The ID may belong to a camera or a light, so both maps are searched. References and pointers
// obtained earlier for this owner are invalid afterwards.
void ForgetCommandBuffers(InstanceID owner)
{
    for (auto* map : {&CameraLists(), &LightLists()})
    {
        const auto it = map->find(owner);
        if (it != map->end())
        {
            delete it->second;
            map->erase(it);
        }
    }
}

void ForgetAllCommandBuffers()
{
    for (auto* map : {&CameraLists(), &LightLists()})
    {
        for (auto& entry : *map)
            delete entry.second;
        map->clear();
    }
}

// Prepares and executes one event's buffers for a camera. Without lists, without a pass context or
// with an empty event that part is skipped, but the clean-up after the last event still happens.
void RunCameraCommandBufferEvent(Camera& camera, int event)
{
    const InstanceID id = camera.GetInstanceID();
    CommandBufferEventLists* lists = FindCameraCommandBuffers(id);
    PassRenderContext* context = GetGlobalPassContext();
    if (lists && context && !lists->Get(event).empty())
    {
        // Shared by both calls, because the node indices stored while preparing refer to this
        // queue.
        RenderNodeQueue queue;
        lists->PrepareEvent(event, *context, queue);
        // Found again: the camera may have gone, taking its lists, while its buffers prepared.
        if ((lists = FindCameraCommandBuffers(id)) != nullptr)
            lists->ExecuteEvent(event, *context, queue);
    }
    // Temporaries are kept until this point since earlier events may have bound them as global
    // textures that later draws sample. The lists of all lights are cleaned here too, because
    // running a light event releases nothing itself.
    if (event == kCameraEventAfterEverything)
    {
        if ((lists = FindCameraCommandBuffers(id)) != nullptr)
            lists->ReleaseEventTemporaries();
        for (auto& entry : LightLists())
            entry.second->ReleaseEventTemporaries();
    }
}

// The caller supplies context and queue, and nodes added while preparing stay in that queue. The
// lists are looked up again before execution because preparing may have removed the light.
void RunLightCommandBufferEvent(InstanceID light, int event, PassRenderContext& context, RenderNodeQueue& queue)
{
    CommandBufferEventLists* lists = FindLightCommandBuffers(light);
    if (!lists || lists->Get(event).empty())
        return;
    lists->PrepareEvent(event, context, queue);
    if ((lists = FindLightCommandBuffers(light)) != nullptr)
        lists->ExecuteEvent(event, context, queue);
}
