// Ray tests over the position index: the builder offers them for callers of its own.
#include <limits>

#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "Game/Visuals/Lod/VectorUtil.h"

namespace Game
{

// Casts a ray against triangles near a point and reports whether one blocks it. The position index
// narrows the search to vertices in a box, the plane distance gives the crossing point, and
// barycentric weights decide whether that point is inside the triangle. Calls sharing one marks
// array affect each other: a hit marks a source, and later calls skip triangles whose corners'
// sources are all marked.
float LodMeshBuilder::RayPlaneDistance(OrvanEngine::Vector3 origin, OrvanEngine::Vector3 direction, OrvanEngine::Vector3 planePoint,
                                       OrvanEngine::Vector3 planeNormal)
{
    const float d = OrvanEngine::Vector3::Dot(direction, planeNormal);
    if (d == 0.0f)
        return std::numeric_limits<float>::infinity();
    // Counted in lengths of direction, negative when the plane lies behind: direction (0,0,2) and
    // a plane 6 ahead give 12 / 4 = 3 for normal (0,0,2), whose length cancels out.
    return OrvanEngine::Vector3::Dot(planePoint - origin, planeNormal) / d;
}

bool LodMeshBuilder::IsBlockedAlong(const std::vector<OrvanEngine::Vector3>& vertices, const std::vector<OrvanEngine::Vector3>& normals,
                                    const std::vector<int32_t>& triangles, std::vector<bool>* marks, const std::vector<int32_t>& source,
                                    const std::vector<int32_t>& index, const std::vector<std::vector<int32_t>>& triangleLists,
                                    OrvanEngine::Vector3 halfSize, float maxDistance, OrvanEngine::Vector3 point, const std::vector<int32_t>& groups,
                                    bool skipSameGroup, OrvanEngine::Vector3 direction, int32_t m)
{
    using OrvanEngine::Vector3;
    const auto marked = [&](int32_t v) { return (*marks)[size_t(source[size_t(v)])]; };
    // A triangle with no listed vertex in the box is not tested, however large maxDistance is.
    for (int32_t candidate : FindInBox(index, vertices, point - halfSize, point + halfSize))
    {
        if (candidate == m)
            continue;
        for (int32_t t : triangleLists[size_t(candidate)])
        {
            const int32_t c0 = triangles[size_t(t) * 3], c1 = triangles[size_t(t) * 3 + 1], c2 = triangles[size_t(t) * 3 + 2];
            if (marks && marked(c0) && marked(c1) && marked(c2))
                continue;
            if (c0 == m || c1 == m || c2 == m)
                continue;
            if (skipSameGroup && groups[size_t(c0)] == groups[size_t(m)])
                continue;
            const Vector3 n = Vector3::Normalize(normals[size_t(c0)] + normals[size_t(c1)] + normals[size_t(c2)]);
            // Negated so that a NaN angle also skips the triangle.
            if (!(Vector3::Angle(direction, n) < 60.0f))
                continue;
            // The plane uses the averaged corner normals, so it can tilt away from the actual
            // face.
            const float distance = RayPlaneDistance(point, direction, vertices[size_t(c0)], n);
            if (!(distance > 0.0f && distance < maxDistance))
                continue;
            const OrvanEngine::Vector2 w =
                Vector3Util::Barycentric(point + direction * distance, vertices[size_t(c0)], vertices[size_t(c1)], vertices[size_t(c2)]);
            if (Vector2Util::IsInsideTriangle(w.x, w.y))
            {
                if (marks)
                    (*marks)[size_t(source[size_t(m)])] = true;
                return true;
            }
        }
    }
    return false;
}
} // namespace Game
