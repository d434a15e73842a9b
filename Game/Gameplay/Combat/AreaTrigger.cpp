/*
 * Calls the receivers found in a sphere around a point, either directly or through an operation
 * whose routine makes the same call and ends without yielding.
 */
#include "Game/Gameplay/Combat/AreaTrigger.h"

#include "Game/Base/Errors.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/System.h"

namespace Game
{
int32_t AreaOps::Trigger(Character* source, OrvanEngine::ScriptObject* argument, OrvanEngine::Vector3 centre, float radius)
{
    if (!Deref(source).IsHero)
        return 0;
    const auto hits = OrvanEngine::Physics::OverlapSphere(centre, radius, Core::Layers::Mask8);
    if (!hits)
        return 0;
    // The colliders first: a receiver may switch others off or destroy them.
    std::vector<OrvanEngine::Ref<OrvanEngine::Collider>> colliders;
    for (int32_t i = 0; i < hits->Length(); ++i)
        colliders.push_back((*hits)[i]);
    int32_t called = 0;
    for (const OrvanEngine::Ref<OrvanEngine::Collider>& collider : colliders)
    {
        // A collider that an earlier callback destroyed is skipped here.
        if (!collider)
            continue;
        OrvanEngine::Ref<AreaTriggerReceiver> receiver = collider->GetComponent<AreaTriggerReceiver>();
        if (!receiver || !receiver->Callback)
            continue;
        receiver->Callback(argument);
        // Counts calls, not receivers: an object with two colliders in the sphere has its receiver
        // called twice.
        ++called;
    }
    return called;
}

OrvanEngine::Enumerator TriggerAreaOperation::Run()
{
    // The members are passed as arguments, so the routine holds its own share of the source and
    // does not need the operation object to stay alive. The argument is a plain pointer and has to
    // outlive the routine.
    return [](std::shared_ptr<Character> source, OrvanEngine::ScriptObject* argument, OrvanEngine::Vector3 centre, float radius) -> OrvanEngine::Enumerator {
        AreaOps::Trigger(source.get(), argument, centre, radius);
        co_return;
    }(m_Source, m_Argument, m_Centre, m_Radius);
}

void RegisterAreaTriggerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<AreaTriggerReceiver>("Game", "AreaTriggerReceiver").Base<OrvanEngine::MonoBehaviour>();
}
} // namespace Game
