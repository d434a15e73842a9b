#pragma once
// Where LOD groups meet the renderers and the camera's culling: a group claims
// the renderers its levels list (their scene entries take the group's index and
// their level mask), and each camera's cull takes the groups' active level masks.
#include <cstdint>

#include "Runtime/Camera/CullingFilters.h"

struct SceneCullingParameters;
class Camera;

// The groups' level masks for this camera into the culling parameters (valid until the next group change).
void ApplyCameraLODMasks(Camera& camera, SceneCullingParameters& parameters);
// The levels the camera's last cull chose, looked up again for a later step of its render
// (script code since the cull may have changed the groups or culled another camera);
// valid until the groups change. A camera that has not culled gets no masks: every level shows.
LODMaskTable GetCameraLODMasks(int32_t cameraInstanceID);
// A renderer's cross-fade value under the table: 0 outside a fade, the fading levels' share
// otherwise (negative for a fade within one level).
float GetNodeLODFade(const SceneNode& node, const LODMaskTable& table);
