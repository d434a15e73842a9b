// The game's own rating question: when the fallback policy asks, what each answer
// stores in the player record, never again after an answer until a newer app,
// and the rating content's answers.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Online/AnalyticsController.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "ScriptApi/GameObject.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Screens/Settings/RatingMenu.h"
#include "Game/Utilities/SmallComponents.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using Ui::RatingPrompt;
using Ui::RatingPromptFallback;

// Exercises the rating question from version parsing to the saved record. Several cases drive a
// RatingPromptFallback directly: the game-ready signal prepares the player's record, ShouldShow
// reads it against the clock, and OnResult writes the answer or the next time back. Clock and app
// version are functions that read fixture fields, so a test moves time or updates the app by
// assigning now or version. The remaining cases go through RatingPrompt, the last one together
// with the menu, the save files and the store link.
TEST(RatingVersions, OnlyDottedNumbersOfTwoToFourPartsAreVersions)
{
    struct Case
    {
        const char* text;
        std::optional<std::array<int64_t, 4>> version;
    };
    // Parts that are left out read as zero, so "10.3" becomes {10, 3, 0, 0}; a text that breaks
    // the form gives no version at all, not a partial one.
    const Case cases[] = {
        {"1.0", std::array<int64_t, 4>{1, 0, 0, 0}},
        {"10.3", std::array<int64_t, 4>{10, 3, 0, 0}},
        {"1.2.3.4", std::array<int64_t, 4>{1, 2, 3, 4}},
        {"1", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.", std::nullopt},
        {"1.-2", std::nullopt},
        {"v1.2", std::nullopt},
        {"1.2 ", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999.1", std::nullopt},   // past int64: no wrapped number
    };
    for (const Case& c : cases)
        EXPECT_EQ(RatingPromptFallback::ParseVersion(c.text), c.version) << c.text;
}

struct RatingWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    std::shared_ptr<GameSignalHub> events = std::make_shared<GameSignalHub>();
    RatingPromptFallback policy;
    int64_t now = 1000;
    std::string version = "1.2.0";

    void SetUp() override
    {
        GameWorld::SetUp();
        // The two delays differ so that the stored next time shows which of them was applied.
        config->Balance.RatingFirstDelay = 100;
        config->Balance.RatingRepeatDelay = 500;
        ConfigProvider::Current().SetConfig(config);
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(events);
        // Both functions capture the fixture, so TearDown has to clear them before it is
        // destroyed.
        RatingPromptFallback::Now() = [this] { return now; };
        RatingPromptFallback::AppVersion() = [this] { return version; };
        policy.Initialize();
    }
    void TearDown() override
    {
        // Runs while the event hub and the player are still registered. The last case has already
        // shut the policy down by then, so a second call has to be harmless.
        policy.Shutdown();
        RatingPromptFallback::Now() = nullptr;
        RatingPromptFallback::AppVersion() = nullptr;
        ServiceRegistry::ClearServices();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    void Ready() { events->RaiseGameReady(); }
};

TEST_F(RatingWorld, AFreshRecordAsksAtOnceAndLaterWaitsTheFirstThenTheRepeatDelay)
{
    EXPECT_FALSE(policy.ShouldShow(0)) << "no record before the game is ready";
    Ready();
    EXPECT_EQ(player().ratingAppVersion, std::optional<std::string>("1.2.0"));
    // The smallest possible time lies behind any clock value, which is what lets a fresh record
    // ask at once.
    EXPECT_EQ(player().ratingNextTime, std::numeric_limits<int64_t>::min());
    EXPECT_TRUE(policy.ShouldShow(1));
    policy.OnResult(RatingPrompt::kResultLater);
    EXPECT_EQ(player().ratingLaterCount, 1);
    EXPECT_EQ(player().ratingNextTime, 1100) << "the first delay";
    EXPECT_FALSE(policy.ShouldShow(1));
    now = 1101;
    EXPECT_TRUE(policy.ShouldShow(1));
    policy.OnResult(RatingPrompt::kResultLater);
    EXPECT_EQ(player().ratingLaterCount, 2);
    // Counted from the moment of the second answer: 1101 + 500 = 1601, not from the earlier due
    // time of 1100.
    EXPECT_EQ(player().ratingNextTime, 1601) << "the repeat delay from the second later on";
    EXPECT_EQ(player().ratingAnswer, 0);
    for (int32_t reason : {-1, 3})
        EXPECT_FALSE(policy.ShouldShow(reason)) << reason;
    // 2000 is past the due time of 1601, so the refusal below can come only from the switch for
    // reason 2.
    now = 2000;
    config->Balance.RatingReason2Enabled = false;
    EXPECT_FALSE(policy.ShouldShow(2)) << "its switch is off";
    EXPECT_TRUE(policy.ShouldShow(0));
}

TEST_F(RatingWorld, AnAnswerStopsThePromptsUntilANewerVersionAndAnUnreadableStoredVersionCountsAsOlder)
{
    Ready();
    policy.OnResult(RatingPrompt::kResultNever);
    // With the clock at its maximum no wait can still be running, so it is the stored answer that
    // refuses.
    now = std::numeric_limits<int64_t>::max();
    EXPECT_FALSE(policy.ShouldShow(0));
    Ready();
    EXPECT_EQ(player().ratingAnswer, 1) << "the same version keeps the answer";
    // The parts compare as numbers, 10 against 2; compared as text, "1.10" would sort before
    // "1.2.0" and the answer would stay.
    version = "1.10";
    Ready();
    EXPECT_EQ(player().ratingAnswer, 0) << "1.10 is newer than 1.2.0";
    EXPECT_TRUE(policy.ShouldShow(0));
    policy.OnResult(RatingPrompt::kResultRate);
    // 9 is below the 10 of version 1.10, under which the answer was given, so this counts as a
    // step back.
    version = "1.9.9";
    Ready();
    EXPECT_EQ(player().ratingAnswer, 2) << "an older app keeps it";
    // A stored text that is no version once blocked every reset.
    player().ratingAppVersion = std::string("beta");
    ScriptLogCapture log;
    Ready();
    EXPECT_EQ(player().ratingAnswer, 0);
    EXPECT_EQ(player().ratingAppVersion, std::optional<std::string>("1.9.9"));
    EXPECT_EQ(MessagesWith(log, "the stored version \"beta\" is no dotted number; taken as older").size(), 1u);
}

TEST_F(RatingWorld, AWaitPastTheLargestTimeIsClampedAndTheBalanceRefusesANegativeDelay)
{
    Ready();
    // 5 plus the largest int64 would overflow, and a wrapped negative time would make the prompt
    // due at once; the sum has to stop at the maximum.
    config->Balance.RatingFirstDelay = std::numeric_limits<int64_t>::max();
    now = 5;
    policy.OnResult(RatingPrompt::kResultLater);
    EXPECT_EQ(player().ratingNextTime, std::numeric_limits<int64_t>::max());
    BalanceConfig balance;
    balance.RatingRepeatDelay = -1;
    const std::vector<std::string> problems = ConfigValidation::CheckBalance(balance);
    EXPECT_NE(std::find(problems.begin(), problems.end(), "balance: RatingFirstDelay or RatingRepeatDelay is negative"), problems.end());
}

TEST_F(RatingWorld, AnAnswerIsReportedToTheAnalyticsWithItsReason)
{
    CoreTestDevice::Reset();
    const OrvanEngine::Ref<Online::AnalyticsController> analytics =
        OrvanEngine::New<OrvanEngine::GameObject>("analytics")->AddComponent<Online::AnalyticsController>();
    std::vector<Online::AnalyticsEvent> sent;
    analytics->Sink = [&](const Online::AnalyticsEvent& e) { sent.push_back(e); };
    // The registry is global, so the entry is taken out again before the game object that carries
    // the controller is destroyed.
    Online::OnlineRegistry::Controller() = analytics;
    RatingPrompt prompt;
    prompt.TrackResult(RatingPrompt::kReasonHud, RatingPrompt::kResultLater);
    prompt.OnResult(3);
    Online::OnlineRegistry::Controller() = nullptr;
    OrvanEngine::Object::DestroyImmediate(analytics->get_gameObject());
    ASSERT_EQ(sent.size(), 1u) << "a result past rate reports nothing";
    EXPECT_EQ(*sent[0].GetName(), Online::AnalyticsController::kRating);
    EXPECT_EQ(sent[0].get_Data()->Params.Get(Online::AnalyticsController::kCategoryKey).AsString(), "later");
    EXPECT_EQ(sent[0].get_Data()->Params.Get(Online::AnalyticsController::kDetailKey).AsString(), "hud");
}

TEST_F(RatingWorld, AResultPastRateChangesNothingAndTheReasonIsSetOnlyWhileAPromptIsPending)
{
    RatingPrompt prompt;
    prompt.OnResult(3);
    prompt.OnResult(-1);
    EXPECT_EQ(prompt.get_Reason(), -1);
    EXPECT_EQ(player().ratingAnswer, 0);
}
std::vector<std::string>& RatingOpenedAddresses()
{
    static std::vector<std::string> opened;
    return opened;
}
bool RatingReviewUnavailable() { return false; }
void RatingTestOpenURL(const OrvanEngine::String* url) { RatingOpenedAddresses().push_back(url ? url->ToUTF8() : std::string()); }

// The content's answers reach the prompt (the fallback pair where the system has no review
// request), each saved with the record; "rate" opens the store page first.
TEST_F(RatingWorld, TheRatingContentsAnswersAreRecordedAndSavedAndRateOpensTheStorePageFirst)
{
    OrvanEngine::scripttest::EnsureUIFacingBindings();
    OrvanEngine::UI::RegisterUIScriptClasses();
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::OpenURL", &RatingTestOpenURL);
    // A device without the system's review request, whatever an earlier case registered.
    OrvanEngine::scripttest::StandInForInternalCall(StoreReview::kAvailableCall, &RatingReviewUnavailable);
    RatingOpenedAddresses().clear();
    auto saves = std::make_shared<CountedSaveFiles>(CountedSaveFiles::Existing::None);
    const std::shared_ptr<ISaveFiles> kept = ISaveFiles::Current();
    ISaveFiles::Current() = saves;
    // The fixture's own policy steps aside, so what is recorded below comes from the prompt under
    // test.
    policy.Shutdown();
    auto prompt = std::make_shared<RatingPrompt>();
    prompt->Initialize();
    // The steps after this rely on the fallback path; a native prompt would make them meaningless,
    // so the case stops here.
    ASSERT_FALSE(prompt->IsNative());
    Ui::ServiceRegistry::set_RatingPrompt(prompt);
    // Raised after the prompt's Initialize, so that the signal reaches it and prepares the record
    // for the first question.
    Ready();
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content57");
    go->AddComponent<OrvanEngine::RectTransform>();
    OrvanEngine::Ref<RatingMenu> menu = go->AddComponent<RatingMenu>();

    ASSERT_TRUE(prompt->TryShow(RatingPrompt::kReasonReward));
    EXPECT_TRUE(menu->OnBackPressed()) << "the back key answers later";
    EXPECT_EQ(player().ratingLaterCount, 1);
    EXPECT_EQ(player().ratingNextTime, 1100);
    EXPECT_EQ(saves->written.size(), 1u);
    // Looks into the written text to show that the record was updated before it was saved; a save
    // made too early would still hold the old count.
    EXPECT_NE(saves->written[0].find(R"("ratingLaterCount":1)"), std::string::npos);
    EXPECT_EQ(prompt->get_Reason(), -1);
    EXPECT_FALSE(prompt->TryShow(RatingPrompt::kReasonReward)) << "not before the wait";

    // Well past the 1100 set by the first answer, so the second question may be asked.
    now = 5000;
    ASSERT_TRUE(prompt->TryShow(RatingPrompt::kReasonOffer));
    EXPECT_TRUE(menu->Rate());
    EXPECT_EQ(RatingOpenedAddresses(), std::vector<std::string>{config->Balance.LinkText7});
    EXPECT_EQ(player().ratingAnswer, 2);
    // One more save for the second answer; the refused attempt in between wrote nothing.
    EXPECT_EQ(saves->written.size(), 2u);
    now = std::numeric_limits<int64_t>::max();
    EXPECT_FALSE(prompt->TryShow(RatingPrompt::kReasonOffer)) << "never again after an answer";

    prompt->Shutdown();
    Ui::ServiceRegistry::set_RatingPrompt(nullptr);
    // The save files are a global slot that the fixture does not restore.
    ISaveFiles::Current() = kept;
}
} // namespace
} // namespace Game::test
