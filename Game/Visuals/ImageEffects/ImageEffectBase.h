#pragma once
// What the camera image effects share: the platform-support test, materials
// made from the scene's shader references, switching an unsupported effect off,
// and the device calls every effect goes through.
#include <cstdint>
#include <string>

#include "ScriptApi/System.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector2.h"

namespace Game::ImageEffects
{
using OrvanEngine::Ref;

// The queries and draws the effects make. The engine's by default; a test puts a
// scripted device here to choose the answers and record the passes.
struct EffectDevice
{
    bool (*supportsImageEffects)() = nullptr;
    bool (*supportsRenderTextures)() = nullptr;
    bool (*supportsRenderTextureFormat)(int32_t format) = nullptr;
    int32_t (*graphicsShaderLevel)() = nullptr;
    bool (*supportsComputeShaders)() = nullptr;
    bool (*supports3DTextures)() = nullptr;
    bool (*linearColorSpace)() = nullptr;
    // A null material copies.
    void (*blit)(const Ref<OrvanEngine::Texture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                 const Ref<OrvanEngine::Material>& material, int32_t pass) = nullptr;
    Ref<OrvanEngine::RenderTexture> (*getTemporary)(int32_t width, int32_t height, int32_t depth, OrvanEngine::RenderTextureFormat format) = nullptr;
    void (*releaseTemporary)(const Ref<OrvanEngine::RenderTexture>& texture) = nullptr;
    // One quad per pass, texture coordinate set i shifted by offsets[i] texels of the source.
    void (*blitMultiTap)(const Ref<OrvanEngine::Texture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                         const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::Array<OrvanEngine::Vector2>>& offsets) = nullptr;
    // Makes the texture the target and clears its colour to opaque black, depth untouched.
    void (*clear)(const Ref<OrvanEngine::RenderTexture>& target) = nullptr;
    // One quad over the destination through the pass, the source as its main texture; the corners
    // (0,0), (1,0), (1,1), (0,1) carry z 3, 2, 1, 0.
    void (*cornerQuad)(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                       const Ref<OrvanEngine::Material>& material, int32_t pass) = nullptr;
    // A one-texel frame round the destination through every pass of the material.
    void (*edgeFrame)(const Ref<OrvanEngine::RenderTexture>& destination, const Ref<OrvanEngine::Material>& material) = nullptr;
    // Makes the texture the target and clears it to the camera's sky, depth untouched.
    void (*skyClear)(const Ref<OrvanEngine::RenderTexture>& target, const Ref<OrvanEngine::Camera>& camera) = nullptr;
    // The scene's fog: mode (1 linear, 2 exponential, 3 squared), density, linear start and end, colour.
    void (*sceneFog)(int32_t& mode, float& density, float& start, float& end, OrvanEngine::Color& colour) = nullptr;
    // The screen's size in pixels.
    void (*screenSize)(int32_t& width, int32_t& height) = nullptr;
    // A random value in [0, 1] from the engine's shared generator.
    float (*random)() = nullptr;
    // The grain's grid of cells over the destination through one pass, each cell one noise texel picked at random.
    // Binds the buffer as random-write target 1 of the next draws; none clears the targets.
    void (*randomWriteTarget)(const Ref<OrvanEngine::ComputeBuffer>& buffer) = nullptr;
    // Makes the target active, copies the points' count into the arguments and draws that many points through the pass.
    void (*indirectPoints)(const Ref<OrvanEngine::RenderTexture>& target, const Ref<OrvanEngine::Material>& material, int32_t pass,
                           const Ref<OrvanEngine::ComputeBuffer>& points, const Ref<OrvanEngine::ComputeBuffer>& arguments) = nullptr;
    // Makes the target active and clears it to transparent black, depth untouched.
    void (*clearTransparent)(const Ref<OrvanEngine::RenderTexture>& target) = nullptr;
    // Draws each mesh into the target through the pass with the identity matrices.
    void (*drawMeshes)(const Ref<OrvanEngine::RenderTexture>& target, const Ref<OrvanEngine::Material>& material, int32_t pass,
                       const Ref<OrvanEngine::Array<Ref<OrvanEngine::Mesh>>>& meshes) = nullptr;
    // One quad with the given corners through every pass of the material, the source its main texture, drawn into the
    // destination; under the projection when one is given, else the orthographic 0..1 one. Texture coordinates (0, 1), (1, 1),
    // (1, 0), (0, 0) at the corners.
    void (*planeQuad)(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                      const Ref<OrvanEngine::Material>& material, const OrvanEngine::Matrix4x4* projection, const OrvanEngine::Vector3 (&corners)[4]) = nullptr;
    void (*noiseGrid)(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                      const Ref<OrvanEngine::Material>& material, float noiseSize, int32_t pass, float stepX, float stepY) = nullptr;
};
const EffectDevice& GetEngineEffectDevice();
const EffectDevice& GetEffectDevice();
void SetEffectDevice(const EffectDevice& device);

// Temporaries the effects took and have not given back (all effects together).
int32_t OutstandingEffectTemporaries();

void EffectBlit(const Ref<OrvanEngine::Texture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                const Ref<OrvanEngine::Material>& material = {}, int32_t pass = -1);
void EffectBlitMultiTap(const Ref<OrvanEngine::Texture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                        const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::Array<OrvanEngine::Vector2>>& offsets);
void EffectClear(const Ref<OrvanEngine::RenderTexture>& target);
Ref<OrvanEngine::RenderTexture> EffectTemporary(int32_t width, int32_t height, OrvanEngine::RenderTextureFormat format = OrvanEngine::RenderTextureFormat::Default);
// A null texture is ignored.
void EffectRelease(const Ref<OrvanEngine::RenderTexture>& texture);

// A reference the scene leaves empty takes the engine's shader of that name, as the
// effect wakes (an empty reference later is the scene's choice and switches the effect off).
void TakeEngineShader(Ref<OrvanEngine::Shader>& reference, const char* name);

// The engine's object test: none, or an engine object whose native object is gone.
bool Missing(const Ref<OrvanEngine::Object>& object);

class CameraImageEffect : public OrvanEngine::MonoBehaviour
{
public:
    bool halfFloatTargets = true;
    bool computePath = false;
    bool supported = true;

