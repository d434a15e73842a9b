#pragma once
// What one camera's cull produces: the parameters the camera computed, the
// visible node indices of the renderer scene and, when the light culler ran,
// the visible lights. One layer-and-frustum job fills the visible list; the
// forward path's culling jobs and node filters take its place later.
#include <cstdint>

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/LightCulling.h"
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
};

struct CullResults
{
    SceneCullingParameters sceneCullParameters;
    dynamic_array<uint32_t> visibleNodes;
    dynamic_array<uint32_t> visibleGlobalIntermediate;
    dynamic_array<uint32_t> visibleCameraIntermediate;
    LightCullingOutput lights;
    bool isCulled = false;
};

// The one culling job of this engine: nodes whose layer is in the mask, whose
// bounds are not fully behind one of the planes and, per layer, not beyond that
// layer's far distance. Appends the visible indices.
void CullNodesAgainstFrustum(const SceneCullingParameters& params, const SceneNode* nodes, const AABB* bounds, size_t count,
                             dynamic_array<uint32_t>& visible);
// The cull of the renderer scene into the results; tells the scene what became visible.
void CullRendererScene(RendererScene& scene, CullResults& results);
