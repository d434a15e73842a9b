// Hidden-triangle removal of MeshUtil: one sub-mesh loses the triangles that occluder
// surfaces cover closely, facing about the same way.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Game/Visuals/Lod/VectorUtil.h"

namespace Game
{
using OrvanEngine::Matrix4x4;
using OrvanEngine::Mesh;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

namespace
{
// Compared with a strict less-than, so a surface turned exactly 60 degrees away no longer counts
// as a cover.
constexpr float kHiddenFacingDegrees = 60.0f;
// Loosens only the sum of the two barycentric coordinates, so a hit with 0.6 and 0.405 (sum 1.005)
// still counts. The two lower bounds stay at exactly 0.
constexpr float kHiddenEdgeSlack = 1.01f;
} // namespace

// The winding order sets the side the normal points to. The cross product is twice the triangle's
// area long, so an area under about 0.000005 gives the zero vector.
Vector3 MeshUtil::TriangleNormal(Vector3 a, Vector3 b, Vector3 c)
{
    const Vector3 n = Vector3::Cross(b - a, c - a);
    const float length = n.get_magnitude();
    // Too short to normalise: degenerate, facing nowhere.
    return length > 1e-5f ? n / length : Vector3(0, 0, 0);
}

// Signed distance along the ray, in multiples of the direction's length, so it is a true distance
// only for a unit direction. From the origin along (0, 0, 1) to a plane through (5, 2, 0.25) with
// the normal (0, 0, 1) it is 0.25; a plane behind the origin gives a negative value.
float MeshUtil::RayPlaneDistance(Vector3 origin, Vector3 direction, Vector3 planePoint, Vector3 planeNormal)
{
    const float d = Vector3::Dot(direction, planeNormal);
    // A parallel ray and a zero normal both end here. Infinity then fails the caller's test
    // against a finite maxDistance, which is how degenerate occluders drop out and degenerate
    // tested triangles stay in the mesh.
    if (d == 0.0f)
        return std::numeric_limits<float>::infinity();
    return Vector3::Dot(planePoint - origin, planeNormal) / d;
}

// Cheap first pass: picks the occluder triangles whose box overlaps the tested triangle's box
// grown by maxDistance on every side. The results are triangle numbers, to be multiplied by 3 for
// the index list, and boxes that merely touch are left out.
std::vector<int32_t> MeshUtil::FindOccluderCandidates(const std::vector<Vector3>& low, const std::vector<Vector3>& high, Vector3 a, Vector3 b,
                                                      Vector3 c, float maxDistance)
{
    const Vector3 margin(maxDistance, maxDistance, maxDistance);
    const Vector3 boxLow = Vector3::Min(Vector3::Min(a, b), c) - margin, boxHigh = Vector3::Max(Vector3::Max(a, b), c) + margin;
    std::vector<int32_t> candidates;
    for (size_t t = 0; t < low.size(); ++t)
        if (high[t].x > boxLow.x && high[t].y > boxLow.y && high[t].z > boxLow.z && low[t].x < boxHigh.x && low[t].y < boxHigh.y &&
            low[t].z < boxHigh.z)
            candidates.push_back(int32_t(t));
    return candidates;
}

bool MeshUtil::IsPointCovered(const std::vector<Vector3>& vertices, const std::vector<int32_t>& triangles, const std::vector<int32_t>& candidates,
                              Vector3 point, Vector3 direction, float maxDistance)
{
    // One fitting triangle is enough, so the order of the candidates does not affect the answer.
    for (int32_t t : candidates)
    {
        const Vector3 p0 = vertices[size_t(triangles[size_t(t) * 3])], p1 = vertices[size_t(triangles[size_t(t) * 3 + 1])],
                      p2 = vertices[size_t(triangles[size_t(t) * 3 + 2])];
        const Vector3 m = TriangleNormal(p0, p1, p2);
        // Written as a negated less-than so that a NaN angle is rejected too; the distance test
        // below does the same.
        if (!(Vector3::Angle(direction, m) < kHiddenFacingDegrees))
            continue;
        const float d = RayPlaneDistance(point, direction, p0, m);
        // A surface through the point itself gives 0 and does not cover it, nor does one behind
        // it.
        if (!(d > 0.0f && d <= maxDistance))
            continue;
        const OrvanEngine::Vector2 uv = Vector3Util::Barycentric(point + direction * d, p0, p1, p2);
        if (uv.x + uv.y <= kHiddenEdgeSlack && uv.y >= 0.0f && uv.x >= 0.0f)
            return true;
    }
    return false;
}

// Samples the centroid and the three corners along the triangle's own normal. Different occluder
// triangles may cover different samples, but a single bare sample keeps the triangle.
bool MeshUtil::IsTriangleHidden(const std::vector<Vector3>& low, const std::vector<Vector3>& high, const std::vector<Vector3>& vertices,
                                const std::vector<int32_t>& triangles, Vector3 a, Vector3 b, Vector3 c, float maxDistance)
{
    const Vector3 n = TriangleNormal(a, b, c);
    const std::vector<int32_t> candidates = FindOccluderCandidates(low, high, a, b, c, maxDistance);
    const Vector3 g = (a + b + c) / 3.0f;
    for (const Vector3& p : {g, a, b, c})
        if (!IsPointCovered(vertices, triangles, candidates, p, n, maxDistance))
            return false;
    return true;
}

Ref<Mesh> MeshUtil::RemoveHiddenTriangles(const Ref<Mesh>& mesh, int32_t submesh, const Matrix4x4& meshToWorld, const std::vector<Ref<Mesh>>& occluders,
                                          const std::vector<int32_t>& occluderSubmeshes, const std::vector<Matrix4x4>& occluderMatrices,
                                          float maxDistance)
{
    if (mesh.IsNullReference() || mesh == nullptr)
        ThrowNullReference();
    // These cases answer with null instead of raising, and they are settled before the copy is
    // made.
    if (submesh >= mesh->get_subMeshCount() || occluders.empty() || occluderSubmeshes.size() != occluders.size() ||
        occluderMatrices.size() != occluders.size())
        return nullptr;
    Ref<Mesh> c = OrvanEngine::Object::Instantiate<Mesh>(mesh);
    MeshLists lists = ReadLists(mesh);
    if (lists.arrays.normals.empty())
    {
        // Changes the source mesh, not the copy made above; the new normals travel on in the lists
        // given to FinishCopy.
        mesh->RecalculateNormals();
        const Ref<OrvanEngine::Array<Vector3>> normals = mesh->get_normals();
        lists.arrays.normals.assign(normals->begin(), normals->end());
    }

    // Consecutive entries of one mesh share one copy of its vertices, placed by the first.
    std::vector<Vector3> occluderVertices;
    std::vector<int32_t> occluderTriangles;
    size_t offset = 0, lastCount = 0;
    Ref<Mesh> previous;
    for (size_t i = 0; i < occluders.size(); ++i)
    {
        const Ref<Mesh>& m = occluders[i];
        if (m.IsNullReference() || m == nullptr)
            ThrowNullReference();
        const Ref<OrvanEngine::Array<int32_t>> indices = m->GetTriangles(occluderSubmeshes[i]);
        // Looks only at the entry just before, so the order A, B, A stores the vertices of A
        // twice.
        const bool fresh = previous.IsNullReference() || !(m == previous);
        // With entries A, A, B and 100 vertices in A, the offsets are 0, 0 and 100. The indices of
        // B must be shifted by 100 to reach its own vertices in the joined list.
        if (fresh)
            offset += lastCount;
        for (int32_t k : *indices)
            occluderTriangles.push_back(k + int32_t(offset));
        if (fresh)
        {
            const Ref<OrvanEngine::Array<Vector3>> v = m->get_vertices();
            for (const Vector3& p : *v)
                occluderVertices.push_back(occluderMatrices[i].MultiplyPoint3x4(p));
            lastCount = size_t(v->Length());
        }
        previous = m;
    }
    // Entry t of both lists belongs to the triangle at index t * 3 of occluderTriangles, the
    // numbering FindOccluderCandidates returns.
    std::vector<Vector3> low, high;
    for (size_t t = 0; t + 2 < occluderTriangles.size(); t += 3)
    {
        const Vector3 a = occluderVertices.at(size_t(occluderTriangles[t])), b = occluderVertices.at(size_t(occluderTriangles[t + 1])),
                      d = occluderVertices.at(size_t(occluderTriangles[t + 2]));
        low.push_back(Vector3::Min(Vector3::Min(a, b), d));
        high.push_back(Vector3::Max(Vector3::Max(a, b), d));
    }

    // A reference into the lists, so assigning the kept triangles below changes what FinishCopy
    // receives. The other sub-meshes and the vertex array are not altered here.
    std::vector<int32_t>& tested = lists.submeshes[size_t(submesh)];
    std::vector<int32_t> kept;
    const std::vector<Vector3>& v = lists.arrays.vertices;
    for (size_t t = 0; t + 2 < tested.size(); t += 3)
    {
        // Both sides are compared after their matrices are applied, so maxDistance is measured in
        // world units.
        const Vector3 a = meshToWorld.MultiplyPoint3x4(v.at(size_t(tested[t]))), b = meshToWorld.MultiplyPoint3x4(v.at(size_t(tested[t + 1]))),
                      d = meshToWorld.MultiplyPoint3x4(v.at(size_t(tested[t + 2])));
        if (!IsTriangleHidden(low, high, occluderVertices, occluderTriangles, a, b, d, maxDistance))
            kept.insert(kept.end(), {tested[t], tested[t + 1], tested[t + 2]});
    }
    tested = std::move(kept);
    return FinishCopy(c, lists);
}
} // namespace Game
