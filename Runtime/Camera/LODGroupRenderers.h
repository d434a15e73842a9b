#pragma once
// Where LOD groups meet the renderers and the camera's culling: a group claims
// the renderers its levels list (their scene entries take the group's index and
// their level mask), and each camera's cull takes the groups' active level masks.
struct SceneCullingParameters;
class Camera;

// The groups' level masks for this camera into the culling parameters (valid until the next group change).
void ApplyCameraLODMasks(Camera& camera, SceneCullingParameters& parameters);
