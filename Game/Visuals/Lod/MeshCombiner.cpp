// Combining every mesh an object renders, skinned and static, into meshes of at most
// 65534 vertices each: bones, bind poses, weights, lightmap coordinates and one sub-mesh
// per material kept.
#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/Shader.h"

namespace Game
{
using OrvanEngine::BoneWeight;
using OrvanEngine::GameObject;
using OrvanEngine::Matrix4x4;
using OrvanEngine::Mesh;
using OrvanEngine::Ref;
using OrvanEngine::Transform;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;
using OrvanEngine::Vector4;

namespace
{
// Keeps vertex indices within 16 bits: the highest index in a full part is 65533.
constexpr int32_t kCombineVertexLimit = 65534;
constexpr const char* kCombineResultSuffix = "_Combined";
constexpr const char* kCombinePartPrefix = "CombinedPart";
constexpr const char* kCombineNothing = "Mesh combine: nothing to combine";
constexpr const char* kCombineWeightWarning = "Mesh combine: the bone weights do not match the vertices, so the combined mesh has none";

bool CombineAbsent(const auto& object) { return object.IsNullReference() || object == nullptr; }

std::string CombineName(const Ref<GameObject>& o) { return OrvanEngine::ToUTF8(o->get_name()); }

// A null array becomes an empty vector, so a channel the mesh lacks and an empty one are handled
// alike further on.
template <class T>
std::vector<T> CombineVector(const Ref<OrvanEngine::Array<T>>& a)
{
    return a.IsNullReference() ? std::vector<T>{} : std::vector<T>(a->begin(), a->end());
}

template <class T>
Ref<OrvanEngine::Array<T>> CombineArray(const std::vector<T>& v)
{
    Ref<OrvanEngine::Array<T>> a = OrvanEngine::New<OrvanEngine::Array<T>>(int32_t(v.size()));
    std::copy(v.begin(), v.end(), a->begin());
    return a;
}

// Scales all 16 entries, the translation included, so that MultiplyPoint3x4 returns the
// transformed point times the weight. Adding such points over several bones gives their weighted
// blend.
Matrix4x4 CombineScaled(const Matrix4x4& m, float w)
{
    Matrix4x4 s = m;
    for (int i = 0; i < 16; ++i)
        s.set_Item(i, m.get_Item(i) * w);
    return s;
}

// Adds up what the callback returns for each bone slot and weight. AppendMesh uses it in both
// directions, with SkinPoint and with UnskinPoint.
Vector3 CombineSum(const std::vector<std::pair<int32_t, float>>& slots, const auto& point)
{
    Vector3 sum(0, 0, 0);
    for (const auto& [slot, weight] : slots)
        sum = sum + point(slot, weight);
    return sum;
}

// Only indices 0 to 253 count as a real lightmap; a renderer with another value is treated as
// having none and may join any combine.
bool CombineLightmapped(int32_t index) { return index >= 0 && index <= 253; }

// An odd number of negative axes turns the triangles inside out: (-1, 1, 1) is mirrored, while
// (-1, -1, 1) is only a rotation and is not.
bool CombineMirrored(const Ref<Transform>& t)
{
    const Vector3 s = t->get_localScale();
    return s.x * s.y * s.z < 0.0f;
}

std::vector<Ref<OrvanEngine::Material>> CombineMaterials(const Ref<OrvanEngine::Renderer>& r)
{
    return CombineVector(r->get_sharedMaterials());
}

Ref<Mesh> CombineFilterMesh(const Ref<OrvanEngine::MeshRenderer>& r)
{
    const Ref<OrvanEngine::MeshFilter> f = r->get_gameObject()->GetComponent<OrvanEngine::MeshFilter>();
    return CombineAbsent(f) ? Ref<Mesh>() : f->get_sharedMesh();
}
} // namespace

// Goes from mesh space through the bind pose into the bone's space and from there to the world, as
// skinning does, then applies the weight.
Vector3 GameObjectMeshUtil::SkinPoint(const Ref<Transform>& bone, const Matrix4x4& bindpose, Vector3 point, float weight)
{
    return CombineScaled(bone->get_localToWorldMatrix() * bindpose, weight).MultiplyPoint3x4(point);
}

// The way back from the world into the mesh space that belongs to this bind pose. The weight is
// applied after the inversion, so it scales the result and is not itself inverted.
Vector3 GameObjectMeshUtil::UnskinPoint(const Ref<Transform>& bone, const Matrix4x4& bindpose, Vector3 point, float weight)
{
    return CombineScaled((bone->get_localToWorldMatrix() * bindpose).get_inverse(), weight).MultiplyPoint3x4(point);
}

// Adds one mesh to the lists of the part being built. Vertices and their channels go to the end,
// bones are merged with those already there, and triangles are gathered by material. The result is
// true only if a mesh was present and none of its sub-meshes was excluded; CombineMeshes relies on
// it to decide whether the source may be switched off. A sub-mesh left out for an empty material
// slot does not make it false.
bool GameObjectMeshUtil::AppendMesh(const Ref<Mesh>& mesh, const std::vector<Ref<Transform>>* meshBones,
                                    const std::vector<Ref<OrvanEngine::Material>>& materials, CombineLists& lists, Vector4 scaleOffset,
                                    bool mirrored, const Ref<Transform>& source, const Ref<Transform>& target, const std::string& name,
                                    const std::vector<std::string>& excluded)
{
    if (CombineAbsent(mesh))
        return false;
    if (CombineAbsent(source) || CombineAbsent(target))
        ThrowNullReference();
    // Taken before anything is added: it is the number by which this mesh's triangle indices have
    // to be shifted.
    const size_t offset = lists.vertices.size();
    const std::vector<Vector3> vertices = CombineVector(mesh->get_vertices()), normals = CombineVector(mesh->get_normals());
    const size_t n = vertices.size();
    std::vector<BoneWeight> weights = CombineVector(mesh->get_boneWeights());
    std::vector<Matrix4x4> poses = CombineVector(mesh->get_bindposes());
    std::vector<Ref<Transform>> bones = meshBones ? *meshBones : std::vector<Ref<Transform>>{};

    // A skinned mesh is taken in its bind space: its transform at rest while it goes in.
    const Vector3 keptPosition = source->get_localPosition(), keptScale = source->get_localScale();
    const OrvanEngine::Quaternion keptRotation = source->get_localRotation();
    // Bones decide this, not the renderer type: a skinned renderer with an empty bone list is
    // handled as a static mesh.
    const bool skinned = !bones.empty();
    if (skinned)
    {
        source->set_localPosition(Vector3(0, 0, 0));
        source->set_localRotation(OrvanEngine::Quaternion::get_identity());
        source->set_localScale(Vector3(1, 1, 1));
    }
    // A static mesh in a skinned combine rides on its own transform as a bone.
    if (!skinned && !lists.bones.empty())
    {
        bones = {source};
        // Static vertices are stored in the target's space, so the pose leads from there into the
        // source's own space. Bone matrix times pose then equals the target's matrix, and the mesh
        // stays where it was.
        poses = {source->get_worldToLocalMatrix() * target->get_localToWorldMatrix()};
        weights.assign(n, BoneWeight());
        // The default bone index is rewritten through boneMap below, so full weight in the first
        // slot ties each vertex to the source alone.
        for (BoneWeight& w : weights)
            w.weight0 = 1.0f;
    }

    // Entry i tells where the mesh's bone i sits in the combined list. With A and B already
    // listed, a mesh with bones B and C gets 1 and 2.
    std::vector<int32_t> boneMap(bones.size(), 0);
    bool rebind = false;
    if (!bones.empty() && poses.size() < bones.size())
        ThrowIndexOutOfRange();
    for (size_t i = 0; i < bones.size(); ++i)
    {
        // Empty slots match one another, so they share a single entry in the combined list.
        auto found = std::find_if(lists.bones.begin(), lists.bones.end(), [&](const Ref<Transform>& b) {
            return CombineAbsent(b) ? CombineAbsent(bones[i]) : b == bones[i];
        });
        if (found == lists.bones.end())
        {
            boneMap[i] = int32_t(lists.bones.size());
            // Bones and bind poses are added in pairs, which keeps the two lists at equal length
            // and in the same order.
            lists.bones.push_back(bones[i]);
            lists.bindposes.push_back(poses[i]);
            continue;
        }
        const size_t j = size_t(found - lists.bones.begin());
        boneMap[i] = int32_t(j);
        // A combined bone has room for one bind pose, and the first one wins. A mesh with a
        // different pose has to have its vertices moved to suit it.
        if (!(poses[i] == lists.bindposes[j]))
        {
            if (CombineAbsent(bones[i]))
                OrvanEngine::Debug::LogError("Mesh combine: " + name + " has an empty bone slot with a bind pose of its own");
            else
                OrvanEngine::Debug::Log("Mesh combine: " + name + " is bound again to the bind pose " + CombineName(bones[i]->get_gameObject()) +
                                        " already has");
            rebind = true;
        }
    }

    // Stays equal to the original vertices unless a bone was already listed with another bind
    // pose.
    std::vector<Vector3> placed = vertices;
    if (rebind && weights.size() == n)
        for (size_t v = 0; v < n; ++v)
        {
            const BoneWeight& w = weights[v];
            if (w.boneIndex0 < 0 || size_t(w.boneIndex0) >= bones.size() || CombineAbsent(bones[size_t(w.boneIndex0)]))
                continue;
            // The first slot is taken whatever its weight; the other three need a positive weight
            // and a valid index.
            std::vector<std::pair<int32_t, float>> slots{{w.boneIndex0, w.weight0}};
            for (auto [index, weight] : {std::pair{w.boneIndex1, w.weight1}, std::pair{w.boneIndex2, w.weight2}, std::pair{w.boneIndex3, w.weight3}})
                if (weight > 0.0f && index >= 0 && size_t(index) < bones.size())
                    slots.push_back({index, weight});
            // The vertex is taken to the world with the mesh's own poses, then back with the poses
            // in the list. For a single bone of weight 1, with own pose P and listed pose Q, this
            // gives inverse(Q) * P * v, which skinning with Q puts back in the same place.
            const Vector3 world = CombineSum(slots, [&](int32_t s, float weight) { return SkinPoint(bones[size_t(s)], poses[size_t(s)], vertices[v], weight); });
            placed[v] = CombineSum(slots, [&](int32_t s, float weight) {
                const size_t c = size_t(boneMap[size_t(s)]);
                return UnskinPoint(lists.bones[c], lists.bindposes[c], world, weight);
            });
        }
    if (!weights.empty() && !bones.empty())
        for (BoneWeight w : weights)
        {
            // An index outside the mesh's bones becomes 0, so that no weight points past the
            // combined bone list.
            auto mapped = [&](int32_t i) { return i >= 0 && size_t(i) < boneMap.size() ? boneMap[size_t(i)] : 0; };
            w.boneIndex0 = mapped(w.boneIndex0);
            w.boneIndex1 = mapped(w.boneIndex1);
            w.boneIndex2 = mapped(w.boneIndex2);
            w.boneIndex3 = mapped(w.boneIndex3);
            lists.boneWeights.push_back(w);
        }

    // Leads from the source's space to the target's. It is computed while a skinned source is
    // still at rest, so the restore at the end has to come after it.
    const Matrix4x4 x = target->get_worldToLocalMatrix() * source->get_localToWorldMatrix();
    // Skinned vertices stay in bind space, since their bones place them; static ones are moved
    // into the target's space.
    for (const Vector3& p : placed)
        lists.vertices.push_back(skinned ? p : x.MultiplyPoint3x4(p));
    if (!normals.empty())
    {
        const Vector4 forward = x.GetColumn(2), up = x.GetColumn(1);
        // Normals are turned by a rotation built from the forward and up axes, so the scale in the
        // matrix does not change their length.
        const OrvanEngine::Quaternion r = OrvanEngine::Quaternion::LookRotation(Vector3(forward.x, forward.y, forward.z), Vector3(up.x, up.y, up.z));
        for (const Vector3& nrm : normals)
            lists.normals.push_back(r * nrm);
    }
    // Adds n entries in either case, with zeros for a channel that is missing or of the wrong
    // length, so the coordinate lists stay in step with the vertices. Lightmap coordinates are
    // moved to the renderer's place in the atlas: (0.5, 0.5) with scale (0.25, 0.25) and offset
    // (0.5, 0) becomes (0.625, 0.125).
    auto channel = [&](std::vector<Vector2>& into, const std::vector<Vector2>& from, bool lightmap) {
        if (from.size() != n)
        {
            into.insert(into.end(), n, Vector2(0, 0));
            return;
        }
        for (const Vector2& c : from)
            into.push_back(lightmap ? Vector2(c.x * scaleOffset.x + scaleOffset.z, c.y * scaleOffset.y + scaleOffset.w) : c);
    };
    channel(lists.uv, CombineVector(mesh->get_uv()), false);
    channel(lists.uv2, CombineVector(mesh->get_uv2()), true);
    channel(lists.uv3, CombineVector(mesh->get_uv3()), false);
    channel(lists.uv4, CombineVector(mesh->get_uv4()), false);
    const std::vector<OrvanEngine::Color32> colors = CombineVector(mesh->get_colors32());
    // Colors follow the same rule: meshes without them get zeros.
    if (colors.size() == n)
        lists.colors.insert(lists.colors.end(), colors.begin(), colors.end());
    else
        lists.colors.insert(lists.colors.end(), n, OrvanEngine::Color32(0, 0, 0, 0));

    bool whole = true;
    const int32_t submeshes = mesh->get_subMeshCount();
    // Stops at the shorter of the two lists, so surplus materials and sub-meshes without a
    // material are passed over.
    for (int32_t k = 0; k < int32_t(materials.size()) && k < submeshes; ++k)
    {
        // An excluded entry has to match the name given by the caller, the separator and the
        // sub-mesh number exactly. CombineMeshes builds that name from the object name, the
        // separator and the mesh name.
        if (std::find(excluded.begin(), excluded.end(), name + kNameSeparator + std::to_string(k)) != excluded.end())
        {
            whole = false;
            continue;
        }
        std::vector<int32_t> indices = CombineVector(mesh->GetTriangles(k));
        // An empty slot cannot key its sub-mesh: its triangles are left out.
        if (indices.empty() || CombineAbsent(materials[size_t(k)]))
            continue;
        // Meshes that share a material share one sub-mesh. The order in which materials first
        // appear becomes the sub-mesh order, and later the order of the renderer's materials.
        auto slot = std::find_if(lists.submeshes.begin(), lists.submeshes.end(), [&](const auto& e) { return e.first == materials[size_t(k)]; });
        if (slot == lists.submeshes.end())
            slot = lists.submeshes.insert(lists.submeshes.end(), {materials[size_t(k)], {}});
        // Indices are read in threes, and an incomplete triangle at the end is dropped.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            // Swapping two corners restores the facing that a mirrored scale reverses: 0, 1, 2
            // becomes 0, 2, 1.
            if (mirrored)
                std::swap(indices[t + 1], indices[t + 2]);
            // With 100 vertices already in the lists, index 5 of this mesh becomes 105.
            for (size_t e = t; e < t + 3; ++e)
                slot->second.push_back(indices[e] + int32_t(offset));
        }
    }
    // Also runs for a static mesh bound as a bone, where it writes back the values the transform
    // already has.
    if (skinned || !lists.bones.empty())
    {
        source->set_localPosition(keptPosition);
        source->set_localRotation(keptRotation);
        source->set_localScale(keptScale);
    }
    return whole;
}

