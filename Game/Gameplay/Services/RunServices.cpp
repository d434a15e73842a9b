/*
 * Holds at most one set of reward rules subscribed at a time, and records and logs each real
 * change of the floors' own flow.
 */
#include "Game/Gameplay/Services/RunServices.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "ScriptApi/System.h"

namespace Game
{
void RewardRulesService::Adopt(IModeRewardRules* rules)
{
    Drop();
    m_Rules = rules;
    if (m_Rules)
        m_Rules->Subscribe();
}

void RewardRulesService::Drop()
{
    if (IModeRewardRules* rules = m_Rules)
    {
        // Cleared before the call out, so a Drop that comes back in from Unsubscribe finds nothing
        // held and does not unsubscribe twice.
        m_Rules = nullptr;
        rules->Unsubscribe();
    }
}

void FloorFlowSwitch::SetOn(bool on)
{
    if (on == m_On)
        return;
    m_On = on;
    Log(std::string(kLogPrefix) + (on ? "the floors' own flow is on again" : "the floors' own flow is off"));
}

void RegisterRunServiceClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<RewardRulesService>("Game", "RewardRulesService").Base<SupportService>().Method("OnDestroy", &RewardRulesService::OnDestroy);
    img.Class<FloorFlowSwitch>("Game", "FloorFlowSwitch").Base<SupportService>();
}
} // namespace Game
