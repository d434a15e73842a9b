#pragma once
// The app services' one entry point for marketing analytics: business events
// (the start, the user id once known, milestones, purchases) go to every
// tracker in the order they were added. Beside them it keeps the attention
// providers the main screen asks whether something waits for the player.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Game::App
{
struct PurchaseRecord
{
    std::string ProductId;
    std::string TransactionId;
    int32_t Quantity = 0;
    float Price = 0;
    std::string Currency;
};

enum class MilestoneKind : int32_t
{
    FirstSession = 0,
    MatchPlayed = 1,
    TutorialDone = 2,
    AccountLinked = 3,
};
const char* MilestoneName(MilestoneKind kind);

// A milestone's value: none, or its text form.
using MilestoneValue = std::optional<std::string>;
using RequestFields = std::map<std::string, std::string>;

class IAnalyticsTracker
{
public:
    virtual ~IAnalyticsTracker() = default;
    virtual void Purchase(const PurchaseRecord& record) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void Notice() = 0;
    virtual void StartNotice() = 0;
    virtual void Milestone(MilestoneKind kind, const MilestoneValue& value) = 0;
    virtual void AddRequestFields(RequestFields& fields) = 0;
    virtual std::string Describe() const = 0;
};

class IAttentionProvider
{
public:
    virtual ~IAttentionProvider() = default;
    virtual bool IsBlocking() = 0;
    virtual int32_t GetPendingCount() = 0;
    // Shows the provider's next item; whether it did.
    virtual bool ShowNext() = 0;
};

// The build's settings the trackers read.
struct AnalyticsSettings
{
    bool KitDebugLogging = false;
    std::string AttributionKey;
    std::string AttributionAppId;
    bool SocialEnabled = false;
    // From the service settings resource.
    static AnalyticsSettings FromBuild();
};

class AttributionTracker final : public IAnalyticsTracker
{
public:
    static constexpr const char* kMatchEvent = "af_match";
    static constexpr const char* kPurchaseEvent = "af_purchase";
    explicit AttributionTracker(AnalyticsSettings settings) : m_Settings(std::move(settings)) {}
    void Purchase(const PurchaseRecord& record) override;
    void SetUserId(const std::string& id) override;
    void Notice() override {}
    void StartNotice() override {}
    void Milestone(MilestoneKind kind, const MilestoneValue& value) override;
    void AddRequestFields(RequestFields&) override {}
    std::string Describe() const override { return "AttributionTracker"; }
    bool Started() const { return m_Started; }
    // The kit set up once, at the first user id.
    void EnsureStarted(const std::string& userId);

private:
    AnalyticsSettings m_Settings;
    bool m_Started = false;
};

class SocialEventsTracker final : public IAnalyticsTracker
{
public:
    static constexpr const char* kMatchEvent = "match_played";
    static constexpr const char* kFirstSessionEvent = "first_session";
    void Purchase(const PurchaseRecord& record) override;
    void SetUserId(const std::string&) override {}
    void Notice() override {}
    void StartNotice() override {}
    void Milestone(MilestoneKind kind, const MilestoneValue& value) override;
    void AddRequestFields(RequestFields&) override {}
    std::string Describe() const override { return "SocialEventsTracker"; }
};

class AnalyticsDispatcher
{
public:
    // Its own handler joins the hub's session events.
    AnalyticsDispatcher();
    ~AnalyticsDispatcher();
    AnalyticsDispatcher(const AnalyticsDispatcher&) = delete;
    AnalyticsDispatcher& operator=(const AnalyticsDispatcher&) = delete;

    void AddTracker(std::shared_ptr<IAnalyticsTracker> tracker);
    // The attribution tracker, and the social one when the build has the social kit.
    void AddTrackers(const AnalyticsSettings& settings);
    void TrackPurchase(const PurchaseRecord* record);
    void SetUserId(const std::string& id);
    void SetUserIdFromContext();
    void NotifyOther();
    void NotifyStarted();
    void TrackMilestone(MilestoneKind kind, const MilestoneValue& value);
    void AddRequestFields(RequestFields& fields);
    // The user properties the trackers report: which trackers run and whether the kit logs.
    void AddProperties(RequestFields& properties) const;

    void AddAttentionProvider(const std::shared_ptr<IAttentionProvider>& provider);
    bool AnyBlocking() const;
    int32_t PendingCount() const;
    bool ShowNextPending() const;

    const std::vector<std::shared_ptr<IAnalyticsTracker>>& Trackers() const { return m_Trackers; }
    bool KitDebugLogging = false;

private:
    void Unsubscribe();
    std::vector<std::shared_ptr<IAttentionProvider>> m_Providers;
    std::vector<std::shared_ptr<IAnalyticsTracker>> m_Trackers;
    bool m_Subscribed = false;
};
} // namespace Game::App
