/*
 * Builds reduced meshes for game objects and hands them to a level switcher, either within the
 * call or spread over frames by two coroutines. The paths share their order: reset the switcher to
 * level 0, read the source mesh, check the level values, reduce, then fill the switcher, replace
 * the mesh or call back. The reset has to come first, because the source is read from the renderer
 * or filter that may be showing a reduced level. In the coroutines a worker run copies the mesh
 * into a table, a thread reduces it there, and the polling side joins the thread before it creates
 * the new mesh.
 */
#include "Game/Visuals/Lod/GameObjectMeshUtil.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Visuals/Lod/LodSwitcher.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Renderer.h"

namespace Game
{
using OrvanEngine::GameObject;
using OrvanEngine::Mesh;
using OrvanEngine::Ref;

namespace
{
[[noreturn]] void LodApplicationError(const std::string& message)
{
    OrvanEngine::RaiseScriptException(nullptr, "System", "ApplicationException", message);
}

// An empty handle settles the answer at once, so the comparison with nullptr runs just for handles
// that hold something.
bool LodAbsent(const auto& object) { return object.IsNullReference() || object == nullptr; }

std::string LodNameOf(const Ref<GameObject>& object) { return OrvanEngine::ToUTF8(object->get_name()); }

void LodRequireObject(const Ref<GameObject>& object)
{
    if (LodAbsent(object))
        ThrowNullReference();
}

Ref<OrvanEngine::Array<Ref<Mesh>>> LodMeshArray(const std::vector<Ref<Mesh>>& meshes)
{
    Ref<OrvanEngine::Array<Ref<Mesh>>> array = OrvanEngine::New<OrvanEngine::Array<Ref<Mesh>>>(int32_t(meshes.size()));
    for (size_t i = 0; i < meshes.size(); ++i)
        (*array)[int32_t(i)] = meshes[i];
    return array;
}

Ref<OrvanEngine::Array<float>> LodFloatArray(const std::vector<float>& values)
{
    Ref<OrvanEngine::Array<float>> array = OrvanEngine::New<OrvanEngine::Array<float>>(int32_t(values.size()));
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}

// Reuses a switcher that is already there, so setting an object up twice refills one component
// instead of stacking a second.
Ref<LodSwitcher> LodSwitcherOn(const Ref<GameObject>& object)
{
    Ref<LodSwitcher> switcher = object->GetComponent<LodSwitcher>();
    if (LodAbsent(switcher))
        switcher = object->AddComponent<LodSwitcher>();
    return switcher;
}

// Index 0 of the levels is the unreduced source. Both arrays are in place before the measures are
// refreshed, and the component is enabled last, so it isn't switched on here with half-filled
// data.
void LodFillSwitcher(const Ref<GameObject>& object, const std::vector<Ref<Mesh>>& levels, const std::vector<float>& thresholds)
{
    Ref<LodSwitcher> switcher = LodSwitcherOn(object);
    switcher->levelMeshes = LodMeshArray(levels);
    switcher->levelThresholds = LodFloatArray(thresholds);
    switcher->RefreshMeasures();
    switcher->set_enabled(true);
}

const char* const kLodNoMeshBefore = "LOD set-up: ";
const char* const kLodNoMeshAfter = " has no mesh";
const char* const kLodNoMeshPlain = "LOD set-up: the object has no mesh";
const char* const kLodLevelValueMessage = "LOD set-up: every level value must be above 0";
} // namespace

// Does nothing on an object without a switcher, which is the normal case on a first set-up.
void GameObjectMeshUtil::ResetSwitcher(const Ref<GameObject>& object)
{
    Ref<LodSwitcher> switcher = object->GetComponent<LodSwitcher>();
    if (LodAbsent(switcher))
        return;
    switcher->ReleaseForcedLevel();
    switcher->ApplyLevel(0);
}

void GameObjectMeshUtil::RequireLevelValues(const std::vector<float>& levelValues)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negatives; v <=
    // 0 would let NaN through. An empty list passes.
    for (float v : levelValues)
        if (!(v > 0.0f))
            LodApplicationError(kLodLevelValueMessage);
}

