#pragma once
// Two gameplay services a survival run hands its parts to: the reward-rules
// service, which keeps the rules it is given subscribed until it drops them,
// and the switch of the floors' own flow, off while a run is entered.
#include "Game/Gameplay/Mode/ModeTransition.h"
#include "Game/Gameplay/Services/GameplayServices.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// P14.
class RewardRulesService final : public SupportService, public IModeRewardRulesService
{
public:
    // Subscribes the rules; rules held already are dropped first.
    void Adopt(IModeRewardRules* rules) override;
    // Unsubscribes the rules held, if any.
    void Drop() override;
    IModeRewardRules* get_Rules() const { return m_Rules; }
    void OnDestroy() { Drop(); }

private:
    IModeRewardRules* m_Rules = nullptr;
};

// P17.
class FloorFlowSwitch final : public SupportService, public IModeSwitchService
{
public:
    static constexpr const char* kLogPrefix = "Floor flow: ";
    void SetOn(bool on) override;
    bool get_IsOn() const { return m_On; }

private:
    bool m_On = true;
};

void RegisterRunServiceClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
