/*
 * Merges the meshes of many game objects into shared combined meshes. Both public Combine
 * overloads end in CombineObjects, which sorts the objects, filters out those that cannot take
 * part and gathers mesh and submesh records until the vertex limit is reached. EmitBatch then has
 * the engine build the vertices, then the indices, and points every object at the result. The
 * submesh records and their game objects sit in two parallel vectors, so both must grow and be
 * cleared together.
 */
#include "ScriptApi/StaticBatching.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypedLookups.h"

namespace OrvanEngine
{
using MeshInstance = MeshSubsetCombineUtility::MeshInstance;
using SubMeshInstance = MeshSubsetCombineUtility::SubMeshInstance;

void StaticBatchingUtility::Combine(const Ref<GameObject>& staticBatchRoot)
{
    // Every mesh filter's game object, below the root when there is one.
    const ObjectArray<MeshFilter> filters = Object::FindObjectsOfType<MeshFilter>();
    // With no root the transform stays null, which turns off the IsChildOf test below and keeps
    // the object of every filter found.
    const Ref<Transform> rootTransform = staticBatchRoot != nullptr ? staticBatchRoot->get_transform() : Ref<Transform>();
    std::vector<Ref<GameObject>> kept;
    for (int32_t i = 0; i < filters.Length(); ++i)
    {
        const Ref<MeshFilter> filter = filters[i];
        if (filter == nullptr)
            continue;
        Ref<GameObject> go = filter->get_gameObject();
        if (rootTransform != nullptr && !go->get_transform()->IsChildOf(rootTransform))
            continue;
        kept.push_back(std::move(go));
    }
    // The script array needs its length up front, so the matches are collected in a vector first.
    // CombineObjects reorders this array, which nobody else holds.
    Ref<Array<Ref<GameObject>>> gos = New<Array<Ref<GameObject>>>(static_cast<int32_t>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        (*gos)[static_cast<int32_t>(i)] = kept[i];
    StaticBatchCombiner::CombineObjects(gos, staticBatchRoot, false);
}

void StaticBatchingUtility::Combine(const Ref<Array<Ref<GameObject>>>& gos, const Ref<GameObject>& staticBatchRoot)
{
    // The caller's own array is passed on, so it comes back in sorted order.
    StaticBatchCombiner::CombineObjects(gos, staticBatchRoot, false);
}

Ref<Mesh> StaticBatchingUtility::InternalCombineVertices(const Ref<Array<MeshInstance>>& meshes, std::string_view meshName)
{
    static InternalCall<Ref<ScriptObject>(const Array<MeshInstance>*, const String*)> ic{
        "OrvanEngine.StaticBatchingUtility::InternalCombineVertices(OrvanEngine.MeshSubsetCombineUtility/MeshInstance[],System.String)"};
    return detail::WrapperAs<Mesh>(ic(meshes.Get(), String::New(meshName).Get()));
}

void StaticBatchingUtility::InternalCombineIndices(const Ref<Array<SubMeshInstance>>& submeshes, const Ref<Mesh>& combinedMesh)
{
    static InternalCall<void(const Array<SubMeshInstance>*, const ScriptObject*)> ic{
        "OrvanEngine.StaticBatchingUtility::InternalCombineIndices(OrvanEngine.MeshSubsetCombineUtility/SubMeshInstance[],OrvanEngine.Mesh)"};
    ic(submeshes.Get(), combinedMesh.Get());
}

// ---- the combiner

Ref<Renderer> StaticBatchCombiner::RendererOrderComparer::FindRenderer(const Ref<GameObject>& go)
{
    if (go == nullptr)
        return nullptr;
    const Ref<MeshFilter> filter = go->GetComponent<MeshFilter>();
    if (filter == nullptr)
        return nullptr;
    // The renderer is looked up only on objects that have a mesh filter; an object without one
    // compares as if it had no renderer.
    return filter->GetComponent<Renderer>();
}

// Groups renderers by the instance ID of their shared material. The order of the IDs means nothing
// by itself; it only brings equal materials together. A missing renderer or material gives 0.
int32_t StaticBatchCombiner::RendererOrderComparer::MaterialKey(const Ref<Renderer>& renderer)
{
    if (renderer == nullptr)
        return 0;
    const Ref<Material> material = renderer->get_sharedMaterial();
    return material != nullptr ? material->GetInstanceID() : 0;
}

int32_t StaticBatchCombiner::RendererOrderComparer::LightmapKey(const Ref<Renderer>& renderer)
{
    return renderer == nullptr ? -1 : renderer->get_lightmapIndex();
}

// Orders by material key, then by lightmap index. For example, keys (12, 3) come before (40, 0),
// because 12 < 40 decides before the lightmaps are read, while (12, 0) comes before (12, 3).
// Objects equal in both return 0 and keep their relative order under the stable sort.
int32_t StaticBatchCombiner::RendererOrderComparer::Compare(const Ref<GameObject>& a, const Ref<GameObject>& b)
{
    if (a.Get() == b.Get())
        return 0;
    const Ref<Renderer> ra = FindRenderer(a), rb = FindRenderer(b);
    const int32_t ma = MaterialKey(ra), mb = MaterialKey(rb);
    if (ma != mb)
        return ma < mb ? -1 : 1;
    const int32_t la = LightmapKey(ra), lb = LightmapKey(rb);
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

namespace
{
// Whether every shared material either has no shader or lets it batch.
bool MaterialsAllowBatching(const Ref<Array<Ref<Material>>>& materials)
{
    // One material that forbids batching rules out the whole renderer, since its submeshes are
    // batched together. Empty material slots do not count against it.
    for (const Ref<Material>& m : *materials)
    {
        if (m == nullptr)
            continue;
        const Ref<Shader> shader = m->get_shader();
        if (shader != nullptr && shader->get_disableBatching() != 0)
            return false;
    }
    return true;
}

template <class T>
Ref<Array<T>> StaticBatchArrayOf(const std::vector<T>& items)
{
    Ref<Array<T>> out = New<Array<T>>(static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        (*out)[static_cast<int32_t>(i)] = items[i];
    return out;
}
} // namespace

void StaticBatchCombiner::CombineObjects(const Ref<Array<Ref<GameObject>>>& gos, const Ref<GameObject>& staticBatchRoot, bool skipAccessCheck)
{
    Matrix4x4 inverseRoot = Matrix4x4::get_identity();
    Ref<Transform> rootTransform;
    if (staticBatchRoot != nullptr)
    {
        rootTransform = staticBatchRoot->get_transform();
        // Takes world space into the root's space. Without a root it stays the identity, so the
        // combined vertices are in world space.
        inverseRoot = rootTransform->get_worldToLocalMatrix();
    }
    std::vector<MeshInstance> meshes;
    std::vector<SubMeshInstance> subMeshes;
    std::vector<Ref<GameObject>> subMeshObjects;
    int32_t batchIndex = 0;
    int64_t batchVertices = 0;

    // Sorting works on a copy and the result is written back before any object is examined, so the
    // caller sees the new order even when a later step raises.
    std::vector<Ref<GameObject>> sorted(gos->begin(), gos->end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Ref<GameObject>& a, const Ref<GameObject>& b) { return RendererOrderComparer::Compare(a, b) < 0; });
    for (size_t i = 0; i < sorted.size(); ++i)
        (*gos)[static_cast<int32_t>(i)] = sorted[i];

    for (const Ref<GameObject>& go : sorted)
    {
        const Ref<MeshFilter> filter = go->GetComponent<MeshFilter>();   // a null element raises here
        if (filter == nullptr)
            continue;
        const Ref<Mesh> mesh = filter->get_sharedMesh();
        // Meshes that script may not access are passed over unless the caller asks to skip that
        // check; both Combine overloads pass false.
        if (mesh == nullptr || (!skipAccessCheck && !mesh->get_canAccess()))
            continue;
        const Ref<Renderer> renderer = filter->GetComponent<Renderer>();
        // A renderer that is disabled or already has a non-zero static batch index stays as it is.
        // Skipping an object does not close the batch, so its neighbours can still be combined.
        if (renderer == nullptr || !renderer->get_enabled() || renderer->get_staticBatchIndex() != 0)
            continue;
        Ref<Array<Ref<Material>>> materials = renderer->get_sharedMaterials();
        if (!MaterialsAllowBatching(materials))
            continue;
        const int32_t vertexCount = mesh->get_vertexCount();
        if (vertexCount == 0)
            continue;
        const Ref<MeshRenderer> meshRenderer = renderer.As<MeshRenderer>();
        Ref<Mesh> streams;
        if (meshRenderer != nullptr)
        {
            streams = meshRenderer->get_additionalVertexStreams();
            // The extra streams have to match the mesh vertex for vertex, so an object with a
            // differing count is passed over.
            if (streams != nullptr && streams->get_vertexCount() != vertexCount)
                continue;
        }

        // Closes the batch when this mesh would take it past 64,000 vertices: 63,990 + 10 = 64,000
        // still fits, 63,990 + 11 = 64,001 starts a new one. A mesh larger than the limit on its
        // own is still added, to an empty batch; the next mesh then closes that batch, and
        // EmitBatch leaves the lone mesh as it was.
        if (batchVertices + vertexCount >= kMaxBatchVertices + 1)
        {
            EmitBatch(meshes, subMeshes, subMeshObjects, rootTransform, batchIndex);
            meshes.clear();
            subMeshes.clear();
            subMeshObjects.clear();
            // Counts closed batches, including those EmitBatch turns away, so the numbers in mesh
            // names can have gaps.
            ++batchIndex;
            batchVertices = 0;
        }

        MeshInstance instance;
        instance.meshInstanceID = mesh->GetInstanceID();
        instance.rendererInstanceID = renderer->GetInstanceID();
        instance.additionalVertexStreamsMeshInstanceID = streams != nullptr ? streams->GetInstanceID() : 0;
        // Read right to left: the mesh's local space to world, then world to the root's space.
        instance.transform = inverseRoot * filter->get_transform()->get_localToWorldMatrix();
        instance.lightmapScaleOffset = renderer->get_lightmapScaleOffset();
        instance.realtimeLightmapScaleOffset = renderer->get_realtimeLightmapScaleOffset();
        meshes.push_back(instance);

        const int32_t subMeshCount = mesh->get_subMeshCount();
        if (materials->Length() > subMeshCount)
        {
            Debug::LogWarning("Mesh '" + ToUTF8(mesh->get_name()) + "' has more materials (" + std::to_string(materials->Length()) + ") than subsets (" +
                                  std::to_string(subMeshCount) + ")",
                              renderer);
            // Keeps the leading materials, one per submesh: with 4 materials and 2 submeshes, the
            // first two stay. The shortened list is also set on the renderer.
            Ref<Array<Ref<Material>>> trimmed = New<Array<Ref<Material>>>(subMeshCount);
            for (int32_t m = 0; m < subMeshCount; ++m)
                (*trimmed)[m] = (*materials)[m];
            renderer->set_sharedMaterials(trimmed);
            materials = trimmed;
        }
        // Submeshes without a material get no record: 3 submeshes with 2 materials give two.
        for (int32_t s = 0; s < std::min(materials->Length(), subMeshCount); ++s)
        {
            SubMeshInstance sub;
            sub.meshInstanceID = instance.meshInstanceID;
            // Where this mesh's vertices begin in the combined mesh. After meshes of 24 and 100
            // vertices, the offsets used are 0 and 24, and the next one is 124. This holds only
            // while meshes are recorded in the same order as their vertices are counted.
            sub.vertexOffset = static_cast<int32_t>(batchVertices);
            sub.gameObjectInstanceID = go->GetInstanceID();
            sub.subMeshIndex = s;
            sub.transform = instance.transform;
            subMeshes.push_back(sub);
            subMeshObjects.push_back(go);
        }
        batchVertices += vertexCount;
    }
    // The last batch is never closed inside the loop, so it is emitted here.
    EmitBatch(meshes, subMeshes, subMeshObjects, rootTransform, batchIndex);
}

void StaticBatchCombiner::EmitBatch(const std::vector<MeshInstance>& meshes, const std::vector<SubMeshInstance>& subMeshes,
                                    const std::vector<Ref<GameObject>>& subMeshObjects, const Ref<Transform>& staticBatchRootTransform,
                                    int32_t batchIndex)
{
    // Counts meshes, not submeshes, so a single mesh with several submeshes is also left alone.
    if (meshes.size() < 2)
        return;
    std::string name = "Combined Mesh (root: " + (staticBatchRootTransform != nullptr ? ToUTF8(staticBatchRootTransform->get_name()) : std::string("scene")) + ")";
    // The first batch has no number; index 1 gives the suffix " 2".
    if (batchIndex > 0)
        name += " " + std::to_string(batchIndex + 1);
    const Ref<Mesh> combined = StaticBatchingUtility::InternalCombineVertices(StaticBatchArrayOf(meshes), name);
    // The vertices must exist first, as this call fills in the mesh the previous one returned.
    StaticBatchingUtility::InternalCombineIndices(StaticBatchArrayOf(subMeshes), combined);
    // Runs once per submesh, so an object with three submeshes is visited three times. Position i
    // in the list is the submesh's index in the combined mesh, which SetSubsetIndex ties to the
    // renderer's own submesh number.
    for (size_t i = 0; i < subMeshes.size(); ++i)
    {
        const Ref<GameObject>& go = subMeshObjects[i];
        go->GetComponent<MeshFilter>()->set_sharedMesh(combined);
        const Ref<Renderer> renderer = go->GetComponent<Renderer>();
        renderer->SetSubsetIndex(subMeshes[i].subMeshIndex, static_cast<int32_t>(i));
        renderer->set_staticBatchRootTransform(staticBatchRootTransform);
        // Ends enabled, as it began: CombineObjects admits only enabled renderers.
        renderer->set_enabled(false);
        renderer->set_enabled(true);
        if (const Ref<MeshRenderer> meshRenderer = renderer.As<MeshRenderer>(); meshRenderer != nullptr)
            meshRenderer->set_additionalVertexStreams(nullptr);
    }
}

void RegisterStaticBatchingClasses(ScriptImageBuilder& img)
{
    img.Class<MeshSubsetCombineUtility>("OrvanEngine", "MeshSubsetCombineUtility", kScriptClassSealed);
    // The nested structs are registered under their outer class, matching the
    // MeshSubsetCombineUtility/MeshInstance form in the internal call signatures.
    img.NestedValueType<MeshInstance, MeshSubsetCombineUtility>("MeshInstance");
    img.NestedValueType<SubMeshInstance, MeshSubsetCombineUtility>("SubMeshInstance");
    img.Class<StaticBatchingUtility>("OrvanEngine", "StaticBatchingUtility", kScriptClassSealed);
    img.Class<StaticBatchCombiner>("OrvanEngine", "StaticBatchCombiner", kScriptClassSealed);
}
} // namespace OrvanEngine
