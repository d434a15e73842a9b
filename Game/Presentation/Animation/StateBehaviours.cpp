#include "Game/Presentation/Animation/StateBehaviours.h"

namespace Game
{
namespace
{
int32_t& CurrentTriggerId()
{
    static int32_t id = 0;
    return id;
}
} // namespace

void TimedStateTrigger::SetCurrent(int32_t id) { CurrentTriggerId() = id; }
int32_t TimedStateTrigger::GetCurrent() { return CurrentTriggerId(); }

void TimedStateTrigger::Update(float t)
{
    if (!IsCurrent())
        return;
    if (t < m_Last)
        m_Fired = false;
    Fire(t);
    m_Last = t;
}

void TimedStateTrigger::Fire(float t)
{
    if (m_Fired || t < m_Time)
        return;
    m_Fired = true;
    if (m_Callback)
        m_Callback(m_Time);
}

void TimedStateTrigger::Rewind(float t)
{
    if (t < m_Last)
        m_Fired = false;
}

void GameStateBehaviour::Init(IAnimatedTarget* target, int32_t id)
{
    if (m_Initialised)
        return;
    m_Initialised = true;
    m_Trigger = std::make_unique<TimedStateTrigger>([this](float time) { OnTrigger(time); }, id, triggerTime);
    m_Target = target;
}

void GameStateBehaviour::UpdateTrigger(const OrvanEngine::AnimatorStateInfo& state)
{
    if (m_Trigger)
        m_Trigger->Update(state.get_normalizedTime());
}
} // namespace Game
