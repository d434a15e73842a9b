// The marketing analytics: the dispatcher's order and stops, the two trackers
// against the recording kits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/MarketingKits.h"

namespace Game::test
{
namespace
{
using App::AnalyticsDispatcher;
using App::AnalyticsSettings;
using App::MilestoneKind;

// Checks which calls the analytics dispatcher passes on, in what order, and what the two marketing
// kits record of them. The recording tracker and the provider write into a log vector owned by the
// test, so one list shows the order across several of them. The fixture swaps in a fresh event hub
// and resets both shared kits before and after each test, because the dispatcher listens on the
// registry's hub and the kits are process-wide. A dispatcher has to be gone before the log its
// trackers point to.
struct RecordingTracker final : App::IAnalyticsTracker
{
    std::vector<std::string>* log;
    std::string name;
    RecordingTracker(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Purchase(const App::PurchaseRecord& r) override { log->push_back(name + " purchase " + r.ProductId); }
    void SetUserId(const std::string& id) override { log->push_back(name + " user " + id); }
    void Notice() override { log->push_back(name + " notice"); }
    void StartNotice() override { log->push_back(name + " started"); }
    void Milestone(MilestoneKind kind, const App::MilestoneValue&) override { log->push_back(name + " milestone " + App::MilestoneName(kind)); }
    void AddRequestFields(App::RequestFields& f) override { f[name] = "1"; }
    std::string Describe() const override { return name; }
};

// Answers with fixed values and logs each question before answering, so the log shows which
// providers were asked and where the asking stopped.
struct Provider final : App::IAttentionProvider
{
    std::vector<std::string>* log;
    std::string name;
    bool blocking, shows;
    int32_t pending;
    Provider(std::vector<std::string>* l, std::string n, bool b, bool s, int32_t p) : log(l), name(std::move(n)), blocking(b), shows(s), pending(p) {}
    bool IsBlocking() override { log->push_back(name + " blocking?"); return blocking; }
    int32_t GetPendingCount() override { log->push_back(name + " count?"); return pending; }
    bool ShowNext() override { log->push_back(name + " show?"); return shows; }
};

// Keeps the registry's hub aside and puts it back afterwards, so handlers added during a test
// never stay on the hub other tests use.
class MarketingAnalytics : public GameWorld
{
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        m_Hub = App::ServiceRegistry::Events();
        // The fresh hub has to be in place before a test makes its dispatcher, since the test
        // later raises events on whatever hub the registry holds.
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        OrvanEngine::AttributionKit::Shared().Reset();
        OrvanEngine::SocialKit::Shared().Reset();
    }
    void TearDown() override
    {
        App::ServiceRegistry::Events() = m_Hub;
        OrvanEngine::AttributionKit::Shared().Reset();
        OrvanEngine::SocialKit::Shared().Reset();
        GameWorld::TearDown();
    }
    // The flag decides how many trackers AddTrackers makes from these settings: one with false,
    // two with true.
    static AnalyticsSettings Settings(bool social)
    {
        AnalyticsSettings s;
        s.AttributionAppId = "app-7";
        s.AttributionKey = "k-secret";
        s.SocialEnabled = social;
        return s;
    }
    static const std::vector<std::string>& Attribution() { return OrvanEngine::AttributionKit::Shared().Calls(); }
    static const std::vector<std::string>& Social() { return OrvanEngine::SocialKit::Shared().Calls(); }

private:
    std::shared_ptr<App::AppEventHub> m_Hub;
};
} // namespace

// Every event reaches every tracker in the order added; the hub's session events are notices.
TEST_F(MarketingAnalytics, EventsReachEveryTrackerInOrder)
{
    std::vector<std::string> log;
    {
        // The inner block ends the dispatcher's life while the log still exists, so the raise
        // after it can show that no handler is left on the hub.
        AnalyticsDispatcher d;
        d.AddTracker(std::make_shared<RecordingTracker>(&log, "a"));
        d.AddTracker(std::make_shared<RecordingTracker>(&log, "b"));
        // A null tracker and, below, a null purchase are passed over: the expected log holds
        // nothing for either.
        d.AddTracker(nullptr);
        const App::PurchaseRecord record{"gems-5", "t-1", 1, 1.99f, "EUR"};
        d.TrackPurchase(&record);
        d.TrackPurchase(nullptr);
        d.SetUserId("acc-1");
        d.NotifyStarted();
        d.TrackMilestone(MilestoneKind::MatchPlayed, std::nullopt);
        App::RequestFields fields;
        d.AddRequestFields(fields);
        EXPECT_EQ(fields, (App::RequestFields{{"a", "1"}, {"b", "1"}}));
        // Both hub events arrive at the trackers as the same notice call, so the log ends with two
        // pairs of notices.
        App::ServiceRegistry::Events()->SessionStarted.Raise();
        App::ServiceRegistry::Events()->PlayerIdentified.Raise();
        EXPECT_EQ(log, (std::vector<std::string>{"a purchase gems-5", "b purchase gems-5", "a user acc-1", "b user acc-1", "a started", "b started",
                                                 "a milestone MatchPlayed", "b milestone MatchPlayed", "a notice", "b notice", "a notice", "b notice"}));
    }
    log.clear();
    App::ServiceRegistry::Events()->SessionStarted.Raise();
    EXPECT_TRUE(log.empty()) << "a dispatcher gone is off the hub";
}

// The attribution kit starts once, at the first user id, and never records the key; each id is a launch.
TEST_F(MarketingAnalytics, TheAttributionKitStartsAtTheFirstUserIdOnly)
{
    AnalyticsDispatcher d;
    d.AddTrackers(Settings(false));
    ASSERT_EQ(d.Trackers().size(), 1u) << "without the social kit only attribution";
    const App::PurchaseRecord record{"gems-5", "t-1", 2, 1.99f, "EUR"};
    // These two calls come before any user id. They are dropped and not queued: the full list
    // checked further down has no purchase or match ahead of the launches.
    d.TrackPurchase(&record);
    d.TrackMilestone(MilestoneKind::MatchPlayed, std::string("orvan"));
    EXPECT_TRUE(Attribution().empty()) << "nothing before the kit started";
    ::testing::internal::CaptureStderr();
    // Only the first SetUserId is captured, the call that starts the kit and logs that a user was
    // set.
    d.SetUserId("acc-1");
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.find("acc-1"), std::string::npos) << "the user id never reaches the log";
    EXPECT_NE(logged.find("user set"), std::string::npos) << logged;
    // A second id adds one more launch and nothing else. The set-up calls and the user line with
    // acc-1 appear once in the expected list.
    d.SetUserId("acc-2");
    d.TrackMilestone(MilestoneKind::MatchPlayed, std::string("orvan"));
    d.TrackMilestone(MilestoneKind::MatchPlayed, std::nullopt);
    // A finished tutorial, even with a value, leaves no event in the attribution kit.
    d.TrackMilestone(MilestoneKind::TutorialDone, std::string("x"));
    d.TrackPurchase(&record);
    // An empty order id and an empty currency are left out of the event instead of being sent as
    // empty fields.
    const App::PurchaseRecord bare{"gems-6", "", 1, 4.99f, ""};
    d.TrackPurchase(&bare);
    // The price goes out as it stands beside the quantity: two pieces at 1.99 give af_revenue=1.99
    // and not 3.98. The fields of an event are listed in alphabetical order.
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"debug off", "key set", "user acc-1", "app id app-7", "callbacks", "launch", "launch",
                                                       "event af_match af_content_id=orvan,af_content_type=match",
                                                       "event af_match af_content_type=match",
                                                       "event af_purchase af_content_id=gems-5,af_currency=EUR,af_order_id=t-1,af_quantity=2,af_revenue=1.99",
                                                       "event af_purchase af_content_id=gems-6,af_quantity=1,af_revenue=4.99"}));
    for (const std::string& call : Attribution())
        EXPECT_EQ(call.find("k-secret"), std::string::npos) << call;
    // A long session keeps only the latest calls.
    for (int i = 0; i < 1000; ++i)
        d.TrackMilestone(MilestoneKind::MatchPlayed, std::nullopt);
    // After a thousand milestones this purchase must be the last call kept, which shows that the
    // oldest calls are the ones discarded.
    d.TrackPurchase(&record);
    EXPECT_LE(Attribution().size(), 256u);
    EXPECT_EQ(Attribution().back(), "event af_purchase af_content_id=gems-5,af_currency=EUR,af_order_id=t-1,af_quantity=2,af_revenue=1.99");
}

