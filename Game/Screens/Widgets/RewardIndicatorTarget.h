#pragma once
// What a reward's flying indicator heads for: the scene views make one per spawned flight with
// the HUD's badge board and the reward's type. Before the indicator arrives, a grouped type gets
// a badge of its group on the board (so the flight has a place to land, even before the board's
// own count reaches it); then the indicator is told where that badge is.
#include <cstdint>

#include "Game/Presentation/Effects/TargetPosition.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class RewardIndicatorTarget final : public ITargetPosition
{
public:
    static constexpr const char* kLogPrefix = "Reward target: ";

    RewardIndicatorTarget(PendingRewardPresenter* presenter, int32_t rewardType);
    // The board's badge of the type's group made when there is none (count 1, its count bubble
    // off, the column laid out at once), then the fly-to point. A type outside both tables
    // leaves the board alone.
    OrvanEngine::Vector3 PrepareAndGetTarget();
    OrvanEngine::Vector3 GetTargetPosition() override { return PrepareAndGetTarget(); }
    int32_t get_RewardType() const { return m_RewardType; }

private:
    // Held by reference: the HUD may go while the indicator flies.
    OrvanEngine::Ref<PendingRewardPresenter> m_Presenter;
    int32_t m_RewardType;
};
} // namespace Game