    virtual ~CameraImageEffect() = default;
    virtual bool PrepareResources();

    void OnEnable();
    void Start();
    bool TestSupport() { return TestSupport(false); }
    bool TestSupport(bool needsDepth);
    bool TestSupport(bool needsDepth, bool needsHalfFloat);
    bool HasComputePath() const { return computePath; }
    void MarkUnsupported();
    void WarnDisabled();
    Ref<OrvanEngine::Material> MaterialFor(const Ref<OrvanEngine::Shader>& shader, const Ref<OrvanEngine::Material>& material);
    Ref<OrvanEngine::Material> RequireMaterial(const Ref<OrvanEngine::Shader>& shader, const Ref<OrvanEngine::Material>& material);
    bool ReportShader(const Ref<OrvanEngine::Shader>& shader);
    static void DrawEdgePixels(const Ref<OrvanEngine::RenderTexture>& destination, const Ref<OrvanEngine::Material>& material);

protected:
    std::string TextForm() const;
    Ref<OrvanEngine::Camera> OwnCamera() const;
    // Destroys the material or texture at once when it exists, and clears the slot.
    template <class T>
    static void DropOwned(Ref<T>& slot)
    {
        if (!Missing(slot))
            OrvanEngine::Object::DestroyImmediate(slot);
        slot = Ref<T>();
    }
};

class ShaderImageEffect : public OrvanEngine::MonoBehaviour
{
public:
    Ref<OrvanEngine::Shader> shader;

    virtual ~ShaderImageEffect() = default;
    virtual void Start();
    Ref<OrvanEngine::Material> GetMaterial();
    void OnDisable();

protected:
    Ref<OrvanEngine::Material> effectMaterial;
};

// Immediate-mode quads for effects that draw their own geometry; as a component it draws nothing.
class ImageEffectQuadDrawer : public OrvanEngine::MonoBehaviour
{
public:
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
    // A quad facing the camera at the distance that fills its view.
    static void DrawCameraPlane(float distance, const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                                const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::Camera>& camera);
    static void DrawEdgePixels(const Ref<OrvanEngine::RenderTexture>& destination, const Ref<OrvanEngine::Material>& material)
    {
        CameraImageEffect::DrawEdgePixels(destination, material);
    }
    // One screen quad from (x1, y1) to (x2, y2) in the orthographic 0..1 space, at depth 0.1.
    static void DrawQuad(float x1, float x2, float y1, float y2, const Ref<OrvanEngine::RenderTexture>& source,
                         const Ref<OrvanEngine::RenderTexture>& destination, const Ref<OrvanEngine::Material>& material);
};

class ImageEffectDrawing
{
public:
    static constexpr const char* kRotationProperty = "_RotationMatrix";
    static constexpr const char* kCentreRadiusProperty = "_CenterRadius";
    static constexpr const char* kAngleProperty = "_Angle";
    static void Distort(const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::RenderTexture>& source,
                        const Ref<OrvanEngine::RenderTexture>& destination, float angle, OrvanEngine::Vector2 center, OrvanEngine::Vector2 radius);
    static void Copy(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination);
    static void CopyWithMaterial(const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::RenderTexture>& source,
                                 const Ref<OrvanEngine::RenderTexture>& destination);
};
} // namespace Game::ImageEffects
