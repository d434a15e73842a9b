#pragma once
// The one physics question rendering asks: does a ray hit anything on these
// layers? The physics module installs its implementation; without one nothing
// is ever hit.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class RaycastInterface
{
public:
    virtual ~RaycastInterface() = default;
    // direction is normalised; true when a collider on a layer of layerMask lies within distance.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask) = 0;
};

RaycastInterface* GetRaycastInterface();
// The previous interface; null removes it.
RaycastInterface* SetRaycastInterface(RaycastInterface* raycast);
