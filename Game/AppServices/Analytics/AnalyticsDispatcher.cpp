/*
 * Fans each business event out to the registered trackers and turns it into calls on the
 * attribution and social kits. AddTrackers builds the trackers from the build settings; after
 * that, each dispatcher call walks the list in order, and each tracker decides what it sends or
 * ignores. The attribution tracker stays silent until a user id has reached it through SetUserId,
 * so that call has to come before the purchases and milestones it should send. The attention
 * providers form a separate list, polled for blocking state, pending counts and the next item to
 * show.
 */
#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"

#include <cmath>
#include <cstdio>

#include <algorithm>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/GameLog.h"
#include "Game/CoreServices/AppServices.h"
#include "ScriptApi/MarketingKits.h"

namespace Game::App
{
// The returned text is a literal, so callers need not free it. SocialEventsTracker sends it as the
// event name for kinds without a constant of their own, so changing a name here changes what that
// kit receives.
const char* MilestoneName(MilestoneKind kind)
{
    switch (kind)
    {
    case MilestoneKind::FirstSession: return "FirstSession";
    case MilestoneKind::MatchPlayed: return "MatchPlayed";
    case MilestoneKind::TutorialDone: return "TutorialDone";
    case MilestoneKind::AccountLinked: return "AccountLinked";
    }
    return "Unknown";
}

// The values are copied, so trackers built from the result do not see later changes to the
// settings data.
AnalyticsSettings AnalyticsSettings::FromBuild()
{
    const ServiceSettingsData& data = BackendSettings::Data();
    AnalyticsSettings s;
    s.KitDebugLogging = data.KitDebugLogging;
    s.AttributionKey = data.AttributionKey;
    s.AttributionAppId = data.AttributionAppId;
    s.SocialEnabled = data.SocialEnabled;
    return s;
}

// ---- attribution -----------------------------------------------------------------

void AttributionTracker::EnsureStarted(const std::string& userId)
{
    if (m_Started)
        return;
    OrvanEngine::AttributionKit& kit = OrvanEngine::AttributionKit::Shared();
    kit.SetDebug(m_Settings.KitDebugLogging);
    kit.SetDevKey(m_Settings.AttributionKey);
    kit.SetCustomerUserId(userId);
    kit.SetAppId(m_Settings.AttributionAppId);
    kit.InstallConversionDataCallbacks();
    m_Started = true;
}

// The kit is set up before the launch is tracked. Setup happens only once, but each call here
// tracks a launch.
void AttributionTracker::SetUserId(const std::string& id)
{
    EnsureStarted(id);
    OrvanEngine::AttributionKit::Shared().TrackAppLaunch();
}

void AttributionTracker::Milestone(MilestoneKind kind, const MilestoneValue& value)
{
    // Events that come before the kit is set up are dropped, not queued. Other milestone kinds are
    // not sent to this kit at all.
    if (!m_Started || kind != MilestoneKind::MatchPlayed)
        return;
    std::map<std::string, std::string> values{{"af_content_type", "match"}};
    if (value)
        values["af_content_id"] = *value;
    OrvanEngine::AttributionKit::Shared().TrackRichEvent(kMatchEvent, values);
}

void AttributionTracker::Purchase(const PurchaseRecord& record)
{
    if (!m_Started)
        return;
    // The price is the revenue the attribution side counts; empty fields are left out rather than sent blank.
    char revenue[32];
    // A price of 4.99 becomes the text 4.99, and a NaN or infinite one becomes 0.00, so the
    // revenue field is always a plain number.
    std::snprintf(revenue, sizeof(revenue), "%.2f", std::isfinite(record.Price) ? static_cast<double>(record.Price) : 0.0);
    std::map<std::string, std::string> values{{"af_quantity", std::to_string(record.Quantity)}, {"af_content_id", record.ProductId}, {"af_revenue", revenue}};
    if (!record.TransactionId.empty())
        values["af_order_id"] = record.TransactionId;
    if (!record.Currency.empty())
        values["af_currency"] = record.Currency;
    OrvanEngine::AttributionKit::Shared().TrackRichEvent(kPurchaseEvent, values);
}

// ---- social ----------------------------------------------------------------------

void SocialEventsTracker::Purchase(const PurchaseRecord& record) { OrvanEngine::SocialKit::Shared().LogPurchase(record.Price, record.Currency); }

// The value is passed on only for FirstSession, and only when there is one; the other kinds go out
// with no parameters.
void SocialEventsTracker::Milestone(MilestoneKind kind, const MilestoneValue& value)
{
    OrvanEngine::SocialKit& kit = OrvanEngine::SocialKit::Shared();
    if (kind == MilestoneKind::MatchPlayed)
        kit.LogAppEvent(kMatchEvent, {});
    else if (kind == MilestoneKind::FirstSession)
    {
        std::map<std::string, std::string> parameters;
        if (value)
            parameters["value"] = *value;
        kit.LogAppEvent(kFirstSessionEvent, parameters);
    }
    else
        kit.LogAppEvent(MilestoneName(kind), {});
}

// ---- dispatcher ------------------------------------------------------------------

AnalyticsDispatcher::AnalyticsDispatcher()
{
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
    {
        // The hub gets a bare pointer to this object and does not keep it alive, so the destructor
        // has to take both handlers off again. Copying is disabled for the same reason: a copy
        // would not be the object the hub calls.
        hub->SessionStarted += Delegate<void()>::BindRaw<&AnalyticsDispatcher::NotifyOther>(this);
        hub->PlayerIdentified += Delegate<void()>::BindRaw<&AnalyticsDispatcher::NotifyOther>(this);
        m_Subscribed = true;
    }
}

AnalyticsDispatcher::~AnalyticsDispatcher() { Unsubscribe(); }

void AnalyticsDispatcher::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    // Cleared first, so a second call does nothing. The delegates below must name the same method
    // and object as those in the constructor in order to match them.
    m_Subscribed = false;
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
    {
        hub->SessionStarted -= Delegate<void()>::BindRaw<&AnalyticsDispatcher::NotifyOther>(this);
        hub->PlayerIdentified -= Delegate<void()>::BindRaw<&AnalyticsDispatcher::NotifyOther>(this);
    }
}

