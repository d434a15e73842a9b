/*
 * Drives two small demonstrations of level-of-detail building and registers the visuals script
 * classes with the engine. One sample starts a background build on its own object, hears about
 * progress through callbacks and then watches the switcher each frame, logging only when the level
 * changes. The other builds an engine group around a scene object in one go and lists its
 * children. Both report sizes through the same triangle count.
 */
#include "Game/Visuals/LodSample.h"

#include <string>

#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "Game/Visuals/Lod/LodSwitcher.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Game/Visuals/Trail/SwingTrail.h"
#include "Game/Visuals/Lod/FloatUtil.h"
#include "Game/Visuals/VisualsClasses.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using OrvanEngine::Ref;

namespace
{
// Three indices make one triangle, so 36 indices count as 12. An absent mesh counts as 0, which
// lets the callers log without testing first.
int32_t LodSampleTriangles(const Ref<OrvanEngine::Mesh>& mesh)
{
    return mesh.IsNullReference() || mesh == nullptr ? 0 : mesh->get_triangles()->Length() / 3;
}
} // namespace

void LodSample::Start()
{
    // The source mesh is read before the coroutine starts, so the logged count is that of the
    // object as it stood before the build.
    const Ref<OrvanEngine::Mesh> mesh = GameObjectMeshUtil::SourceMesh(get_gameObject());
    OrvanEngine::Debug::Log("LodSample: building 2 levels below " + std::to_string(LodSampleTriangles(mesh)) + " triangles in the background");
    StartCoroutine(GameObjectMeshUtil::SetUpLodSwitcherAsync(get_gameObject(), {0.6f, 0.3f}, {0.5f, 1.0f}, true, 1.0f));
}

void LodSample::OnLodLevel1Built(Ref<OrvanEngine::GameObject>) { OrvanEngine::Debug::Log("LodSample: level 1 built"); }
void LodSample::OnLodLevel2Built(Ref<OrvanEngine::GameObject>) { OrvanEngine::Debug::Log("LodSample: level 2 built"); }

// Expects the switcher to be on the object by now, since it is used without a null test. The
// highest level is itself a valid index, hence the inclusive loop: a maximum of 2 logs levels 0, 1
// and 2.
void LodSample::OnLodChainBuilt(Ref<OrvanEngine::GameObject>)
{
    const Ref<LodSwitcher> switcher = get_gameObject()->GetComponent<LodSwitcher>();
    for (int32_t level = 0; level <= switcher->GetMaxLevel(); ++level)
        OrvanEngine::Debug::Log("LodSample: level " + std::to_string(level) + " has " + std::to_string(LodSampleTriangles(switcher->GetLevelMesh(level))) +
                                " triangles");
}

// Polls the switcher, because nothing tells the sample about a level change. The absence tests
// come first in the condition, since the later ones call into the switcher, which may not have
// been added yet.
void LodSample::Update()
{
    const Ref<LodSwitcher> switcher = get_gameObject()->GetComponent<LodSwitcher>();
    if (switcher.IsNullReference() || switcher == nullptr || switcher->GetCurrentLevel() == shownLevel || !switcher->get_enabled())
        return;
    // The switcher's first evaluation runs in its Start, a frame after it is added.
    if (switcher->levelMeshes.IsNullReference())
        return;
    // Remembered before logging, so a level is reported once and not again until it changes. The
    // starting value of -2 differs from every level index from 0 up, so the first one shown is
    // logged too.
    shownLevel = switcher->GetCurrentLevel();
    const Ref<OrvanEngine::MeshFilter> filter = get_gameObject()->GetComponent<OrvanEngine::MeshFilter>();
    OrvanEngine::Debug::Log("LodSample: the switcher shows level " + std::to_string(shownLevel) + " (" +
                            std::to_string(LodSampleTriangles(filter->get_sharedMesh())) + " triangles) at relative size " +
                            FloatUtil::ToFixedText(switcher->GetRelativeScreenSize(), 3));
}

