/*
 * Tests the boxes and spheres of render nodes against planes, layers, distances and LOD masks, and
 * builds lists of node indices from the results. A range pass such as CullNodeRange writes a first
 * list; later passes shrink it in place through Compact and return the new count, which the caller
 * hands to the next pass. Indices are positions in the whole node and bounds arrays, so these two
 * must match entry for entry. The shadow caster passes share IsShadowCasterCandidate and read
 * their light from one ShadowCasterCullRecord.
 */
#include "Runtime/Camera/CullingFilters.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"

bool IsBoxOutsidePlane(const AABB& b, const Plane& p)
{
    const Vector3f& n = p.normal;
    // The box's half-size along the normal, so one distance stands for all eight corners. With
    // extent (1, 2, 3) and normal (0, -1, 0) the reach is 2: a centre at distance -2 gives 0 and
    // is kept, one at -2.5 gives -0.5 and is outside.
    const float reach = std::fabs(n.x) * b.m_Extent.x + std::fabs(n.y) * b.m_Extent.y + std::fabs(n.z) * b.m_Extent.z;
    return p.GetDistanceToPoint(b.m_Center) + reach < 0.0f;
}

// Rejects a box only when it lies wholly behind one plane, so a large box near a frustum corner
// can pass while outside. With a planeCount of 0 every box passes.
bool IsBoxInsidePlanes(const AABB& box, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
        if (IsBoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

bool IsSphereOutsidePlane(const Vector3f& centre, float radius, const Plane& plane) { return plane.GetDistanceToPoint(centre) < -radius; }

// Sums the squared gap between centre and box; an axis on which the centre lies within the box
// adds nothing. With a box at the origin of extent 1 and a centre at (4, 5, 0) the gaps are 3 and
// 4, so sq is 25. A radius of 5 then fails: touching does not count here, unlike in the plane
// tests.
bool BoxMeetsSphere(const AABB& box, const Vector3f& centre, float radius)
{
    float sq = 0.0f;
    const float c[3] = {centre.x, centre.y, centre.z};
    const float bc[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
    const float be[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (int i = 0; i < 3; ++i)
    {
        const float d = std::fabs(c[i] - bc[i]) - be[i];
        if (d > 0.0f)
            sq += d * d;
    }
    return sq < radius * radius;
}

// The planes come out in the space the matrix maps from: a clip matrix times a world matrix gives
// planes to test against a local box.
void ExtractPlanesFromMatrix(const Matrix4x4f& m, Plane planes[6]) { ExtractProjectionPlanes(m, planes); }

namespace
{
// The node's byte of its group's active LOD masks in its provider's table; a table that was not given keeps every level.
bool IsLODActive(const SceneNode& node, const SceneCullingParameters& p)
{
    if (node.lodMask == 0 || node.lodTableIndex >= p.lodTableCount || !p.lodActiveMasks)
        return true;
    LODMaskTable table;
    table.masks = p.lodActiveMasks[node.lodTableIndex];
    // Without counts the table keeps its default of SIZE_MAX, so no group index is taken as past
    // the end.
    if (p.lodActiveMaskCounts)
        table.count = p.lodActiveMaskCounts[node.lodTableIndex];
    return IsNodeLODActive(node, table);
}

// The plane of the planar mode: the camera's far direction, offset by the layer's distance.
Plane LayerDistancePlane(const SceneCullingParameters& p, float distance)
{
    Plane plane;
    const Vector3f n = p.layerCullPlaneNormal;
    plane.normal = (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) ? -p.planes[kPlaneNear].normal : n;
    plane.distance = distance;
    return plane;
}

// Works in place because kept never passes i, so an index is read before its slot is overwritten.
// {4, 7, 9} without 7 becomes {4, 9} and returns 2; entries past the returned count are stale.
template <class Keep>
size_t Compact(uint32_t* indices, size_t count, Keep keep)
{
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (keep(indices[i]))
            indices[kept++] = indices[i];
    return kept;
}
} // namespace

bool IsNodeLODActive(const SceneNode& node, const LODMaskTable& table)
{
    if (node.lodMask == 0 || !table.masks || node.lodGroupIndex >= table.count)
        return true;
    // A node listed in levels 0b0110 shows when its group's byte is 0b0010 and is dropped when it
    // is 0b0001.
    return (table.masks[node.lodGroupIndex] & node.lodMask) != 0;
}

bool IsNodeVisibleByLayer(const SceneNode& node, const SceneCullingParameters& p)
{
    if ((p.cullingMask & (1u << (node.layer & 31u))) == 0)
        return false;
    if (!node.renderer || node.excluded)
        return false;
    return IsLODActive(node, p);
}

bool IsInLayerDistance(const AABB& bounds, uint32_t layer, const SceneCullingParameters& p)
{
    const float distance = p.layerFarCullDistances[layer & 31u];
    switch (p.layerCullMode)
    {
        case kLayerCullSpherical:
        {
            if (distance == 0.0f)
                return true;
            const Vector3f d = bounds.m_Center - p.position;
            // Measures to the box's centre and ignores its size. Squares are compared to avoid a
            // root, and a centre at exactly the distance is kept.
            return Dot(d, d) <= distance * distance;
        }
        case kLayerCullPlanar: return !IsBoxOutsidePlane(bounds, LayerDistancePlane(p, distance));
        default: return true;
    }
}

// The caller's out needs room for count entries, as every node may pass. It receives i itself, not
// the offset from first, so lists of different ranges can be joined unchanged.
size_t CullNodeRange(const SceneNode* nodes, size_t first, size_t count, const SceneCullingParameters& p, uint32_t* out)
{
    size_t n = 0;
    for (size_t i = first; i < first + count; ++i)
        if (IsNodeVisibleByLayer(nodes[i], p))
            out[n++] = static_cast<uint32_t>(i);
    return n;
}

size_t CullNodesByFrustum(const AABB* bounds, const Plane* planes, int planeCount, uint32_t* indices, size_t count)
{
    return Compact(indices, count, [&](uint32_t i) { return IsBoxInsidePlanes(bounds[i], planes, planeCount); });
}

size_t CullNodesByLayerDistance(const SceneNode* nodes, const AABB* bounds, const SceneCullingParameters& p, uint32_t* indices, size_t count)
{
    if (p.layerCullMode != kLayerCullPlanar && p.layerCullMode != kLayerCullSpherical)
        return count;
    return Compact(indices, count, [&](uint32_t i) { return IsInLayerDistance(bounds[i], nodes[i].layer, p); });
}

size_t CullNodesByLayerAndDistance(const SceneNode* nodes, const AABB* bounds, const SceneCullingParameters& p, uint32_t* indices, size_t count)
{
    return Compact(indices, count, [&](uint32_t i) { return IsNodeVisibleByLayer(nodes[i], p) && IsInLayerDistance(bounds[i], nodes[i].layer, p); });
}

bool IsShadowCasterCandidate(const SceneNode& node, const AABB& bounds, const ShadowCasterCullRecord& r)
{
    const BaseRenderer* renderer = node.renderer;
    if (!renderer || renderer->GetShadowCastingMode() == 0)
        return false;
    if (r.skipLightmappedCasters && renderer->GetLightmapIndex() != kLightmapIndexNone && renderer->GetLightmapIndex() != kLightmapIndexNotBaked)
        return false;
    if ((r.lightCullingMask & (1u << (node.layer & 31u))) == 0)
        return false;
    const SceneCullingParameters& p = *r.params;
    const float distance = p.layerFarCullDistances[node.layer & 31u];
    if (distance == 0.0f)
        return true;
    if (p.layerCullMode == kLayerCullSpherical)
    {
        const Vector3f d = bounds.m_Center - p.position;
        return Dot(d, d) <= distance * distance;
    }
    // The offset applies to casters only: a layer distance of 100 with an offset of 20 is tested
    // as 120.
    if (p.layerCullMode == kLayerCullPlanar)
        return !IsBoxOutsidePlane(bounds, LayerDistancePlane(p, distance + r.planeOffset));
    return false;
}

size_t CullCasters(const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullRecord& r, uint32_t* indices, size_t count)
{
    return Compact(indices, count, [&](uint32_t i) { return IsShadowCasterCandidate(nodes[i], bounds[i], r); });
}

size_t CullCastersInSphere(const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullRecord& r, uint32_t* indices, size_t count)
{
    return Compact(indices, count, [&](uint32_t i) {
        return IsShadowCasterCandidate(nodes[i], bounds[i], r) && BoxMeetsSphere(bounds[i], r.sphereCentre, r.sphereRadius);
    });
}

size_t CullCastersInFrustum(const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullRecord& r, uint32_t* indices, size_t count)
{
    const Matrix4x4f light = r.lightMatrix2 * r.lightMatrix1;
    return Compact(indices, count, [&](uint32_t i) {
        // The cheaper tests come first, and IsShadowCasterCandidate also rejects a null renderer,
        // which the code below dereferences.
        if (!IsShadowCasterCandidate(nodes[i], bounds[i], r) || !IsBoxInsidePlanes(bounds[i], r.lightPlanes, r.lightPlaneCount))
            return false;
        // The finer test: the renderer's own box in the light's clip space.
        Plane local[6];
        // Including the world matrix brings the planes into the renderer's local space, where its
        // own box fits a rotated object more closely than the world box does.
        ExtractPlanesFromMatrix(light * nodes[i].renderer->GetWorldMatrix(), local);
        return IsBoxInsidePlanes(nodes[i].renderer->GetLocalAABB(), local, 6);
    });
}

size_t CullCasterRange(const AABB* bounds, size_t first, size_t count, const Plane* planes, int planeCount, uint32_t* out)
{
    size_t n = 0;
    for (size_t i = first; i < first + count; ++i)
        if (IsBoxInsidePlanes(bounds[i], planes, planeCount))
            out[n++] = static_cast<uint32_t>(i);
    return n;
}

// Other bits of a state byte are left alone, so several passes can each keep a bit in one array.
// Without clearOutside a sphere marked by an earlier call stays marked, so calls with different
// planes add up.
void MarkSpheresInPlanes(const Vector4f* spheres, size_t first, size_t count, const Plane* planes, int planeCount, uint8_t* states, uint8_t bit,
                         bool clearOutside)
{
    for (size_t i = first; i < first + count; ++i)
    {
        const Vector3f c(spheres[i].x, spheres[i].y, spheres[i].z);
        bool inside = true;
        for (int p = 0; p < planeCount && inside; ++p)
            inside = !IsSphereOutsidePlane(c, spheres[i].w, planes[p]);
        if (inside)
            states[i] |= bit;
        else if (clearOutside)
            states[i] &= static_cast<uint8_t>(~bit);
    }
}

bool IsInShadowRange(const AABB& bounds, const ShadowRangeData& data)
{
    if (!data.useSphere)
        return !IsBoxOutsidePlane(bounds, data.plane);
    const Vector3f d = bounds.m_Center - data.sphereCentre;
    // Only the centre is tested, against a threshold that is already squared; the comparison is
    // strict, so a threshold of 0 passes nothing here.
    if (Dot(d, d) < data.innerThresholdSq)
        return true;
    return BoxMeetsSphere(bounds, data.sphereCentre, data.sphereRadius);
}
