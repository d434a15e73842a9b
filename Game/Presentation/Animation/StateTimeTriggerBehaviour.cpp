#include "Game/Presentation/Animation/StateTimeTriggerBehaviour.h"

namespace Game
{
void StateTimeTriggerBehaviour::OnStateMachineEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, int32_t stateMachineHash)
{
    if (m_Initialised)
        return;
    // The time is copied now: changing the field later does not move the point it fires at.
    m_Trigger = std::make_unique<TimedStateTrigger>([this](float time) { OnTriggered(time); }, stateMachineHash, triggerTime);
    m_Animator = std::move(animator);
    m_Initialised = true;
}

void StateTimeTriggerBehaviour::OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    if (m_Trigger)
        m_Trigger->Update(state.get_normalizedTime());
}
} // namespace Game
