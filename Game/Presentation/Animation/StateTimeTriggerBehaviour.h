#pragma once
// A state-machine behaviour that runs its trigger callback once each time the
// animated state's normalized time reaches the behaviour's trigger time. The
// trigger is made on the first entry into the behaviour's state machine (its id
// the machine's hash, its time the trigger time then) and never again; each state
// update hands it the state's time. What the callback does is a subclass's.
#include <cstdint>
#include <memory>

#include "Game/Presentation/Animation/StateBehaviours.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/StateMachineBehaviour.h"

namespace Game
{
class IStateTimeTriggerListener
{
public:
    virtual ~IStateTimeTriggerListener() = default;
    virtual void OnTriggered(float time) = 0;
};

class StateTimeTriggerBehaviour : public OrvanEngine::StateMachineBehaviour, public IStateTimeTriggerListener
{
public:
    float triggerTime = 0.0f;

    // Stores the animator only; the trigger and the first entry's mark stay.
    void set_Animator(OrvanEngine::Ref<OrvanEngine::Animator> animator) { m_Animator = std::move(animator); }
    const OrvanEngine::Ref<OrvanEngine::Animator>& get_Animator() const { return m_Animator; }
    // The first entry makes the trigger and keeps the animator given; later entries change nothing.
    void OnStateMachineEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, int32_t stateMachineHash);
    void OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    bool get_Initialised() const { return m_Initialised; }
    // None before the first entry.
    const TimedStateTrigger* get_Trigger() const { return m_Trigger.get(); }
    void OnTriggered(float) override {}

private:
    std::unique_ptr<TimedStateTrigger> m_Trigger;
    bool m_Initialised = false;
    OrvanEngine::Ref<OrvanEngine::Animator> m_Animator;
};
} // namespace Game
