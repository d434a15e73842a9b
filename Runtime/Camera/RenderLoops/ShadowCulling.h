#pragma once
// What a camera's cull hands to the shadow code: the camera values every light's
// shadow set-up reads (ShadowCullData), the volume of space whose casters can
// throw a shadow into the view (the frustum cut at the shadow distance and
// extruded towards the light, at most ten planes), and the cull of a light's
// casters against it. Main thread, except the caster culling, which only reads.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
class Shader;
struct SceneNode;
struct SceneCullingParameters;
struct SharedLightData;

enum { kMaxShadowCullPlanes = 10 };

struct ShadowCullData
{
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f cameraWorldToClip = Matrix4x4f::identity;
    Matrix4x4f shadowWorldToClip = Matrix4x4f::identity;
    Matrix4x4f clipToWorld = Matrix4x4f::identity;
    Matrix4x4f cameraProjection = Matrix4x4f::identity;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f cameraForward = Vector3f(0, 0, 1);
    float viewportWidth = 0.0f, viewportHeight = 0.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float cameraPlaneDistance = 0.0f;
    Plane cameraCullingPlanes[6];
    Plane shadowCullingPlanes[6];
    Vector3f shadowSphereCentre = Vector3f(0, 0, 0);
    float shadowSphereRadius = 1.0e15f;
    float shadowSphereRadiusSq = 1.0e30f;
    bool stableFit = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.3f, projectionFar = 1000.0f;
    float nearClip = 0.3f, farClip = 1000.0f;
    float fieldOfView = 60.0f, aspect = 1.0f;
    float shadowDistanceFraction = 1.0f;
    // The camera's replacement shader and tag: casters take the replacement's sub-shader and caster pass.
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
};

// What the camera values are made from, so that tests need no camera.
struct ShadowCullCamera
{
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float viewportWidth = 0.0f, viewportHeight = 0.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float nearClip = 0.3f, farClip = 1000.0f;
    float fieldOfView = 60.0f, aspect = 1.0f;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
};
ShadowCullCamera MakeShadowCullCamera(Camera& camera);

// Quality values the shadow code reads of the level in force.
struct ShadowQuality
{
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 0.0f;
    float shadowNearPlaneOffset = 2.0f;
    float shadowCascade2Split = 0.33333334f;
    float shadowCascade4Split[3] = {0.06666667f, 0.2f, 0.46666667f};
};
// The current quality level's; zeros without quality settings.
ShadowQuality GetCurrentShadowQuality();

void PrepareShadowCullData(const ShadowCullCamera& camera, const ShadowQuality& quality, ShadowCullData& out);

// 0.4 for orthographic cameras; else 0.4 × clamp(1 − fov / 180, 0, 1) (0 below 0).
float GetShadowSphereOffset(bool orthographic, float fieldOfView);
// Stable fit only: the sphere the shadow range fits in, in front of the camera.
bool CalculateShadowSphere(const Vector3f& cameraPosition, const Vector3f& cameraForward, bool orthographic, float fieldOfView, float shadowDistance,
                           int projection, Vector3f& centre, float& radius);

// The caster volume. Directional lights give their forward axis as the light vector,
// others their position. skipMask[i] leaves camera plane i out. Returns the count.
int CalculateShadowCasterCullPlanes(bool orthographic, const Plane cameraPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                    int lightType, const Vector3f& lightVector, Plane out[kMaxShadowCullPlanes], const bool skipMask[6],
                                    float nearFraction, float farFraction);

// The light's casters among nodes [0, count), as jobs over ranges of at least 4096 nodes
// (one range without workers; workerCount < 0: the job system's), each through the filter
// chain: the caster volume's planes, the camera's layers, LOD levels and per-layer cull
// distances, the caster test (casting on, a layer of the light's mask, no baked lightmap
// when skipLightmapped), then for a point light its range sphere and for a spot light its
// cone's frustum, and the camera's own culling callback. The indices stay in node order.
struct ShadowCasterCullSetup
{
    const Plane* planes = nullptr;
    int planeCount = 0;
    // The camera's culling parameters (mask, layer distances, callback); its planes and LOD tables are not read.
    const SceneCullingParameters* camera = nullptr;
    uint32_t lightCullingMask = 0xFFFFFFFFu;
    bool skipLightmapped = false;
    LODMaskTable lod;
    const SharedLightData* light = nullptr;   // for its reach; null: the volume alone
};
void CullShadowCasters(const ShadowCasterCullSetup& setup, const SceneNode* nodes, const AABB* bounds, size_t count, dynamic_array<uint32_t>& casters,
                       int workerCount = -1);

// Every caster of one light for one camera: the caster volume towards the light,
// then, for a point light, its range sphere and, for a spot light, its cone's frustum.
// Only the LOD levels the camera draws cast; the camera's layers and per-layer cull
// distances apply when its culling parameters are given.
void CullLightShadowCasters(const SharedLightData& light, const ShadowCullData& cull, const LODMaskTable& lod, dynamic_array<uint32_t>& casters,
                            const SceneCullingParameters* camera = nullptr);
// What comes after a light's caster cull: the engine's culling observers (the renderer scene
// marks the casters visible) see the casters, then the renderer types that make their geometry
// for a view (lines) prepare theirs for the light. CullLightShadowCasters ends with it.
void FinishShadowCasterCulling(const SharedLightData& light, const SceneCullingParameters* camera, const dynamic_array<uint32_t>& casters);
// The casters of each renderer type with preparation callbacks, handed to them with the camera
// manager's current camera and the light's world-to-light matrix.
void PrepareShadowCastersByType(const SharedLightData& light, const dynamic_array<uint32_t>& casters);

// The camera's shadow range as receivers are tested against it: the stable-fit sphere when the camera
// has one, else the plane at the shadow distance along the camera's forward axis.
ShadowRangeData MakeShadowReceiverRange(const ShadowCullData& cull);

// The spot light's frustum: perspective (angle, 1, 0.0001, range) × scale (1, 1, −1) × world-to-light.
Matrix4x4f SpotLightCullingMatrix(const SharedLightData& light);

// Ranges of at least 4096 nodes, at most min(16, 2 × workers + 2); one without workers.
int ComputeShadowCullingRangeCount(uint32_t nodeCount, int workerCount);