TEST_F(MarketingAnalytics, TheSocialTrackerNamesEachMilestone)
{
    AnalyticsDispatcher d;
    d.AddTrackers(Settings(true));
    ASSERT_EQ(d.Trackers().size(), 2u);
    // The values of TutorialDone and MatchPlayed do not reach the social kit's events. Only
    // FirstSession carries its value, and only when one is given.
    d.TrackMilestone(MilestoneKind::TutorialDone, std::string("x"));
    d.TrackMilestone(MilestoneKind::MatchPlayed, std::string("orvan"));
    d.TrackMilestone(MilestoneKind::FirstSession, std::string("3"));
    d.TrackMilestone(MilestoneKind::FirstSession, std::nullopt);
    const App::PurchaseRecord record{"gems-5", "t-1", 2, 1.99f, "EUR"};
    d.TrackPurchase(&record);
    EXPECT_EQ(Social(), (std::vector<std::string>{"event TutorialDone", "event match_played", "event first_session value=3", "event first_session",
                                                  "purchase 1.99 EUR"}));
    // No user id is set in this test, so the attribution tracker that sits beside the social one
    // has nothing started to write to.
    EXPECT_TRUE(Attribution().empty()) << "kind 2 and the rest never reach an unstarted attribution kit";
}

// Blocking and showing stop at the first provider that answers true; the count asks every one.
TEST_F(MarketingAnalytics, AttentionProvidersAreAskedInOrderUntilOneAnswers)
{
    std::vector<std::string> log;
    AnalyticsDispatcher d;
    // Without providers nothing blocks, nothing is pending and nothing is shown.
    EXPECT_FALSE(d.AnyBlocking());
    EXPECT_EQ(d.PendingCount(), 0);
    EXPECT_FALSE(d.ShowNextPending());
    const auto first = std::make_shared<Provider>(&log, "p1", false, false, 2);
    d.AddAttentionProvider(first);
    // Adding the same provider again has no effect. Otherwise p1 would be logged twice per
    // question and the count would be 7.
    d.AddAttentionProvider(first);
    d.AddAttentionProvider(std::make_shared<Provider>(&log, "p2", true, true, 3));
    d.AddAttentionProvider(std::make_shared<Provider>(&log, "p3", true, true, -4));
    EXPECT_TRUE(d.AnyBlocking());
    // 2 from p1, 3 from p2 and the -4 of p3 taken as 0 give 5.
    EXPECT_EQ(d.PendingCount(), 5) << "a negative count adds nothing";
    EXPECT_TRUE(d.ShowNextPending());
    // p3 is asked only for its count, because p2 already answered true to the other two questions.
    EXPECT_EQ(log, (std::vector<std::string>{"p1 blocking?", "p2 blocking?", "p1 count?", "p2 count?", "p3 count?", "p1 show?", "p2 show?"}));
    d.AddAttentionProvider(std::make_shared<Provider>(&log, "big", false, false, INT32_MAX));
    // 5 plus INT32_MAX does not fit an int32, so the sum has to stop at the largest value and not
    // wrap to a negative one.
    EXPECT_EQ(d.PendingCount(), INT32_MAX) << "the sum saturates";
}
} // namespace Game::test
