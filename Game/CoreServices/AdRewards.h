#pragma once
// The game's side of rewarded advertisements: whether they can be shown, the
// plugin initialised once the player is known, and the player's daily counts of
// watched advertisements of four kinds, reset once a day has passed.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "ScriptApi/AdMediation.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
// An online operation's result (the online operations fill in the rest): a
// rewarded view carries its request as extra data.
class AdViewRequest : public OrvanEngine::ScriptObject
{
public:
    int32_t Kind = 0;
};
// The rewarded-video operation's outcome: an identifier from a class-wide
// counter (the first is 0), success, the rewarded amount (-1 in error
// results), the reward's name or a failure text, the error code (0 none, 1
// the video service not ready, 2 offline) and the caller's data. Code and
// ExtraData are the success code (1 or 0) and the data as the view counter reads them.
class OperationResult
{
public:
    OperationResult() : Id(NextId()++) {}
    OperationResult(bool success, int32_t errorCode) : Id(NextId()++), Success(success), Amount(-1), ErrorCode(errorCode), Code(success ? 1 : 0) {}
    OperationResult(bool success, int32_t amount, std::optional<std::string> payload, OrvanEngine::Ref<OrvanEngine::ScriptObject> data)
        : Id(NextId()++), Success(success), Amount(amount), Payload(std::move(payload)), Data(data), Code(success ? 1 : 0), ExtraData(std::move(data))
    {
    }
    int32_t Id;
    bool Success = false;
    int32_t Amount = 0;
    std::optional<std::string> Payload;
    int32_t ErrorCode = 0;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Data;
    int32_t Code = 0;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> ExtraData;
    // The next identifier (tests set it back to 0).
    static int32_t& NextId()
    {
        static int32_t next = 0;
        return next;
    }
};
} // namespace Game

namespace Game
{
class Player;
}

namespace Game::Core
{
// The reachability singleton's side of the plugin: initialised once a run, and
// the two readiness flags the plugin's callbacks keep current.
class AdReachability
{
public:
    static AdReachability& Instance();
    bool get_IsInitialized() const { return m_Initialized; }
    // Nothing for an empty user; the plugin is initialised once a run.
    void Initialize(const std::string& appKey, const std::string& userId);
    bool RewardedReady = false;
    bool SecondReady = false;
    // Subscribes the availability callbacks (once per plugin: repeats add nothing).
    void Listen();
    // Not initialised, nothing ready (tests).
    void Reset()
    {
        m_Initialized = false;
        RewardedReady = SecondReady = false;
    }

private:
    bool m_Initialized = false;
};

class AdRewards : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int64_t kDaySeconds = 86400;
    static constexpr int32_t kPhone = 8, kAndroid = 11;
    static inline const std::string PlacementA = "rewarded-main";
    static inline const std::string PlacementB = "rewarded-offer";
    static inline const std::string TestAppKey = "test-app-key";
    static inline const std::string LiveAppKey = "live-app-key";

    static bool IsMobilePlatform();
    static bool IsInitialized();
    // Not off the phones, before the session is synchronised or without a connection.
    static bool IsRewardedReady();
    static bool IsSecondReady();
    static std::string GetAppKey();
    // The start of the current day (midnight UTC of the server-adjusted time).
    static void SetDayStart(Player& player);
    static void ResetDayStart();

    void OnEnable();
    void OnDisable();
    void InitializeAds();
    // Kinds 1 to 4 count a view (3 and 4 only in an active mode run); code 0 counts nothing.
    void CountRewardedView(OperationResult* result);
    // After more than a day (86401 s and on) kinds 1, 3 and 4 go back to 0 and the day moves on.
    void CheckDailyReset(int64_t seconds);
};

// The plugin's callbacks the game listens to (doing nothing with them), and the
// helpers that read integers from their value dictionaries.
class AdPluginListener
{
public:
    static constexpr const char* kAmountKey = "amount";
    AdPluginListener();
    ~AdPluginListener();
    AdPluginListener(const AdPluginListener&) = delete;
    AdPluginListener& operator=(const AdPluginListener&) = delete;
    static bool TryGetInt(const admediation::Values& values, const std::string& key, int32_t& value);
    static bool HasPositiveAmount(const admediation::Values& values);
    int32_t GetAmount() const;
    admediation::Values Values;
};
} // namespace Game::Core
