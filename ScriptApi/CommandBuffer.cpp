/*
 * Forwards recording calls from script code to the engine, passing the wrapper itself as the first
 * argument; no command is stored on this side. The constructor has the engine make its buffer, and
 * m_Ptr ties the wrapper to it until ReleaseBuffer or the destructor lets go. The InternalCall
 * objects are function-local statics, built the first time control reaches them. Overloads taking
 * a name turn it into an id with Shader::PropertyToID and call the id overload. Structs cross as
 * pointers that need to hold for the length of the call.
 */
#include "ScriptApi/CommandBuffer.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"

namespace OrvanEngine::Rendering
{
// Joins the class prefix to the method by literal concatenation, so name must be a string literal.
// The signature in that text and the template arguments of the InternalCall describe the same
// parameters; the compiler cannot compare them, so change both together. Names starting with
// INTERNAL_CALL_ list the buffer as their first parameter, while most of the others leave it
// implied.
#define COMMAND_BUFFER_CALL(name) "OrvanEngine.Rendering.CommandBuffer::" name

// The type stays None and the instance id 0, so the name id alone says which texture is meant. It
// matches a temporary when GetTemporaryRT was given the id of the same name.
RenderTargetIdentifier::RenderTargetIdentifier(std::string_view name) : m_NameID(Shader::PropertyToID(name)) {}

// A null texture gives instance id 0, which leaves the identifier equal to a default-constructed
// one: None, -1, 0.
RenderTargetIdentifier::RenderTargetIdentifier(const Ref<Texture>& texture)
    : m_InstanceID(texture ? texture->GetInstanceID() : 0)
{
}

// m_Ptr is already zero from its initialiser when the body runs. Nothing on this side assigns it a
// buffer, so the value has to come from InitBuffer, which gets the whole wrapper for that reason.
CommandBuffer::CommandBuffer()
{
    static InternalCall<void(CommandBuffer*)> ic{COMMAND_BUFFER_CALL("InitBuffer(OrvanEngine.Rendering.CommandBuffer)")};
    ic(this);
}

CommandBuffer::~CommandBuffer()
{
    // Zero means there is no buffer to let go of, either because it was released earlier or
    // because none was made.
    if (!m_Ptr)
        return;
    // An exception leaving a destructor would end the program through std::terminate, so whatever
    // the release raises stops here.
    try
    {
        ReleaseBuffer();
    }
    catch (...)
    {
        // A finaliser never raises.
    }
    m_Ptr = 0;
}

// Dispose, the destructor and the script method Release all end here. The test of m_Ptr sits in
// the destructor, so a direct second call still reaches the engine.
void CommandBuffer::ReleaseBuffer()
{
    static InternalCall<void(CommandBuffer*)> ic{COMMAND_BUFFER_CALL("ReleaseBuffer()")};
    ic(this);
}

Ref<String> CommandBuffer::get_name() const
{
    static InternalCall<Ref<String>(const CommandBuffer*)> ic{COMMAND_BUFFER_CALL("get_name()")};
    return ic(this);
}

void CommandBuffer::set_name(std::string_view name)
{
    static InternalCall<void(CommandBuffer*, const String*)> ic{COMMAND_BUFFER_CALL("set_name(System.String)")};
    // The local Ref holds the new string until the method returns; the engine call gets just a raw
    // pointer to it.
    const Ref<String> text = String::New(name);
    ic(this, text.Get());
}

int32_t CommandBuffer::get_sizeInBytes() const
{
    static InternalCall<int32_t(const CommandBuffer*)> ic{COMMAND_BUFFER_CALL("get_sizeInBytes()")};
    return ic(this);
}

void CommandBuffer::Clear()
{
    static InternalCall<void(CommandBuffer*)> ic{COMMAND_BUFFER_CALL("Clear()")};
    ic(this);
}

void CommandBuffer::DrawRenderer(const Ref<Renderer>& renderer, const Ref<Material>& material, int32_t subMeshIndex, int32_t shaderPass)
{
    // Tested before the engine call, so a null renderer records no command. The material is passed
    // on without a test.
    if (!renderer)
        RaiseArgumentNullException("renderer");
    static InternalCall<void(CommandBuffer*, const ScriptObject*, const ScriptObject*, int32_t, int32_t)> ic{
        COMMAND_BUFFER_CALL("Internal_DrawRenderer(OrvanEngine.Renderer,OrvanEngine.Material,System.Int32,System.Int32)")};
    ic(this, renderer.Get(), material.Get(), subMeshIndex, shaderPass);
}

void CommandBuffer::DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material, int32_t subMeshIndex, int32_t shaderPass)
{
    if (!mesh)
        RaiseArgumentNullException("mesh");
    static InternalCall<void(CommandBuffer*, const ScriptObject*, const Matrix4x4*, const ScriptObject*, int32_t, int32_t)> ic{COMMAND_BUFFER_CALL(
        "INTERNAL_CALL_Internal_DrawMesh(OrvanEngine.Rendering.CommandBuffer,OrvanEngine.Mesh,OrvanEngine.Matrix4x4&,OrvanEngine.Material,System.Int32,System.Int32)")};
    // The matrix goes by address straight from the caller's reference, with no copy made on this
    // side. As in DrawRenderer, the material is not tested.
    ic(this, mesh.Get(), &matrix, material.Get(), subMeshIndex, shaderPass);
}