// A skinned renderer decides the result even when its own mesh is missing: the filter is consulted
// just when there is no skinned renderer. Null means neither component was found, or the one found
// has no mesh.
Ref<Mesh> GameObjectMeshUtil::SourceMesh(const Ref<GameObject>& object)
{
    const Ref<OrvanEngine::SkinnedMeshRenderer> skinned = object->GetComponent<OrvanEngine::SkinnedMeshRenderer>();
    if (!LodAbsent(skinned))
        return skinned->get_sharedMesh();
    const Ref<OrvanEngine::MeshFilter> filter = object->GetComponent<OrvanEngine::MeshFilter>();
    if (!LodAbsent(filter))
        return filter->get_sharedMesh();
    return nullptr;
}

void GameObjectMeshUtil::SetUpLods(const Ref<GameObject>& object, float reduction)
{
    // Reduction scales the level values and leaves the thresholds alone: 2 gives levels 1.3, 2 and
    // 3. Zero or a negative reduction is refused by RequireLevelValues as soon as a filter with a
    // mesh is reached.
    SetUpLods(object, {0.6f, 0.3f, 0.15f}, {0.65f * reduction, reduction, 1.5f * reduction});
}

void GameObjectMeshUtil::SetUpLods(const Ref<GameObject>& object, const std::vector<float>& thresholds, const std::vector<float>& levelValues)
{
    LodRequireObject(object);
    // Each filter's object gets a switcher of its own, with default options. An object without a
    // mesh raises an error that ends the loop, and the objects handled before it keep their new
    // set-up.
    for (const Ref<OrvanEngine::MeshFilter>& filter : object->GetComponentsInChildren<OrvanEngine::MeshFilter>(false))
        SetUpLodSwitcher(filter->get_gameObject(), thresholds, levelValues);
}

std::vector<Ref<Mesh>> GameObjectMeshUtil::SetUpLodSwitcher(const Ref<GameObject>& object, const std::vector<float>& thresholds,
                                                             const std::vector<float>& levelValues, const LodSimplifyOptions& options)
{
    LodRequireObject(object);
    ResetSwitcher(object);
    const Ref<Mesh> source = SourceMesh(object);
    if (LodAbsent(source))
        LodApplicationError(kLodNoMeshBefore + LodNameOf(object) + kLodNoMeshAfter);
    RequireLevelValues(levelValues);
    std::vector<Ref<Mesh>> chain = MeshUtil::BuildLodChain(source, levelValues, options.recalculateNormals, options.steps, options.pieceRemoval,
                                                           options.normalWeight, options.uvWeight, options.shapeWeight, options.seamWeight);
    // An empty chain leaves the switcher's arrays as they were, though the reset above has already
    // put it back at level 0.
    if (chain.empty())
        return {};
    // The source goes in front, so three level values that yield three meshes make four levels,
    // the first at full detail.
    std::vector<Ref<Mesh>> levels{source};
    levels.insert(levels.end(), chain.begin(), chain.end());
    LodFillSwitcher(object, levels, thresholds);
    return levels;
}

Ref<Mesh> GameObjectMeshUtil::SimplifyInPlace(const Ref<GameObject>& object, float quality, const LodSimplifyOptions& options)
{
    LodRequireObject(object);
    ResetSwitcher(object);
    if (!(quality > 0.0f))
        LodApplicationError(kLodLevelValueMessage);
    Ref<Mesh> mesh = SourceMesh(object);
    if (LodAbsent(mesh))
        LodApplicationError(kLodNoMeshPlain);
    // Raising the count to at least 1 keeps the division below from dividing by zero and makes
    // sure the builder runs once.
    const int32_t steps = std::max(options.steps, 1);
    // The strength climbs in equal parts and each pass works on the result of the one before:
    // quality 0.9 in 3 steps runs at 0.3, 0.6 and 0.9.
    for (int32_t k = 1; k <= steps; ++k)
        mesh = LodMeshBuilder::BuildLodMesh(mesh, options.recalculateNormals, false, quality / float(steps) * float(k), options.pieceRemoval,
                                            options.normalWeight, options.uvWeight, options.shapeWeight, options.seamWeight);
    // Writes back to the component SourceMesh read from, using the same preference for the skinned
    // renderer. The filter needs no check in the other branch, since a mesh was found and it can
    // have come from nowhere else.
    const Ref<OrvanEngine::SkinnedMeshRenderer> skinned = object->GetComponent<OrvanEngine::SkinnedMeshRenderer>();
    if (!LodAbsent(skinned))
        skinned->set_sharedMesh(mesh);
    else
        object->GetComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(mesh);
    return mesh;
}

