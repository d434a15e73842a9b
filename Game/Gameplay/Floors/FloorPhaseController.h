#pragma once
// Mirrors the current floor's phase in a step machine of its own: one state
// per phase, entered when event 8 reports that phase. Most states do nothing;
// phases 3, 6 and 8 run a short routine on the routine host while entered.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Utilities/StepSequencer.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
// A state of the phase machine: the step whose id is its phase.
class PhaseState : public SequenceStep
{
public:
    explicit PhaseState(FloorPhase phase) : SequenceStep(nullptr, static_cast<int32_t>(phase)) {}
    FloorPhase get_Phase() const { return static_cast<FloorPhase>(get_Id()); }
};

// The finishing phase's state: the gameplay core does that phase's work, so
// entering, updating and leaving it do nothing here. Named after its phase.
class PassiveState final : public PhaseState
{
public:
    static constexpr FloorPhase kPhase = FloorPhase::Finish;
    PassiveState();
    const std::string& get_Name() const { return m_Name; }

private:
    void OnEnter() {}
    void OnUpdate(float) {}
    void OnExit() {}
    std::string m_Name;
};

// A state whose entry starts a routine on the routine host and whose exit stops it.
class RoutinePhaseState final : public PhaseState
{
public:
    enum class Routine
    {
        Idle,          // never ends by itself
        Empty,         // ends at its first step
        ClearsHandle,  // clears the state's handle at its first step
    };
    RoutinePhaseState(FloorPhase phase, Routine routine);
    RoutinePhaseState(const RoutinePhaseState&) = delete;
    RoutinePhaseState& operator=(const RoutinePhaseState&) = delete;
    ~RoutinePhaseState() override { *m_Self = nullptr; }
    const OrvanEngine::Ref<OrvanEngine::Coroutine>& get_Handle() const { return m_Handle; }

private:
    static OrvanEngine::Enumerator Run(std::shared_ptr<OrvanEngine::Ref<OrvanEngine::Coroutine>*> handle, Routine routine);
    Routine m_Routine;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Handle;
    // What the routine sees of the handle; cleared when the state goes.
    std::shared_ptr<OrvanEngine::Ref<OrvanEngine::Coroutine>*> m_Self;
};

class FloorPhaseController : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void Update();
    void OnDestroy();

    void OnPhaseChanged(FloorPhase previous, FloorPhase phase);
    const std::shared_ptr<StepSequencer>& get_Machine() const { return m_Machine; }
    std::shared_ptr<PhaseState> GetState(int32_t phase) const { return m_States.Get(phase); }

private:
    std::shared_ptr<StepSequencer> m_Machine;
    OrderedDict<int32_t, std::shared_ptr<PhaseState>> m_States;
};
} // namespace Game