void CommandBuffer::DrawProcedural(const Matrix4x4& matrix, const Ref<Material>& material, int32_t shaderPass, MeshTopology topology, int32_t vertexCount,
                                   int32_t instanceCount)
{
    // Here the material is the required object: no mesh or renderer is given, and the vertices
    // come from its shader.
    if (!material)
        RaiseArgumentNullException("material");
    static InternalCall<void(CommandBuffer*, const Matrix4x4*, const ScriptObject*, int32_t, int32_t, int32_t, int32_t)> ic{COMMAND_BUFFER_CALL(
        "INTERNAL_CALL_Internal_DrawProcedural(OrvanEngine.Rendering.CommandBuffer,OrvanEngine.Matrix4x4&,OrvanEngine.Material,System.Int32,OrvanEngine.MeshTopology,System.Int32,System.Int32)")};
    // The topology crosses as its number, so Lines is sent as 3 and the enum's values must stay as
    // they are.
    ic(this, &matrix, material.Get(), shaderPass, static_cast<int32_t>(topology), vertexCount, instanceCount);
}

void CommandBuffer::SetRenderTarget(const Ref<Array<RenderTargetIdentifier>>& colors, const RenderTargetIdentifier& depth, int32_t mipLevel, int32_t cubeFace,
                                    int32_t depthSlice)
{
    // The raise must not return, since the next test reads the array's length.
    if (!colors)
        RaiseArgumentNullException("colors");
    // Lengths 1 and 8 pass; 0 and 9 raise, with the length in the message. The cast to int matches
    // the %d of the format.
    if (colors->Length() < 1 || colors->Length() > 8)
        RaiseArgumentException("A command buffer sets 1 to 8 colour targets at once, not %d.", static_cast<int>(colors->Length()));
    static InternalCall<void(CommandBuffer*, const Array<RenderTargetIdentifier>*, const RenderTargetIdentifier*, int32_t, int32_t, int32_t)> ic{
        COMMAND_BUFFER_CALL("SetRenderTarget_Multiple(OrvanEngine.Rendering.RenderTargetIdentifier[],OrvanEngine.Rendering.RenderTargetIdentifier&,System.Int32,"
                            "OrvanEngine.CubemapFace,System.Int32)")};
    ic(this, colors.Get(), &depth, mipLevel, cubeFace, depthSlice);
}

