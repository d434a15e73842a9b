// Boss hunt tiers, the tier bar, a run's augments (own and shared), its loot,
// augment offers, and the player's hunt state with its statistics.
#include <gtest/gtest.h>

#include <set>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Random.h"

namespace Game::test
{
namespace
{
// A clock the tests set by hand. It replaces the app services through
// GameplaySeams::AppServices(), so play time can be checked to the second without waiting.
struct HuntClock final : IAppServices
{
    int64_t now = 0;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

// Gives each test a fresh config that it may change freely. Code under test finds it through
// ConfigProvider, so writing to balance takes effect at once, even in the middle of a test.
struct BossHuntRules : GameWorld
{
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    // A reference into the object held by config, so config must be declared first and must not be
    // pointed at another GameConfig during a test.
    BalanceConfig& balance = config->Balance;
    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(config);
    }
    // Undoes the global hooks a test may have replaced, before the base class tears down its
    // world. The catalog lookup matters most: one test installs a lambda that captures a local by
    // reference, which must not be called once that test has returned.
    void TearDown() override
    {
        ConfigProvider::Current().SetConfig(nullptr);
        GameplaySeams::AppServices() = nullptr;
        ModeStatistics::FindEntry() = [](const std::string&) { return std::shared_ptr<ModeCatalogEntry>(); };
        GameWorld::TearDown();
    }
    // Registers an augment under the key. With the defaults, a first-kind grant at level 0 is
    // worth 0.1 and at level 2 is worth 0.1 * (1 + 0.5 * 2) = 0.2; its modifier is summed under id
    // 4.
    void Define(const std::string& key, int32_t modifierKind = 4, float base0 = 0.1f, float base1 = 1.0f, float growth = 0.5f)
    {
        balance.Augments.Set(key, AugmentDefinition{.ModifierKind = modifierKind, .BaseValue0 = base0, .BaseValue1 = base1, .Growth = growth});
    }
};

TEST_F(BossHuntRules, PointsMapToTiersAndTheBarIsFullAtTheLastThreshold)
{
    // Tier 1 has no row of its own, so it is the answer even with an empty table. A next tier of 0
    // and a threshold of -1 both mean that nothing is left to reach.
    EXPECT_EQ(ModeTierRow::GetTier(0), 1);
    EXPECT_EQ(ModeTierRow::GetNextTier(0), 0) << "an empty table";
    EXPECT_EQ(ModeTierRow::GetNextThreshold(0), -1);
    EXPECT_FLOAT_EQ(GetTierProgress(0), 1.0f) << "no tier left to reach";
    // Each row holds the tier, the points that reach it, the reward key and the reward amount.
    balance.ModeTiers = {{2, 100, ModeTierRow::kCurrencyKey, 5}, {3, 300, ModeTierRow::kCurrencyKey, 10}, {4, 600, ModeTierRow::kContentKey, 1}};
    struct Case
    {
        int32_t points, tier, next, threshold;
        float progress;
    };
    // Progress is measured inside the current tier, not from zero: 200 points lie between 100 and
    // 300, giving (200 - 100) / (300 - 100) = 0.5. The cases sit on and next to the thresholds,
    // since reaching one exactly already grants the tier and restarts the bar.
    for (const Case& c : {Case{0, 1, 2, 100, 0.0f}, Case{50, 1, 2, 100, 0.5f}, Case{100, 2, 3, 300, 0.0f}, Case{200, 2, 3, 300, 0.5f},
                          Case{599, 3, 4, 600, 299.0f / 300.0f}, Case{600, 4, 0, -1, 1.0f}, Case{900, 4, 0, -1, 1.0f}})
    {
        EXPECT_EQ(ModeTierRow::GetTier(c.points), c.tier) << c.points;
        EXPECT_EQ(ModeTierRow::GetNextTier(c.points), c.next) << c.points;
        EXPECT_EQ(ModeTierRow::GetNextThreshold(c.points), c.threshold) << c.points;
        EXPECT_FLOAT_EQ(GetTierProgress(c.points), c.progress) << c.points;
    }
    // Uses exact comparison on purpose, where the loop above allows a small rounding error; a bar
    // at 0.9999999 would fail here.
    EXPECT_EQ(GetTierProgress(600), 1.0f) << "exactly full at the last threshold";
}

TEST_F(BossHuntRules, ATierRowPaysItsCurrencyAndAnUnknownKeyOnlyWarns)
{
    const ModeTierRow coins{2, 100, ModeTierRow::kCurrencyKey, 5};
    std::shared_ptr<Reward> reward = coins.CreateReward();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->type, ModeTierRow::kRewardType);
    EXPECT_DOUBLE_EQ(reward->GetKind2Total(), 5.0);
    EXPECT_EQ(reward->sourceId, std::optional<std::string>(ModeTierRow::kCurrencyKey));
    EXPECT_EQ(reward->displayText, std::optional<std::string>(ModeTierRow::kTierRewardDisplayKey));

