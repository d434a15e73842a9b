#pragma once
// What a camera's pointer ray test (3D and 2D) casts. The layers are the camera's own:
// its culling mask and event mask together, never layer 2; the mask a caller passes
// is not consulted, so a script cannot widen what a camera's pointer reaches.
#include <cmath>
#include <cstdint>

#include "ScriptApi/Ray.h"

struct CameraRayQuery
{
    OrvanEngine::Vector3 origin;
    OrvanEngine::Vector3 direction; // of unit length
    float distance = 0.0f;
    uint32_t layers = 0;
};

// False when there is nothing to cast: a distance below the float epsilon, or a direction
// too short to be normalised.
inline bool MakeCameraRayQuery(const OrvanEngine::Ray& ray, float distance, uint32_t cullingMask, uint32_t eventMask, CameraRayQuery& query)
{
    constexpr float kMinDistance = 1.1920929e-7f;
    constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;
    if (distance < kMinDistance)
        return false;
    const float length = OrvanEngine::Vector3::Magnitude(ray.direction);
    if (!(length > 1e-5f))
        return false;
    query.origin = ray.origin;
    query.direction = ray.direction / length;
    query.distance = distance;
    query.layers = cullingMask & eventMask & ~kIgnoreRaycastLayerBit;
    return true;
}
