#include "Game/AppServices/BackendSettings.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Messages/MessageServiceRules.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/AppServices/PlayerSync.h"
#include "ScriptApi/LocalServices.h"
#include "ScriptApi/Resources.h"

namespace Game::App
{
namespace
{
struct BackendSettingsState
{
    bool loaded = false;
    ServiceSettingsData data;
    std::shared_ptr<BackendEnvironment> defaultEnvironment = std::make_shared<BackendEnvironment>();
    std::vector<std::shared_ptr<BackendEnvironment>> environments;
};
BackendSettingsState& SettingsState()
{
    static BackendSettingsState* state = new BackendSettingsState();
    return *state;
}
// A copy the data builder never saw may hold any address: a bad one is dropped where it enters
// (the message service then sits under the backend's base), told without its value, which could
// carry anything, a password included.
void DropBadMessageAddresses(MessageServiceSettings& settings)
{
    auto drop = [](std::string& value, const char* field, const std::string& problem) {
        if (value.empty() || problem.empty())
            return;
        LogError(std::string("Backend: the service settings' GameServer.") + field + " is " + problem + "; it is not used");
        value.clear();
    };
    drop(settings.LiveBaseUrl, "LiveBaseUrl", MessageServiceRules::BaseUrlProblem(settings.LiveBaseUrl));
    drop(settings.TestBaseUrl, "TestBaseUrl", MessageServiceRules::BaseUrlProblem(settings.TestBaseUrl));
    drop(settings.GamePath, "GamePath", MessageServiceRules::GamePathProblem(settings.GamePath));
}

// A player started on a local stand-in server (-local-services, a loopback address the player checked)
// sends the live services and the message service there; the bundle's other settings hold.
void PointAtLocalServices(ServiceSettingsData& data)
{
    const std::string address = OrvanEngine::LocalServices::Address();
    if (address.empty())
        return;
    const std::string base = "http://" + address;
    data.LiveApiUrl = base + "/";
    data.MessageHosts = {base + "/live", base + "/testing"};
    data.GameServer.LiveBaseUrl = base + "/msg/live/";
    data.GameServer.TestBaseUrl = base + "/msg/testing/";
}

void AdoptBackendSettings(BackendSettingsState& state, ServiceSettingsData data)
{
    DropBadMessageAddresses(data.GameServer);
    state.data = std::move(data);
    *state.defaultEnvironment = state.data.DefaultEnvironment;
    state.environments.clear();
    for (const BackendEnvironment& e : state.data.Environments)
        state.environments.push_back(std::make_shared<BackendEnvironment>(e));
    state.loaded = true;
}
BackendSettingsState& LoadedSettings()
{
    BackendSettingsState& state = SettingsState();
    if (state.loaded)
        return state;
    ServiceSettingsData data;
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = SoftCast<OrvanEngine::TextAsset>(ResourceUtil::LoadAny(BackendSettings::kResourcePath));
    if (!asset)
        LogWarning(std::string("Backend: the service settings '") + BackendSettings::kResourcePath + "' are not a resource of this build");
    else
    {
        const OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> bytes = asset->get_bytes();
        const std::string text = bytes.IsNullReference() ? std::string()
                                                         : std::string(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
        try
        {
            data = JsonRead<ServiceSettingsData>(text, true);
        }
        catch (const std::exception& e)
        {
            LogError(std::string("Backend: the service settings could not be read: ") + e.what());
        }
    }
    PointAtLocalServices(data);
    AdoptBackendSettings(state, std::move(data));
    return state;
}

Player* BackendPlayer()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player)
        ThrowNullReference(ApiContext::kNoPlayerText);
    return player;
}
} // namespace

const ServiceSettingsData& BackendSettings::Data() { return LoadedSettings().data; }
const std::shared_ptr<BackendEnvironment>& BackendSettings::DefaultEnvironment() { return LoadedSettings().defaultEnvironment; }
const std::vector<std::shared_ptr<BackendEnvironment>>& BackendSettings::Environments() { return LoadedSettings().environments; }
void BackendSettings::SetForTesting(const std::string& json)
{
    BackendSettingsState& state = SettingsState();
    if (json.empty())
    {
        state.loaded = false;
        return;
    }
    ServiceSettingsData data = JsonRead<ServiceSettingsData>(json, true);
    PointAtLocalServices(data);
    AdoptBackendSettings(state, std::move(data));
}

void EnvironmentSelector::Select(const Player& player)
{
    const ServiceSettingsData& data = BackendSettings::Data();
    if (AppSettings::IsLive)
    {
        Current = std::make_shared<BackendEnvironment>(BackendEnvironment{data.LiveEnvironment.Name, data.LiveEnvironment.Label, data.LiveApiUrl, ""});
    }
    else
    {
        const std::string& name = player.serverSettings.environment;
        if (name.empty())
            LogError(kNoNameText);
        else if (name == BackendSettings::DefaultEnvironment()->Name)
            Current = BackendSettings::DefaultEnvironment();
        else
        {
            Current = FindByName(name);
            if (!Current)
            {
                LogError(std::string(kNotFoundPrefix) + name + kNotFoundSuffix);
                LogError(kUnknownFallbackText);
                Current = BackendSettings::DefaultEnvironment();
            }
        }
    }
    if (Current)
        Log("Backend: environment " + Current->Name + " at " + Current->ApiUrl);
    else
        LogWarning(kNoEnvironmentText);
}

bool EnvironmentSelector::IsDefaultSelected() const { return !AppSettings::IsLive && Current && Current == BackendSettings::DefaultEnvironment(); }

std::shared_ptr<BackendEnvironment> EnvironmentSelector::FindByName(const std::string& name)
{
    for (const std::shared_ptr<BackendEnvironment>& e : BackendSettings::Environments())
        if (e->Name == name)
            return e;
    return nullptr;
}

std::string ApiContext::GetPlayerId() const { return ToText(BackendPlayer()->accountId); }
std::string ApiContext::GetPlayerKey() const { return ToText(BackendPlayer()->accountToken); }
std::string ApiContext::GetPlayerName() const { return ToText(BackendPlayer()->name); }
std::string ApiContext::GetBuildValue() const { return BuildConfig::VersionText; }
std::string ApiContext::GetEnvironmentUrl() const
{
    const std::shared_ptr<EnvironmentSelector>& selector = Registry::Environment();
    if (!selector || !selector->Current)
        ThrowNullReference(EnvironmentSelector::kNoEnvironmentText);
    return selector->Current->ApiUrl;
}
std::string ApiContext::GetApiBaseUrl() const
{
    const std::string& configured = Core::ServiceRegistry::get_Balance().ApiUrl;
    if (!configured.empty())
        return configured;
    return GetEnvironmentUrl() + BackendSettings::Data().ApiSuffix;
}
bool ApiContext::IsOnlineReady() const
{
    const OrvanEngine::Ref<PlayerSync> sync = Registry::PlayerSync();
    return sync && sync->get_IsActive();
}
} // namespace Game::App
