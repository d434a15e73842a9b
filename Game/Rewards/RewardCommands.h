#pragma once
// The console word "rewards": what the player holds of the currencies a
// reward pays and how many rewards wait to be claimed, as a line of the log
// ("Rewards: the player holds C coins, G gems, K keys, S souls and P pending").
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

struct RewardCommands
{
    static void RegisterAll();
};
} // namespace Game
