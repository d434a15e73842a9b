/*
 * Starts operations as coroutines and stops them by handle. RunDelayed and RunDelayedOn differ in
 * the object that runs the routine; both wrap the operation in DelayRoutine, which waits and then
 * steps the operation's own routine.
 */
#include "Game/Gameplay/Services/CoroutineService.h"

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Time.h"

namespace Game
{
// The operation is taken by value, so the coroutine's frame shares ownership of it until the
// routine is gone.
OrvanEngine::Enumerator CoroutineService::DelayRoutine(GameOperationRef operation, float delay)
{
    if (delay > 0)
    {
        CountdownTimer countdown(delay);
        while (!countdown.get_IsFinished())
        {
            countdown.Tick(OrvanEngine::Time::get_fixedDeltaTime());
            co_yield nullptr;
        }
    }
    OrvanEngine::Enumerator inner = Deref(operation).Run();
    Deref(inner);
    while (inner->MoveNext())
        co_yield inner->get_Current();
}

OrvanEngine::Ref<OrvanEngine::Coroutine> CoroutineService::RunDelayed(GameOperationRef operation, float delay)
{
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host = m_HostObject.Lock();
    // m_Host is a plain pointer to the same object, so the weak reference has to be checked before
    // it is used.
    Deref(host);
    return m_Host->RunCoroutine(DelayRoutine(std::move(operation), delay));
}

OrvanEngine::Ref<OrvanEngine::Coroutine> CoroutineService::RunDelayedOn(Character& character, GameOperationRef operation, float delay)
{
    OrvanEngine::Ref<CharacterMover> mover = character.Mover;
    return Deref(mover).StartCoroutine(DelayRoutine(std::move(operation), delay));
}

void CoroutineService::StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& host, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle)
{
    if (!handle)
        return;
    Deref(host).StopCoroutine(handle);
    handle = nullptr;
}
} // namespace Game
