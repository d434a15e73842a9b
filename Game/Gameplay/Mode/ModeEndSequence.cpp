#include "Game/Gameplay/Mode/ModeEndSequence.h"

#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Mode/ModeCommands.h"
#include "Game/Gameplay/Mode/ModeHeroSwitcher.h"
#include "Game/Gameplay/Mode/ModeRewards.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/Debug.h"

namespace Game
{
namespace
{
Player& EndingPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

// The rewards go to the player's own hero: the preset hero, still active now,
// leaves the list when the mode is switched off.
Character* OwnHero(Player& player)
{
    const int32_t index = player.IndexOfCharacter(ModeHeroSwitcher::kStandardHeroId);
    return index >= 0 ? player.characters[static_cast<size_t>(index)].get() : nullptr;
}

// A record that never held coins has none (its table lacks the entry).
double Coins(Player& player)
{
    const double* coins = player.GetCurrencyTable(false).TryGet(EnumText(CurrencyKind::Coins));
    return coins ? *coins : 0;
}

void GrantQueuedRewards()
{
    Player& player = EndingPlayer();
    // A copy: each grant takes its reward out of the queue, and a split puts parts back.
    std::vector<RewardRef> queued;
    for (const RewardRef& reward : player.rewards)
        if (reward && reward->origin == Reward::kSurvivalOrigin)
            queued.push_back(reward);
    Log(std::string(ModeEndSequence::kLogPrefix) + "the run is over; " + std::to_string(queued.size()) + " queued rewards to grant");
    const double coinsBefore = Coins(player);
    int32_t failed = 0;
    for (const RewardRef& reward : queued)
    {
        try
        {
            ModeRewardGrantClosure(&player, true, ModeEndSequence::kGrantSource, OwnHero(player)).Grant(reward);
        }
        catch (const OrvanEngine::ScriptException& e)
        {
            // One reward that cannot be granted keeps neither the others nor the
            // player's own hero from coming back.
            ++failed;
            OrvanEngine::Debug::LogException(e.Object());
        }
    }
    Log(std::string(ModeEndSequence::kLogPrefix) + std::to_string(queued.size() - static_cast<size_t>(failed)) + " granted" +
        (failed > 0 ? ", " + std::to_string(failed) + " failed" : std::string()));
    Log(std::string(ModeEndSequence::kLogPrefix) + "the player's coins from " + ToText(coinsBefore) + " to " + ToText(Coins(player)));
}
} // namespace

OrvanEngine::Enumerator ModeEndSequence::Run()
{
    return []() -> OrvanEngine::Enumerator {
        GrantQueuedRewards();
        {
            OrvanEngine::Enumerator off = SetModeOperation(false).Run();
            while (off->MoveNext())
                co_yield off->get_Current();
        }
        Log(std::string(kLogPrefix) + "the results open");
        Deref(Mode::ServiceRegistry::get_ResultsScreen().get()).Open();
    }();
}

ModeEndTrigger::ModeEndTrigger(std::shared_ptr<ModeRun> run) : m_Run(std::move(run))
{
    Deref(m_Run.get()).Failed += Delegate<void()>::BindRaw<&ModeEndTrigger::OnFailed>(this);
}

void ModeEndTrigger::Dispose()
{
    if (!m_Run)
        return;
    m_Run->Failed -= Delegate<void()>::BindRaw<&ModeEndTrigger::OnFailed>(this);
    m_Run = nullptr;
}

// Not inside the fall's event: leaving the mode takes the fallen preset hero
// away. An error here would reach whoever raised the failure, so a missing
// service is only told.
void ModeEndTrigger::OnFailed()
{
    ICoroutineService* coroutines = ServiceRegistry::get_Coroutines();
    if (!coroutines)
    {
        LogError(std::string(ModeEndSequence::kLogPrefix) + "no coroutine service to end the run with");
        return;
    }
    coroutines->RunDelayed(std::make_shared<ModeEndSequence>(), kDelay);
}
} // namespace Game