    ScriptLogCapture log;
    // The parentheses around the row are needed: the preprocessor does not treat braces as
    // grouping, so the commas inside would otherwise split the macro's arguments.
    EXPECT_EQ((ModeTierRow{3, 300, "tier.unknown", 1}).CreateReward(), nullptr);
    EXPECT_EQ(MessagesWith(log, "tier.unknown").size(), 1u);
}

TEST_F(BossHuntRules, AKeyGrantedTwiceHasCountTwoAndOneModifierCarryingTheSum)
{
    Define("fury");
    Define("blank", 0);
    ModeRunRecord run;
    RunAugmentSet& set = run.augments;
    set.Grant("fury", 0, 0);
    // The second argument picks the kind, 0 for the first and 1 for the second, and the third is
    // the level. This grant adds 0.2 to the 0.1 already there.
    set.Grant("fury", 0, 2);
    EXPECT_EQ(set.GetFirstKindCount("fury"), 2);
    EXPECT_FLOAT_EQ(set.GetFirstKindValue("fury"), 0.1f + 0.2f);
    // Repeated grants update the one modifier rather than adding another, so the bonus is not
    // counted twice.
    ASSERT_EQ(set.Modifiers.size(), 1u);
    EXPECT_FLOAT_EQ(set.Modifiers[0]->value, 0.3f);
    EXPECT_FLOAT_EQ(run.bonuses->SumOfId(4, nullptr), 0.3f) << "the run's bonuses follow the summed value";
    ASSERT_NE(set.GetDefinition(*set.Modifiers[0]), nullptr);
    EXPECT_EQ(set.GetDefinition(*set.Modifiers[0])->ModifierKind, 4);
    EXPECT_EQ(set.GetSecondKindCount("fury"), 0) << "the other kind is its own table";
    set.Grant("blank", 1, 0);
    EXPECT_EQ(set.Modifiers.size(), 1u) << "modifier kind 0 adds no modifier";
    // A key is listed once, in the order of its first grant, and is listed even when it brings no
    // modifier.
    EXPECT_EQ(set.AppliedKeys, (std::vector<std::string>{"fury", "blank"}));
    EXPECT_EQ(set.GetFirstKindCount("none"), 0);
    EXPECT_FLOAT_EQ(set.GetSecondKindValue("none"), 0.0f);
    EXPECT_FALSE(set.IsNew("none"));
}

TEST_F(BossHuntRules, SharedAugmentsComeFromTheOtherParticipantsAndAreAnnouncedOnce)
{
    Define("fury");
    Define("guard", 5);
    Player owner;
    // The name is what tells the player's own line from the others when shared augments are
    // rebuilt, so it has to match the line called "me" below.
    owner.name = std::string("me");
    ModeRunRecord run;
    run.augments.Grant("fury", 0, 0);
    run.Initialize(&owner);
    int32_t announced = 0;
    RunAugmentSet& set = run.augments;
    set.AugmentsChanged = [&] { ++announced; };

    ParticipantLine mine{"me", {}, {}};
    mine.FirstKind.Set("guard", AugmentEntry("guard", 4, 4.0f));
    // The first rebuild announces without any request and even though it finds nothing to share.
    // That spends the flag, which is why RequestAnnounce is needed before the next one.
    set.RebuildShared({mine});
    EXPECT_EQ(set.SharedFirstKind.Count(), 0) << "the player's own line is no share";
    EXPECT_FALSE(set.HasNew());
    EXPECT_EQ(announced, 1);

    set.RequestAnnounce();
    ParticipantLine ann{"ann", {}, {}}, bob{"bob", {}, {}};
    ann.FirstKind.Set("fury", AugmentEntry("fury", 2, 0.5f));
    bob.FirstKind.Set("fury", AugmentEntry("fury", 1, 0.25f));
    bob.SecondKind.Set("guard", AugmentEntry("guard", 3, 1.5f));
    set.RebuildShared({mine, ann, bob});
    // Ann brings 2 and Bob 1 on top of the single own grant, so the count is 4 and the value 0.1 +
    // 0.5 + 0.25. The player's own line is passed in as well and must not add to this.
    EXPECT_EQ(set.GetFirstKindCount("fury"), 1 + 3) << "own and shared add up";
    EXPECT_FLOAT_EQ(set.GetFirstKindValue("fury"), 0.1f + 0.75f);
    EXPECT_EQ(set.GetSecondKindCount("guard"), 3);
    EXPECT_TRUE(set.IsNew("guard"));
    EXPECT_EQ(announced, 2);
    EXPECT_FLOAT_EQ(run.bonuses->SumOfId(4, nullptr), 0.1f + 0.75f);
    EXPECT_FLOAT_EQ(run.bonuses->SumOfId(5, nullptr), 1.5f);
    EXPECT_FALSE(set.IsNew("fury")) << "the key is held own first, whose entry is not new";

    // With the old marks cleared and no new request, the following rebuild must set no mark and
    // make no call. The shared numbers still change, with the guard count going from 3 to 5, so
    // announcing and updating are separate matters.
    set.ClearNewFlags();
    bob.SecondKind.Set("guard", AugmentEntry("guard", 5, 2.5f));
    set.RebuildShared({ann, bob});
    EXPECT_FALSE(set.HasNew()) << "the announce flag was spent";
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(set.GetSecondKindCount("guard"), 5);
}

TEST_F(BossHuntRules, AFinishedSequenceMakesTheNextShareAnnounceAndAGoneSetHearsNothing)
{
    // The hub is registered before the run exists, so that the run's augment set has something to
    // subscribe to.
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    IGameEvents& events = *ServiceRegistry::get_Events();
    Define("fury");
    Player owner;
    owner.name = std::string("me");
    auto run = std::make_unique<ModeRunRecord>();
    run->Initialize(&owner);
    int32_t announced = 0;
    run->augments.AugmentsChanged = [&] { ++announced; };
    ParticipantLine ann{"ann", {}, {}};
    ann.FirstKind.Set("fury", AugmentEntry("fury", 1, 0.5f));
    run->augments.RebuildShared({ann});
    EXPECT_EQ(announced, 1);
    ann.FirstKind.Set("fury", AugmentEntry("fury", 2, 1.0f));
    run->augments.RebuildShared({ann});
    EXPECT_EQ(announced, 1) << "spent until asked again";

    // Stands in for a direct RequestAnnounce: the set hears the signal itself and raises its own
    // flag, without a call from the test.
    events.RaiseModeSequenceFinished();
    EXPECT_TRUE(run->augments.Announce);
    ann.FirstKind.Set("fury", AugmentEntry("fury", 3, 1.5f));
    run->augments.RebuildShared({ann});
    EXPECT_EQ(announced, 2);
    EXPECT_TRUE(run->augments.IsNew("fury"));

    // A copy listens for itself; the sets that are gone hear nothing.
    auto copy = std::make_unique<RunAugmentSet>(run->augments);
    // Lowered by hand so that the check below can only pass if the copy received the signal
    // itself, not because it copied a raised flag.
    copy->Announce = false;
    run.reset();
    events.RaiseModeSequenceFinished();
    EXPECT_TRUE(copy->Announce);
    copy.reset();
    // There is nothing left to compare here; the point is that raising the signal does not reach
    // into destroyed sets. A set must therefore drop its subscription when it goes away.
    events.RaiseModeSequenceFinished();
    ServiceRegistry::ClearEvents();
}

TEST_F(BossHuntRules, ALoadedRunDropsBadEntriesAndAppliesTheRest)
{
    Define("fury");
    Player owner;
    ModeState state;
    state.set_Owner(&owner);
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "cave";
    run->augments.Grant("fury", 0, 0);
    run->augments.Grant("fury", 0, 0);
    run->loot.Items.push_back({"gem", 2});
    state.runs.Set("cave", run);
    state.activeRunId = std::string("cave");
    const std::string text = JsonWrite(state);

    ModeState loaded;
    JsonPopulate(text, loaded);
    ModeRunRecord& stored = *loaded.runs.Get("cave");
    // The bad entries are put in between loading and Restore, because Restore is the step that
    // filters them and rebuilds the modifiers.
    stored.augments.OwnFirstKind.Set("gone", std::make_shared<AugmentEntry>("gone", 1, 1.0f));
    stored.augments.OwnSecondKind.Set("fury", std::make_shared<AugmentEntry>("fury", 0, 1.0f));
    // The owner has to be known before Restore, which hands it on to the stored run.
    loaded.set_Owner(&owner);
    loaded.Restore();
    ASSERT_TRUE(loaded.get_IsRunActive());
    EXPECT_EQ(stored.augments.GetFirstKindCount("fury"), 2);
    EXPECT_FALSE(stored.augments.OwnFirstKind.ContainsKey("gone")) << "no definition";
    EXPECT_FALSE(stored.augments.OwnSecondKind.ContainsKey("fury")) << "a count of 0";
    // Two level 0 grants give 0.1 + 0.1. Had the entry with a count of 0 been applied, its value
    // of 1.0 would show up in this sum.
    EXPECT_FLOAT_EQ(stored.bonuses->SumOfId(4, nullptr), 0.2f);
    EXPECT_EQ(stored.loot.GetItemCount(), 2);
    EXPECT_EQ(stored.get_Owner(), &owner);
}

TEST_F(BossHuntRules, LootBecomesAmountRewardsAndOneLinePerItemKey)
{
    RunLoot empty;
    EXPECT_TRUE(empty.BuildRewards().empty());

    RunLoot loot;
    // A zero factor only cancels the returned part. The amount of 3 and the two gems are still
    // collected, as the totals below show.
    EXPECT_DOUBLE_EQ(loot.Add(ModeDrop{.Factor = 0, .Amount = 3, .Item = LootItem{"gem", 2}}), 0.0) << "a factor of 0 adds nothing";
    EXPECT_DOUBLE_EQ(loot.Add(ModeDrop{.Factor = 2.4f, .Amount = 1, .Item = LootItem{"ore", 1}}), 2.0);
    loot.Add(ModeDrop{.Factor = 0, .Amount = 0, .Item = LootItem{"gem", 5}});
    EXPECT_EQ(loot.GetItemCount(), 8);
    const std::vector<std::shared_ptr<Reward>> rewards = loot.BuildRewards();
    // The order is fixed: the factor total, the amount total (3 + 1 + 0 = 4), then one reward per
    // item key. Gems come before ore because they were added first, and their 2 and 5 merge into
    // one line of 7.
    ASSERT_EQ(rewards.size(), 4u);
    EXPECT_DOUBLE_EQ(rewards[0]->GetKind4Total(), 2.0);
    EXPECT_DOUBLE_EQ(rewards[1]->GetKind2Total(), 4.0);
    EXPECT_EQ(rewards[2]->GetItemLineCount("gem"), 7) << "first seen first, counts summed";
    EXPECT_EQ(rewards[3]->GetItemLineCount("ore"), 1);
}

TEST_F(BossHuntRules, AnOfferHasThreeChoicesDistinctWhileKeysLastAndPremiumOnlyByItsChance)
{
    // A fixed seed makes the draws repeatable, so a failure in some round can be reproduced.
    OrvanEngine::Random::InitState(11);
    for (const char* key : {"fury", "guard", "haste"})
        Define(key);
    // One offer could be free of repeats by luck; twenty in a row make a missing duplicate check
    // very likely to show.
    for (int32_t round = 0; round < 20; ++round)
    {
        std::shared_ptr<AugmentOffer> offer = AugmentOffer::Create(7, 2);
        ASSERT_EQ(offer->Choices.size(), 3u);
        std::set<std::string> keys;
        for (const AugmentChoice& c : offer->Choices)
        {
            keys.insert(c.Key);
            EXPECT_EQ(c.Premium, 0) << "a chance of 0 never offers premium";
        }
        EXPECT_EQ(keys.size(), 3u) << "round " << round;
        EXPECT_EQ(offer->Value, 7);
        EXPECT_EQ(offer->Level, 2);
    }

    balance.AugmentPremiumChance = 1.0f;
    // Empties the table so that a single key remains. Choices differ only while there are enough
    // keys; after that they repeat, so an offer keeps its three entries.
    balance.Augments = {};
    Define("fury");
    std::shared_ptr<AugmentOffer> one = AugmentOffer::Create(0, 0);
    ASSERT_EQ(one->Choices.size(), 3u) << "one key still makes three choices";
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(one->GetChoiceKey(i), std::string("fury") + AugmentOffer::kPremiumSuffix);
        EXPECT_DOUBLE_EQ(one->GetChoiceAmount(i), balance.PremiumChoiceAmount);
    }
}

