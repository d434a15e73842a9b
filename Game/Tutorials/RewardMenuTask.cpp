/*
 * Turns the task's value into a coin reward, opens it in the ceremony window and waits, frame by
 * frame, until the window has gone. A value out of range or a missing menu manager ends the task
 * at once with a warning. The payload methods carry the value under one key, so it survives being
 * written and read back.
 */
#include "Game/Tutorials/RewardMenuTask.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TutorialMessages/MessagePayload.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/FloorRewards.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
std::shared_ptr<Reward> OpenRewardMenuTask::BuildReward() const
{
    // 1 and 100000 pass; 0 and 100001 give null, which Execute treats as no reward.
    if (m_Value <= 0 || m_Value > kMaxValue)
        return nullptr;
    auto reward = std::make_shared<Reward>();
    reward->AddAmount(CurrencyKind::Coins, static_cast<double>(m_Value));
    reward->displayText = LocalizedText::Get(kTextKey);
    // Shown until a tap: a gift that closed by itself would be gone before it is read.
    reward->displayTypeOverride = FloorRewardFlow::kDisplayType;
    return reward;
}

OrvanEngine::Enumerator OpenRewardMenuTask::Execute()
{
    const std::shared_ptr<Reward> reward = BuildReward();
    if (!reward)
    {
        LogWarning("Tutorial: no reward of " + std::to_string(m_Value) + " coins");
        co_return;
    }
    if (!Ui::ServiceRegistry::get_MenuManager())
    {
        LogWarning("Tutorial: no menus to show the reward in");
        co_return;
    }
    // Shared with the window's close handler, which may run after this routine was dropped.
    const auto closed = std::make_shared<bool>(false);
    CeremonyMenu::Open(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), reward->displayText.value_or(std::string()), reward, true,
                       [closed] { *closed = true; });
    Log("Tutorial: a reward of " + std::to_string(m_Value) + " coins opens window " + std::to_string(CeremonyMenu::kMenuId));
    // Set once the window has been on top. Before that, not being on top may only mean it is still
    // opening, so the wait goes on.
    bool seen = false;
    while (!*closed)
    {
        // A window that went without its handler ends the wait too.
        const OrvanEngine::Ref<MenuManager> menus = Ui::ServiceRegistry::get_MenuManager();
        if (!menus)
            break;
        const bool onTop = menus->GetTopMenuId() == CeremonyMenu::kMenuId;
        // During a transition the top menu proves nothing, so the wait ends here only when the
        // menus are idle and the window, seen earlier, is no longer on top.
        if (seen && !onTop && !menus->get_IsBusy())
            break;
        seen = seen || onTop;
        co_yield nullptr;
    }
    Log(std::string("Tutorial: the reward window ") + (*closed ? "closed" : "is gone"));
}

std::shared_ptr<MessagePayload> OpenRewardMenuTask::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kValueKey, m_Value).Build(); }
void OpenRewardMenuTask::FromPayload(const MessagePayload& payload) { m_Value = payload.GetInt(kValueKey); }
} // namespace Game
