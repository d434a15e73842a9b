#pragma once
// The console word "fight": from then on the fight on the floor is logged, a
// line for each hit (event 16), defeat (13), currency change (37), finished
// floor (6) and ability begun (27), so a run of the program can be read back by
// its log.
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class WatchFightCommand final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Fight: ";
    explicit WatchFightCommand(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override;
};

struct FightCommands
{
    static void RegisterAll();
};
} // namespace Game
