#pragma once
// The base of every bootstrap: kept across scene loads from its first awakening,
// its transform cached as the parent of its service objects, one initialise
// routine that runs the set-up to its end and then reports completion, and the
// teardown and end-of-start-up calls the app bootstrap makes on all of them in a
// fixed order.
#include <memory>
#include <vector>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game::Core
{
// Something a host undoes when the game side restarts.
class IRegistration
{
public:
    virtual ~IRegistration() = default;
    virtual void Dispose() = 0;
};

// What code that needs somewhere to run a coroutine asks for.
class ICoroutineRunner
{
public:
    virtual ~ICoroutineRunner() = default;
    virtual OrvanEngine::Ref<OrvanEngine::Coroutine> RunCoroutine(const OrvanEngine::Enumerator& routine) = 0;
    virtual void StopRunning() = 0;
};

class CoroutineHost : public OrvanEngine::MonoBehaviour
{
public:
    // Registrations disposed on every restart, in list order; the list keeps them.
    std::vector<std::shared_ptr<IRegistration>> Registrations;

    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CachedTransform() const { return m_CachedTransform; }
    void set_CachedTransform(OrvanEngine::Ref<OrvanEngine::Transform> transform) { m_CachedTransform = std::move(transform); }

    // Engine message: kept across scene loads, the transform cached, then OnAwake.
    void Awake();
    // Runs SetupRoutine (firstStart) to its end, passing every value it yields
    // through, then OnSetupComplete. A null set-up routine is the null-reference
    // error on the first step.
    OrvanEngine::Enumerator Initialize(bool firstStart);
    void Teardown() { OnTeardown(); }
    void NotifyStartupComplete() { OnStartupComplete(); }
    // A null registration is the null-reference error; the ones before it were disposed.
    void DisposeRegistrations();

    // Every subclass gives its own; none here.
    virtual OrvanEngine::Enumerator SetupRoutine(bool firstStart);
    virtual void OnAwake() {}
    virtual void OnSetupComplete() {}
    virtual void OnTeardown() {}
    virtual void OnStartupComplete() {}

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_CachedTransform;
};

// A component with nothing but somewhere to run coroutines.
class CoroutineRunnerComponent : public OrvanEngine::MonoBehaviour, public ICoroutineRunner
{
public:
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunCoroutine(const OrvanEngine::Enumerator& routine) override { return StartCoroutine(routine); }
    void StopRunning() override { StopAllCoroutines(); }
};
} // namespace Game::Core