// One target with no separate depth identifier. The level, face and slice are passed on unchecked;
// the face is a plain integer here although the engine's signature names CubemapFace.
void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice)
{
    static InternalCall<void(CommandBuffer*, const RenderTargetIdentifier*, int32_t, int32_t, int32_t)> ic{COMMAND_BUFFER_CALL(
        "SetRenderTarget_Single(OrvanEngine.Rendering.RenderTargetIdentifier&,System.Int32,OrvanEngine.CubemapFace,System.Int32)")};
    ic(this, &target, mipLevel, cubeFace, depthSlice);
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, const Ref<Material>& material, int32_t pass)
{
    static InternalCall<void(CommandBuffer*, const RenderTargetIdentifier*, const RenderTargetIdentifier*, const ScriptObject*, int32_t)> ic{
        COMMAND_BUFFER_CALL("Blit_Identifier(OrvanEngine.Rendering.RenderTargetIdentifier&,OrvanEngine.Rendering.RenderTargetIdentifier&,OrvanEngine.Material,System.Int32)")};
    // Source comes before destination, and both have the same type, so swapping them would still
    // compile. A null material is allowed here and asks for the plain copy.
    ic(this, &source, &destination, material.Get(), pass);
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
{
    static InternalCall<void(CommandBuffer*, bool, bool, const Color*, float)> ic{
        COMMAND_BUFFER_CALL("INTERNAL_CALL_ClearRenderTarget(OrvanEngine.Rendering.CommandBuffer,System.Boolean,System.Boolean,OrvanEngine.Color&,System.Single)")};
    // backgroundColor is a by-value parameter, so its address is good until this method returns.
    // The two flags go depth first, then colour, and exchanging them would compile unnoticed.
    ic(this, clearDepth, clearColor, &backgroundColor, depth);
}

void CommandBuffer::GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer, FilterMode filter, RenderTextureFormat format,
                                   RenderTextureReadWrite readWrite, int32_t antiAliasing)
{
    static InternalCall<void(CommandBuffer*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> ic{COMMAND_BUFFER_CALL(
        "GetTemporaryRT(System.Int32,System.Int32,System.Int32,System.Int32,OrvanEngine.FilterMode,OrvanEngine.RenderTextureFormat,OrvanEngine.RenderTextureReadWrite,System.Int32)")};
    // Eight integers in a row, so the compiler cannot catch two that change places; keep the order
    // of the signature text. The enums are cast because they cross as 32-bit numbers.
    ic(this, nameID, width, height, depthBuffer, static_cast<int32_t>(filter), static_cast<int32_t>(format), static_cast<int32_t>(readWrite), antiAliasing);
}

// Takes the same id that GetTemporaryRT was given; with a name in hand, get it from
// Shader::PropertyToID.
void CommandBuffer::ReleaseTemporaryRT(int32_t nameID)
{
    static InternalCall<void(CommandBuffer*, int32_t)> ic{COMMAND_BUFFER_CALL("ReleaseTemporaryRT(System.Int32)")};
    ic(this, nameID);
}

void CommandBuffer::SetGlobalFloat(int32_t nameID, float value)
{
    static InternalCall<void(CommandBuffer*, int32_t, float)> ic{COMMAND_BUFFER_CALL("SetGlobalFloat(System.Int32,System.Single)")};
    ic(this, nameID, value);
}

// Looks the id up on every call. Code that sets the same property often can keep the id and use
// the other overload.
void CommandBuffer::SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(Shader::PropertyToID(name), value); }

// SetGlobalColor comes through here too, with r, g, b and a as x, y, z and w.
void CommandBuffer::SetGlobalVector(int32_t nameID, Vector4 value)
{
    static InternalCall<void(CommandBuffer*, int32_t, const Vector4*)> ic{
        COMMAND_BUFFER_CALL("INTERNAL_CALL_SetGlobalVector(OrvanEngine.Rendering.CommandBuffer,System.Int32,OrvanEngine.Vector4&)")};
    ic(this, nameID, &value);
}

void CommandBuffer::SetGlobalVector(std::string_view name, Vector4 value) { SetGlobalVector(Shader::PropertyToID(name), value); }

void CommandBuffer::SetGlobalMatrix(int32_t nameID, const Matrix4x4& value)
{
    static InternalCall<void(CommandBuffer*, int32_t, const Matrix4x4*)> ic{
        COMMAND_BUFFER_CALL("INTERNAL_CALL_SetGlobalMatrix(OrvanEngine.Rendering.CommandBuffer,System.Int32,OrvanEngine.Matrix4x4&)")};
    ic(this, nameID, &value);
}

void CommandBuffer::SetGlobalMatrix(std::string_view name, const Matrix4x4& value) { SetGlobalMatrix(Shader::PropertyToID(name), value); }

// The identifier converts implicitly from an id, a built-in type or a texture, so all three can be
// passed directly. A string literal as the texture needs an explicit RenderTargetIdentifier, as it
// would take two user-defined conversions.
void CommandBuffer::SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture)
{
    static InternalCall<void(CommandBuffer*, int32_t, const RenderTargetIdentifier*)> ic{
        COMMAND_BUFFER_CALL("SetGlobalTexture_Impl(System.Int32,OrvanEngine.Rendering.RenderTargetIdentifier&)")};
    ic(this, nameID, &texture);
}

void CommandBuffer::SetGlobalTexture(std::string_view name, const RenderTargetIdentifier& texture) { SetGlobalTexture(Shader::PropertyToID(name), texture); }

