#pragma once
// How both deferred paths light the screen: every visible light drawn as a
// screen-space pass that reads depth and normals and adds its light into a
// lighting buffer, limited by stencil bits to the pixels it may touch, as one
// quad for lights that span the whole view depth, a pyramid for a spot light,
// a sphere for a point light. Shadowed lights get their map on the way (a
// directional light's collected into a screen-space mask); what the forward
// leftovers read again stays in the camera's shadow cache. Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
class CameraShadowCache;
class GfxDevice;
class Material;
class Mesh;
class RenderTexture;
class ShadowMapJobHeader;
struct CameraRenderLoop;
struct CulledLight;
struct CullResults;
struct PassRenderContext;
struct SharedLightData;
struct CachedShadowMap;

// Stencil bits of both deferred paths.
enum DeferredStencilBits
{
    kDeferredStencilNonBackground = 128,
    kDeferredStencilDynamic = 64,
    kDeferredStencilBeyondShadows = 32,
    kDeferredStencilLightVolume = 16,
    kDeferredGBufferStencilWriteMask = 239,
};

// Stencil bits 3..0 for the first four layers some light leaves out.
struct LightLayerStencilMap
{
    uint32_t excludedLayers = 0;
    int8_t bits[32];
    int excludedCount = 0;
    LightLayerStencilMap();
};
// The complement of the intersection of the non-zero culling masks.
uint32_t GetLightExcludedLayers(const uint32_t* cullingMasks, size_t count);
void BuildLightLayerStencilMap(uint32_t excludedLayers, LightLayerStencilMap& map);
// The scene's lights' masks into the map.
void BuildSceneLightLayerStencilMap(LightLayerStencilMap& map);
// 1 << bit over the layers the mask leaves out that have a bit; 0 for all layers.
int GetLightStencilMask(uint32_t cullingMask, const LightLayerStencilMap& map);
// The light-layer bit of an object on a layer (0 when the layer has none).
int GetLayerStencilBit(int layer, const LightLayerStencilMap& map);

// 0 everything, 1 only dynamic objects, 2 both in two passes.
int GetDeferredLightPassMode(const SharedLightData& light);
struct DeferredLightStencil
{
    int readMask = 0, reference = 0, writeMask = 255;
    bool zeroOps = false;
};
DeferredLightStencil GetDeferredLightStencil(int passMode, int pass, int lightStencilMask, bool volumeMarked);

struct DeferredLightEntry
{
    const CulledLight* light = nullptr;
    ShadowMapJobHeader* shadowJob = nullptr;
    const CachedShadowMap* cached = nullptr;
};
struct DeferredLightList
{
    dynamic_array<DeferredLightEntry> entries;
    DeferredLightEntry main;
    bool hasMain = false;
    DeferredLightList();
};
// One entry per visible light, the main light apart; lights with shadows get a
// shadow-map job over the receivers unless the camera's cache holds their map.
void CollectDeferredLights(DeferredLightList& list, Camera& camera, CullResults& results, CameraShadowCache* cache, const MinMaxAABB& receivers);
void ReleaseDeferredLights(DeferredLightList& list);

// What the lighting pass needs of the loop that runs it.
struct DeferredLightingSetup
{
    CameraRenderLoop* loop = nullptr;
    Camera* camera = nullptr;
    bool prePass = false;
    bool hdr = false;
    Material* lightMaterial = nullptr;        // deferred shading: the deferred material
    RenderTexture* lightTarget = nullptr;     // deferred shading: RT3 (null: the camera target)
    RenderTexture* depthTexture = nullptr;
    RenderTexture* normals = nullptr;         // light pre-pass: "Deferred NormalsSpec"; shading: RT2
    GfxRenderSurface* depthBuffer = nullptr;  // the camera target's
    int width = 1, height = 1;                // the camera target's size
    const LightLayerStencilMap* stencilMap = nullptr;
    bool forwardReceivers = false;
    CameraShadowCache* cache = nullptr;       // where textures the leftovers read again are kept
    RenderTexture* lightBuffer = nullptr;     // out, light pre-pass
};
void RenderDeferredLighting(DeferredLightingSetup& setup, DeferredLightList& lights);
extern const char* const kPrePassLightingShaderName;   // "Hidden/Internal-PrePassLighting"

// Camera-space points of the rectangle's corners at view depth `depth` go in the normals.
void DrawQuadWithViewRays(GfxDevice& device, Camera& camera, const ChannelAssignments* channels, float x, float y, float width, float height, float depth);
// The mesh for a light shape: the pyramid for spot lights, the icosphere for a point light
// taller than a quarter of the view, else the icosahedron. Null when missing.
Mesh* GetLightShapeMesh(int lightType, float screenHeight);
// Tests have no built-in resource file: one mesh for every light shape.
void SetLightShapeMeshForTesting(Mesh* mesh);
Matrix4x4f GetLightShapeMatrix(const SharedLightData& light);
// Colour writes off, cull off, LessEqual without writes, stencil marking bit 4 where the volume's back is behind the scene.
const ChannelAssignments* SetupLightVolumeStencilMark(GfxDevice& device, PassRenderContext& context, int lightStencilMask, int baseBits);
void RestoreColorWrites(GfxDevice& device);

// Built-in values the deferred loops set.
Vector4f GammaToLinearAmbient(const Vector4f& colour);
