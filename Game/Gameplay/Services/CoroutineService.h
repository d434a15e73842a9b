#pragma once
// The gameplay coroutine service: runs an operation's routine after an optional
// delay, on the gameplay bootstrap or on a character's mover, and stops such a
// routine by the handle its caller keeps.
//
// A delay is counted in fixed time steps, one for each rendered frame (not in
// the frame's time): with a fixed step of 0.02 s a delay of 1 s ends after 50
// frames whatever the frame rate. A delay of 0 or less (or NaN) runs the
// operation's first step inside the starting call.
#include <memory>

#include "Game/CoreServices/CoroutineHost.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Character;

// Everything the service runs: operations, console commands, small argument objects.
class IGameOperation
{
public:
    virtual ~IGameOperation() = default;
    // The routine that carries the operation out; asked exactly once, when the delay has passed.
    virtual OrvanEngine::Enumerator Run() = 0;
};
using GameOperationRef = std::shared_ptr<IGameOperation>;

class ICoroutineService
{
public:
    virtual ~ICoroutineService() = default;
    virtual OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float delay) = 0;
    // On the character's mover: the routine ends with the character's object.
    virtual OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character& character, GameOperationRef operation, float delay) = 0;
    // A set handle is stopped on the host and the field cleared; an empty field: nothing.
    virtual void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& host, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle) = 0;
};

class CoroutineService final : public ICoroutineService
{
public:
    // The host is the behaviour the routines of RunDelayed belong to; it is held
    // weakly (a destroyed host is the null-reference error of the next start).
    template <class THost>
    explicit CoroutineService(const OrvanEngine::Ref<THost>& host)
        : m_HostObject(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get())), m_Host(host.Get())
    {
    }
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float delay) override;
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character& character, GameOperationRef operation, float delay) override;
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& host, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle) override;

    // The routine that is started: the countdown, then the operation's routine,
    // whose every yielded value (a wait, another coroutine) passes through.
    static OrvanEngine::Enumerator DelayRoutine(GameOperationRef operation, float delay);

private:
    OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour> m_HostObject;
    Core::ICoroutineRunner* m_Host = nullptr;
};
} // namespace Game
