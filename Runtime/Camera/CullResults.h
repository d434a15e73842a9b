#pragma once
// What one camera's cull produces: the parameters the camera computed, the
// visible node indices of the renderer scene and the intermediate renderers,
// the visible lights and the per-object light lists. The visible lists come
// from the renderer culling jobs (RendererCulling.h) and their node filters.
#include <cstdint>

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/ForwardLightLists.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"

class RendererScene;
struct SceneNode;

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct SceneCullingParameters
{
    bool orthographic = false;
    Vector3f position = Vector3f(0, 0, 0);
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
    int pixelHeight = 0;
    Plane planes[kPlaneFrustumCount];
    int planeCount = kPlaneFrustumCount;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerFarCullDistances[32] = {};
    int32_t layerCullMode = kLayerCullNone;
    float baseFarDistance = 0.0f;
    Matrix4x4f cullingMatrix = Matrix4x4f::identity;
    int32_t cameraType = 1;
    int32_t renderingPath = 1;
    bool useOcclusion = false;
    bool cullShadowCasters = false;
    bool stereo = false;
    // The planar layer-distance mode's plane normal; zero: the camera's far direction.
    Vector3f layerCullPlaneNormal = Vector3f(0, 0, 0);
    // LOD tables: per table one byte of active levels per LOD group (none given: every level shows).
    const uint8_t* const* lodActiveMasks = nullptr;
    const uint32_t* lodActiveMaskCounts = nullptr;
    uint32_t lodTableCount = 0;
    // Runs last on each culled range: narrows the survivors in place and returns their new count.
    size_t (*customCull)(const SceneNode* nodes, const AABB* bounds, uint32_t* survivors, size_t count, void* userData) = nullptr;
    void* customCullUserData = nullptr;
};

struct CullResults
{
    SceneCullingParameters sceneCullParameters;
    dynamic_array<uint32_t> visibleNodes;
    dynamic_array<uint32_t> visibleGlobalIntermediate;
    dynamic_array<uint32_t> visibleCameraIntermediate;
    LightCullingOutput lights;
    // Per visible scene node, the lights that may reach it, best first (ForwardLightLists.h).
    ForwardLightLists lightLists;
    // The reflection probes as they were when the camera culled; the render loops blend from it.
    ReflectionProbeCullingData reflectionProbes;
    bool isCulled = false;

    // As new, with the lists' storage kept for the next cull.
    void Reset()
    {
        sceneCullParameters = SceneCullingParameters();
        visibleNodes.clear();
        visibleGlobalIntermediate.clear();
        visibleCameraIntermediate.clear();
        lights.Clear();
        lightLists.Clear();
        reflectionProbes.cubeBounds.clear();
        reflectionProbes.cubeEntries.clear();
        reflectionProbes.cardBounds.clear();
        reflectionProbes.cardEntries.clear();
        reflectionProbes.defaultBlend = ReflectionBlendInfo();
        isCulled = false;
    }
};

// One node list through the culling filters (layer and LOD, frustum, per-layer
// distance, the custom callback), on the job workers; appends the visible indices.
void CullNodesAgainstFrustum(const SceneCullingParameters& params, const SceneNode* nodes, const AABB* bounds, size_t count,
                             dynamic_array<uint32_t>& visible);
// The cull of the renderer scene into the results: pending renderers join first,
// dirty bounds are refreshed, and the scene hears what became visible.
void CullRendererScene(RendererScene& scene, CullResults& results);
// The per-object light lists of the visible scene nodes, once the lights are culled too.
void BuildForwardLightLists(CullResults& results);
