// The level-of-detail set-ups that give each level objects of their own (child objects
// under one switcher, or clones under an engine LOD group), and the shared-mesh pair.
#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "Game/Visuals/Lod/LodSwitcher.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/LODGroup.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"

namespace Game
{
using OrvanEngine::GameObject;
using OrvanEngine::Mesh;
using OrvanEngine::Ref;
using OrvanEngine::Transform;

namespace
{
constexpr const char* kSetUpNoMeshBefore = "LOD set-up: ";
constexpr const char* kSetUpNoMeshAfter = " has no mesh";
constexpr const char* kSetUpNoRenderer = "LOD set-up: the object has no mesh renderer";
constexpr const char* kSetUpLengthMismatch = "LOD group set-up: the screen heights and the level values differ in length";

bool SetUpAbsent(const auto& object) { return object.IsNullReference() || object == nullptr; }

// Marked as not returning, so callers can use it as a guard and go on without a return of their
// own.
[[noreturn]] void SetUpApplicationError(const std::string& message)
{
    OrvanEngine::RaiseScriptException(nullptr, "System", "ApplicationException", message);
}

std::string SetUpName(const Ref<GameObject>& object) { return OrvanEngine::ToUTF8(object->get_name()); }

// Reusing a component that is already there keeps a repeated set-up from stacking a second one on
// the same object.
template <class T>
Ref<T> SetUpGetOrAdd(const Ref<GameObject>& object)
{
    Ref<T> c = object->GetComponent<T>();
    return SetUpAbsent(c) ? object->AddComponent<T>() : c;
}

// Copies the mesh renderers into an array of the base type that an LOD entry takes. Passing false
// leaves out renderers on inactive objects.
Ref<OrvanEngine::Array<Ref<OrvanEngine::Renderer>>> SetUpMeshRenderers(const Ref<GameObject>& object)
{
    const auto renderers = object->GetComponentsInChildren<OrvanEngine::MeshRenderer>(false);
    auto array = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::Renderer>>>(renderers.Length());
    int32_t i = 0;
    for (const Ref<OrvanEngine::MeshRenderer>& r : renderers)
        (*array)[i++] = Ref<OrvanEngine::Renderer>(r.Get());
    return array;
}

// A clone of the source under the group. The group already stands where the source does,
// with its scale, so the clone takes no pose of its own: the source's local pose again
// would move every level away from the source by that much.
Ref<GameObject> SetUpClone(const Ref<GameObject>& source, const Ref<GameObject>& group, const std::string& name)
{
    Ref<GameObject> clone = OrvanEngine::Object::Instantiate<GameObject>(source);
    clone->set_name(name);
    const Ref<Transform> to = clone->get_transform();
    to->SetParent(group->get_transform(), false);
    to->set_localPosition(OrvanEngine::Vector3(0, 0, 0));
    to->set_localRotation(OrvanEngine::Quaternion::get_identity());
    to->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    return clone;
}
} // namespace

// Gives the object one child per level: level 0 shows the source mesh, and the simplified chain
// follows from level 1. The object's own LodSwitcher receives the children and the thresholds. The
// result lists the meshes in level order, with the source mesh itself, not a copy, at index 0.
std::vector<Ref<Mesh>> GameObjectMeshUtil::SetUpLodObjects(const Ref<GameObject>& object, const std::vector<float>& thresholds,
                                                            const std::vector<float>& levelValues, const LodSimplifyOptions& options)
{
    if (SetUpAbsent(object))
        ThrowNullReference();
    ResetSwitcher(object);
    const Ref<OrvanEngine::SkinnedMeshRenderer> skinned = object->GetComponent<OrvanEngine::SkinnedMeshRenderer>();
    Ref<OrvanEngine::Renderer> renderer;
    Ref<Mesh> source;
    // A skinned renderer takes precedence. Otherwise the mesh comes from the filter and the
    // materials from the mesh renderer, and a missing mesh renderer is an error.
    if (!SetUpAbsent(skinned))
    {
        renderer = Ref<OrvanEngine::Renderer>(skinned.Get());
        source = skinned->get_sharedMesh();
    }
    else
    {
        if (const Ref<OrvanEngine::MeshFilter> filter = object->GetComponent<OrvanEngine::MeshFilter>(); !SetUpAbsent(filter))
            source = filter->get_sharedMesh();
        const Ref<OrvanEngine::MeshRenderer> meshRenderer = object->GetComponent<OrvanEngine::MeshRenderer>();
        if (SetUpAbsent(meshRenderer))
            SetUpApplicationError(kSetUpNoRenderer);
        renderer = Ref<OrvanEngine::Renderer>(meshRenderer.Get());
    }
    // The materials are kept for the level children. The object's own renderer goes off because
    // the level 0 child draws the same mesh in the same place.
    const auto materials = renderer->get_sharedMaterials();
    renderer->set_enabled(false);
    if (SetUpAbsent(source))
        SetUpApplicationError(kSetUpNoMeshBefore + SetUpName(object) + kSetUpNoMeshAfter);
    RequireLevelValues(levelValues);
    const std::vector<Ref<Mesh>> chain = MeshUtil::BuildLodChain(source, levelValues, options.recalculateNormals, options.steps,
                                                                 options.pieceRemoval, options.normalWeight, options.uvWeight,
                                                                 options.shapeWeight, options.seamWeight);
    if (chain.empty())
        return {};
    std::vector<Ref<Mesh>> levels{source};
    levels.insert(levels.end(), chain.begin(), chain.end());
    const Ref<LodSwitcher> switcher = SetUpGetOrAdd<LodSwitcher>(object);
    auto t = OrvanEngine::New<OrvanEngine::Array<float>>(int32_t(thresholds.size()));
    std::copy(thresholds.begin(), thresholds.end(), t->begin());
    switcher->levelThresholds = t;
    auto levelObjects = OrvanEngine::New<OrvanEngine::Array<Ref<GameObject>>>(int32_t(levels.size()));
    for (size_t j = 0; j < levels.size(); ++j)
    {
        const std::string name = SetUpName(object) + kLevelSeparator + std::to_string(j);
        Ref<GameObject> level;
        // Level children are found again by name, so a second set-up refills those from an earlier
        // run instead of adding twins. For an object named Tree the names are Tree, the separator
        // and the level number.
        if (const Ref<Transform> found = FindInHierarchy(object->get_transform(), name); !SetUpAbsent(found))
        {
            level = found->get_gameObject();
            level->SetActive(true);
        }
        else
        {
            level = OrvanEngine::New<GameObject>(name);
            const Ref<Transform> lt = level->get_transform();
            lt->SetParent(object->get_transform(), false);
            // An identity local pose puts the new child exactly where the object stands.
            lt->set_localPosition(OrvanEngine::Vector3(0, 0, 0));
            lt->set_localRotation(OrvanEngine::Quaternion::get_identity());
            lt->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        }
        Ref<OrvanEngine::Renderer> levelRenderer;
        // The level's renderer follows the source's kind: a skinned source gets skinned levels,
        // any other gets a filter and a mesh renderer.
        if (!SetUpAbsent(skinned))
        {
            const Ref<OrvanEngine::SkinnedMeshRenderer> r = SetUpGetOrAdd<OrvanEngine::SkinnedMeshRenderer>(level);
            r->set_sharedMesh(levels[j]);
            levelRenderer = Ref<OrvanEngine::Renderer>(r.Get());
        }
        else
        {
            SetUpGetOrAdd<OrvanEngine::MeshFilter>(level)->set_sharedMesh(levels[j]);
            levelRenderer = Ref<OrvanEngine::Renderer>(SetUpGetOrAdd<OrvanEngine::MeshRenderer>(level).Get());
        }
        levelRenderer->set_sharedMaterials(materials);
        // Just level 0 starts active, so the levels do not draw on top of each other before the
        // switcher chooses.
        level->SetActive(j == 0);
        (*levelObjects)[int32_t(j)] = level;
    }
    // The switcher is enabled last, once its thresholds, level objects and measures are in place.
    switcher->levelObjects = levelObjects;
    switcher->RefreshMeasures();
    switcher->set_enabled(true);
    return levels;
}

// Builds a separate group object with one clone of the source per level and puts the source out of
// use. With n level values there are n + 1 levels: for n = 2, levels 0 and 1 take screenHeights[0]
// and [1], and level 2 takes 0. The returned list holds the newly made meshes, not the source's
// own.
std::vector<Ref<Mesh>> GameObjectMeshUtil::SetUpLodGroup(const Ref<GameObject>& object, const std::vector<float>& screenHeights,
                                                          const std::vector<float>& levelValues, const LodSimplifyOptions& options)
{
    if (SetUpAbsent(object))
        ThrowNullReference();
    // The input is checked before the group is created, so a bad call leaves no half-built objects
    // in the scene.
    if (screenHeights.size() != levelValues.size())
        SetUpApplicationError(kSetUpLengthMismatch);
    RequireLevelValues(levelValues);
    const size_t n = levelValues.size();
    const Ref<Transform> source = object->get_transform();
    Ref<GameObject> group = OrvanEngine::New<GameObject>(SetUpName(object) + kGroupSuffix);
    const Ref<Transform> gt = group->get_transform();
    gt->set_position(source->get_position());
    gt->set_rotation(source->get_rotation());
    gt->set_localScale(source->get_localScale());
    gt->SetParent(source->get_parent(), true);
    const Ref<OrvanEngine::LODGroup> lodGroup = group->AddComponent<OrvanEngine::LODGroup>();

    // Level 0 is a clone too: the source goes inactive below, and its renderers with it.
    auto lods = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::LOD>>>(int32_t(n + 1));
    const Ref<GameObject> first = SetUpClone(object, group, SetUpName(object) + kLevelSeparator + "0");
    (*lods)[0] = OrvanEngine::New<OrvanEngine::LOD>(n > 0 ? screenHeights[0] : 0.0f, SetUpMeshRenderers(first));
    // This list is overwritten level by level, so each level is simplified from the meshes of the
    // level before and not from the source again. The values are spread to match: going from 0.2
    // to 0.6 in 2 steps, the passes use 0.4 and then 0.6.
    std::vector<Ref<Mesh>> meshes = GetSharedMeshes(object, false), made;
    const int32_t steps = std::max(options.steps, 1);
    float previous = 0.0f;
    for (size_t i = 1; i <= n; ++i)
    {
        const float v = levelValues[i - 1];
        for (size_t j = 0; j < meshes.size(); ++j)
        {
            Ref<Mesh> mesh = meshes[j];
            // An empty entry stays in the list, which keeps the meshes after it at their positions
            // for SetSharedMeshes.
            if (SetUpAbsent(mesh))
                continue;
            // Every mesh of a level takes the same passes, from the level before's value.
            for (int32_t k = 1; k <= steps; ++k)
                mesh = LodMeshBuilder::BuildLodMesh(mesh, options.recalculateNormals, false, previous + float(k) * ((v - previous) / float(steps)),
                                                    options.pieceRemoval, options.normalWeight, options.uvWeight, options.shapeWeight,
                                                    options.seamWeight);
            mesh->set_name(SetUpName(object) + kNameSeparator + std::to_string(j) + kLevelSeparator + std::to_string(i));
            meshes[j] = mesh;
            made.push_back(mesh);
        }
        previous = v;
        const Ref<GameObject> clone = SetUpClone(object, group, SetUpName(object) + kLevelSeparator + std::to_string(i));
        // Level 0 here means the clone's own components take the meshes directly; the LOD group
        // does the switching, so the clones need no LodSwitcher for it.
        SetSharedMeshes(clone, meshes, true, 0);
        (*lods)[int32_t(i)] = OrvanEngine::New<OrvanEngine::LOD>(i < n ? screenHeights[i] : 0.0f, SetUpMeshRenderers(clone));
    }
    lodGroup->SetLODs(lods);
    lodGroup->RecalculateBounds();
    lodGroup->ForceLOD(-1);
    // This comes after the last clone, since the clones are taken from the object as it stands and
    // inactive renderers would not be collected for the levels.
    object->SetActive(false);
    return made;
}

// Lists filters first, then skinned renderers, one entry per component. A component without a mesh
// still adds its null, so that positions match the components.
std::vector<Ref<Mesh>> GameObjectMeshUtil::GetSharedMeshes(const Ref<GameObject>& object, bool includeInactive)
{
    if (SetUpAbsent(object))
        ThrowNullReference();
    std::vector<Ref<Mesh>> meshes;
    for (const Ref<OrvanEngine::MeshFilter>& f : object->GetComponentsInChildren<OrvanEngine::MeshFilter>(includeInactive))
        meshes.push_back(f->get_sharedMesh());
    for (const Ref<OrvanEngine::SkinnedMeshRenderer>& r : object->GetComponentsInChildren<OrvanEngine::SkinnedMeshRenderer>(includeInactive))
        meshes.push_back(r->get_sharedMesh());
    return meshes;
}

// Hands out the meshes by position, in the same order as GetSharedMeshes: filters, then skinned
// renderers. A list read from the same hierarchy with the same includeInactive value therefore
// lines up one to one. Components beyond the end of the list are cleared at the given level: with
// three filters and two meshes, the third filter loses its mesh.
void GameObjectMeshUtil::SetSharedMeshes(const Ref<GameObject>& object, const std::vector<Ref<Mesh>>& meshes, bool includeInactive, int32_t level)
{
    if (SetUpAbsent(object))
        ThrowNullReference();
    size_t p = 0;
    auto hand = [&](const Ref<GameObject>& owner, const Ref<Mesh>& current, const auto& setMesh) {
        Ref<LodSwitcher> switcher = owner->GetComponent<LodSwitcher>();
        if (p < meshes.size())
        {
            // Level 0 goes straight onto the component; other levels are stored in a LodSwitcher
            // on the same object.
            if (level == 0)
                setMesh(meshes[p]);
            else
            {
                if (SetUpAbsent(switcher))
                {
                    // A new switcher first gets the component's current mesh as level 0, since
                    // otherwise it would know the added level but not the one now shown.
                    switcher = owner->AddComponent<LodSwitcher>();
                    switcher->SetLevelMesh(current, 0);
                }
                switcher->SetLevelMesh(meshes[p], level);
            }
        }
        else
        {
            // An owner without a switcher has no stored level to clear, so none is added just for
            // that.
            if (!SetUpAbsent(switcher))
                switcher->SetLevelMesh(nullptr, level);
            if (level == 0)
                setMesh(nullptr);
        }
        // The position moves on for each component, also for one that was cleared, and runs on
        // from the filters into the skinned renderers.
        ++p;
    };
    for (const Ref<OrvanEngine::MeshFilter>& f : object->GetComponentsInChildren<OrvanEngine::MeshFilter>(includeInactive))
        hand(f->get_gameObject(), f->get_sharedMesh(), [&](const Ref<Mesh>& m) { f->set_sharedMesh(m); });
    for (const Ref<OrvanEngine::SkinnedMeshRenderer>& r : object->GetComponentsInChildren<OrvanEngine::SkinnedMeshRenderer>(includeInactive))
        hand(r->get_gameObject(), r->get_sharedMesh(), [&](const Ref<Mesh>& m) { r->set_sharedMesh(m); });
}

// Counts per component: a mesh of 500 vertices used by two filters adds 1000. Inactive children
// are left out and empty entries add nothing.
int32_t GameObjectMeshUtil::GetVertexCount(const Ref<GameObject>& object)
{
    int32_t count = 0;
    for (const Ref<Mesh>& m : GetSharedMeshes(object, false))
        if (!SetUpAbsent(m))
            count += m->get_vertexCount();
    return count;
}

// Filters come first in the list, so a skinned mesh is returned only if no active filter has a
// mesh.
Ref<Mesh> GameObjectMeshUtil::GetFirstSharedMesh(const Ref<GameObject>& object)
{
    for (const Ref<Mesh>& m : GetSharedMeshes(object, false))
        if (!SetUpAbsent(m))
            return m;
    return nullptr;
}

// Gathers one entry per material slot, mesh renderers before skinned ones. Repeats are kept, so a
// material used by three slots appears three times.
std::vector<Ref<OrvanEngine::Material>> GameObjectMeshUtil::GetSharedMaterials(const Ref<GameObject>& object, bool includeInactive)
{
    if (SetUpAbsent(object))
        ThrowNullReference();
    std::vector<Ref<OrvanEngine::Material>> materials;
    auto add = [&](const Ref<OrvanEngine::Renderer>& r) {
        const auto shared = r->get_sharedMaterials();
        // A renderer without a material array adds nothing, while empty slots inside an array are
        // copied as they are.
        if (!SetUpAbsent(shared))
            materials.insert(materials.end(), shared->begin(), shared->end());
    };
    for (const Ref<OrvanEngine::MeshRenderer>& r : object->GetComponentsInChildren<OrvanEngine::MeshRenderer>(includeInactive))
        add(Ref<OrvanEngine::Renderer>(r.Get()));
    for (const Ref<OrvanEngine::SkinnedMeshRenderer>& r : object->GetComponentsInChildren<OrvanEngine::SkinnedMeshRenderer>(includeInactive))
        add(Ref<OrvanEngine::Renderer>(r.Get()));
    return materials;
}
} // namespace Game