OrvanEngine::Bounds GameObjectMeshUtil::GetRendererBounds(const Ref<GameObject>& object)
{
    LodRequireObject(object);
    // The first renderer replaces the starting box instead of growing it. Otherwise the object's
    // position would count as content: a renderer spanning x 10 to 12 on an object at x 0 would
    // report 0 to 12.
    bool any = false;
    OrvanEngine::Bounds bounds(object->get_transform()->get_position(), OrvanEngine::Vector3(0, 0, 0));
    for (const Ref<OrvanEngine::Renderer>& renderer : object->GetComponentsInChildren<OrvanEngine::Renderer>(true))
    {
        if (!any)
            bounds = renderer->get_bounds();
        else
            bounds.Encapsulate(renderer->get_bounds());
        any = true;
    }
    return bounds;
}

Ref<OrvanEngine::Transform> GameObjectMeshUtil::FindInHierarchy(const Ref<OrvanEngine::Transform>& root, std::string_view name)
{
    if (LodAbsent(root))
        ThrowNullReference();
    if (OrvanEngine::ToUTF8(root->get_gameObject()->get_name()) == name)
        return root;
    // A null result means that branch holds no match, so the search moves on to the next child;
    // the first match ends it at every depth.
    for (int32_t i = 0, n = root->get_childCount(); i < n; ++i)
        if (Ref<OrvanEngine::Transform> found = FindInHierarchy(root->GetChild(i), name); !found.IsNullReference())
            return found;
    return nullptr;
}

// Just stores the arguments. The object, its mesh and the quality are checked on the first
// MoveNext, so errors appear there and not in this call.
Ref<OrvanEngine::ScriptObject> GameObjectMeshUtil::BuildLodMeshAsync(const Ref<GameObject>& object, bool recalculateNormals,
                                                                     std::function<void(const Ref<Mesh>&)> callback, float quality, float pieceRemoval)
{
    Ref<ObjectLodBuildRoutine> routine = OrvanEngine::New<ObjectLodBuildRoutine>();
    routine->gameObject = object;
    routine->recalculateNormals = recalculateNormals;
    routine->callback = std::move(callback);
    routine->quality = quality;
    routine->pieceRemoval = pieceRemoval;
    return Ref<OrvanEngine::ScriptObject>(routine.Get());
}

// The lists are copied into the routine, so the caller may change or drop its own while the build
// is running.
Ref<OrvanEngine::ScriptObject> GameObjectMeshUtil::SetUpLodSwitcherAsync(const Ref<GameObject>& object, const std::vector<float>& thresholds,
                                                                         const std::vector<float>& levelValues, bool recalculateNormals, float pieceRemoval)
{
    Ref<ObjectLodChainRoutine> routine = OrvanEngine::New<ObjectLodChainRoutine>();
    routine->gameObject = object;
    routine->thresholds = thresholds;
    routine->levelValues = levelValues;
    routine->recalculateNormals = recalculateNormals;
    routine->pieceRemoval = pieceRemoval;
    return Ref<OrvanEngine::ScriptObject>(routine.Get());
}

// Expects a mesh that is present; the routines check that beforehand. All reading of the mesh
// happens here, on the calling thread, and the worker is given just the table.
void LodWorkerRun::Start(const Ref<Mesh>& mesh, float quality, float pieceRemoval)
{
    if (mesh->get_vertexCount() < 1)
        LodApplicationError("LOD set-up: the mesh has no vertices");
    // Kept outside the table for TakeMesh, which puts it on the new mesh or into the error text.
    m_MeshName = OrvanEngine::ToUTF8(mesh->get_name());
    auto table = std::make_shared<LodBuildTable>();
    table->Set(LodBuildTable::kQuality, quality);
    table->Set(LodBuildTable::kPieceRemoval, pieceRemoval);
    std::vector<int32_t> starts;
    LodMeshArrays a = LodMeshBuilder::ReadMesh(mesh, starts);
    table->Set(LodBuildTable::kVertices, std::move(a.vertices));
    table->Set(LodBuildTable::kNormals, std::move(a.normals));
    table->Set(LodBuildTable::kUv, std::move(a.uv));
    table->Set(LodBuildTable::kUv2, std::move(a.uv2));
    table->Set(LodBuildTable::kUv3, std::move(a.uv3));
    table->Set(LodBuildTable::kUv4, std::move(a.uv4));
    table->Set(LodBuildTable::kColors32, std::move(a.colors32));
    table->Set(LodBuildTable::kTriangles, std::move(a.triangles));
    table->Set(LodBuildTable::kBindposes, std::move(a.bindposes));
    table->Set(LodBuildTable::kBoneWeights, std::move(a.boneWeights));
    table->Set(LodBuildTable::kSubmeshStarts, std::move(starts));
    table->Set(LodBuildTable::kBounds, mesh->get_bounds());
    // Ends an earlier worker before its members are replaced. Assigning to a std::thread that is
    // still joinable terminates the program.
    Stop();
    m_Table = table;
    m_Running = table;
    // The lambda holds its own share of the table, so the data lasts as long as the thread needs
    // it, whatever happens to the members.
    m_Worker = std::thread([table] {
        // An exception that leaves a thread function ends the program, so it's recorded in the
        // table and raised again by TakeMesh on the caller's thread.
        try
        {
            LodMeshBuilder::BuildFromTable(*table);
        }
        catch (const std::exception& e)
        {
            table->MarkFailed(e.what());
        }
        catch (...)
        {
            table->MarkFailed("an unknown error");
        }
    });
}

