#pragma once
// Level-of-detail set-ups for game objects that carry a mesh, bounds and
// hierarchy helpers, and the background builds that reduce on a worker thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class LodSwitcher;

struct LodSimplifyOptions
{
    bool recalculateNormals = true;
    int32_t steps = 1; // builder calls per level; below 1 counts as 1
    float pieceRemoval = 1.0f, normalWeight = 1.0f, uvWeight = 1.0f, shapeWeight = 1.0f, seamWeight = 1.0f;
};

class GameObjectMeshUtil
{
public:
    static constexpr const char* kLevelSeparator = "_LOD";
    static constexpr const char* kNameSeparator = "_";
    static constexpr const char* kGroupSuffix = "_LODGroup";
    static constexpr const char* kProgressMessagePrefix = "OnLodLevel";
    static constexpr const char* kProgressMessageSuffix = "Built";
    static constexpr const char* kCompletionMessage = "OnLodChainBuilt";

    // Thresholds {0.6, 0.3, 0.15} and levels {0.65, 1, 1.5} x reduction, on every active mesh filter.
    static void SetUpLods(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, float reduction = 1.0f);
    static void SetUpLods(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, const std::vector<float>& thresholds,
                          const std::vector<float>& levelValues);
    // The level meshes, the source first; empty when the chain could not be built.
    static std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> SetUpLodSwitcher(const OrvanEngine::Ref<OrvanEngine::GameObject>& object,
                                                                             const std::vector<float>& thresholds, const std::vector<float>& levelValues,
                                                                             const LodSimplifyOptions& options = {});
    // A child object per level (found again by name on a later call), one active at a time.
    static std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> SetUpLodObjects(const OrvanEngine::Ref<OrvanEngine::GameObject>& object,
                                                                            const std::vector<float>& thresholds, const std::vector<float>& levelValues,
                                                                            const LodSimplifyOptions& options = {});
    // A sibling object with an engine LOD group and a clone of the source per level, level 0
    // included; the source goes inactive. Returns every reduced mesh in making order.
    static std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> SetUpLodGroup(const OrvanEngine::Ref<OrvanEngine::GameObject>& object,
                                                                          const std::vector<float>& screenHeights, const std::vector<float>& levelValues,
                                                                          const LodSimplifyOptions& options = {});
    // The mesh filters' meshes, then the skinned renderers', in component order (empty entries kept).
    static std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> GetSharedMeshes(const OrvanEngine::Ref<OrvanEngine::GameObject>& object,
                                                                            bool includeInactive = true);
    // Hands meshes back in the same order: level 0 replaces them, a higher level goes to each object's switcher.
    static void SetSharedMeshes(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, const std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>>& meshes,
                                bool includeInactive = true, int32_t level = 0);
    static int32_t GetVertexCount(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    static OrvanEngine::Ref<OrvanEngine::Mesh> GetFirstSharedMesh(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    static std::vector<OrvanEngine::Ref<OrvanEngine::Material>> GetSharedMaterials(const OrvanEngine::Ref<OrvanEngine::GameObject>& object,
                                                                                  bool includeInactive);

    // What one combined mesh gathers; the sub-meshes keyed by material in the order first met.
    struct CombineLists
    {
        std::vector<OrvanEngine::Vector3> vertices, normals;
        std::vector<OrvanEngine::Vector2> uv, uv2, uv3, uv4;
        std::vector<OrvanEngine::Color32> colors;
        std::vector<OrvanEngine::Ref<OrvanEngine::Transform>> bones;
        std::vector<OrvanEngine::Matrix4x4> bindposes;
        std::vector<OrvanEngine::BoneWeight> boneWeights;
        std::vector<std::pair<OrvanEngine::Ref<OrvanEngine::Material>, std::vector<int32_t>>> submeshes;
    };
    // Every mesh the object and its active descendants render, in meshes of at most 65534
    // vertices (part objects past that), one sub-mesh per material; the sources go inactive.
    static std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> CombineMeshes(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    static std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> CombineMeshes(const OrvanEngine::Ref<OrvanEngine::GameObject>& object,
                                                                          const std::vector<std::string>& excludedSubmeshes, bool separateResult);
    // False for no mesh or when a sub-mesh was excluded (keys: name + separator + sub-mesh index).
    static bool AppendMesh(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, const std::vector<OrvanEngine::Ref<OrvanEngine::Transform>>* bones,
                           const std::vector<OrvanEngine::Ref<OrvanEngine::Material>>& materials, CombineLists& lists,
                           OrvanEngine::Vector4 lightmapScaleOffset, bool mirrored, const OrvanEngine::Ref<OrvanEngine::Transform>& source,
                           const OrvanEngine::Ref<OrvanEngine::Transform>& target, const std::string& name,
                           const std::vector<std::string>& excludedSubmeshes);
    static OrvanEngine::Vector3 SkinPoint(const OrvanEngine::Ref<OrvanEngine::Transform>& bone, const OrvanEngine::Matrix4x4& bindpose,
                                          OrvanEngine::Vector3 point, float weight);
    static OrvanEngine::Vector3 UnskinPoint(const OrvanEngine::Ref<OrvanEngine::Transform>& bone, const OrvanEngine::Matrix4x4& bindpose,
                                            OrvanEngine::Vector3 point, float weight);
    static OrvanEngine::Ref<OrvanEngine::Mesh> SimplifyInPlace(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, float quality,
                                                               const LodSimplifyOptions& options = {});

    // Everything the object and its descendants render (inactive ones too); zero size at
    // its position when nothing.
    static OrvanEngine::Bounds GetRendererBounds(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    // The object itself first, then its descendants depth first in child order.
    static OrvanEngine::Ref<OrvanEngine::Transform> FindInHierarchy(const OrvanEngine::Ref<OrvanEngine::Transform>& root, std::string_view name);
    static std::array<OrvanEngine::Vector3, 8> GetBoundsCorners(const OrvanEngine::Bounds& bounds); // corner k: bit 0 x, bit 1 y, bit 2 z
    // The centre, corners 1 to 7, then corner 0.
    static std::array<OrvanEngine::Vector3, 9> GetBoundsCenterAndCorners(const OrvanEngine::Bounds& bounds);
    static std::array<OrvanEngine::Vector3, 8> GetRendererBoundsCorners(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    static std::array<OrvanEngine::Vector3, 9> GetRendererBoundsCenterAndCorners(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    // Triangles in units of 65536, each later sub-mesh of a mesh weighing 10 % more than the one before.
    static float GetTriangleLoad(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    static std::string DescribeMeshes(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    static OrvanEngine::Ref<OrvanEngine::GameObject> GetRootObject(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    static OrvanEngine::Ref<OrvanEngine::GameObject> FindAncestorByName(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, std::string_view name);
    // Null when b is a or one of a's ancestors, or when they share no root.
    static OrvanEngine::Ref<OrvanEngine::GameObject> FindCommonAncestor(const OrvanEngine::Ref<OrvanEngine::GameObject>& a,
                                                                       const OrvanEngine::Ref<OrvanEngine::GameObject>& b);
    static OrvanEngine::Ref<OrvanEngine::GameObject> FindDescendantByName(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, std::string_view name);
    static void CountNamed(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, std::string_view name, int32_t& counter);
    static bool IsNameUnique(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, std::string_view name);
    static int32_t MakeNameUnique(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, const OrvanEngine::Ref<OrvanEngine::GameObject>& root,
                                  int32_t counter);
    static void DestroyChildren(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool onlyInactive);
    static OrvanEngine::Ref<OrvanEngine::Transform> FindInHierarchyContaining(const OrvanEngine::Ref<OrvanEngine::Transform>& root, std::string_view text);
    static constexpr const char* kUniqueSeparator = "_";
    // The skinned renderer's mesh, else the mesh filter's; the object only, not its children.
    static OrvanEngine::Ref<OrvanEngine::Mesh> SourceMesh(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);

    // Coroutines that reduce on a worker thread of their own; the caller runs them.
    static OrvanEngine::Ref<OrvanEngine::ScriptObject> BuildLodMeshAsync(const OrvanEngine::Ref<OrvanEngine::GameObject>& object,
                                                                         bool recalculateNormals,
                                                                         std::function<void(const OrvanEngine::Ref<OrvanEngine::Mesh>&)> callback,
                                                                         float quality, float pieceRemoval);
    static OrvanEngine::Ref<OrvanEngine::ScriptObject> SetUpLodSwitcherAsync(const OrvanEngine::Ref<OrvanEngine::GameObject>& object,
                                                                             const std::vector<float>& thresholds, const std::vector<float>& levelValues,
                                                                             bool recalculateNormals, float pieceRemoval);

    // Shared by the routines: the switcher back at full detail before anything is rebuilt.
    static void ResetSwitcher(const OrvanEngine::Ref<OrvanEngine::GameObject>& object);
    static void RequireLevelValues(const std::vector<float>& levelValues);
};

// One background reduction: the table written on the main thread, the worker started,
// then polled every 0.2 s until the worker marks it done or failed.
class LodWorkerRun
{
public:
    LodWorkerRun() = default;
    LodWorkerRun(const LodWorkerRun&) = delete;
    LodWorkerRun& operator=(const LodWorkerRun&) = delete;
    // A run dropped early (its routine stopped, its object destroyed, the program ending)
    // asks its worker to stop and waits for it: a worker must not outlive the heap it uses.
    ~LodWorkerRun() { Stop(); }
    void Stop();
    // Reads the mesh into a new table and starts the worker.
    void Start(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, float quality, float pieceRemoval);
    bool IsFinished() const { return m_Table && m_Table->IsFinished(); }
    // Once finished: the new mesh, or the error (naming the mesh) the worker ran into.
    OrvanEngine::Ref<OrvanEngine::Mesh> TakeMesh(bool recalculateNormals);
    static constexpr float kPollSeconds = 0.2f;

private:
    std::shared_ptr<LodBuildTable> m_Table;
    std::shared_ptr<LodBuildTable> m_Running; // the table of the worker below
    std::thread m_Worker;
    std::string m_MeshName;
};

class ObjectLodBuildRoutine final : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator, public OrvanEngine::IDisposable
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> gameObject;
    bool recalculateNormals = true;
    std::function<void(const OrvanEngine::Ref<OrvanEngine::Mesh>&)> callback;
    float quality = 1.0f;
    float pieceRemoval = 1.0f;

    bool MoveNext() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return m_Current; }
    void Reset() override;
    void Dispose() override { m_State = -1; }

private:
    int32_t m_State = 0;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Current;
    LodWorkerRun m_Run;
};

class ObjectLodChainRoutine final : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator, public OrvanEngine::IDisposable
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> gameObject;
    std::vector<float> thresholds;
    std::vector<float> levelValues;
    bool recalculateNormals = true;
    float pieceRemoval = 1.0f;

    bool MoveNext() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return m_Current; }
    void Reset() override;
    void Dispose() override { m_State = -1; }

private:
    void Broadcast(const std::string& message) const;

    int32_t m_State = 0;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Current;
    LodWorkerRun m_Run;
    OrvanEngine::Ref<OrvanEngine::Mesh> m_Source, m_CurrentMesh;
    std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> m_Levels;
    size_t m_Level = 0;
};
} // namespace Game
