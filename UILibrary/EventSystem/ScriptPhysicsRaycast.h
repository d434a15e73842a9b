#pragma once
// The raycasts the event side asks of physics, answered by the engine's 3D and 2D
// physics through the script API. Installed when the UI library starts.
#include "UILibrary/EventSystem/BaseRaycaster.h"

namespace OrvanEngine::UI
{
class ScriptPhysicsRaycast final : public IPhysicsRaycast
{
public:
    void RaycastAll(const Ray& ray, float distance, int32_t layerMask, std::vector<Hit>& hits) override;
    void GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask, std::vector<Hit>& hits) override;
    bool Raycast2D(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float& fraction) override;

    // The one the UI library installs at start.
    static ScriptPhysicsRaycast& Shared();
};
} // namespace OrvanEngine::UI