void AnalyticsDispatcher::AddTracker(std::shared_ptr<IAnalyticsTracker> tracker)
{
    if (!tracker)
        return;
    if (KitDebugLogging)
        Log("Analytics: tracker added " + tracker->Describe());
    m_Trackers.push_back(std::move(tracker));
}

void AnalyticsDispatcher::AddTrackers(const AnalyticsSettings& settings)
{
    // Set ahead of the AddTracker calls, which read the flag to decide whether to log each
    // tracker.
    KitDebugLogging = settings.KitDebugLogging;
    AddTracker(std::make_shared<AttributionTracker>(settings));
    if (settings.SocialEnabled)
        AddTracker(std::make_shared<SocialEventsTracker>());
}

// Each walk goes over a copy: a tracker may add another while it is called.
void AnalyticsDispatcher::TrackPurchase(const PurchaseRecord* record)
{
    // Logged before the null test, so a call without a record still leaves a line but reaches no
    // tracker.
    Log("Analytics: a purchase");
    if (!record)
        return;
    for (const std::shared_ptr<IAnalyticsTracker>& t : std::vector(m_Trackers))
        t->Purchase(*record);
}

void AnalyticsDispatcher::SetUserId(const std::string& id)
{
    if (KitDebugLogging)
        Log("Analytics: user id " + id);
    for (const std::shared_ptr<IAnalyticsTracker>& t : std::vector(m_Trackers))
        t->SetUserId(id);
}

void AnalyticsDispatcher::SetUserIdFromContext()
{
    const std::shared_ptr<ApiContext>& api = Registry::Api();
    // Without a request context the trackers are given an empty id.
    SetUserId(api ? api->GetPlayerId() : std::string());
}

void AnalyticsDispatcher::NotifyOther()
{
    for (const std::shared_ptr<IAnalyticsTracker>& t : std::vector(m_Trackers))
        t->Notice();
}

void AnalyticsDispatcher::NotifyStarted()
{
    for (const std::shared_ptr<IAnalyticsTracker>& t : std::vector(m_Trackers))
        t->StartNotice();
}

void AnalyticsDispatcher::TrackMilestone(MilestoneKind kind, const MilestoneValue& value)
{
    for (const std::shared_ptr<IAnalyticsTracker>& t : std::vector(m_Trackers))
        t->Milestone(kind, value);
}

void AnalyticsDispatcher::AddRequestFields(RequestFields& fields)
{
    for (const std::shared_ptr<IAnalyticsTracker>& t : std::vector(m_Trackers))
        t->AddRequestFields(fields);
}

void AnalyticsDispatcher::AddProperties(RequestFields& properties) const
{
    std::string trackers;
    // Names are joined by commas with none in front, as in AttributionTracker,SocialEventsTracker.
    // With no trackers the property is left out, while kit_debug is written either way.
    for (const std::shared_ptr<IAnalyticsTracker>& t : m_Trackers)
        trackers += (trackers.empty() ? "" : ",") + t->Describe();
    if (!trackers.empty())
        properties["trackers"] = trackers;
    properties["kit_debug"] = KitDebugLogging ? "true" : "false";
}

void AnalyticsDispatcher::AddAttentionProvider(const std::shared_ptr<IAttentionProvider>& provider)
{
    // A provider is kept once however often it is added; a second entry would count its items
    // twice in PendingCount.
    if (provider && std::find(m_Providers.begin(), m_Providers.end(), provider) == m_Providers.end())
        m_Providers.push_back(provider);
}

bool AnalyticsDispatcher::AnyBlocking() const
{
    for (const std::shared_ptr<IAttentionProvider>& p : std::vector(m_Providers))
        if (p->IsBlocking())
            return true;
    return false;
}

int32_t AnalyticsDispatcher::PendingCount() const
{
    // Counts of 3, -1 and 4 give 7, as a negative count is taken as 0 and cannot hide another
    // provider's items. The 64-bit sum leaves room to cap the result at INT32_MAX instead of
    // overflowing.
    int64_t sum = 0;
    for (const std::shared_ptr<IAttentionProvider>& p : std::vector(m_Providers))
        sum += std::max<int32_t>(0, p->GetPendingCount());
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// Asks the providers in the order they were added and stops at the first that shows something, so
// one call brings up one provider's item at most.
bool AnalyticsDispatcher::ShowNextPending() const
{
    for (const std::shared_ptr<IAttentionProvider>& p : std::vector(m_Providers))
        if (p->ShowNext())
            return true;
    return false;
}
} // namespace Game::App
