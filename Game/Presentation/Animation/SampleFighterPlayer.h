#pragma once
// The presentation sample's fighter: an animation player over the fighter's
// legacy clips, its loop chosen by the up arrow (run while held, else idle)
// and its actions started by the other arrows (right attacks, left attacks
// again by force, down holds the hit pose at 0.5 s). Each switch is logged
// with the weights it left, and each action's end with its frame count.
#include <cstdint>
#include <map>
#include <string>

#include "Game/Presentation/Animation/AnimationPlayer.h"

namespace Game
{
class SampleFighterPlayer : public AnimationPlayer
{
public:
    static constexpr int32_t kIdle = 1, kRun = 2;
    static constexpr int32_t kAttack = 1, kHit = 2;
    static constexpr float kAttackSeconds = 0.9f;
    static constexpr float kHitSeconds = 0.45f, kHitPose = 0.5f;

protected:
    void OnInitialized() override;
    void OnUpdated(float delta) override;
    std::map<int32_t, LoopConfig> GetLoopConfigs() override;
    std::map<int32_t, ActionConfig> GetActionConfigs() override;

private:
    std::string WeightsText() const;
    int32_t m_StartedLoop = 0;
    int32_t m_StartedAction = 0;
    int32_t m_RunningAction = 0;
    int32_t m_ActionFrames = 0;
    bool m_StepLogged = false;
};
} // namespace Game
