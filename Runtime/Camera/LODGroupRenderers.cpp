/*
 * Links LOD groups to the renderers they list and to the culling of a camera. A static object
 * installs three hooks during static initialisation, through which a group claims, releases and
 * names renderers by instance ID. Before a cull, ApplyCameraLODMasks updates the camera's LOD
 * state and points the culling parameters at the resulting masks. Later steps look up masks and
 * fades with GetCameraLODMasks and turn them into one node's value with GetNodeLODFade.
 */
#include "Runtime/Camera/LODGroupRenderers.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Serialize/PPtr.h"

namespace
{
    // Fails for a missing renderer and for one held by another group; only the second case writes
    // holder, so a caller that nulls it first can tell them apart. Claiming again for the same
    // group succeeds and refreshes the scene entry.
    bool ClaimLODRenderer(InstanceID id, LODGroup& group, int level, LODGroup** holder)
    {
        (void)level;
        Renderer* renderer = PPtr<Renderer>::FromInstanceID(id);
        if (!renderer)
            return false;
        if (LODGroup* other = renderer->GetLODGroup(); other && other != &group)
        {
            if (holder)
                *holder = other;
            return false;
        }
        renderer->SetLODGroup(&group);
        // The scene entry takes the group's index and a bit for every level listing the renderer.
        renderer->UpdateSceneLODData();
        return true;
    }

    void ReleaseLODRenderer(InstanceID id, LODGroup& group)
    {
        Renderer* renderer = PPtr<Renderer>::FromInstanceID(id);
        // Only the holding group lets go, so a group that lists a renderer claimed by another
        // leaves that claim intact.
        if (!renderer || renderer->GetLODGroup() != &group)
            return;
        renderer->SetLODGroup(nullptr);
        renderer->UpdateSceneLODData();
    }

    const char* LODRendererName(InstanceID id)
    {
        Renderer* renderer = PPtr<Renderer>::FromInstanceID(id);
        return renderer ? renderer->GetName() : "";
    }

    struct InstallLODRendererHooks
    {
        InstallLODRendererHooks()
        {
            LODGroupRendererHooks& hooks = GetLODGroupRendererHooks();
            hooks.claim = ClaimLODRenderer;
            hooks.release = ReleaseLODRenderer;
            hooks.rendererName = LODRendererName;
        }
    } s_InstallLODRendererHooks;

    // The culling parameters keep pointers to these arrays, so they must outlive the call; the
    // next ApplyCameraLODMasks, for whichever camera, overwrites them.
    const uint8_t* s_CameraLODMasks[1] = {};
    uint32_t s_CameraLODMaskCounts[1] = {};
}

void ApplyCameraLODMasks(Camera& camera, SceneCullingParameters& p)
{
    LODGroupManager& manager = GetLODGroupManager();
    // Without quality levels the manager keeps the bias and maximum level it already has.
    if (const QualitySettings* quality = GetQualitySettingsIfExists(); quality && quality->GetLevelCount() > 0)
    {
        manager.SetLODBias(quality->GetCurrent().lodBias);
        manager.SetMaximumLODLevel(quality->GetCurrent().maximumLODLevel);
    }
    CameraLODParameters parameters;
    parameters.camera = camera.GetInstanceID();
    parameters.position = camera.GetPosition();
    parameters.fieldOfView = camera.GetFov();
    parameters.orthographic = camera.GetOrthographic();
    parameters.orthographicSize = camera.GetOrthographicSize();
    const TimeManager* time = GetTimeManagerIfExists();
    const double now = time ? time->GetRealtimeSinceStartup() : 0.0;
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
    manager.UpdateForCamera(parameters, now, time ? time->GetDeltaTime() : 0.0f, masks, fades, count);
    manager.PurgeCameraStates(now);
    // Purging moves the states that stay: this camera's arrays are looked up again (no new step within 1 ms).
    manager.UpdateForCamera(parameters, now, 0.0f, masks, fades, count);
    s_CameraLODMasks[0] = masks;
    s_CameraLODMaskCounts[0] = static_cast<uint32_t>(count);
    p.lodActiveMasks = s_CameraLODMasks;
    p.lodActiveMaskCounts = s_CameraLODMaskCounts;
    p.lodTableCount = 1;
}

LODMaskTable GetCameraLODMasks(int32_t cameraInstanceID)
{
    LODMaskTable table;
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
    if (GetLODGroupManager().FindCameraMasks(cameraInstanceID, masks, fades, count))
    {
        table.masks = masks;
        table.fades = fades;
        table.count = count;
    }
    return table;
}

float GetNodeLODFade(const SceneNode& node, const LODMaskTable& table)
{
    // The index test has to pass before the arrays are read below; a node without a level mask
    // counts as not fading.
    if (node.lodMask == 0 || !table.masks || !table.fades || node.lodGroupIndex >= table.count)
        return 0.0f;
    return LODGroupManager::GetLODFade(table.masks[node.lodGroupIndex], table.fades[node.lodGroupIndex], node.lodMask);
}
