/*
 * Places a marker on a character, gives it the step's material, then follows and turns it each
 * frame. Setup must run before Update has anything to follow, as it stores the weak target that
 * Update locks again every frame. The nested pool factory wraps a game object factory: it hands
 * out the marker component and turns a marker back into its game object to recycle or destroy it.
 */
#include "Game/Screens/TutorialTargetMarker.h"

#include "Game/Base/Errors.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// Both the character and its mover may be missing; either way the answer is null, which callers
// take as "leave the position alone".
OrvanEngine::Ref<OrvanEngine::Transform> MarkerTargetTransform(const std::shared_ptr<Character>& target)
{
    if (!target || !target->Mover)
        return nullptr;
    return target->Mover->get_Transform();
}
} // namespace

void TutorialTargetMarker::Awake()
{
    m_CachedTransform = get_transform();
    TakeOwnRenderers();
}

void TutorialTargetMarker::TakeOwnRenderers()
{
    // A prefab that lists no renderers draws with all of its own.
    if (!Renderers || Renderers->Count() == 0)
    {
        // Filled once: later calls find a non-empty list and keep it, so renderers added to the
        // marker afterwards are not picked up.
        Renderers = OrvanEngine::New<OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::Renderer>>>();
        for (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer : get_gameObject()->GetComponentsInChildren<OrvanEngine::Renderer>(true))
            Renderers->Add(renderer);
    }
}

void TutorialTargetMarker::Setup(const std::shared_ptr<Character>& target, int32_t value, const OrvanEngine::Ref<OrvanEngine::Material>& material)
{
    m_Target = target;
    // Setup fetches the transform itself when it is unset, so it does not rely on Awake having
    // run.
    if (!m_CachedTransform)
        m_CachedTransform = get_transform();
    // Placed at once, without waiting for the first Update. With no mover to read, the marker
    // stays where it was.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> at = MarkerTargetTransform(target))
        m_CachedTransform->set_position(at->get_position());
    // Clears the turn left from an earlier use of a pooled marker.
    m_CachedTransform->set_rotation(OrvanEngine::Quaternion::get_identity());
    m_Value = value;
    TakeOwnRenderers();
    if (Renderers)
        for (int32_t i = 0; i < Renderers->Count(); ++i)
            if (const OrvanEngine::Ref<OrvanEngine::Renderer>& renderer = (*Renderers)[i])
                renderer->set_sharedMaterial(material);
}

void TutorialTargetMarker::Update()
{
    // A marker left active without its character waits instead of failing every frame.
    const OrvanEngine::Ref<OrvanEngine::Transform> at = MarkerTargetTransform(m_Target.lock());
    if (!at || !m_CachedTransform)
        return;
    m_CachedTransform->set_position(at->get_position());
    // Scaled by frame time, so the turn rate does not depend on the frame rate: a frame of 0.025 s
    // turns it by 1 degree.
    m_CachedTransform->Rotate(OrvanEngine::Vector3::get_up(), OrvanEngine::Time::get_deltaTime() * kDegreesPerSecond);
}

TutorialTargetMarker::PoolFactory::PoolFactory(std::string prefabPath, int32_t layer)
    : m_Objects(std::make_shared<Core::GameObjectFactory>(std::move(prefabPath), Core::ServiceRegistry::get_PersistentRoot(), layer))
{
}

OrvanEngine::Ref<TutorialTargetMarker> TutorialTargetMarker::PoolFactory::Create()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Objects->Create();
    OrvanEngine::Ref<TutorialTargetMarker> marker = Deref(go).GetComponent<TutorialTargetMarker>();
    // Made inactive only after the component is fetched; whoever takes the marker has to activate
    // it.
    go->SetActive(false);
    return marker;
}

void TutorialTargetMarker::PoolFactory::Recycle(const OrvanEngine::Ref<TutorialTargetMarker>& item)
{
    m_Objects->Recycle(Deref(item).get_gameObject());
}

void TutorialTargetMarker::PoolFactory::Destroy(const OrvanEngine::Ref<TutorialTargetMarker>& item)
{
    m_Objects->Destroy(Deref(item).get_gameObject());
}
} // namespace Game
