#include "Game/AppServices/ServicesCommands.h"

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"

namespace Game::App
{
namespace
{
const char* ServicesYesNo(bool v) { return v ? "yes" : "no"; }

class ServicesStateCommand final : public IGameOperation
{
public:
    explicit ServicesStateCommand(const std::vector<std::string>& words)
    {
        const std::string verb = words.empty() ? std::string() : words[0];
        if (verb != "state")
            ThrowArgument("Services: the word is state, not " + verb);
    }
    OrvanEngine::Enumerator Run() override
    {
        Log(ServicesCommands::StateLine());
        co_return;
    }
};
} // namespace

std::string ServicesCommands::StateLine()
{
    const OrvanEngine::Ref<BackendSession>& session = Registry::Session();
    const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync();
    const std::shared_ptr<EnvironmentSelector>& environment = Registry::Environment();
    const std::shared_ptr<GameConfig>& config = ConfigProvider::Current().get_Config();
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    const std::vector<std::string> start = StartupParams::Read();
    return std::string("Services: synced ") + ServicesYesNo(session != nullptr && session->IsSynced()) + " active " +
           ServicesYesNo(sync != nullptr && sync->get_IsActive()) + " env " +
           (environment && environment->Current ? environment->Current->Name : std::string("none")) + " offset " +
           std::to_string(ServiceRegistry::Clock().GetServerOffset()) + " config " + std::to_string(config ? config->Version : 0) + " notice " +
           ServicesYesNo(false) + " start " + (start.empty() ? std::string("none") : start.front()) + " log " +
           std::to_string(player ? player->serverSettings.logLevel : -1);
}

void ServicesCommands::RegisterAll()
{
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "ServicesStateCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<ServicesStateCommand>(words); });
}
} // namespace Game::App