// ---- The player's hunt state ------------------------------------------------------------

TEST_F(BossHuntRules, ANewStateIsTierOneWithNoPointsAndNoActiveRun)
{
    balance.ModeTiers = {{2, 100, ModeTierRow::kCurrencyKey, 5}, {3, 300, ModeTierRow::kCurrencyKey, 10}};
    Player player;
    const ModeState& state = player.modeState;
    EXPECT_FALSE(state.get_IsRunActive());
    EXPECT_EQ(state.points, 0);
    EXPECT_EQ(state.tier, 1);
    EXPECT_EQ(state.rankingPlace, -1);
    EXPECT_EQ(state.previousRankingPlace, -1);
    EXPECT_EQ(state.lastCompletedSequence, -1);
    EXPECT_FLOAT_EQ(state.get_TierProgress(), 0.0f);
    EXPECT_EQ(state.statistics.GetPlaceCount(1), 0);

    ModeState tiered;
    // Only the points are set and the tier field is left alone, so the progress has to come from
    // the points.
    tiered.points = 300;
    EXPECT_EQ(tiered.get_TierProgress(), 1.0f) << "points at the last threshold fill the bar exactly";
}

TEST_F(BossHuntRules, IdleTimeAndPlayTimeCountOnlyWithAnActiveRunAndSeenIdsStayUnique)
{
    auto clock = std::make_shared<HuntClock>();
    GameplaySeams::AppServices() = clock;
    ModeState state;
    state.AddRunIdleTime(30);
    state.UpdateRunTime();
    EXPECT_EQ(state.runIdleSeconds, 0) << "no run is active";
    state.MarkSeen("cave");
    state.MarkSeen("cave");
    EXPECT_EQ(state.seenIds, std::vector<std::string>{"cave"});
    EXPECT_TRUE(state.IsSeen("cave"));
    EXPECT_FALSE(state.IsCompleted("cave"));

    auto run = std::make_shared<ModeRunRecord>();
    state.runs.Set("cave", run);
    // The clock is set before Restore, which stamps the run's resume time with it. Play time is
    // counted from that stamp.
    clock->now = 1000;
    state.activeRunId = std::string("cave");
    state.Restore();
    EXPECT_EQ(run->resumeTime, 1000) << "time with the game closed is no play time";
    clock->now = 1090;
    // Adds 1090 - 1000 = 90 seconds and moves the stamp to 1090, so the next update does not count
    // the same stretch again.
    state.UpdateRunTime();
    state.AddRunIdleTime(30);
    EXPECT_EQ(run->playSeconds, 90);
    EXPECT_EQ(run->resumeTime, 1090);
    // The 30 seconds reported before there was a run were dropped, not kept for later; otherwise
    // this would be 60.
    EXPECT_EQ(state.runIdleSeconds, 30);

    Player owner;
    state.set_Owner(&owner);
    // The mode opens at three completed levels, so 2 and 3 test both sides of the limit.
    owner.levelRecord.CompletedCount = 2;
    EXPECT_FALSE(state.get_IsAvailable());
    owner.levelRecord.CompletedCount = 3;
    EXPECT_TRUE(state.get_IsAvailable());
}