// The short form excludes nothing and asks for a new object to hold the result.
std::vector<Ref<Mesh>> GameObjectMeshUtil::CombineMeshes(const Ref<GameObject>& object) { return CombineMeshes(object, {}, true); }

// Gathers the renderers under the object, then fills one part after another until all are taken,
// and returns one mesh per part. Sources that went in completely are switched off as they are
// taken, so the scene changes along with the result. With separate set, the result goes to a new
// object beside the original; otherwise it goes onto the object itself, or onto children of it
// when several parts are needed.
std::vector<Ref<Mesh>> GameObjectMeshUtil::CombineMeshes(const Ref<GameObject>& object, const std::vector<std::string>& excluded, bool separate)
{
    if (CombineAbsent(object))
        ThrowNullReference();
    std::vector<Ref<OrvanEngine::SkinnedMeshRenderer>> skinned;
    std::vector<Ref<OrvanEngine::MeshRenderer>> statics;
    for (const auto& r : object->GetComponentsInChildren<OrvanEngine::SkinnedMeshRenderer>(false))
        if (!CombineAbsent(r->get_sharedMesh()))
            skinned.push_back(r);
    // An object that renders nothing itself has no renderer the result could overwrite, so it can
    // hold the result directly.
    if (CombineAbsent(object->GetComponent<OrvanEngine::SkinnedMeshRenderer>()) && CombineAbsent(object->GetComponent<OrvanEngine::MeshRenderer>()))
        separate = false;

    // 64 bits, because the sum over many meshes may exceed what a 32-bit count can hold.
    int64_t total = 0;
    int32_t count = 0;
    for (const auto& r : skinned)
    {
        total += r->get_sharedMesh()->get_vertexCount();
        ++count;
    }
    // -999 means no lightmap chosen yet. The first lightmapped renderer sets it, since the
    // combined renderer can have only one; renderers without a lightmap join as well.
    int32_t lightmap = -999;
    for (const auto& r : object->GetComponentsInChildren<OrvanEngine::MeshRenderer>(false))
    {
        const Ref<Mesh> m = CombineFilterMesh(r);
        if (CombineAbsent(m))
            continue;
        const int32_t index = r->get_lightmapIndex();
        if (lightmap == -999 && CombineLightmapped(index))
            lightmap = index;
        if (CombineLightmapped(index) && index != lightmap)
            continue; // another lightmap: left out, it keeps rendering
        statics.push_back(r);
        total += m->get_vertexCount();
        ++count;
    }
    if (count == 0)
        OrvanEngine::RaiseScriptException(nullptr, "System", "ApplicationException", kCombineNothing);

    Ref<GameObject> root = object;
    if (separate)
    {
        std::string name = CombineName(object) + kCombineResultSuffix;
        // Looks for a free name by counting up: the plain suffix first, then the same name with
        // the separator and 0, 1 and so on.
        for (int32_t k = 0; !CombineAbsent(GameObject::Find(name)); ++k)
            name = CombineName(object) + kCombineResultSuffix + kNameSeparator + std::to_string(k);
        root = OrvanEngine::New<GameObject>(name);
        const Ref<Transform> from = object->get_transform(), to = root->get_transform();
        // Same parent and same local position, rotation and scale as the original, so vertices in
        // the new object's space appear in the same place.
        to->SetParent(from->get_parent(), false);
        to->set_localPosition(from->get_localPosition());
        to->set_localRotation(from->get_localRotation());
        to->set_localScale(from->get_localScale());
    }

    std::vector<Ref<Mesh>> result;
    // taken counts the renderers finished over all rounds, skinned ones before static ones. Each
    // round walks the same lists from the start and uses it to pass over those already done.
    int32_t taken = 0, partNumber = 1;
    while (true)
    {
        const int32_t before = taken;
        Ref<GameObject> part = root;
        // The total decides this once for all rounds: below the limit the root takes the mesh
        // itself, above it each round creates a numbered child. The child's identity transform
        // gives it the root's space.
        if (total > kCombineVertexLimit)
        {
            part = OrvanEngine::New<GameObject>(kCombinePartPrefix + std::to_string(partNumber++));
            const Ref<Transform> t = part->get_transform();
            t->SetParent(root->get_transform(), false);
            t->set_localPosition(Vector3(0, 0, 0));
            t->set_localRotation(OrvanEngine::Quaternion::get_identity());
            t->set_localScale(Vector3(1, 1, 1));
        }
        const Ref<Transform> target = part->get_transform();
        CombineLists lists;
        int32_t position = 0;
        bool full = false;
        if (!skinned.empty())
        {
            bool anySkinned = false;
            for (const auto& r : skinned)
            {
                const Ref<Mesh> m = r->get_sharedMesh();
                // Once a mesh does not fit, full stays set for the rest of the round, even if a
                // smaller one would fit. That keeps the finished renderers an unbroken run from
                // the start, which a single counter can describe. Meshes of 40000, 20000 and 10000
                // vertices give a part of 60000 and one of 10000.
                full = full || int64_t(lists.vertices.size()) + m->get_vertexCount() > kCombineVertexLimit;
                if (position++ >= taken && !full)
                {
                    const std::vector<Ref<Transform>> bones = CombineVector(r->get_bones());
                    const Ref<GameObject> owner = r->get_gameObject();
                    // Skinned meshes pass a scale of 1 and an offset of 0, which leaves their
                    // second coordinates as they are. The owner stays active when something was
                    // excluded, so that it keeps drawing it, and also when it is the part that
                    // receives the result.
                    if (AppendMesh(m, &bones, CombineMaterials(Ref<OrvanEngine::Renderer>(r.Get())), lists, Vector4(1, 1, 0, 0), CombineMirrored(r->get_transform()),
                                   r->get_transform(), target, CombineName(owner) + kNameSeparator + OrvanEngine::ToUTF8(m->get_name()), excluded) &&
                        !(owner == part))
                        owner->SetActive(false);
                    ++taken;
                    anySkinned = true;
                }
            }
            // Static meshes join a part that has taken a skinned one, because AppendMesh binds
            // them to their own transform only when the bone list is already filled.
            if (anySkinned)
                for (const auto& r : statics)
                {
                    const Ref<Mesh> m = CombineFilterMesh(r);
                    if (r->get_gameObject() == part)
                        continue;
                    full = full || int64_t(lists.vertices.size()) + m->get_vertexCount() > kCombineVertexLimit;
                    if (position++ >= taken && !full)
                    {
                        const Ref<GameObject> owner = r->get_gameObject();
                        if (AppendMesh(m, nullptr, CombineMaterials(Ref<OrvanEngine::Renderer>(r.Get())), lists, r->get_lightmapScaleOffset(),
                                       CombineMirrored(r->get_transform()), r->get_transform(), target,
                                       CombineName(owner) + kNameSeparator + OrvanEngine::ToUTF8(m->get_name()), excluded))
                            r->set_enabled(false);
                        ++taken;
                    }
                }
        }
        else
            for (const auto& r : statics)
            {
                const Ref<Mesh> m = CombineFilterMesh(r);
                // Passes over what earlier rounds took, before the size test, so finished meshes
                // do not count towards this part.
                if (position++ < taken)
                    continue;
                full = full || int64_t(lists.vertices.size()) + m->get_vertexCount() > kCombineVertexLimit;
                if (full)
                    continue;
                const Ref<GameObject> owner = r->get_gameObject();
                if (AppendMesh(m, nullptr, CombineMaterials(Ref<OrvanEngine::Renderer>(r.Get())), lists, r->get_lightmapScaleOffset(),
                               CombineMirrored(r->get_transform()), r->get_transform(), target,
                               CombineName(owner) + kNameSeparator + OrvanEngine::ToUTF8(m->get_name()), excluded))
                {
                    if (!(owner == part))
                        owner->SetActive(false);
                    const Ref<Transform> parent = owner->get_transform()->get_parent();
                    if (!CombineAbsent(parent) && !(parent->get_gameObject() == part))
                        parent->get_gameObject()->SetActive(false);
                }
                ++taken;
            }

        // The lists keep only what a kept triangle uses.
        LodMeshArrays arrays;
        // AppendMesh adds all vertices of a mesh even when some of its sub-meshes are left out, so
        // some may belong to no triangle here. Bones, bind poses and the materials of the
        // sub-meshes stay in lists and are read from there below.
        arrays.vertices = std::move(lists.vertices);
        arrays.normals = std::move(lists.normals);
        arrays.uv = std::move(lists.uv);
        arrays.uv2 = std::move(lists.uv2);
        arrays.uv3 = std::move(lists.uv3);
        arrays.uv4 = std::move(lists.uv4);
        arrays.colors32 = std::move(lists.colors);
        arrays.boneWeights = std::move(lists.boneWeights);
        std::vector<std::vector<int32_t>> submeshes;
        for (auto& [material, indices] : lists.submeshes)
            submeshes.push_back(std::move(indices));
        // Vertices and triangles are passed together because removing a vertex shifts the indices
        // of those after it.
        LodMeshBuilder::RemoveUnusedVertices(arrays, submeshes);

        Ref<Mesh> mesh = OrvanEngine::New<Mesh>();
        mesh->set_vertices(CombineArray(arrays.vertices));
        if (!arrays.normals.empty())
            mesh->set_normals(CombineArray(arrays.normals));
        // A channel of nothing but zeros is the filling AppendMesh puts in for meshes without one,
        // so it is not written to the mesh.
        auto anyUv = [](const std::vector<Vector2>& c) { return std::any_of(c.begin(), c.end(), [](Vector2 v) { return v.x != 0.0f || v.y != 0.0f; }); };
        if (anyUv(arrays.uv))
            mesh->set_uv(CombineArray(arrays.uv));
        if (anyUv(arrays.uv2))
            mesh->set_uv2(CombineArray(arrays.uv2));
        if (anyUv(arrays.uv3))
            mesh->set_uv3(CombineArray(arrays.uv3));
        if (anyUv(arrays.uv4))
            mesh->set_uv4(CombineArray(arrays.uv4));
        // Only red, green and blue are tested; alpha alone does not cause the colors to be
        // written.
        if (std::any_of(arrays.colors32.begin(), arrays.colors32.end(), [](OrvanEngine::Color32 c) { return c.r != 0 || c.g != 0 || c.b != 0; }))
            mesh->set_colors32(CombineArray(arrays.colors32));
        if (!lists.bindposes.empty())
            mesh->set_bindposes(CombineArray(lists.bindposes));
        if (!arrays.boneWeights.empty())
        {
            // There has to be one weight per vertex. A mesh that brought no weights of its own
            // leaves the list short, and then none are set.
            if (arrays.boneWeights.size() == arrays.vertices.size())
                mesh->set_boneWeights(CombineArray(arrays.boneWeights));
            else
                OrvanEngine::Debug::LogWarning(kCombineWeightWarning);
        }
        // The count is set first, so that each SetTriangles call has a sub-mesh to fill.
        mesh->set_subMeshCount(int32_t(submeshes.size()));
        std::vector<Ref<OrvanEngine::Material>> materials;
        for (size_t k = 0; k < submeshes.size(); ++k)
        {
            mesh->SetTriangles(CombineArray(submeshes[k]), int32_t(k));
            // Added in sub-mesh order, since the renderer pairs material k with sub-mesh k.
            materials.push_back(lists.submeshes[k].first);
        }
        // Normals are computed only if no source mesh supplied them, and before the tangents,
        // which build on them.
        if (arrays.normals.empty())
            mesh->RecalculateNormals();
        MeshUtil::CalculateTangents(mesh);
        mesh->RecalculateBounds();

        if (!skinned.empty())
        {
            // An existing renderer is used again, as when the result goes onto the object itself;
            // a new part gets one added.
            Ref<OrvanEngine::SkinnedMeshRenderer> r = part->GetComponent<OrvanEngine::SkinnedMeshRenderer>();
            if (CombineAbsent(r))
                r = part->AddComponent<OrvanEngine::SkinnedMeshRenderer>();
            // The first skinned renderer sets the quality for all parts.
            r->set_quality(skinned.front()->get_quality());
            r->set_sharedMesh(mesh);
            r->set_sharedMaterials(CombineArray(materials));
            // Same order as the bind poses set on the mesh, because AppendMesh adds the two
            // together; the bone indices in the weights refer to this order.
            r->set_bones(CombineArray(lists.bones));
        }
        else
        {
            Ref<OrvanEngine::MeshRenderer> r = part->GetComponent<OrvanEngine::MeshRenderer>();
            if (CombineAbsent(r))
                r = part->AddComponent<OrvanEngine::MeshRenderer>();
            // With no lightmapped source the index is still -999 and the renderer keeps its own
            // value.
            if (CombineLightmapped(lightmap))
                r->set_lightmapIndex(lightmap);
            r->set_sharedMaterials(CombineArray(materials));
            Ref<OrvanEngine::MeshFilter> f = part->GetComponent<OrvanEngine::MeshFilter>();
            if (CombineAbsent(f))
                f = part->AddComponent<OrvanEngine::MeshFilter>();
            f->set_sharedMesh(mesh);
        }
        result.push_back(mesh);
        // Goes on only while renderers remain and this round took at least one. Without the second
        // test, a mesh that exceeds the limit by itself would keep the loop running forever.
        if (!(taken < count && taken > before))
            return result;
    }
}
} // namespace Game
