/*
 * Gives the point a reward flies to, first putting a badge on the board when its group has none. A
 * board that is gone is passed on to the point lookup as null.
 */
#include "Game/Screens/Widgets/RewardIndicatorTarget.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "UILibrary/Layout/LayoutRebuilder.h"

namespace Game
{
RewardIndicatorTarget::RewardIndicatorTarget(PendingRewardPresenter* presenter, int32_t rewardType)
    : m_Presenter(presenter ? OrvanEngine::RefTo(presenter) : OrvanEngine::Ref<PendingRewardPresenter>()), m_RewardType(rewardType)
{
}

OrvanEngine::Vector3 RewardIndicatorTarget::PrepareAndGetTarget()
{
    PendingRewardPresenter* board = m_Presenter ? m_Presenter.Get() : nullptr;
    const int32_t group = HudRewardTargets::GroupOf(m_RewardType);
    // Group 0 takes no badge. An existing badge is left alone, so a later flight does not set its
    // count back to 1.
    if (group != 0 && board && !board->HasBadge(group))
        if (const OrvanEngine::Ref<HudBadge> cell = board->SetBadge(group, 1))
        {
            if (cell->CountBubble)
                cell->CountBubble->SetActive(false);
            // Laid out before the point is read below; otherwise the new badge would not have its
            // place in the column yet.
            if (board->BadgeContainer)
                OrvanEngine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(board->BadgeContainer);
            Log(std::string(kLogPrefix) + "the badge of kind " + std::to_string(group) + " is made for the flight of a type " + std::to_string(m_RewardType) +
                " reward");
        }
    return HudRewardTargets::GetTargetPoint(m_RewardType, board);
}
} // namespace Game
