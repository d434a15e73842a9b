/*
 * Awake lists the state names of the Animation on the same object, and SetState then works by name
 * from that list, so a call does nothing until Awake has found at least one state.
 */
#include "Game/Presentation/Animation/AnimationToggle.h"

#include "ScriptApi/GameObject.h"

namespace Game
{
void AnimationToggle::Awake()
{
    m_Animation = GetComponent<OrvanEngine::Animation>();
    m_ClipNames.clear();
    if (m_Animation == nullptr)
        return;
    for (int32_t i = 0; i < m_Animation->GetStateCount(); ++i)
        if (const OrvanEngine::Ref<OrvanEngine::AnimationState> s = m_Animation->GetStateAtIndex(i))
            m_ClipNames.push_back(OrvanEngine::ToUTF8(s->get_name()));
}

void AnimationToggle::SetState(bool on)
{
    // The first call passes for either value because m_LastState starts unset; a call that returns
    // here on an empty list is not remembered.
    if (m_ClipNames.empty() || m_Animation == nullptr || (m_LastState && *m_LastState == on))
        return;
    // Disabling every listed state first keeps the previous look from mixing with the new one.
    for (const std::string& name : m_ClipNames)
        if (const OrvanEngine::Ref<OrvanEngine::AnimationState> s = m_Animation->get_Item(OrvanEngine::MakeString(name)))
            s->set_enabled(false);
    const size_t index = on ? 0 : 1;
    if (index < m_ClipNames.size())
        if (const OrvanEngine::Ref<OrvanEngine::AnimationState> s = m_Animation->get_Item(OrvanEngine::MakeString(m_ClipNames[index])))
        {
            s->set_enabled(true);
            s->set_time(0.0f);
            s->set_speed(1.0f);
            s->set_weight(1.0f);
        }
    m_LastState = on;
}
} // namespace Game
