#pragma once
// The advertising mediation plugin's calls as the game makes them, with no
// advertisement network behind them: initialising records the key and the user,
// and no video is ever ready unless a test says so. Callbacks run on the thread
// that caused them (the game's main thread).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace admediation
{
// A callback's value dictionary (text keys, text values), in the plugin's order.
using Values = std::vector<std::pair<std::string, std::string>>;

enum class Callback : int32_t
{
    RewardedAvailabilityChanged = 0, // "available": "true" or "false"
    SecondAvailabilityChanged = 1,
    RewardedOpened = 2,
    RewardedClosed = 3,
    RewardedGranted = 4,             // "amount": the reward amount
    RewardedFailed = 5,              // "error": a description
};
inline constexpr int32_t kCallbackCount = 6;

class Mediation
{
public:
    using Handler = std::function<void(const Values&)>;

    static Mediation& Shared();

    void SetUserId(const std::string& userId) { m_UserId = userId; }
    const std::string& UserId() const { return m_UserId; }
    void Initialize(const std::string& appKey);
    bool IsInitialized() const { return m_Initialized; }
    const std::string& AppKey() const { return m_AppKey; }
    int32_t InitializeCount() const { return m_InitializeCount; }

    bool IsRewardedReady() const { return m_RewardedReady; }
    bool IsSecondReady() const { return m_SecondReady; }

    // Adds the handler unless the same token is already subscribed to the callback.
    void Subscribe(Callback callback, const void* token, Handler handler);
    void Unsubscribe(Callback callback, const void* token);
    size_t SubscriberCount(Callback callback) const;

    // What the advertisement network would do; tests only.
    void SetRewardedReady(bool ready);
    void SetSecondReady(bool ready);
    void Fire(Callback callback, const Values& values);
    // Nothing initialised, nothing ready, nobody subscribed.
    void Reset();

private:
    struct Subscriber
    {
        const void* token;
        Handler handler;
    };
    std::vector<Subscriber> m_Subscribers[kCallbackCount];
    std::string m_UserId;
    std::string m_AppKey;
    int32_t m_InitializeCount = 0;
    bool m_Initialized = false;
    bool m_RewardedReady = false;
    bool m_SecondReady = false;
};
} // namespace admediation
