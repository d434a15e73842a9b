// Mesh copies, queries, texture-coordinate clean-up and sub-mesh surgery of MeshUtil.
#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "ScriptApi/Mathf.h"

namespace Game
{
using OrvanEngine::Array;
using OrvanEngine::Mesh;
using OrvanEngine::Ref;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

namespace
{
// Hands the same reference back so the check can stand directly in front of a member call; null
// ends in ThrowNullReference.
const Ref<Mesh>& MeshOpsRequired(const Ref<Mesh>& mesh)
{
    if (mesh.IsNullReference() || mesh == nullptr)
        ThrowNullReference();
    return mesh;
}

// A missing array becomes an empty vector, so callers need only test for empty.
template <class T>
std::vector<T> MeshOpsVector(const Ref<Array<T>>& array)
{
    if (array.IsNullReference())
        return {};
    return std::vector<T>(array->begin(), array->end());
}

template <class T>
Ref<Array<T>> MeshOpsArray(const std::vector<T>& values)
{
    Ref<Array<T>> array = OrvanEngine::New<Array<T>>(int32_t(values.size()));
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}

// Whole turns off a coordinate; one too large (or not finite) for a turn to change is left.
float MeshOpsWrap(float u)
{
    // The limit also bounds the loops below to about a million rounds.
    if (!std::isfinite(u) || std::fabs(u) > 1.0e6f)
        return u;
    // Strict comparisons leave both 0 and 1 as they are: 2.25 becomes 0.25, but 2 stops at 1 and
    // does not go on to 0.
    while (u > 1.0f)
        u -= 1.0f;
    while (u < 0.0f)
        u += 1.0f;
    return u;
}
} // namespace

// Joins the sub-meshes into one index list, lets the single-list overload compact the vertices and
// renumber that list, then cuts it up again. This relies on the overload keeping the number and
// order of the indices.
void LodMeshBuilder::RemoveUnusedVertices(LodMeshArrays& arrays, std::vector<std::vector<int32_t>>& submeshes)
{
    arrays.triangles.clear();
    for (const std::vector<int32_t>& s : submeshes)
        arrays.triangles.insert(arrays.triangles.end(), s.begin(), s.end());
    RemoveUnusedVertices(arrays);
    size_t at = 0;
    for (std::vector<int32_t>& s : submeshes)
    {
        // The old lengths mark the cuts: sub-meshes of 6 and 3 indices take back entries 0 to 5
        // and 6 to 8.
        std::copy(arrays.triangles.begin() + std::ptrdiff_t(at), arrays.triangles.begin() + std::ptrdiff_t(at + s.size()), s.begin());
        at += s.size();
    }
    // From here on the sub-mesh lists alone hold the triangles, as MeshLists expects.
    arrays.triangles.clear();
}

// Takes the mesh apart into plain vectors that can be edited before FinishCopy writes them back.
// Tangents are not read, because FinishCopy computes them anew.
MeshUtil::MeshLists MeshUtil::ReadLists(const Ref<Mesh>& mesh)
{
    MeshLists l;
    l.arrays.vertices = MeshOpsVector(mesh->get_vertices());
    l.arrays.normals = MeshOpsVector(mesh->get_normals());
    l.arrays.uv = MeshOpsVector(mesh->get_uv());
    l.arrays.uv2 = MeshOpsVector(mesh->get_uv2());
    l.arrays.uv3 = MeshOpsVector(mesh->get_uv3());
    l.arrays.uv4 = MeshOpsVector(mesh->get_uv4());
    l.arrays.colors32 = MeshOpsVector(mesh->get_colors32());
    l.arrays.boneWeights = MeshOpsVector(mesh->get_boneWeights());
    for (int32_t i = 0, n = mesh->get_subMeshCount(); i < n; ++i)
        l.submeshes.push_back(MeshOpsVector(mesh->GetTriangles(i)));
    return l;
}

// Changes lists as well as copy, since the vertices are compacted first and all indices renumbered
// to match. Whatever the lists do not carry, such as bind poses, stays as the copy has it.
Ref<Mesh> MeshUtil::FinishCopy(const Ref<Mesh>& copy, MeshLists& lists)
{
    LodMeshBuilder::RemoveUnusedVertices(lists.arrays, lists.submeshes);
    const LodMeshArrays& a = lists.arrays;
    // The old per-vertex data and triangles go before the new vertices arrive: they belong to the
    // old vertex count, which may be larger than the new one.
    copy->set_uv4(nullptr);
    copy->set_uv3(nullptr);
    copy->set_uv2(nullptr);
    copy->set_boneWeights(nullptr);
    copy->set_colors32(nullptr);
    copy->set_normals(nullptr);
    copy->set_tangents(nullptr);
    copy->set_triangles(nullptr);
    copy->set_vertices(MeshOpsArray(a.vertices));
    if (!a.normals.empty())
        copy->set_normals(MeshOpsArray(a.normals));
    if (!a.uv.empty())
        copy->set_uv(MeshOpsArray(a.uv));
    if (!a.uv2.empty())
        copy->set_uv2(MeshOpsArray(a.uv2));
    if (!a.uv3.empty())
        copy->set_uv3(MeshOpsArray(a.uv3));
    if (!a.uv4.empty())
        copy->set_uv4(MeshOpsArray(a.uv4));
    if (!a.colors32.empty())
        copy->set_colors32(MeshOpsArray(a.colors32));
    if (!a.boneWeights.empty())
        copy->set_boneWeights(MeshOpsArray(a.boneWeights));
    // The count has to be set before SetTriangles can address each sub-mesh.
    copy->set_subMeshCount(int32_t(lists.submeshes.size()));
    for (size_t k = 0; k < lists.submeshes.size(); ++k)
        copy->SetTriangles(MeshOpsArray(lists.submeshes[k]), int32_t(k));
    // Normals are derived from the triangles, so this waits until those are in place, and it comes
    // before the tangents, which need one normal per vertex.
    if (a.normals.empty())
        copy->RecalculateNormals();
    CalculateTangents(copy);
    copy->RecalculateBounds();
    return copy;
}

Ref<Mesh> MeshUtil::TransformedCopy(const Ref<Mesh>& mesh, Vector3 scale, OrvanEngine::Quaternion rotation, Vector3 translation)
{
    Ref<Mesh> c = OrvanEngine::Object::Instantiate<Mesh>(MeshOpsRequired(mesh));
    Ref<Array<Vector3>> v = c->get_vertices();
    Ref<Array<Vector3>> n = c->get_normals();
    const OrvanEngine::Quaternion id = OrvanEngine::Quaternion::get_identity();
    // For unit quaternions this is the cosine of half the angle between the rotation and the
    // identity, so the threshold below treats turns under roughly 0.16 degrees as none.
    const float dot = rotation.x * id.x + rotation.y * id.y + rotation.z * id.z + rotation.w * id.w;
    // Normals are turned only if there is one for each vertex, because the loop indexes both
    // arrays with the same i.
    const bool turnNormals = !n.IsNullReference() && n->Length() >= v->Length() && !(dot > 0.999999f);
    for (int32_t i = 0; i < v->Length(); ++i)
    {
        Vector3 p = (*v)[i];
        // Scale comes first, then rotation, then translation; another order would stretch along
        // turned axes or move the offset too.
        p = Vector3(p.x * scale.x, p.y * scale.y, p.z * scale.z);
        p = rotation * p;
        if (turnNormals)
            (*n)[i] = rotation * (*n)[i];
        (*v)[i] = p + translation;
    }
    // The loop worked on the arrays, so the results have to be handed back to the copy.
    c->set_vertices(v);
    if (turnNormals)
        c->set_normals(n);
    c->RecalculateBounds();
    return c;
}

// Blend shapes count as skinned too, even when the mesh has no bind poses.
bool MeshUtil::IsSkinned(const Ref<Mesh>& mesh)
{
    if (MeshOpsRequired(mesh)->get_blendShapeCount() > 0)
        return true;
    const Ref<Array<OrvanEngine::Matrix4x4>> poses = mesh->get_bindposes();
    return !poses.IsNullReference() && poses->Length() > 0;
}

int32_t MeshUtil::GetTriangleCount(const Ref<Mesh>& mesh) { return MeshOpsRequired(mesh)->get_triangles()->Length() / 3; }

OrvanEngine::Vector4 MeshUtil::GetUvExtent(const Ref<Mesh>& mesh)
{
    // Starting from the unit square means the extent can only grow: u running from -0.5 to 0.25
    // gives x = -0.5 and z = 1. A mesh without coordinates yields (0, 0, 1, 1).
    OrvanEngine::Vector4 e(0, 0, 1, 1);
    for (const Vector2& uv : MeshOpsVector(MeshOpsRequired(mesh)->get_uv()))
    {
        e.x = std::min(e.x, uv.x);
        e.y = std::min(e.y, uv.y);
        e.z = std::max(e.z, uv.x);
        e.w = std::max(e.w, uv.y);
    }
    return e;
}

bool MeshUtil::UvsInUnitSquare(const Ref<Mesh>& mesh)
{
    // The borders 0 and 1 count as inside, and a mesh without coordinates passes.
    for (const Vector2& uv : MeshOpsVector(MeshOpsRequired(mesh)->get_uv()))
        if (uv.y > 1.0f || uv.x < 0.0f || uv.x > 1.0f || uv.y < 0.0f)
            return false;
    return true;
}

// Coordinates outside are pulled to the nearest border, unlike WrapUvs, which keeps their place
// within the tile.
void MeshUtil::ClampUvs(const Ref<Mesh>& mesh)
{
    std::vector<Vector2> uv = MeshOpsVector(MeshOpsRequired(mesh)->get_uv());
    for (Vector2& c : uv)
        c = Vector2(OrvanEngine::Mathf::Clamp01(c.x), OrvanEngine::Mathf::Clamp01(c.y));
    mesh->set_uv(MeshOpsArray(uv));
}

void MeshUtil::WrapUvs(const Ref<Mesh>& mesh)
{
    std::vector<Vector2> uv = MeshOpsVector(MeshOpsRequired(mesh)->get_uv());
    for (Vector2& c : uv)
        c = Vector2(MeshOpsWrap(c.x), MeshOpsWrap(c.y));
    mesh->set_uv(MeshOpsArray(uv));
}

void MeshUtil::RemapSubmeshUvs(const Ref<Mesh>& mesh, int32_t submesh, const OrvanEngine::Rect& rect)
{
    if (submesh >= MeshOpsRequired(mesh)->get_subMeshCount())
        return;
    const std::vector<int32_t> indices = MeshOpsVector(mesh->GetTriangles(submesh));
    std::vector<Vector2> uv = MeshOpsVector(mesh->get_uv());
    // Triangles share vertices, so an index can turn up many times, yet its coordinate may be
    // mapped only once. With x = 0.5 and width = 0.5, u = 0.5 becomes 0.75; a second pass would
    // make it 0.875.
    std::vector<uint8_t> moved(uv.size(), 0);
    for (int32_t k : indices)
    {
        // Throws before set_uv, so a bad index leaves the mesh's coordinates unwritten.
        if (k < 0 || size_t(k) >= uv.size())
            ThrowIndexOutOfRange();
        if (moved[size_t(k)])
            continue;
        moved[size_t(k)] = 1;
        const Vector2 c = uv[size_t(k)];
        uv[size_t(k)] = Vector2(OrvanEngine::Mathf::Clamp01(c.x) * rect.width + rect.x, OrvanEngine::Mathf::Clamp01(c.y) * rect.height + rect.y);
    }
    mesh->set_uv(MeshOpsArray(uv));
}

// Only index lists move; the vertices stay put. With four sub-meshes, from 1 and into 0, the first
// gets both lists, 2 and 3 move to 1 and 2, and the count drops to three.
void MeshUtil::MergeSubmesh(const Ref<Mesh>& mesh, int32_t from, int32_t into)
{
    const int32_t count = MeshOpsRequired(mesh)->get_subMeshCount();
    std::vector<int32_t> merged = MeshOpsVector(mesh->GetTriangles(into));
    const std::vector<int32_t> moved = MeshOpsVector(mesh->GetTriangles(from));
    merged.insert(merged.end(), moved.begin(), moved.end());
    mesh->SetTriangles(MeshOpsArray(merged), into);
    // Runs upwards so that each list is read before it is overwritten. It follows the merge, so a
    // target behind the removed sub-mesh moves down with its merged list.
    for (int32_t i = from + 1; i < count; ++i)
        mesh->SetTriangles(mesh->GetTriangles(i), i - 1);
    // The last slot still holds a list that was already moved down, so it is emptied before the
    // count shrinks.
    mesh->SetTriangles(Ref<Array<int32_t>>(OrvanEngine::New<Array<int32_t>>(0)), count - 1);
    mesh->set_subMeshCount(count - 1);
}

Ref<Mesh> MeshUtil::CopyWithoutSubmeshes(const Ref<Mesh>& mesh, const std::vector<int32_t>& removed)
{
    Ref<Mesh> c = OrvanEngine::Object::Instantiate<Mesh>(MeshOpsRequired(mesh));
    MeshLists lists = ReadLists(mesh);
    std::vector<std::vector<int32_t>> kept;
    // Looks up each existing sub-mesh in the removed list, so repeated or out-of-range entries
    // there have no effect and the kept ones stay in order.
    for (size_t i = 0; i < lists.submeshes.size(); ++i)
        if (std::find(removed.begin(), removed.end(), int32_t(i)) == removed.end())
            kept.push_back(std::move(lists.submeshes[i]));
    lists.submeshes = std::move(kept);
    return FinishCopy(c, lists);
}
} // namespace Game
