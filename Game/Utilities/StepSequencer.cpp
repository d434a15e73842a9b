/*
 * Runs the update actions of a global and a current step, and swaps the current one through a
 * coroutine that TransitionTo starts. m_Running links the two: TransitionTo stores the handle
 * there and the routine clears it as its last act, which is what get_IsTransitioning reads.
 */
#include "Game/Utilities/StepSequencer.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Time.h"

namespace Game
{
void StepSequencer::Reset()
{
    // A transition still in its delay goes on after this: it finds no current step, skips the exit
    // and enters its own step.
    m_Current.reset();
    m_Previous.reset();
    m_Global.reset();
    m_Target.reset();
}

void StepSequencer::Update(float elapsed)
{
    // Copies: an update action may start a transition or reset the sequencer.
    if (SequenceStepRef global = m_Global; global && global->get_UpdateAction())
        global->get_UpdateAction()(elapsed);
    // Read after the global action has run, so a step which that action put in place gets this
    // same update.
    if (SequenceStepRef current = m_Current; current && current->get_UpdateAction())
        current->get_UpdateAction()(elapsed);
}

void StepSequencer::TransitionTo(SequenceStepRef step, float delay)
{
    if (CoroutineHelper::IsRunning(m_Running))
    {
        LogError(kBusyMessage);
        CoroutineHelper::Stop(m_Host, m_Running);
    }
    Deref(m_Host);
    m_Running = CoroutineHelper::Start(m_Host, TransitionRoutine(shared_from_this(), std::move(step), delay));
}

OrvanEngine::Enumerator StepSequencer::TransitionRoutine(std::shared_ptr<StepSequencer> self, SequenceStepRef step, float delay)
{
    self->m_Target = step;
    if (delay > 0.0f)
    {
        CountdownTimer countdown(delay);
        while (!countdown.get_IsFinished())
        {
            countdown.Tick(OrvanEngine::Time::get_fixedDeltaTime());
            co_yield nullptr;
        }
    }
    if (self->m_OnBegin)
        self->m_OnBegin();
    // During the exit the old step is both previous and current, and m_Target already names the
    // new one.
    self->m_Previous = self->m_Current;
    if (SequenceStepRef previous = self->m_Previous)
    {
        if (previous->get_ExitAction())
            previous->get_ExitAction()();
        else if (previous->get_ExitRoutine())
            co_yield CoroutineHelper::Start(self->m_Host, previous->get_ExitRoutine()());
    }
    // A null step stops here, after the old step's exit but before m_Current changes.
    Deref(step.get());
    self->m_Current = step;
    if (step->get_EnterAction())
        step->get_EnterAction()();
    else if (step->get_EnterRoutine())
        co_yield CoroutineHelper::Start(self->m_Host, step->get_EnterRoutine()());
    if (self->m_OnEnd)
        self->m_OnEnd();
    self->m_Running = nullptr;
}
} // namespace Game