// The array crosses as one object without a separate count. There is no null test or raise here,
// unlike the colour targets, because a null array is a permitted argument.
void CommandBuffer::SetGlobalFloatArray(int32_t nameID, const Ref<Array<float>>& values)
{
    static InternalCall<void(CommandBuffer*, int32_t, const Array<float>*)> ic{COMMAND_BUFFER_CALL("SetGlobalFloatArray(System.Int32,System.Single[])")};
    ic(this, nameID, values.Get());
}

void CommandBuffer::SetGlobalVectorArray(int32_t nameID, const Ref<Array<Vector4>>& values)
{
    static InternalCall<void(CommandBuffer*, int32_t, const Array<Vector4>*)> ic{
        COMMAND_BUFFER_CALL("SetGlobalVectorArray(System.Int32,OrvanEngine.Vector4[])")};
    ic(this, nameID, values.Get());
}

void CommandBuffer::SetGlobalMatrixArray(int32_t nameID, const Ref<Array<Matrix4x4>>& values)
{
    static InternalCall<void(CommandBuffer*, int32_t, const Array<Matrix4x4>*)> ic{
        COMMAND_BUFFER_CALL("SetGlobalMatrixArray(System.Int32,OrvanEngine.Matrix4x4[])")};
    ic(this, nameID, values.Get());
}

void CommandBuffer::SetGlobalMatrixArray(std::string_view name, const Ref<Array<Matrix4x4>>& values) { SetGlobalMatrixArray(Shader::PropertyToID(name), values); }

void CommandBuffer::SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, ShadowSamplingMode mode)
{
    static InternalCall<void(CommandBuffer*, const RenderTargetIdentifier*, int32_t)> ic{
        COMMAND_BUFFER_CALL("SetShadowSamplingMode_Impl(OrvanEngine.Rendering.RenderTargetIdentifier&,OrvanEngine.Rendering.ShadowSamplingMode)")};
    // The mode is sent as its number: CompareDepths as 0, RawDepth as 1.
    ic(this, &shadowMap, static_cast<int32_t>(mode));
}

void CommandBuffer::IssuePluginEvent(PluginEventCallback callback, int32_t eventID)
{
    if (!callback)
        RaiseArgumentNullException("callback");
    static InternalCall<void(CommandBuffer*, intptr_t, int32_t)> ic{COMMAND_BUFFER_CALL("IssuePluginEvent_Internal(System.IntPtr,System.Int32)")};
    // The engine's signature takes an IntPtr, so the function pointer travels as an integer. The
    // address is used at replay, not now, so the function must stay loaded for as long as the
    // buffer can be replayed.
    ic(this, reinterpret_cast<intptr_t>(callback), eventID);
}

// Describes the types of this header to the script image, under the names script code knows them
// by.
void RegisterCommandBufferClasses(ScriptImageBuilder& img)
{
    // The fields are listed in the order of the struct. The engine reads identifiers through
    // pointers and arrays of this struct, so a change to its members concerns both sides.
    img.ValueType<RenderTargetIdentifier>("OrvanEngine.Rendering", "RenderTargetIdentifier")
        .Field("m_Type", &RenderTargetIdentifier::m_Type, kScriptFieldPrivate)
        .Field("m_NameID", &RenderTargetIdentifier::m_NameID, kScriptFieldPrivate)
        .Field("m_InstanceID", &RenderTargetIdentifier::m_InstanceID, kScriptFieldPrivate);
    img.ValueType<CameraEvent>("OrvanEngine.Rendering", "CameraEvent");
    img.ValueType<LightEvent>("OrvanEngine.Rendering", "LightEvent");
    img.ValueType<BuiltinRenderTextureType>("OrvanEngine.Rendering", "BuiltinRenderTextureType");
    img.ValueType<ShadowSamplingMode>("OrvanEngine.Rendering", "ShadowSamplingMode");
    // Registered one namespace up from its neighbours, matching where the enum is declared.
    img.ValueType<MeshTopology>("OrvanEngine", "MeshTopology");
    // Dispose and Release are two script names for the same release. The recording methods are not
    // registered here.
    img.Class<CommandBuffer>("OrvanEngine.Rendering", "CommandBuffer")
        .Field("m_Ptr", &CommandBuffer::m_Ptr, kScriptFieldPrivate)
        .Method("Dispose", &CommandBuffer::Dispose)
        .Method("Release", &CommandBuffer::ReleaseBuffer)
        .Method("Clear", &CommandBuffer::Clear);
}
} // namespace OrvanEngine::Rendering
