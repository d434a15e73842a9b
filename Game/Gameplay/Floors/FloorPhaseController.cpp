/*
 * Keeps a step machine in line with the floor's phase. Start builds the machine and its states and
 * then subscribes to the phase event; each event moves the machine to the state of the new phase,
 * and Update passes it the frame time. Routine states run their coroutines on the shared routine
 * host rather than on this controller, so leaving a state has to stop its routine. OnDestroy takes
 * all of this apart again.
 */
#include "Game/Gameplay/Floors/FloorPhaseController.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
OrvanEngine::Ref<OrvanEngine::MonoBehaviour> PhaseRoutineHost() { return Deref(ServiceRegistry::get_RoutineHostService()).GetRoutineHost(); }
} // namespace

PassiveState::PassiveState() : PhaseState(kPhase), m_Name(EnumText(kPhase))
{
    // The actions capture this, so the state must stay at its address while they are set; the
    // controller holds it by shared pointer.
    set_EnterAction([this] { OnEnter(); });
    set_UpdateAction([this](float elapsed) { OnUpdate(elapsed); });
    set_ExitAction([this] { OnExit(); });
}

// m_Self is a shared cell holding the address of m_Handle. The routine co-owns the cell, and the
// destructor nulls its content, so a routine that outlives the state finds null instead of a
// dangling address.
RoutinePhaseState::RoutinePhaseState(FloorPhase phase, Routine routine)
    : PhaseState(phase), m_Routine(routine), m_Self(std::make_shared<OrvanEngine::Ref<OrvanEngine::Coroutine>*>(&m_Handle))
{
    set_EnterAction([this] { m_Handle = CoroutineHelper::Start(PhaseRoutineHost(), Run(m_Self, m_Routine)); });
    set_ExitAction([this] {
        // Stopped before the handle is cleared, since the handle is what names the routine to
        // stop.
        CoroutineHelper::Stop(PhaseRoutineHost(), m_Handle);
        m_Handle = nullptr;
    });
}

// Static, with parameters by value: the coroutine frame keeps its own copies and never touches the
// state through this.
OrvanEngine::Enumerator RoutinePhaseState::Run(std::shared_ptr<OrvanEngine::Ref<OrvanEngine::Coroutine>*> handle, Routine routine)
{
    switch (routine)
    {
    case Routine::Idle:
        // Yields forever, so it ends only when the exit action stops it.
        for (;;)
            co_yield nullptr;
    case Routine::Empty:
        co_return;
    case Routine::ClearsHandle:
        if (*handle)
            **handle = nullptr;
        co_return;
    }
}

void FloorPhaseController::Start()
{
    m_Machine = std::make_shared<StepSequencer>(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this));
    // Emptied so that a repeated Start does not meet the states of the previous one.
    m_States.Clear();
    using R = RoutinePhaseState::Routine;
    auto plain = [this](FloorPhase p) { m_States.Add(static_cast<int32_t>(p), std::make_shared<PhaseState>(p)); };
    auto routine = [this](FloorPhase p, R r) { m_States.Add(static_cast<int32_t>(p), std::make_shared<RoutinePhaseState>(p, r)); };
    // Phases 1 to 11 each get a state; None (0) gets none.
    plain(FloorPhase::Start);
    plain(FloorPhase::Intro);
    routine(FloorPhase::Skip, R::Idle);
    plain(FloorPhase::Fight);
    plain(FloorPhase::Advance);
    routine(FloorPhase::Reward, R::Empty);
    routine(FloorPhase::Return, R::ClearsHandle);
    plain(FloorPhase::Leave);
    plain(FloorPhase::Pause);
    plain(FloorPhase::Outro);
    m_States.Add(static_cast<int32_t>(PassiveState::kPhase), std::make_shared<PassiveState>());
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<FloorPhaseController> self(this);
    // Removed before it is added, so a repeated Start leaves one subscription. This relies on
    // handlers bound to the same object and method comparing equal, as does the removal in
    // OnDestroy.
    events.remove_FloorPhaseChanged(GameEvent008Handler::Bind<&FloorPhaseController::OnPhaseChanged>(self));
    events.add_FloorPhaseChanged(GameEvent008Handler::Bind<&FloorPhaseController::OnPhaseChanged>(self));
}

void FloorPhaseController::OnDestroy()
{
    // The sequencer holds this controller as its host: let go of it and of the states
    // (whose routines it may run), or the two keep each other alive past the scene.
    if (m_Machine)
        m_Machine->Reset();
    m_Machine.reset();
    m_States.Clear();
    // The event service may already be gone at teardown, so it is tested here, while Start
    // requires it.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_FloorPhaseChanged(GameEvent008Handler::Bind<&FloorPhaseController::OnPhaseChanged>(OrvanEngine::Ref<FloorPhaseController>(this)));
}

void FloorPhaseController::OnPhaseChanged(FloorPhase, FloorPhase phase)
{
    StepSequencer& machine = Deref(m_Machine.get());
    const int32_t id = static_cast<int32_t>(phase);
    // A phase reported again is ignored, so its routine is not restarted: a second report of phase
    // 3 leaves the idle routine running.
    if (machine.get_Current() && machine.get_Current()->get_Id() == id)
        return;
    machine.TransitionTo(m_States.Get(id), 0.0f);
}

void FloorPhaseController::Update()
{
    // There is no machine before Start or after OnDestroy, and the frame is then skipped.
    if (m_Machine)
        m_Machine->Update(OrvanEngine::Time::get_deltaTime());
}
} // namespace Game