TEST_F(BossHuntRules, RestoreRemovesCompletedRunsAndForgetsIdsWithoutARun)
{
    ModeState state;
    auto done = std::make_shared<ModeRunRecord>(), open = std::make_shared<ModeRunRecord>();
    done->state = ModeRunRecord::kCompletedState;
    state.runs.Set("done", done);
    state.runs.Set("open", open);
    state.activeRunId = std::string("done");
    state.lastRunId = std::string("gone");
    // Restore both removes the completed run and clears the ids that no longer lead to a run,
    // including the active id that pointed at the run just removed.
    state.Restore();
    EXPECT_FALSE(state.HasEntry("done"));
    EXPECT_TRUE(state.HasEntry("open"));
    EXPECT_FALSE(state.activeRunId.has_value()) << "the completed run was the active one";
    EXPECT_FALSE(state.get_IsRunActive());
    EXPECT_FALSE(state.lastRunId.has_value());

    state.activeRunId = std::string("missing");
    state.lastRunId = std::string("open");
    state.Restore();
    EXPECT_FALSE(state.get_IsRunActive()) << "an id without a run leaves none active";
    // The last run id survives because its run is still stored; Restore clears only ids that lead
    // nowhere.
    EXPECT_EQ(state.lastRunId, std::optional<std::string>("open"));
}

