#pragma once
// Per light and camera: whether a shadow map is made, its size and format, the
// directional light's cascades with their split distances, and the matrices the
// caster pass, the screen-space collection and the receivers read. The job
// record lives for one camera render; its matrices are computed on a job worker
// and read only after its fence.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/ShadowCulling.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"

class Shader;
struct PassRenderContext;
struct GfxDeviceCaps;
struct SharedLightData;
class GfxDevice;
class Material;

// The cascade count and split distances of one light.
struct ShadowCascadeSplits
{
    int count = 1;
    float distances[5] = {};
    float fractions[5] = {};
};
// Directional lights on perspective cameras take the quality level's cascade count
// when the tier allows cascades; everything else one cascade. Unused splits lie
// just beyond the last one (× 1.01 each).
ShadowCascadeSplits CalculateShadowCascadeSplits(bool directionalOnPerspective, bool tierUsesCascades, const ShadowQuality& quality, float nearClip,
                                                 float shadowDistance);

// Columns × rows of the cascade atlas: 4 → 2 × 2, 2 → 2 × 1, else 1 × 1.
void GetShadowAtlasLayout(int cascadeCount, int& columns, int& rows);

struct ShadowMapSizeInput
{
    int lightType = 1;
    int customResolution = -1;
    int resolutionShift = 0;     // 3 − the light's shadow resolution
    float rectWidth = 1, rectHeight = 1;   // the light's screen rectangle as viewport fractions
    float viewportWidth = 0, viewportHeight = 0;
    float videoMemoryMB = 0;
    int maxRenderTextureSize = 0;
    int maxCubeMapSize = 0;
};
// The square size before the memory budget (power of two, within the type's limits).
int CalculateShadowMapSize(const ShadowMapSizeInput& input);
// Halves width and height until the map takes less than the budget; the size of a
// map in bytes comes from sizeOf. False when it ends below 5 texels in either side.
bool FitShadowMapToBudget(int& width, int& height, int64_t budgetKB, int64_t (*sizeOf)(int width, int height, void* user), void* user);
// 30 % of the video memory no texture takes.
int64_t GetShadowMapMemoryBudgetKB(float videoMemoryMB, int64_t textureBytesInUse);
// The map's format and shape: a point light's cube in the first format the device renders (none
// without one, or on a device without shadows); other lights a depth map, half as high with two cascades.
bool ChooseShadowMapFormat(int lightType, int cascadeCount, const GfxDeviceCaps& caps, bool deviceHasShadows, int& width, int& height, int& format,
                           bool& isCube);
// The bytes a map of this size, format and shape takes, as a render texture with a 16-bit depth buffer.
int64_t GetShadowMapMemorySize(int width, int height, int format, bool cube);
// The budget on the current device: its video memory less what its textures and render textures hold.
int64_t GetDeviceShadowMapBudgetKB();

// (1 − strength, far / d, 1 / (r − s), −s / (r − s)) with s = r − 0.2 d; (1 − strength, +inf, 0, 1) without a sphere.
Vector4f CalculateShadowFadeParams(float cameraFar, float strength, float shadowDistance, float radius);

struct ShadowCascade
{
    bool used = false;
    Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f viewInverse = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Matrix4x4f worldToShadowUntiled = Matrix4x4f::identity;
    Vector3f sphereCentre = Vector3f(0, 0, 0);
    float sphereRadius = -1.0e9f;
    float texelSizeX = 0, texelSizeY = 0;
    float splitNear = 0, splitFar = 0;
    float nearClip = 0, farClip = 0;
};

struct ShadowCaster
{
    AABB bounds;
    float lodFade = 0.0f;
    int32_t nodeIndex = 0;
    int32_t cascadeMask = 1;
    int64_t firstPass = 0, endPass = 0;
};

struct ShadowCasterPass
{
    int32_t subMeshIndex = 0;
    int32_t subShaderIndex = 0;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

// The per-light, per-camera record. Reference-counted: the render loop and the matrix job share it.
class ShadowMapJobHeader : public ThreadSharedObject
{
public:
    explicit ShadowMapJobHeader(SharedLightData& light);
    ~ShadowMapJobHeader() override;

    SharedLightData* light;
    MinMaxAABB receiverBounds;
    int32_t projection = 1;
    int32_t width = 0, height = 0;
    bool isCube = false;
    int32_t resolutionShift = 0;
    int32_t customResolution = -1;
    float nearPlaneOffset = 0;
    int32_t format = 3;
    Matrix4x4f stableProjection = Matrix4x4f::identity;
    Matrix4x4f stableCameraToWorld = Matrix4x4f::identity;
    MinMaxAABB visibleCasterBounds;
    ShadowCullData cull;
    dynamic_array<ShadowCaster> casters;
    dynamic_array<ShadowCasterPass> casterPasses;
    // Light snapshot.
    int32_t lightType = 1;
    float lightRange = 0;
    int32_t shadowType = 0;
    float bias = 0, normalBias = 0;
    Vector3f lightPosition = Vector3f(0, 0, 0);
    Vector3f lightForward = Vector3f(0, 0, 1);
    Vector3f lightRight = Vector3f(1, 0, 0);
    Vector3f lightUp = Vector3f(0, 1, 0);
    RenderNodeQueue nodes;
    Matrix4x4f worldToShadow[4];
    JobFence matrixJobFence;
    ShadowCascade cascades[4];
    Vector4f splitSpheres[4];
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    int32_t tileColumns = 1, tileRows = 1, tileWidth = 0, tileHeight = 0, cascadeCounter = 0;
    int32_t cascadeCount = 1;
    Matrix4x4f faceView[6];
    Matrix4x4f faceProjection[6];
    Vector3f faceDirection[6];
    Matrix4x4f spotView = Matrix4x4f::identity;
    Matrix4x4f spotProjection = Matrix4x4f::identity;
    bool useCascades = false;
    int32_t qualityShadows = 0;
    float qualityShadowDistance = 0;
};

// What the render loop knows of the light when it asks for a map.
struct ShadowMapRequest
{
    SharedLightData* light = nullptr;
    const ShadowCullData* cull = nullptr;
    ShadowQuality quality;
    bool tierUsesCascades = false;
    MinMaxAABB receiverBounds;
    float rectWidth = 1, rectHeight = 1;
    // The light's casters as scene node indices (the caster cull's output).
    const dynamic_array<uint32_t>* casters = nullptr;
    // The camera's LOD levels and fades: a fading caster draws with its fade.
    LODMaskTable lod;
};

// None when there are no receivers, no casters, no usable format or too little memory.
// On success the matrix job is scheduled (or run here without job workers).
// The header's nodes as casters with their caster passes, one per material slot whose sub-shader
// (the camera's replacement shader's match, when the cull data names one) has a caster pass, and
// the box of the casters the camera sees. Main thread (materials are looked up by ID).
void CollectShadowCasters(ShadowMapJobHeader& h);
ShadowMapJobHeader* CreateShadowMapJob(const ShadowMapRequest& request);
// The job body: casters and their passes, then the light's matrices.
void CalculateShadowMatrices(ShadowMapJobHeader& header);

// The cascade parameters into the device's built-in block and the single-cascade keyword.
void SetCascadedShadowParams(GfxDevice& device, const Matrix4x4f worldToShadow[4], int cascadeCount, const float splitDistances[5],
                             const Vector4f splitSpheres[4], PassRenderContext& context);

// The texture-space bias: xyz scaled by 0.5 and moved by 0.5.
Matrix4x4f ShadowTextureBiasMatrix();
