#pragma once
// The one place rewards that come from outside the play (server commands,
// gifts, offers) reach the player: one is granted, saved and announced in the
// reward window (or only in the HUD's counters); several join the player's
// pending rewards, which are saved at once.
#include <functional>
#include <memory>
#include <vector>

namespace Game
{
class Player;
class Reward;
} // namespace Game

namespace Game::App
{
struct RewardPresenter
{
    static constexpr const char* kTitleKey = "Server.Reward.Title";
    static constexpr const char* kDescriptionKey = "Server.Reward.Description";
    // The kind menu event 30 names for each reward handed over, granted or queued.
    static constexpr const char* kRewardKind = "grant";

    static void ShowRewards(const std::vector<std::shared_ptr<Reward>>& rewards, bool showWindow);
    // The same for a given player (tests, and callers that hold one).
    static void ShowRewardsFor(Player& player, const std::vector<std::shared_ptr<Reward>>& rewards, bool showWindow);
    // Grants one reward: RewardOps unless a test records the grants.
    static std::function<void(Player&, Reward&)>& Granter();
    // Saves the player: SaveOps unless a test counts the saves.
    static std::function<void(Player&)>& Saver();
    // The HUD's counters; logged until the HUD offers the refresh.
    static std::function<void()>& RefreshCounters();
    // Menu event 30 for each reward, once it is the player's (granted, or queued and saved).
    static void AnnounceHandedOver(const std::vector<std::shared_ptr<Reward>>& rewards);
};
} // namespace Game::App