TEST_F(BossHuntRules, ACompletionCountsThePlayersPlaceItsAugmentsAndValueAndNeedsACatalogEntry)
{
    Define("fury");
    Player owner;
    owner.name = std::string("me");
    ModeState state;
    state.set_Owner(&owner);
    ModeRunRecord run;
    run.id = "cave";
    run.Initialize(&owner);
    run.record.LastEnemyDefeats = 4;
    run.record.HighestFloor = 7;
    run.record.PlaySeconds = 2 * 3600 + 5 * 60;
    run.augments.Grant("fury", 0, 0);
    run.augments.Grant("fury", 0, 0);
    run.augments.Grant("fury", 1, 0);

    ScriptLogCapture log;
    // Without a catalog entry the completion is logged and left out entirely, so the first of the
    // three calls leaves no trace in the totals below.
    state.statistics.RecordCompletion(run);
    EXPECT_EQ(MessagesWith(log, "cave").size(), 1u) << "no catalog entry";
    EXPECT_EQ(state.statistics.completedRuns, 0);

    auto entry = std::make_shared<ModeCatalogEntry>();
    // Places count from 1 in list order. The player's name stands at 2 and 3, and the earlier line
    // decides.
    entry->Items = {{"ann", {}, {}}, {"me", {}, {}}, {"me", {}, {}}};
    entry->TotalValue = 12;
    ModeStatistics::FindEntry() = [&](const std::string& id) { return id == "cave" ? entry : nullptr; };
    state.statistics.RecordCompletion(run);
    // The run keeps a pointer to the owner, so the new name is seen at the next recording. It
    // matches no line, yet the run still counts in all the other totals.
    owner.name = std::string("stranger");
    state.statistics.RecordCompletion(run);
    EXPECT_EQ(state.statistics.completedRuns, 2);
    EXPECT_EQ(state.statistics.GetPlaceCount(2), 1) << "the first line of the player's name";
    EXPECT_EQ(state.statistics.GetPlaceCount(0), 1) << "a player not listed counts under place 0";
    EXPECT_EQ(state.statistics.GetPlaceCount(1), 0);
    // Each recorded run carries two first-kind grants and one second-kind grant, so two recordings
    // give 4 and 2.
    EXPECT_EQ(state.statistics.firstKindAugmentTotal, 4);
    EXPECT_EQ(state.statistics.secondKindAugmentTotal, 2);
    EXPECT_EQ(state.statistics.valueTotal, 24);

    state.completedIds = {"cave", "cave"};
    const std::vector<std::string>& texts = state.GetStatisticTexts();
    // (The labels are not read here: the first read of a text default fills the table active then.)
    ASSERT_EQ(texts.size(), ModeState::kStatisticCount);
    // Defeats add up over the two recordings (4 + 4), while the highest floor stays at 7 because
    // it is a maximum, not a sum.
    EXPECT_EQ(texts[0], "8");
    EXPECT_EQ(texts[1], "2");
    EXPECT_EQ(texts[2], "7");
    EXPECT_EQ(texts[3], "24");
    EXPECT_EQ((std::vector<std::string>{texts[4], texts[5], texts[6]}), (std::vector<std::string>{"0", "1", "0"}));
    // Each run lasted 7500 seconds, so the total is 15000 seconds, or 4 hours and 10 minutes.
    EXPECT_EQ(texts[7], LevelRecord::HoursAndMinutes(2 * (2 * 3600 + 5 * 60)));
    // Both augment kinds together: 4 + 2.
    EXPECT_EQ(texts[8], "6");
}
} // namespace
} // namespace Game::test
