#include "ScriptApi/PathfindingProbe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Terrain.h"
#include "ScriptApi/TypedLookups.h"

namespace Pathfinding
{
namespace
{
// The ground height of a terrain under a world point, read through its data's heights as the
// engine interpolates them (the cell's two triangles); false outside its square.
bool TerrainGroundAt(const OrvanEngine::Terrain& terrain, float worldX, float worldZ, float& y)
{
    const OrvanEngine::Ref<OrvanEngine::TerrainData> data = terrain.get_terrainData();
    if (!data)
        return false;
    const int32_t w = data->get_heightmapWidth(), h = data->get_heightmapHeight();
    const Vector3 size = data->get_size(), at = terrain.GetPosition();
    if (w < 2 || h < 2 || !(size.x > 0.0f) || !(size.z > 0.0f))
        return false;
    const float u = (worldX - at.x) / size.x, v = (worldZ - at.z) / size.z;
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    const float fx = u * static_cast<float>(w - 1), fz = v * static_cast<float>(h - 1);
    const int32_t x0 = std::min(static_cast<int32_t>(fx), w - 2), z0 = std::min(static_cast<int32_t>(fz), h - 2);
    const float dx = fx - static_cast<float>(x0), dz = fz - static_cast<float>(z0);
    const OrvanEngine::Ref<OrvanEngine::ArrayBase> block = data->GetHeights(x0, z0, 2, 2);
    if (!block || block->Length() != 4)
        return false;
    // Rows of z, columns of x.
    const float* s = static_cast<const float*>(block->Data());
    const float h00 = s[0], h10 = s[1], h01 = s[2], h11 = s[3];
    const float height = dx > dz ? h00 + dx * (h10 - h00) + dz * (h11 - h10) : h00 + dz * (h01 - h00) + dx * (h11 - h01);
    y = at.y + height * size.y;
    return true;
}

// The scan's questions through the 3D physics script API; a downward ray also meets the
// terrains (they have no colliders). Triggers are left out: a trigger volume neither blocks a
// cell nor is ground.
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
        bool found = false;
        float nearest = 0.0f;   // the drop to the hit found so far
        if (OrvanEngine::Physics::Raycast(origin, direction, hit, distance, mask, OrvanEngine::QueryTriggerInteraction::Ignore) && hit)
        {
            point = hit->get_point();
            nearest = origin.y - point.y;
            found = true;
        }
        if (!(direction.y < 0.0f) || direction.x != 0.0f || direction.z != 0.0f)
            return found;
        // A ray asked outside a scan looks the terrains up for itself.
        const bool own = !m_InScan;
        if (own)
            BeginScan();
        for (const Ref<OrvanEngine::Terrain>& terrain : m_Terrains)
        {
            float y = 0.0f;
            if (!terrain || !terrain->get_isActiveAndEnabled() || !(mask & (1 << (terrain->get_gameObject()->get_layer() & 31))) ||
                !TerrainGroundAt(*terrain, origin.x, origin.z, y))
                continue;
            const float drop = origin.y - y;
            if (drop >= 0.0f && (found ? drop < nearest : drop <= distance))
            {
                point = Vector3(origin.x, y, origin.z);
                nearest = drop;
                found = true;
            }
        }
        if (own)
            EndScan();
        return found;
    }

    // The scene's terrains, looked up once for a whole scan (a scan asks a ray per node) and let go after it.
    void BeginScan() override
    {
        m_Terrains.clear();
        const OrvanEngine::ObjectArray<OrvanEngine::Terrain> all = OrvanEngine::Object::FindObjectsOfType<OrvanEngine::Terrain>();
        for (int32_t i = 0; all && i < all.Length(); ++i)
            m_Terrains.push_back(all[i]);
        m_InScan = true;
    }
    void EndScan() override
    {
        m_Terrains.clear();
        m_Terrains.shrink_to_fit();
        m_InScan = false;
    }

private:
    std::vector<Ref<OrvanEngine::Terrain>> m_Terrains;
    bool m_InScan = false;
};
} // namespace

GraphCollisionProbe& DefaultGraphCollisionProbe()
{
    static PhysicsGraphProbe s_Probe;
    return s_Probe;
}
} // namespace Pathfinding
