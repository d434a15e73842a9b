#pragma once
// The reward queue of a player record: its rewards in the record's current
// context (the main game, or the mode run that is active).
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Gameplay/Player/RewardQueue.h"

namespace Game
{
class Player;
class Character;

// The kind-4 value the queued pending rewards are worth with the active
// character's own share, scaled by the floor factor.
struct QueuedKind4Value
{
    double total = 0;            // floor(factor x (queued + characterValue))
    double queued = 0;
    double characterValue = 0;
    double factor = 1;
};

struct PlayerRewards
{
    static RewardContext ContextOf(const Player& player);
    static Reward* GetPendingReward(const Player& player);
    static bool HasPendingReward(const Player& player) { return GetPendingReward(player) != nullptr; }
    // Never during a mode run.
    static bool CanClaimPendingReward(const Player& player);
    static Reward* FindLastContextReward(const Player& player);
    static int32_t CountIntervalRewards(const Player& player);
    static int32_t CountListedRewards(const Player& player);
    static int32_t CountSummaryRewards(const Player& player);
    static bool IsRewardForCurrentContext(const Player& player, const Reward& reward);
    // Pending rewards of a summary type; the active character's balance value
    // (no active character: the range error).
    static QueuedKind4Value GetQueuedKind4Value(const Player& player);
};

// A grant kept for later: menus hand it whatever reward they end up with.
class RewardGrantClosure
{
public:
    // A target of none is the active character at the time of the grant.
    RewardGrantClosure(std::shared_ptr<Player> player, bool removeFromList, std::string source, std::shared_ptr<Character> target = nullptr)
        : m_Player(std::move(player)), m_Target(std::move(target)), m_Source(std::move(source)), m_RemoveFromList(removeFromList)
    {
    }
    // The reward operation's grant for the held player (none: the null-reference error).
    void operator()(Reward& reward) const;

private:
    std::shared_ptr<Player> m_Player;
    std::shared_ptr<Character> m_Target;
    std::string m_Source;
    bool m_RemoveFromList;
};
} // namespace Game
