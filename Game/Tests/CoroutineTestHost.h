#pragma once
// The component a test's coroutine service runs its routines on: a behaviour that starts and
// stops coroutines, as the bootstrap's host does. Its script class is registered once a process,
// by the first AddCoroutineTestHost.
#include "Game/CoreServices/CoroutineHost.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
class CoroutineTestHost : public OrvanEngine::MonoBehaviour, public Core::ICoroutineRunner
{
public:
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunCoroutine(const OrvanEngine::Enumerator& routine) override { return StartCoroutine(routine); }
    void StopRunning() override { StopAllCoroutines(); }
};

// A new CoroutineTestHost on `object`.
inline OrvanEngine::Ref<CoroutineTestHost> AddCoroutineTestHost(const OrvanEngine::Ref<OrvanEngine::GameObject>& object)
{
    static const bool registered = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameTestHosts.dll");
        img.Class<CoroutineTestHost>("Game.Test", "CoroutineTestHost").Base<OrvanEngine::MonoBehaviour>();
        return true;
    }();
    (void)registered;
    return object->AddComponent<CoroutineTestHost>();
}
} // namespace Game::test
