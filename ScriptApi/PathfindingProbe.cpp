#include "ScriptApi/PathfindingProbe.h"

#include "ScriptApi/Physics.h"

namespace Pathfinding
{
namespace
{
// The scan's questions through the 3D physics script API. Triggers are left out:
// a trigger volume neither blocks a cell nor is ground.
class PhysicsGraphProbe final : public GraphCollisionProbe
{
public:
    bool CheckSphere(const Vector3& center, float radius, int32_t mask) override
    {
        return OrvanEngine::Physics::CheckSphere(center, radius, mask, OrvanEngine::QueryTriggerInteraction::Ignore);
    }
    bool Raycast(const Vector3& origin, const Vector3& direction, float distance, int32_t mask, Vector3& point) override
    {
        Ref<OrvanEngine::RaycastHit> hit;
        if (!OrvanEngine::Physics::Raycast(origin, direction, hit, distance, mask, OrvanEngine::QueryTriggerInteraction::Ignore) || !hit)
            return false;
        point = hit->get_point();
        return true;
    }
};
} // namespace

GraphCollisionProbe& DefaultGraphCollisionProbe()
{
    static PhysicsGraphProbe s_Probe;
    return s_Probe;
}
} // namespace Pathfinding
