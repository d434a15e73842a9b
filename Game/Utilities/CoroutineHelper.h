#pragma once
// Start and stop of coroutines on a host behaviour, and switches that write
// only on a change. The caller keeps its coroutine's handle in a field of its
// own and passes that field by reference; the helper keeps nothing.
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
struct CoroutineHelper
{
    using Handle = OrvanEngine::Ref<OrvanEngine::Coroutine>;

    // Starts the routine on the host; a routine already running goes on.
    static Handle Start(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& host, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine);
    // Nothing for a clear field (the host is not looked at); otherwise the
    // host stops the coroutine, then the field is cleared.
    static void Stop(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& host, Handle& handle);
    // The caller's field only: a routine that ended by itself stays "running"
    // until the field is cleared.
    static bool IsRunning(const Handle& handle) { return !handle.IsNullReference(); }
    static void SetEnabled(const OrvanEngine::Ref<OrvanEngine::Behaviour>& behaviour, bool value);
    // Compares the object's own flag, not its effective activity.
    static void SetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool value);
};
} // namespace Game
