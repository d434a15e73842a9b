/*
 * Runs one configuration request as a coroutine: the start-up configuration is loaded, a path is
 * built from the version numbers then in force, the request is stepped to its end and a successful
 * result goes to Apply. Apply acts on the response's status, either replacing and storing the
 * current configuration or passing a notice to the player sync. A failed request leaves everything
 * as it was.
 */
#include "Game/AppServices/ConfigRefresh.h"

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Generic/ServerRequest.h"

namespace Game::App
{
std::string ConfigRefresh::RefreshPath()
{
    const std::shared_ptr<GameConfig>& current = ConfigProvider::Current().get_Config();
    // The last part reads 0 while no configuration is current: built-in version 12 then gives
    // config/Balance/12/0.
    return std::string(kPathStart) + kSection + kSeparator + std::to_string(AppSettings::ConfigVersion) + kSeparator +
           std::to_string(current ? current->Version : 0);
}

int32_t& ConfigRefresh::Applied()
{
    static int32_t applied = 0;
    return applied;
}

std::string ConfigRefresh::Apply(const ConfigResponse& response)
{
    AppLog::Write("Game configuration: the server answered status " + std::to_string(response.Status));
    // Status 1 encloses a configuration and 2 a notice; another status changes nothing and returns
    // the same empty text as success.
    if (response.Status == 1)
    {
        if (!response.Config)
            return "no configuration is enclosed";
        std::string problems;
        // The stored copy's checks: a copy refused at the next start-up is never made current now.
        for (const std::string& problem : ConfigValidation::CheckCopy(*response.Config))
            problems += (problems.empty() ? "" : "; ") + problem;
        if (!problems.empty())
        {
            LogWarning("Game configuration: the fetched copy, version " + std::to_string(response.Config->Version) + ", is refused: " + problems);
            return problems;
        }
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>(*response.Config));
        // A failed write is only logged: the copy stays current for this run and still counts in
        // Applied.
        if (ConfigProvider::Current().SaveStoredCopy())
            Log("Game configuration: the fetched copy, version " + std::to_string(response.Config->Version) + ", made current and stored");
        else
            LogError("Game configuration: the fetched copy is current but could not be stored");
        ++Applied();
    }
    else if (response.Status == 2)
    {
        if (const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync())
            sync->StatusText = IsNullOrEmpty(response.Message) ? std::string(kDefaultNotice) : *response.Message;
    }
    return std::string();
}

namespace
{
OrvanEngine::Enumerator ConfigRefreshBody()
{
    // Must come before RefreshPath, which reads the current configuration's version.
    ConfigProvider::Current().LoadStartupConfig();
    auto call = ServerRequest<ConfigResponse>::GetFrom(ConfigRefresh::RefreshPath());
    for (;;)
    {
        auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(call->Routine.Get());
        if (!step || !StepNestedRoutine(*step, "The configuration request"))
            break;
        // Hands the request's own wait to whoever runs this routine, so both pause together.
        co_yield step->get_Current();
    }
    if (!call->IsSuccess())
        co_return;
    ConfigRefresh::Apply(call->Result);
}
} // namespace

OrvanEngine::Enumerator ConfigRefresh::CreateRefreshRoutine() { return ConfigRefreshBody(); }
} // namespace Game::App
