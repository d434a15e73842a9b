#pragma once
// OrvanEngine.Rendering.CommandBuffer: a list of rendering commands recorded from
// script code and replayed by a camera or a light at one of its events, every
// time it renders, until the buffer is taken off again:
//
//   Ref<CommandBuffer> glow = New<CommandBuffer>();
//   glow->set_name("Glow");
//   glow->GetTemporaryRT(glowID, 256, 256, 0, FilterMode::Bilinear);
//   glow->Blit(BuiltinRenderTextureType::CameraTarget, glowID, blurMaterial);
//   glow->SetGlobalTexture("_GlowTex", glowID);
//   camera->AddCommandBuffer(CameraEvent::AfterForwardOpaque, glow);
//
// Commands name their objects, not copies: a renderer, mesh or material destroyed
// before the replay makes its command draw nothing. A buffer lives while script
// code or any camera or light holds it; Release lets go of script code's hold.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
class Material;
class Mesh;
class Renderer;
class ScriptImageBuilder;

// How procedural vertices join up.
enum class MeshTopology : int32_t
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

namespace Rendering
{
// Where in a camera's render the buffers run.
enum class CameraEvent : int32_t
{
    BeforeDepthTexture = 0,
    AfterDepthTexture = 1,
    BeforeDepthNormalsTexture = 2,
    AfterDepthNormalsTexture = 3,
    BeforeGBuffer = 4,
    AfterGBuffer = 5,
    BeforeLighting = 6,
    AfterLighting = 7,
    BeforeFinalPass = 8,
    AfterFinalPass = 9,
    BeforeForwardOpaque = 10,
    AfterForwardOpaque = 11,
    BeforeImageEffectsOpaque = 12,
    AfterImageEffectsOpaque = 13,
    BeforeSkybox = 14,
    AfterSkybox = 15,
    BeforeForwardAlpha = 16,
    AfterForwardAlpha = 17,
    BeforeImageEffects = 18,
    AfterImageEffects = 19,
    AfterEverything = 20,
    BeforeReflections = 21,
    AfterReflections = 22,
};

// Where in a light's shadow rendering the buffers run.
enum class LightEvent : int32_t
{
    BeforeShadowMap = 0,
    AfterShadowMap = 1,
    BeforeScreenspaceMask = 2,
    AfterScreenspaceMask = 3,
};

// The camera's own textures of the frame; a kind the camera has not made is
// reported at the replay and the command is skipped.
enum class BuiltinRenderTextureType : int32_t
{
    None = 0,   // a texture by object or a temporary by name
    CurrentActive = 1,
    CameraTarget = 2,
    DepthNormals = 4,
    ResolvedDepth = 5,
    PrepassBaseDepth = 6,
    PrepassNormalsSpecular = 7,
    PrepassLight = 8,
    GBuffer0 = 10,
    GBuffer1 = 11,
    GBuffer2 = 12,
    GBuffer3 = 13,
    Reflections = 14,
    MotionVectors = 15,
};

enum class ShadowSamplingMode : int32_t
{
    CompareDepths = 0,
    RawDepth = 1,
};

// A render target for a command: a built-in texture, a temporary by property
// name (from GetTemporaryRT) or a texture object.
struct RenderTargetIdentifier
{
    BuiltinRenderTextureType m_Type = BuiltinRenderTextureType::None;
    int32_t m_NameID = -1;
    int32_t m_InstanceID = 0;

    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(BuiltinRenderTextureType type) : m_Type(type) {}
    RenderTargetIdentifier(int32_t nameID) : m_NameID(nameID) {}
    RenderTargetIdentifier(std::string_view name);
    RenderTargetIdentifier(const Ref<Texture>& texture);
};

class CommandBuffer : public ScriptObject
{
public:
    CommandBuffer();
    ~CommandBuffer() override;
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    // Lets go of script code's hold (cameras and lights keep theirs); later calls do nothing.
    void ReleaseBuffer();
    void Dispose() { ReleaseBuffer(); }

    // Named in the replay's messages.
    Ref<String> get_name() const;
    void set_name(std::string_view name);
    // The recorded commands' size.
    int32_t get_sizeInBytes() const;
    // Every command goes; the temporaries it holds go back to the pool.
    void Clear();

    // -1 for the pass draws every pass of the material's shader.
    void DrawRenderer(const Ref<Renderer>& renderer, const Ref<Material>& material, int32_t subMeshIndex = 0, int32_t shaderPass = -1);
    void DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material, int32_t subMeshIndex = 0, int32_t shaderPass = -1);
    // Vertices the shader makes itself, at the matrix; -1 for the pass draws every pass.
    void DrawProcedural(const Matrix4x4& matrix, const Ref<Material>& material, int32_t shaderPass, MeshTopology topology, int32_t vertexCount,
                        int32_t instanceCount = 1);
    void SetRenderTarget(const RenderTargetIdentifier& target, int32_t mipLevel = 0, int32_t cubeFace = -1, int32_t depthSlice = 0);
    // One to eight colour targets drawn at once, with one depth target. The replay
    // changes no target unless every one of them is found.
    void SetRenderTarget(const Ref<Array<RenderTargetIdentifier>>& colors, const RenderTargetIdentifier& depth, int32_t mipLevel = 0, int32_t cubeFace = -1,
                         int32_t depthSlice = 0);
    // Without a material a plain copy.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, const Ref<Material>& material = {}, int32_t pass = -1);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f);
    // A temporary render texture for this replay, known to later commands by the name.
    // Depth in bits (0, 16 or 24).
    void GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer = 0, FilterMode filter = FilterMode::Point,
                        RenderTextureFormat format = RenderTextureFormat::Default, RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default,
                        int32_t antiAliasing = 1);
    // Temporaries go back to the pool at the end of the camera's render, whatever this says.
    void ReleaseTemporaryRT(int32_t nameID);

    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalFloat(std::string_view name, float value);
    void SetGlobalVector(int32_t nameID, Vector4 value);
    void SetGlobalVector(std::string_view name, Vector4 value);
    void SetGlobalColor(int32_t nameID, Color value) { SetGlobalVector(nameID, Vector4(value.r, value.g, value.b, value.a)); }
    void SetGlobalMatrix(int32_t nameID, const Matrix4x4& value);
    void SetGlobalMatrix(std::string_view name, const Matrix4x4& value);
    void SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture);
    void SetGlobalTexture(std::string_view name, const RenderTargetIdentifier& texture);
    // A null or empty array sets nothing.
    void SetGlobalFloatArray(int32_t nameID, const Ref<Array<float>>& values);
    void SetGlobalVectorArray(int32_t nameID, const Ref<Array<Vector4>>& values);
    void SetGlobalMatrixArray(int32_t nameID, const Ref<Array<Matrix4x4>>& values);
    void SetGlobalMatrixArray(std::string_view name, const Ref<Array<Matrix4x4>>& values);
    // Only for a shadow map (a texture of the Shadowmap format); the mode holds to the buffer's end.
    void SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, ShadowSamplingMode mode);

    // A native function called with the event's number on the rendering thread.
    using PluginEventCallback = void (*)(int eventID);
    void IssuePluginEvent(PluginEventCallback callback, int32_t eventID);

    // The engine's buffer; zero once released.
    intptr_t m_Ptr = 0;
};

void RegisterCommandBufferClasses(ScriptImageBuilder& img);
} // namespace Rendering
} // namespace OrvanEngine