// Cancels before joining, so the wait lasts until the worker notices the request or finishes. It
// blocks the caller, and a repeated call does nothing.
void LodWorkerRun::Stop()
{
    if (m_Running)
        m_Running->Cancel();
    if (m_Worker.joinable())
        m_Worker.join();
    m_Running.reset();
}

Ref<Mesh> LodWorkerRun::TakeMesh(bool recalculateNormals)
{
    // Moving the table out makes IsFinished false again, so this may be called once per Start,
    // after the run has finished.
    std::shared_ptr<LodBuildTable> table = std::move(m_Table);
    // Finished: the worker is past its last write and ends at once.
    if (m_Worker.joinable())
        m_Worker.join();
    m_Running.reset();
    if (table->IsFailed())
        OrvanEngine::RaiseInvalidOperationException("LOD build of %s failed: %s", m_MeshName.c_str(), table->Failure().c_str());
    OrvanEngine::Debug::Log(table->Summary());
    // Reads back the keys that Start filled. The join above comes first, so the worker can no
    // longer touch these arrays while they are copied.
    LodMeshArrays a;
    a.vertices = table->Get<std::vector<OrvanEngine::Vector3>>(LodBuildTable::kVertices);
    a.normals = table->Get<std::vector<OrvanEngine::Vector3>>(LodBuildTable::kNormals);
    a.uv = table->Get<std::vector<OrvanEngine::Vector2>>(LodBuildTable::kUv);
    a.uv2 = table->Get<std::vector<OrvanEngine::Vector2>>(LodBuildTable::kUv2);
    a.uv3 = table->Get<std::vector<OrvanEngine::Vector2>>(LodBuildTable::kUv3);
    a.uv4 = table->Get<std::vector<OrvanEngine::Vector2>>(LodBuildTable::kUv4);
    a.colors32 = table->Get<std::vector<OrvanEngine::Color32>>(LodBuildTable::kColors32);
    a.triangles = table->Get<std::vector<int32_t>>(LodBuildTable::kTriangles);
    a.boneWeights = table->Get<std::vector<OrvanEngine::BoneWeight>>(LodBuildTable::kBoneWeights);
    a.bindposes = table->Get<std::vector<OrvanEngine::Matrix4x4>>(LodBuildTable::kBindposes);
    std::vector<int32_t>& starts = table->Get<std::vector<int32_t>>(LodBuildTable::kSubmeshStarts);
    Ref<Mesh> mesh = LodMeshBuilder::CreateMesh(a, starts, recalculateNormals);
    mesh->set_name(m_MeshName);
    return mesh;
}

