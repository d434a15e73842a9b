#pragma once
// The console word "rewards": what the player holds of the currencies a
// reward pays and how many rewards wait to be claimed, as a line of the log
// ("Rewards: the player holds C coins, G gems, K keys, S souls and P pending").
// "claim all|chests": the claim-all of every pending reward or of the chests.
// "claim gift ID": the gift of an identifier offered in window 9 (content 7).
// "claim reel": the newest pending reward opened on window 18's reel.
// "claim cards": the newest pending card offer (type 27) dealt in window 26; an
// offer still without cards is dealt from the card table first (and saved).
// "claim shield AMOUNT": the shield popup (content 69 in window 9) with the amount and the floor's milestones.
#include <vector>
#include <string>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class RewardStandingCommand final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Rewards: ";
    explicit RewardStandingCommand(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override;
};

class ClaimRewardsCommand final : public IGameOperation
{
public:
    static constexpr const char* kUsage = "usage: claim all|chests|reel|cards|preview|restart|gift ID|shield AMOUNT";
    static constexpr int32_t kGiftHost = 9;
    static constexpr const char* kShieldTitleKey = "shield.title";
    static constexpr const char* kShieldTextKey = "shield.body";
    static constexpr const char* kCardsTitleKey = "ceremony.cards.title";
    explicit ClaimRewardsCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    bool m_Chests = false;
    bool m_Reel = false;
    bool m_Cards = false;
    // "preview": the reward opening window run alone on a sample reward; "restart": its opening again.
    bool m_Preview = false;
    bool m_Restart = false;
    int32_t m_Shield = -1;
    std::string m_Gift;
};

struct RewardCommands
{
    static void RegisterAll();
};
} // namespace Game
