/*
 * Starts and stops coroutines through a host behaviour and writes switches only when their value
 * differs. The caller keeps what Start returns and hands the same field to Stop, which empties it,
 * so a second Stop does nothing.
 */
#include "Game/Utilities/CoroutineHelper.h"

#include "Game/Base/Errors.h"

namespace Game
{
CoroutineHelper::Handle CoroutineHelper::Start(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& host, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    return Deref(host).StartCoroutine(routine);
}

void CoroutineHelper::Stop(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& host, Handle& handle)
{
    if (handle.IsNullReference())
        return;
    Deref(host).StopCoroutine(handle);
    handle = nullptr;
}

void CoroutineHelper::SetEnabled(const OrvanEngine::Ref<OrvanEngine::Behaviour>& behaviour, bool value)
{
    OrvanEngine::Behaviour& b = Deref(behaviour);
    // The getter is asked first, so repeating the same value never reaches the setter.
    if (b.get_enabled() != value)
        b.set_enabled(value);
}

void CoroutineHelper::SetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool value)
{
    OrvanEngine::GameObject& o = Deref(object);
    if (o.get_activeSelf() != value)
        o.SetActive(value);
}
} // namespace Game
