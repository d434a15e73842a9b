#pragma once
// The backend environments the game can talk to, the app services' timing
// values, and the context every backend request reads (the player's account,
// the environment's address). The addresses are settings of the build: they
// come from the resource Config/ServiceSettings, read once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"

namespace Game
{
class Player;
}

namespace Game::App
{
struct BackendEnvironment
{
    std::string Name;
    std::string Label;
    std::string ApiUrl;
    std::string Extra;
    static void Describe(JsonFields<BackendEnvironment>& f)
    {
        f("Name", &BackendEnvironment::Name)("Label", &BackendEnvironment::Label)("ApiUrl", &BackendEnvironment::ApiUrl)("Extra", &BackendEnvironment::Extra);
    }
};

// The game-server message service's own addresses: a base for live builds and one for testing
// builds, and the game's segment below either. Empty base: the service sits under the backend's.
struct MessageServiceSettings
{
    std::string LiveBaseUrl;
    std::string TestBaseUrl;
    std::string GamePath;
    static void Describe(JsonFields<MessageServiceSettings>& f)
    {
        f("LiveBaseUrl", &MessageServiceSettings::LiveBaseUrl)("TestBaseUrl", &MessageServiceSettings::TestBaseUrl)("GamePath", &MessageServiceSettings::GamePath);
    }
};

// The build's settings of the app services, as the resource holds them.
struct ServiceSettingsData
{
    std::string LiveApiUrl;
    BackendEnvironment LiveEnvironment;
    std::string ApiSuffix;
    BackendEnvironment DefaultEnvironment;
    std::vector<BackendEnvironment> Environments;
    // The message service's hosts, with scheme.
    std::vector<std::string> MessageHosts;
    MessageServiceSettings GameServer;
    std::string AttributionAppId;
    std::string MatchName;
    bool UseServerTime = false;
    // The analytics batches' route below the API base; empty: no reporting.
    std::string EventsRoute;
    // The ad mediation's application keys, live and test builds; empty: the built-in placeholders.
    std::string VideoLiveKey;
    std::string VideoTestKey;
    // The marketing kits: their debug output, the attribution key (from the build's
    // environment, never in the source: empty in the sample) and whether the social kit is in.
    bool KitDebugLogging = false;
    std::string AttributionKey;
    bool SocialEnabled = false;
    static void Describe(JsonFields<ServiceSettingsData>& f)
    {
        f("EventsRoute", &ServiceSettingsData::EventsRoute)("VideoLiveKey", &ServiceSettingsData::VideoLiveKey)("VideoTestKey", &ServiceSettingsData::VideoTestKey);
        f("LiveApiUrl", &ServiceSettingsData::LiveApiUrl)("LiveEnvironment", &ServiceSettingsData::LiveEnvironment)(
            "ApiSuffix", &ServiceSettingsData::ApiSuffix)("DefaultEnvironment", &ServiceSettingsData::DefaultEnvironment)(
            "Environments", &ServiceSettingsData::Environments)("MessageHosts", &ServiceSettingsData::MessageHosts)(
            "AttributionAppId", &ServiceSettingsData::AttributionAppId)("MatchName", &ServiceSettingsData::MatchName)(
            "UseServerTime", &ServiceSettingsData::UseServerTime);
        f("GameServer", &ServiceSettingsData::GameServer);
        f("KitDebugLogging", &ServiceSettingsData::KitDebugLogging)("AttributionKey", &ServiceSettingsData::AttributionKey)(
            "SocialEnabled", &ServiceSettingsData::SocialEnabled);
    }
};

struct BackendSettings
{
    static constexpr const char* kResourcePath = "Config/ServiceSettings";
    static constexpr int32_t LargestCount = 100;
    static constexpr int32_t Interval = 30;
    static constexpr int32_t ShortWaitSeconds = 3;
    static constexpr int32_t LongWaitSeconds = 30;
    static constexpr int32_t RankingRefreshSeconds = 240;
    static constexpr int32_t GlobalRefreshSeconds = 540;
    static constexpr int32_t CatalogExchangeDelaySeconds = 47;

    // The build's settings: the resource's on first use (none: all empty, which
    // logs a warning once). The default environment is one object for the run,
    // so that a selection of it can be told by identity.
    static const ServiceSettingsData& Data();
    static const std::shared_ptr<BackendEnvironment>& DefaultEnvironment();
    static const std::vector<std::shared_ptr<BackendEnvironment>>& Environments();
    static bool get_UseServerTime() { return Data().UseServerTime; }
    // Tests: the settings from this text (empty: read the resource again). Checked as the resource is.
    static void SetForTesting(const std::string& json);
};

class EnvironmentSelector
{
public:
    static constexpr const char* kNoNameText = "Backend: the player's settings name no environment";
    static constexpr const char* kNotFoundPrefix = "Backend: no environment named '";
    static constexpr const char* kNotFoundSuffix = "'";
    static constexpr const char* kUnknownFallbackText = "Backend: the stored environment is unknown; the default is used";
    static constexpr const char* kNoEnvironmentText = "Backend: no environment is selected";

    // Outside live builds a stored name not in the table selects the default
    // (with an error line): the server can store any name, and without an
    // environment every request would fail.
    void Select(const Player& player);
    void ResetToDefault() { Current = BackendSettings::DefaultEnvironment(); }
    bool IsDefaultSelected() const;
    bool HasEnvironment() const { return static_cast<bool>(Current); }
    static std::shared_ptr<BackendEnvironment> FindByName(const std::string& name);
    static const std::vector<std::shared_ptr<BackendEnvironment>>& GetAll() { return BackendSettings::Environments(); }

    std::shared_ptr<BackendEnvironment> Current;
};

// What every backend request needs to know.
class ApiContext
{
public:
    static constexpr const char* kNoPlayerText = "Backend: there is no player";
    std::string GetPlayerId() const;
    std::string GetPlayerKey() const;
    std::string GetPlayerName() const;
    std::string GetBuildValue() const;
    // The null-reference error without an environment.
    std::string GetEnvironmentUrl() const;
    std::string GetApiBaseUrl() const;
    bool IsOnlineReady() const;
};
} // namespace Game::App
