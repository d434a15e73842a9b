#include "Game/Rewards/RewardCommands.h"

#include <memory>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"

namespace Game
{
OrvanEngine::Enumerator RewardStandingCommand::Run()
{
    return []() -> OrvanEngine::Enumerator {
        const std::shared_ptr<Player> player = OperationModelPlayer();
        if (!player)
        {
            LogWarning(std::string(kLogPrefix) + "no player");
            co_return;
        }
        Log(std::string(kLogPrefix) + "the player holds " + ToText(player->GetCurrency(CurrencyKind::Coins)) + " coins, " +
            ToText(player->GetCurrency(CurrencyKind::Gems)) + " gems, " + ToText(player->GetCurrency(CurrencyKind::Keys)) + " keys, " +
            ToText(player->GetCurrency(CurrencyKind::Souls)) + " souls and " + std::to_string(player->rewards.size()) + " pending");
    }();
}

void RewardCommands::RegisterAll()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("rewards"), "RewardStandingCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<RewardStandingCommand>(words); });
}
} // namespace Game
