#pragma once
// Asks the game server for a newer configuration than the current one. A
// fetched copy passes the same checks as the stored one before it is made
// current and stored; one that fails is refused with a warning.
#include <cstdint>
#include <string>

#include "Game/Base/Json.h"
#include "Game/Config/GameConfig.h"
#include "ScriptApi/Coroutine.h"

namespace Game::App
{
struct ConfigResponse
{
    int32_t Status = 0;
    NullableText Message;
    std::shared_ptr<GameConfig> Config;
    static void Describe(JsonFields<ConfigResponse>& f) { f("Status", &ConfigResponse::Status)("Message", &ConfigResponse::Message)("Config", &ConfigResponse::Config); }
};

struct ConfigRefresh
{
    static constexpr const char* kPathStart = "config/";
    static constexpr const char* kSection = "Balance";
    static constexpr const char* kSeparator = "/";
    static constexpr const char* kDefaultNotice = "The game's server has news for you.";
    // config/Balance/<built-in version>/<current version>
    static std::string RefreshPath();
    static OrvanEngine::Enumerator CreateRefreshRoutine();
    // What a response changes: the problems of a refused copy, else empty.
    static std::string Apply(const ConfigResponse& response);
    // Refreshes that made a fetched copy current, this run.
    static int32_t& Applied();
};
} // namespace Game::App