bool ObjectLodBuildRoutine::MoveNext()
{
    switch (m_State)
    {
    case 0:
    {
        // Set to -1 before anything that can raise, here and before the result is taken. After an
        // error a further MoveNext then returns false instead of repeating the step; state 1 is
        // entered just when Start has succeeded.
        m_State = -1;
        LodRequireObject(gameObject);
        GameObjectMeshUtil::ResetSwitcher(gameObject);
        if (!(quality > 0.0f))
            LodApplicationError(kLodLevelValueMessage);
        const Ref<Mesh> source = GameObjectMeshUtil::SourceMesh(gameObject);
        if (LodAbsent(source))
            LodApplicationError(kLodNoMeshPlain);
        m_Run.Start(source, quality, pieceRemoval);
        m_State = 1;
        [[fallthrough]];
    }
    case 1:
        // Reached in the same call that starts the worker, then again after each wait. A build of
        // 0.5 s is noticed at about 0.6 s, on the fourth check.
        if (!m_Run.IsFinished())
        {
            m_Current = Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<OrvanEngine::WaitForSeconds>(LodWorkerRun::kPollSeconds).Get());
            return true;
        }
        m_State = -1;
        m_Current = nullptr;
        {
            const Ref<Mesh> mesh = m_Run.TakeMesh(recalculateNormals);
            // An empty callback is reported here, once the build has already run.
            if (!callback)
                ThrowNullReference();
            callback(mesh);
        }
        return false;
    // State -1: the routine has finished, was disposed or raised an error.
    default:
        return false;
    }
}

void ObjectLodBuildRoutine::Reset() { ThrowNotSupported(); }

void ObjectLodChainRoutine::Broadcast(const std::string& message) const
{
    // An object without a parent tells itself (and its children) instead.
    const Ref<OrvanEngine::Transform> parent = gameObject->get_transform()->get_parent();
    const Ref<GameObject> from = LodAbsent(parent) ? gameObject : parent->get_gameObject();
    // The object goes along as the argument, so a receiver under a shared parent can tell which
    // object the message concerns.
    from->BroadcastMessage(message, Ref<OrvanEngine::ScriptObject>(gameObject.Get()), OrvanEngine::SendMessageOptions::DontRequireReceiver);
}

bool ObjectLodChainRoutine::MoveNext()
{
    // The loop lets a state pass straight to the next with continue; returning true is what hands
    // a frame back to the caller.
    for (;;)
    {
        switch (m_State)
        {
        case 0: // a frame first
            m_State = 1;
            m_Current = nullptr;
            return true;
        case 1:
        {
            m_State = -1;
            LodRequireObject(gameObject);
            GameObjectMeshUtil::ResetSwitcher(gameObject);
            m_Source = GameObjectMeshUtil::SourceMesh(gameObject);
            if (LodAbsent(m_Source))
                LodApplicationError(kLodNoMeshBefore + LodNameOf(gameObject) + kLodNoMeshAfter);
            GameObjectMeshUtil::RequireLevelValues(levelValues);
            m_CurrentMesh = m_Source;
            // One empty slot per level value, filled in order as the runs complete.
            m_Levels.assign(levelValues.size(), nullptr);
            m_Level = 0;
            m_State = 2;
            m_Current = nullptr;
            return true;
        }
        case 2: // start the current level's run
            // With no level values this is true at once, and the switcher ends up with the source
            // as its single level.
            if (m_Level >= levelValues.size())
            {
                m_State = 4;
                continue;
            }
            m_State = -1;
            // Each run starts from the previous level's mesh, not from the source, so reductions
            // build on one another and the levels can't run side by side.
            m_Run.Start(m_CurrentMesh, levelValues[m_Level], pieceRemoval);
            m_State = 3;
            continue;
        case 3:
            if (!m_Run.IsFinished())
            {
                m_Current = Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<OrvanEngine::WaitForSeconds>(LodWorkerRun::kPollSeconds).Get());
                return true;
            }
            m_State = -1;
            m_CurrentMesh = m_Run.TakeMesh(recalculateNormals);
            m_Levels[m_Level] = m_CurrentMesh;
            // Counted up before the message, so names start at 1: three levels send
            // OnLodLevel1Built to OnLodLevel3Built, then OnLodChainBuilt.
            ++m_Level;
            Broadcast(std::string(GameObjectMeshUtil::kProgressMessagePrefix) + std::to_string(m_Level) + GameObjectMeshUtil::kProgressMessageSuffix);
            m_State = 2;
            m_Current = nullptr;
            return true;
        case 4:
        {
            // The switcher is filled just here, after all levels are done. If a level fails,
            // TakeMesh raises and the switcher keeps its earlier arrays.
            m_State = -1;
            std::vector<Ref<Mesh>> levels{m_Source};
            levels.insert(levels.end(), m_Levels.begin(), m_Levels.end());
            LodFillSwitcher(gameObject, levels, thresholds);
            Broadcast(GameObjectMeshUtil::kCompletionMessage);
            m_Current = nullptr;
            return false;
        }
        default:
            return false;
        }
    }
}

void ObjectLodChainRoutine::Reset() { ThrowNotSupported(); }
} // namespace Game