void LodGroupSample::Start()
{
    const Ref<OrvanEngine::GameObject> sphere = OrvanEngine::GameObject::Find("Sphere");
    if (sphere.IsNullReference() || sphere == nullptr)
    {
        OrvanEngine::Debug::LogError("LodGroupSample: the scene has no Sphere");
        return;
    }
    // Level 0 down to a relative height of 0.3, level 1 (the last, never culled) below it.
    GameObjectMeshUtil::SetUpLodGroup(sphere, {0.3f}, {1.0f});
    // The group is looked up by name, the sphere's name plus the suffix, so this has to follow the
    // set-up call that creates it.
    const Ref<OrvanEngine::GameObject> group = OrvanEngine::GameObject::Find(OrvanEngine::ToUTF8(sphere->get_name()) + GameObjectMeshUtil::kGroupSuffix);
    const Ref<OrvanEngine::Transform> levels = group->get_transform();
    // The child's position under the group serves as its level number, which relies on the
    // children standing in level order.
    for (int32_t i = 0; i < levels->get_childCount(); ++i)
    {
        const Ref<OrvanEngine::MeshFilter> filter = levels->GetChild(i)->get_gameObject()->GetComponent<OrvanEngine::MeshFilter>();
        OrvanEngine::Debug::Log("LodGroupSample: level " + std::to_string(i) + " has " + std::to_string(LodSampleTriangles(filter->get_sharedMesh())) +
                                " triangles");
    }
}

// Binds each class, field and method name to its C++ member. The strings are what the script side
// knows them by, so renaming a member here leaves the string to be kept in step by hand.
void RegisterVisualsClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    img.Class<LodSwitcher>("Game", "LodSwitcher")
        .Base<MonoBehaviour>()
        .Field("maxDistance", &LodSwitcher::maxDistance)
        .Field("updateInterval", &LodSwitcher::updateInterval)
        .Method("Start", &LodSwitcher::Start)
        .Method("Update", &LodSwitcher::Update);
    img.Class<LodSample>("Game", "LodSample")
        .Base<MonoBehaviour>()
        .Method("Start", &LodSample::Start)
        .Method("Update", &LodSample::Update)
        .Method("OnLodLevel1Built", &LodSample::OnLodLevel1Built)
        .Method("OnLodLevel2Built", &LodSample::OnLodLevel2Built)
        .Method("OnLodChainBuilt", &LodSample::OnLodChainBuilt);
    img.Class<LodGroupSample>("Game", "LodGroupSample").Base<MonoBehaviour>().Method("Start", &LodGroupSample::Start);
    img.Class<SwingTrail>("Game", "SwingTrail")
        .Base<MonoBehaviour>()
        .Field("baseMarker", &SwingTrail::baseMarker)
        .Field("tipMarker", &SwingTrail::tipMarker)
        .Field("ribbonParent", &SwingTrail::ribbonParent)
        .Field("snapshotCount", &SwingTrail::snapshotCount)
        .Field("rowCount", &SwingTrail::rowCount)
        .Field("sampleRate", &SwingTrail::sampleRate)
        .Field("ribbonColor", &SwingTrail::ribbonColor)
        .Field("ribbonMaterial", &SwingTrail::ribbonMaterial)
        .Method("Start", &SwingTrail::Start)
        .Method("Update", &SwingTrail::Update)
        .Method("LateUpdate", &SwingTrail::LateUpdate)
        .Method("OnDrawGizmos", &SwingTrail::OnDrawGizmos);
    img.Class<TrailTestPanel>("Game", "TrailTestPanel")
        .Base<MonoBehaviour>()
        .Field("animation", &TrailTestPanel::animation)
        .Field("groupA1", &TrailTestPanel::groupA1)
        .Field("groupA2", &TrailTestPanel::groupA2)
        .Field("groupA3", &TrailTestPanel::groupA3)
        .Field("groupB", &TrailTestPanel::groupB)
        .Method("Start", &TrailTestPanel::Start)
        .Method("OnGUI", &TrailTestPanel::OnGUI);
    img.Class<TrailSpinner>("Game", "TrailSpinner")
        .Base<MonoBehaviour>()
        .Field("degreesPerSecond", &TrailSpinner::degreesPerSecond)
        .Method("Update", &TrailSpinner::Update);
    // The three routines are registered with their interfaces alone; no fields or methods are
    // exposed by name.
    img.Class<ObjectLodBuildRoutine>("Game", "ObjectLodBuildRoutine").Interface<IEnumerator>().Interface<IDisposable>();
    img.Class<ObjectLodChainRoutine>("Game", "ObjectLodChainRoutine").Interface<IEnumerator>().Interface<IDisposable>();
    img.Class<LodBuildRoutine>("Game", "LodBuildRoutine").Interface<IEnumerator>().Interface<IDisposable>();
}
} // namespace Game
