/*
 * Makes reduced meshes through LodMeshBuilder and computes tangents for a mesh in place.
 * BuildLodChain feeds each result into the next builder call, so a level depends on the ones
 * before it, while Simplify makes a single call on the mesh it is given. CalculateTangents needs
 * vertices, normals and texture coordinates of equal count, so it has to run after these are
 * final.
 */
#include "Game/Visuals/Lod/MeshUtil.h"

#include <algorithm>
#include <cmath>

#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "ScriptApi/Debug.h"

namespace Game
{
using OrvanEngine::Mesh;
using OrvanEngine::Ref;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;
using OrvanEngine::Vector4;

std::vector<Ref<Mesh>> MeshUtil::BuildLodChain(const Ref<Mesh>& source, const std::vector<float>& levelValues, bool recalculateNormals,
                                               int32_t steps, float pieceRemoval, float normalWeight, float uvWeight, float shapeWeight,
                                               float seamWeight)
{
    std::vector<Ref<Mesh>> chain;
    if (levelValues.empty())
    {
        OrvanEngine::Debug::LogError("LOD chain: no level values were given");
        return chain;
    }
    // At least one step per level, which also keeps the division by n below away from zero.
    const int32_t n = std::max(steps, 1);
    float previous = 0.0f;
    Ref<Mesh> current = source;
    for (float v : levelValues)
    {
        // The value climbs evenly from the previous level to v. Levels 0.5 and 0.8 with two steps
        // call the builder with 0.25, 0.5, 0.65 and 0.8, and only the meshes for 0.5 and 0.8 enter
        // the chain.
        for (int32_t j = 1; j <= n; ++j)
            current = LodMeshBuilder::BuildLodMesh(current, recalculateNormals, false, previous + float(j) * ((v - previous) / float(n)), pieceRemoval,
                                                   normalWeight, uvWeight, shapeWeight, seamWeight);
        previous = v;
        chain.push_back(current);
    }
    return chain;
}

Ref<Mesh> MeshUtil::Simplify(const Ref<Mesh>& mesh, bool recalculateNormals, float quality, float pieceRemoval, float normalWeight,
                             float uvWeight, float shapeWeight, float seamWeight)
{
    return LodMeshBuilder::BuildLodMesh(mesh, recalculateNormals, false, quality, pieceRemoval, normalWeight, uvWeight, shapeWeight, seamWeight);
}

void MeshUtil::CalculateTangents(const Ref<Mesh>& mesh)
{
    const Ref<OrvanEngine::Array<Vector3>> vertices = mesh->get_vertices();
    const Ref<OrvanEngine::Array<Vector3>> normals = mesh->get_normals();
    const Ref<OrvanEngine::Array<Vector2>> uv = mesh->get_uv();
    const Ref<OrvanEngine::Array<int32_t>> triangles = mesh->get_triangles();
    const int32_t n = vertices->Length();
    // Leaving here keeps whatever tangents the mesh already has.
    if (n == 0 || uv->Length() != n || normals->Length() != n)
        return;
    std::vector<Vector3> tan1(size_t(n), Vector3(0, 0, 0)), tan2(size_t(n), Vector3(0, 0, 0));
    for (int32_t t = 0; t + 2 < triangles->Length(); t += 3)
    {
        const int32_t i1 = (*triangles)[t], i2 = (*triangles)[t + 1], i3 = (*triangles)[t + 2];
        const Vector3 e1 = (*vertices)[i2] - (*vertices)[i1], e2 = (*vertices)[i3] - (*vertices)[i1];
        const Vector2 w1 = (*uv)[i1], w2 = (*uv)[i2], w3 = (*uv)[i3];
        const float s1 = w2.x - w1.x, s2 = w3.x - w1.x, t1 = w2.y - w1.y, t2 = w3.y - w1.y;
        const float d = s1 * t2 - s2 * t1;
        // A triangle without area in texture space has no direction to give and would divide by
        // zero, so it adds nothing to its corners.
        if (d == 0.0f || !std::isfinite(d))
            continue;
        const float r = 1.0f / d;
        // Solves the edges for the directions in which u and v grow. Edges (2,0,0) and (0,2,0)
        // with coordinates (0,0), (1,0), (0,1) give d = 1, sdir (2,0,0) and tdir (0,2,0).
        const Vector3 sdir((t2 * e1.x - t1 * e2.x) * r, (t2 * e1.y - t1 * e2.y) * r, (t2 * e1.z - t1 * e2.z) * r);
        const Vector3 tdir((s1 * e2.x - s2 * e1.x) * r, (s1 * e2.y - s2 * e1.y) * r, (s1 * e2.z - s2 * e1.z) * r);
        for (int32_t i : {i1, i2, i3})
        {
            tan1[size_t(i)] = tan1[size_t(i)] + sdir;
            tan2[size_t(i)] = tan2[size_t(i)] + tdir;
        }
    }
    Ref<OrvanEngine::Array<Vector4>> tangents = OrvanEngine::New<OrvanEngine::Array<Vector4>>(n);
    for (int32_t i = 0; i < n; ++i)
    {
        const Vector3 normal = (*normals)[i], t = tan1[size_t(i)];
        // Gram-Schmidt against the normal; w tells which way the bitangent runs.
        const Vector3 tangent = Vector3::Normalize(t - normal * Vector3::Dot(normal, t));
        // With normal (0,0,1) and those directions the cross product is (0,2,0) and w is 1;
        // mirrored coordinates turn tdir round and give -1.
        const float w = Vector3::Dot(Vector3::Cross(normal, t), tan2[size_t(i)]) < 0.0f ? -1.0f : 1.0f;
        (*tangents)[i] = Vector4(tangent.x, tangent.y, tangent.z, w);
    }
    mesh->set_tangents(tangents);
}
} // namespace Game
