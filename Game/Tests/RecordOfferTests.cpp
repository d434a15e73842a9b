// The player record's offers as the balance in force gives them: the requirement
// rows behind the slots' eligibility, the slot definitions and deal values taken
// from the balance, the deal list drawn from the balance's pool, the goals and
// their evaluators, and the data checks of all three.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/GoalEvaluators.h"
#include "Game/Gameplay/Player/GoalProgress.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/DealOps.h"
#include "Game/Gameplay/Player/GameplayRecords.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/DealList.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRecordClasses.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/SlotRequirements.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/PublishedSeams.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// Tests what a balance gives to the player's record: slot requirements and definitions, progress
// rules, interval offers, deals and goals. The fixture publishes one player, one config and a
// fixed clock through the global registries and takes them down again after each case. Many cases
// fill balance() and pass it to TakePlayerRecordSettings, which spreads it over static objects
// such as ProgressBalance::Current() and SlotSettings, and then ask the rules that read those
// objects. A changed rule value therefore counts only once the balance is taken again, whereas the
// deal pool is read from the published config at each refresh. Other cases set the static rules
// directly or give the balance to the data checks.
struct OfferClock final : IAppServices
{
    int64_t now = 7000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

struct RecordOffers : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    std::shared_ptr<OfferClock> clock = std::make_shared<OfferClock>();
    std::unique_ptr<PublishedSeams> seams;
    // A copy by value of the static rules, put back in TearDown so that values taken from one
    // case's balance do not leak into the next.
    ProgressBalance savedRules;

    void SetUp() override
    {
        GameWorld::SetUp();
        savedRules = ProgressBalance::Current();
        seams = std::make_unique<PublishedSeams>();
        SlotSettings::Reset();
        // Reads the clock object at each call, so slots and app services share one time.
        SlotSettings::Now() = [this] { return clock->now; };
        model->player = std::make_shared<Player>();
        // The player is built bare here, so its two collections are told their owner by hand.
        model->player->slots.set_Owner(model->player.get());
        model->player->deals.set_Owner(model->player.get());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        GameplaySeams::AppServices() = clock;
        ConfigProvider::Current().SetConfig(config);
    }
    void TearDown() override
    {
        ConfigProvider::Current().SetConfig(nullptr);
        OfferSources::Busy().reset();
        OfferSources::Provider().reset();
        SlotSettings::Reset();
        seams.reset();
        GameplaySeams::Clear();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ProgressBalance::Current() = savedRules;
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    BalanceConfig& balance() { return config->Balance; }
    // Puts a slot straight into the record, past the slot operations. The returned reference stays
    // valid when more slots are added, because the list holds shared pointers and growing it does
    // not move the slots.
    PlayerSlot& AddSlot(const std::string& key, bool active, bool seen, int32_t uses)
    {
        auto slot = std::make_shared<PlayerSlot>();
        slot->key = key;
        slot->active = active;
        slot->seen = seen;
        slot->uses = uses;
        player().slots.entries.push_back(slot);
        return *slot;
    }
    // Copies the ids in list order, so a snapshot taken before a refresh can be compared with the
    // list after it.
    std::vector<std::string> DealIds()
    {
        std::vector<std::string> ids;
        for (const DealEntryRef& e : player().deals.entries)
            ids.push_back(e->id);
        return ids;
    }
};

JsonValue OfferJsonValue(const std::string& text) { return JsonRead<JsonValue>(text); }
} // namespace

TEST_F(RecordOffers, RequirementRowsAskForFloorsCountsLevelsSlotsAndTheModeBool)
{
    UnlockRequirement any;
    EXPECT_TRUE(any.IsMet(player(), nullptr)) << "every condition at its default";
    // The opposite of the empty row above: a list needs some row that is met, and without rows
    // there is none.
    EXPECT_FALSE(UnlockRequirementList{}.IsAnyMet(player(), nullptr)) << "an empty list is never met";

    UnlockRequirement floor;
    floor.minFloorNumber = 5;
    // Floor indexes start at zero while requirements speak of floor numbers: index 3 is floor 4
    // and fails a minimum of 5, index 4 is floor 5 and meets it.
    player().SetFloorIndex(3, true);
    EXPECT_FALSE(floor.IsMet(player(), nullptr)) << "floor number 4";
    player().SetFloorIndex(4, true);
    EXPECT_TRUE(floor.IsMet(player(), nullptr));

    // The slot table's own row bounds what a row may ask for.
    UnlockRequirement reference;
    // The row asks for 5 where the reference asks for 6, so it is refused although the player
    // stands on floor 5. The player's own floor is not measured against the reference, as the
    // unconditioned row still passes.
    reference.minFloorNumber = 6;
    EXPECT_FALSE(floor.IsMet(player(), &reference));
    EXPECT_TRUE(any.IsMet(player(), &reference)) << "a row without a floor condition is not bounded";

    UnlockRequirement counted;
    counted.minLevelRecordCount = 1;
    EXPECT_FALSE(counted.IsMet(player(), nullptr));
    player().levelRecord.CompletedCount = 1;
    EXPECT_TRUE(counted.IsMet(player(), nullptr));

    // Slot ids name entries by their key: open (active and seen) and used, or open and unused.
    UnlockRequirement slots;
    // The number 1 stands for the slot whose key is the text "1". Both lists have to be satisfied
    // for the row to be met.
    slots.activeSlots = {1};
    slots.emptySlots = {2};
    EXPECT_FALSE(slots.IsMet(player(), nullptr)) << "a missing slot fails the row";
    PlayerSlot& used = AddSlot("1", true, true, 1);
    PlayerSlot& unused = AddSlot("2", true, true, 0);
    EXPECT_TRUE(slots.IsMet(player(), nullptr));
    // An unused slot still has to be open: taking away its seen mark fails the row even though
    // active stays true.
    unused.seen = false;
    EXPECT_FALSE(slots.IsMet(player(), nullptr)) << "both marks";
    unused.seen = true;
    // The slot listed as active now has no use left on it, which is the state asked of the other
    // list.
    used.uses = 0;
    EXPECT_FALSE(slots.IsMet(player(), nullptr));

    UnlockRequirement mode;
    mode.modeCondition = 1;
    EXPECT_FALSE(mode.IsMet(player(), nullptr));
    player().modeRequirementFlag = true;
    EXPECT_TRUE(mode.IsMet(player(), nullptr));
    // Zero is a condition of its own that wants the flag to be false; it does not mean that the
    // flag is ignored.
    mode.modeCondition = 0;
    EXPECT_FALSE(mode.IsMet(player(), nullptr));

    // The stored forms: some row of the list, the context a row of its own.
    const JsonValue condition = OfferJsonValue(R"({"rows":[{"modeCondition":1},{"minFloorNumber":9}]})");
    // The flag meets the first row. The second would fail, since the player is on floor 5 and it
    // asks for 9, but one row is enough.
    EXPECT_TRUE(SlotRequirements::Check(player(), condition, nullptr));
    player().modeRequirementFlag = false;
    EXPECT_FALSE(SlotRequirements::Check(player(), condition, nullptr));
    // Index 8 is floor 9, so now the second row is the one that is met, while the first fails on
    // the cleared flag.
    player().SetFloorIndex(8, true);
    const JsonValue context = OfferJsonValue(R"({"minFloorNumber":10})");
    EXPECT_TRUE(SlotRequirements::Check(player(), condition, &player().slots.conditionContext)) << "a null context is the empty row";
    // The context asks for floor 10 and the row for 9, so the bound refuses a row that the player
    // does meet.
    EXPECT_FALSE(SlotRequirements::Check(player(), condition, &context));
    EXPECT_FALSE(SlotRequirements::Check(player(), JsonValue(), nullptr)) << "no condition: no row to meet";
}

TEST_F(RecordOffers, TheBalancesSlotsOpenThroughTheWatcherWithTheirRequirementRows)
{
    // The slot with the higher priority is the one the player cannot open yet, so priority alone
    // would pick the wrong one; the requirement has to be checked as well.
    balance().SlotDefinitions = JsonRead<AnyMap>(R"({
        "early": {"duration": 100, "enabled": true, "priority": 1, "rewardItems": ["boost.1"], "condition": {"rows": [{"modeCondition": 0}]}},
        "later": {"duration": 100, "enabled": true, "priority": 5, "rewardItems": ["boost.2"], "condition": {"rows": [{"minLevelRecordCount": 1}]}}
    })");
    // The numbers all differ, so a value copied into the wrong setting would show.
    balance().SlotDefaultPause = 900;
    balance().AwayMinimumGap = 45;
    balance().DealCount = 2;
    balance().DealRefreshInterval = 600;
    balance().DealAllowKind13 = true;
    balance().DealRegenerationCount = 4;
    TakePlayerRecordSettings(balance());
    ASSERT_EQ(SlotSettings::Definitions().Count(), 2);
    EXPECT_EQ(SlotSettings::Definitions().Get("later").priority, 5);
    EXPECT_EQ(SlotSettings::DefaultPause(), 900);
    EXPECT_EQ(AwayTimeCounter::MinimumGap(), 45);
    const DealSettings& deals = DealSettings::Current();
    EXPECT_EQ(deals.dealCount, 2);
    EXPECT_EQ(deals.refreshInterval, 600);
    EXPECT_TRUE(deals.allowKind13);
    EXPECT_EQ(deals.regenerationCount, 4);

    // The real requirement check: only the first is open to a player without level progress.
    std::vector<std::string> opened;
    SlotSettings::AddOperation() = [](Player& p, const std::string& key) {
        auto slot = std::make_shared<PlayerSlot>();
        slot->key = key;
        slot->set_Owner(&p.slots);
        p.slots.entries.push_back(slot);
    };
    SlotSettings::ActivateOperation() = [&](PlayerSlot& s) {
        s.active = true;
        opened.push_back(s.key);
    };
    // The order matters: syncing puts the eligible slots into the record, and activation then
    // chooses among the entries it finds there.
    PlayerSlotsWatcher::SyncWithConfig(player());
    PlayerSlotsWatcher::TryActivateBest(player());
    ASSERT_EQ(player().slots.entries.size(), 1u);
    EXPECT_EQ(opened, std::vector<std::string>{"early"});
    // Meets the row of the second slot. The next sync adds that one and must not add the first
    // again, hence two entries and not three.
    player().levelRecord.CompletedCount = 1;
    PlayerSlotsWatcher::SyncWithConfig(player());
    EXPECT_EQ(player().slots.entries.size(), 2u);

    // Definitions that do not read leave no slot offered, with an error.
    balance().SlotDefinitions = JsonRead<AnyMap>(R"({"broken": {"duration": "soon"}})");
    OrvanEngine::scripttest::ScriptLogCapture log;
    TakePlayerRecordSettings(balance());
    EXPECT_EQ(SlotSettings::Definitions().Count(), 0);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Records()[0].type, OrvanEngine::LogType::Error);
}

TEST_F(RecordOffers, TheProgressRulesTakeTheBalancesCapLimitsAndWalkAndKeepTheirOwnWithoutThem)
{
    // A balance document without the members: the rules' own values.
    const ProgressBalance own;
    // Spoiled beforehand: if a missing member merely left the current value alone, 3 and 99 would
    // still be there after the take.
    ProgressBalance::Current().levelCap = 3;
    ProgressBalance::Current().useCost = 99;
    TakePlayerRecordSettings(JsonRead<BalanceConfig>("{}"));
    // A reference to the static object, so after the next take it shows the new values without
    // being fetched again.
    const ProgressBalance& rules = ProgressBalance::Current();
    EXPECT_EQ(rules.levelCap, own.levelCap);
    EXPECT_EQ(rules.useCost, own.useCost);
    EXPECT_EQ(rules.rewardMultiplier, own.rewardMultiplier);
    EXPECT_EQ(rules.floorPasses, own.floorPasses);
    EXPECT_EQ(rules.dailyLimit, own.dailyLimit);

    balance() = JsonRead<BalanceConfig>(R"({"PlayerLevelCap": 7, "DailyLimit": 500, "OfferInterval": 3600, "OfferMinimumFloor": 4,
        "OfferLimitMain": 3, "OfferLimitRun": 1, "ProgressUseCost": 30, "ProgressRewardedUses": 240, "ProgressFloorPassCost": 120,
        "ProgressFloorPasses": 2, "ProgressRewardMultiplier": 1.5, "ProgressItemAmountPerFloor": 2,
        "LinearBase": 10, "LinearStep": 2.5, "OutputScale": 1})");
    TakePlayerRecordSettings(balance());
    EXPECT_EQ(rules.levelCap, 7);
    EXPECT_EQ(rules.dailyLimit, 500);
    EXPECT_EQ(rules.offerInterval, 3600);
    EXPECT_EQ(rules.offerMinimumFloor, 4);
    EXPECT_EQ(rules.offerLimitMain, 3);
    EXPECT_EQ(rules.offerLimitRun, 1);
    EXPECT_EQ(rules.useCost, 30);
    EXPECT_EQ(rules.rewardedUses, 240);
    EXPECT_EQ(rules.floorPassCost, 120.0f);
    EXPECT_EQ(rules.floorPasses, 2);
    EXPECT_EQ(rules.rewardMultiplier, 1.5);
    EXPECT_EQ(rules.itemAmountPerFloor, 2);
    // A use pays what a kill on the floor pays: floor(10 + 4 x 2.5).
    ASSERT_TRUE(rules.useReward);
    EXPECT_EQ(rules.useReward(4), 20);

    // The rules read them.
    player().level = 6;
    // The cap itself counts as reached: level 6 is still below 7, level 7 is not.
    EXPECT_FALSE(PlayerRules::IsAtLevelCap(player()));
    player().level = 7;
    EXPECT_TRUE(PlayerRules::IsAtLevelCap(player()));
    // The total may be fractional. 499.5 is still under the limit of 500, and reaching it exactly
    // closes it.
    player().dailyTotal = 499.5;
    EXPECT_TRUE(PlayerRules::IsUnderDailyLimit(player()));
    player().dailyTotal = 500;
    EXPECT_FALSE(PlayerRules::IsUnderDailyLimit(player()));
}

// The level-record switches, the per-floor factor rows (kept by floor number in
// the balance, walked in ascending order) and the reward items' flag come from
// the balance in force, and the rules answer with them.
TEST_F(RecordOffers, TheRulesTakeTheBalancesLevelRecordSwitchesFloorFactorsAndItemFlag)
{
    // This flag is a static outside ProgressBalance, so the fixture's restore does not cover it
    // and the case puts it back itself.
    const bool savedItemFlag = ItemRewardRules::BalanceItemFlag();
    // The rows stand in the text with 10 before 3, so a walk in document order would give wrong
    // factors.
    balance() = JsonRead<BalanceConfig>(R"({"LevelRecordFeature": false, "FloorFactorRows": {"10": 2.0, "3": 1.25}, "RewardItemFlag": true})");
    player().characters.push_back(std::make_shared<Character>());
    player().levelRecord.HighestFloor = 5;
    player().levelRecord.CompletedCount = 2;
    // Starts as true, so the refusal below can come only from the balance that was taken.
    ProgressBalance::Current().levelRecordFeature = true;
    TakePlayerRecordSettings(balance());
    EXPECT_FALSE(PlayerRules::CanUseLevelRecordFeature(player(), 0)) << "the balance's switch is off";
    EXPECT_TRUE(ItemRewardRules::BalanceItemFlag());

    balance().LevelRecordFeature = true;
    TakePlayerRecordSettings(balance());
    // The capped level is 5, from HighestFloor, and the value has to lie below it: 4 passes and 5
    // does not.
    EXPECT_TRUE(PlayerRules::CanUseLevelRecordFeature(player(), 4));
    EXPECT_FALSE(PlayerRules::CanUseLevelRecordFeature(player(), 5)) << "not below the capped level";
    balance().LevelRecordFeatureAlways = true;
    TakePlayerRecordSettings(balance());
    EXPECT_TRUE(PlayerRules::CanUseLevelRecordFeature(player(), 5)) << "the second switch opens it at any value";

    const struct
    {
        int32_t floorIndex;
        // A row holds from its own floor until the next one. Index 1 is floor 2, below the first
        // row, and gives 1; index 8 is floor 9 and still gives 1.25; index 9 is floor 10 and gives
        // 2.
        double factor;
    } cases[] = {{1, 1}, {2, 1.25}, {8, 1.25}, {9, 2.0}, {30, 2.0}};
    for (const auto& c : cases)
    {
        player().floorIndex = c.floorIndex;
        EXPECT_EQ(PlayerRules::GetFloorFactor(player()), c.factor) << "floor number " << c.floorIndex + 1;
    }
    int32_t rowFloor = 0;
    double rowValue = 0;
    // Writes its result into the last two arguments. From 4, the row at 3 already lies behind, so
    // the next step is the one at 10.
    PlayerRules::GetNextFactorStep(4, rowFloor, rowValue);
    EXPECT_EQ(rowFloor, 10);
    EXPECT_EQ(rowValue, 2.0);

    balance() = JsonRead<BalanceConfig>("{}");
    TakePlayerRecordSettings(balance());
    EXPECT_TRUE(ProgressBalance::Current().factorRows.empty()) << "no rows left from the balance before";
    EXPECT_FALSE(ItemRewardRules::BalanceItemFlag());
    ItemRewardRules::BalanceItemFlag() = savedItemFlag;
}

// The item values, the counter definitions and their pin, the capped level, the
// item-type gates, the floor bounds, the character limits, the prompt gate, the
// progress keys and the option switch come from the balance in force; taking a
// balance without them leaves none of the earlier one behind.
TEST_F(RecordOffers, TheRulesTakeTheBalancesValuesCountersBoundsLimitsAndGates)
{
    // Agrees to everything, so that the balance's switch and minimum floor alone decide whether
    // the prompt is shown.
    struct RecordOffersPrompt final : IPromptService
    {
        bool IsPromptAvailable() const override { return true; }
        bool MayRequestPrompt() const override { return true; }
    };
    const bool savedItemFlag = ItemRewardRules::BalanceItemFlag();
    OfferSources::Prompt() = std::make_shared<RecordOffersPrompt>();
    balance() = JsonRead<BalanceConfig>(R"({
        "ItemBaseValues": {"a": 5.0, "b": 1.2}, "ItemValueStep": 0.5, "ItemValueMinimum": 1.0,
        "CounterDefinitions": {"c": {"base": 5, "offset": 2}},
        "RequiredCappedLevel": 5,
        "ItemTypeMinimumCappedLevel": {"2": 7}, "ItemTypeFloorLimit": {"3": 60}, "GatedItemMinimumFloor": 4,
        "FloorBounds": {"1": {"min": 2, "max": 10}},
        "CharacterLimit1": 3, "CharacterLimit2": 5, "CharacterLimit3": 2, "CharacterLimit4": 9,
        "PromptEnabled": true, "PromptMinimumFloor": 4,
        "ProgressKeyValues": {"progress.gated": 1},
        "OptionReferenceSwitch": true})");
    auto hero = std::make_shared<Character>();
    player().characters.push_back(hero);
    player().levelRecord.HighestFloor = 5;
    player().levelRecord.CompletedCount = 1;
    // Two steps lower an item's base value by 2 x 0.5 = 1. Item a goes from 5 to 4, while b would
    // fall from 1.2 to 0.2 and is held at the minimum of 1.
    player().amountSteps = 2;
    player().counters.Set("c", 1);
    player().floorIndex = 3;
    player().runOptions.reference = std::string("option.1");
    TakePlayerRecordSettings(balance());
    const ProgressBalance& rules = ProgressBalance::Current();

    EXPECT_EQ(PlayerRules::GetItemBaseAmount(player(), "a"), 4.0) << "5 less two steps of 0.5";
    EXPECT_EQ(PlayerRules::GetItemBaseAmount(player(), "b"), 1.0) << "never below the minimum";
    EXPECT_EQ(PlayerRules::GetCounterValue(player(), "c"), 3) << "stored 1 plus offset 2, under base 5";
    // A counter without a definition answers -1, which keeps it apart from a counter that stands
    // at zero.
    EXPECT_EQ(PlayerRules::GetCounterValue(player(), "d"), -1);
    EXPECT_TRUE(PlayerRules::HasRequiredCappedLevel(player()));
    EXPECT_EQ(rules.itemTypeMinimumCappedLevel.Get(2), 7);
    EXPECT_EQ(rules.itemTypeFloorLimit.Get(3), 60);
    EXPECT_EQ(rules.gatedItemMinimumFloor, 4);
    ProgressBalance::Current().boundaryFloorNumber = 2;   // floor 1 needs no pending reward
    // The bounds of floor 1 run from 2 to 10 and include their lower end, so 2 is open and 11 is
    // not.
    EXPECT_TRUE(PlayerRules::IsFloorOpen(player(), 1, 2, true));
    EXPECT_FALSE(PlayerRules::IsFloorOpen(player(), 1, 11, true)) << "above the floor's upper bound";
    const struct
    {
        int32_t counter;
        int32_t value;
        bool under;
    } limits[] = {{1, 2, true}, {1, 3, false}, {2, 4, true}, {2, 5, false}, {4, 8, true}, {4, 9, false}};
    // Each limit is tried one below and exactly at its value; reaching the limit already counts as
    // not under it.
    for (const auto& c : limits)
    {
        hero->Items.Values[c.counter] = c.value;
        EXPECT_EQ(PlayerRules::IsUnderCharacterLimit(player(), c.counter), c.under) << "counter " << c.counter << " at " << c.value;
    }
    // The array starts at zero, so the third limit of the balance sits at index 2.
    EXPECT_EQ(rules.characterLimits[2], 2);
    EXPECT_TRUE(PlayerRules::ShouldShowPrompt(player())) << "floor number 4 reaches the threshold";
    EXPECT_FALSE(PlayerRules::IsProgressIdReached(player(), "progress.gated"));
    EXPECT_TRUE(PlayerRules::IsProgressIdReached(player(), "progress.other"));
    EXPECT_TRUE(PlayerRules::HasOptionReference(player()));

    // The rest of the balance stays as it was. Pinning changes the counter from 3 to its base of
    // 5; the other two thresholds rise to one above what the player has.
    balance().PinCounters = true;
    balance().RequiredCappedLevel = 6;
    balance().PromptMinimumFloor = 5;
    TakePlayerRecordSettings(balance());
    EXPECT_EQ(PlayerRules::GetCounterValue(player(), "c"), 5) << "pinned to its base";
    EXPECT_FALSE(PlayerRules::HasRequiredCappedLevel(player()));
    EXPECT_FALSE(PlayerRules::ShouldShowPrompt(player()));

    balance() = JsonRead<BalanceConfig>("{}");
    TakePlayerRecordSettings(balance());
    // An item without a base value throws instead of giving some default amount, so the balance
    // must hold a row for each item that is asked about.
    EXPECT_THROW(PlayerRules::GetItemBaseAmount(player(), "a"), OrvanEngine::KeyNotFoundException) << "no value left from the balance before";
    EXPECT_EQ(PlayerRules::GetCounterValue(player(), "c"), -1);
    EXPECT_EQ(rules.floorBounds.Count(), 0);
    EXPECT_EQ(rules.itemTypeMinimumCappedLevel.Count(), 0);
    // A progress id without a row in the balance counts as reached, so dropping the table opens
    // the id that was gated before.
    EXPECT_TRUE(PlayerRules::IsProgressIdReached(player(), "progress.gated"));
    EXPECT_FALSE(PlayerRules::HasOptionReference(player()));
    EXPECT_FALSE(PlayerRules::ShouldShowPrompt(player())) << "the gate is off";
    // The fixture's TearDown resets the busy query and the provider but not the prompt source, so
    // it is released here.
    OfferSources::Prompt().reset();
    ItemRewardRules::BalanceItemFlag() = savedItemFlag;
}

// The interval offer waits for the interval since the record's cooldown start,
// the minimum floor, no waiting interval reward and gameplay that is not busy;
// taking an offer needs a ready provider and a count below the context's limit.
TEST_F(RecordOffers, TheIntervalOfferAndTakingAnOfferFollowTheBalancesOfferValues)
{
    struct Busy final : IGameplayBusyQuery
    {
        bool busy = false;
        bool IsGameplayBusy() const override { return busy; }
    };
    struct Provider final : IOfferProvider
    {
        bool ready = true;
        bool IsOfferReady() const override { return ready; }
    };
    // The rules are written directly, without a balance. They live in the static object that the
    // fixture saved and puts back.
    ProgressBalance& rules = ProgressBalance::Current();
    rules.offerInterval = 3600;
    rules.offerMinimumFloor = 3;
    rules.offerLimitMain = 2;
    rules.offerLimitRun = 1;
    Player& p = player();
    p.SetFloorIndex(2, true);   // floor number 3
    // The clock stands at 7000, so the start is 3400 and the interval has run out to the second.
    p.cooldownStart = clock->now - 3600;
    EXPECT_TRUE(PlayerRules::IsIntervalOfferDue(p)) << "no busy query registered: gameplay is never busy";

    auto busy = std::make_shared<Busy>();
    OfferSources::Busy() = busy;
    struct Case
    {
        const char* what;
        int64_t sinceStart;
        int32_t floorIndex;
        bool busy;
        int32_t intervalRewardType;
        bool due;
    };
    // Each refused row breaks one condition while the others hold, which shows which check failed.
    // Type 6 counts as an interval reward and type 5 does not, so a waiting reward blocks the
    // offer only when it is of the right group. A future start gives an elapsed time of -100,
    // which is short of the interval.
    const Case cases[] = {
        {"exactly the interval on the minimum floor", 3600, 2, false, 0, true},
        {"a second short of the interval", 3599, 2, false, 0, false},
        {"below the minimum floor", 7200, 1, false, 0, false},
        {"gameplay busy", 7200, 2, true, 0, false},
        {"an interval reward waiting", 7200, 2, false, 6, false},
        {"a reward of another group waiting", 7200, 2, false, 5, true},
        {"a start stored in the future", -100, 2, false, 0, false},
    };
    for (const Case& c : cases)
    {
        p.cooldownStart = clock->now - c.sinceStart;
        p.SetFloorIndex(c.floorIndex, true);
        busy->busy = c.busy;
        // Drops the reward added by the row before; left in place, it would block the offer in the
        // rows that follow.
        p.rewards.clear();
        if (c.intervalRewardType != 0)
        {
            auto reward = std::make_shared<Reward>();
            reward->type = c.intervalRewardType;
            p.rewards.push_back(reward);
        }
        EXPECT_EQ(PlayerRules::IsIntervalOfferDue(p), c.due) << c.what;
    }
    p.rewards.clear();
    // Subtracting this from 7000 would leave the range of int64, so the rule must not compute the
    // elapsed time that way.
    p.cooldownStart = INT64_MIN;
    EXPECT_TRUE(PlayerRules::IsIntervalOfferDue(p)) << "the oldest start still compares without overflow";

    EXPECT_FALSE(PlayerRules::CanTakeOffer(p)) << "no provider registered: no offer is ready";
    auto provider = std::make_shared<Provider>();
    OfferSources::Provider() = provider;
    // One offer taken against a limit of two leaves room for one more; at two the limit is
    // reached.
    p.offerCount = 1;
    EXPECT_TRUE(PlayerRules::CanTakeOffer(p));
    p.offerCount = 2;
    EXPECT_FALSE(PlayerRules::CanTakeOffer(p)) << "the main game's limit reached";
    p.offerCount = 0;
    provider->ready = false;
    EXPECT_FALSE(PlayerRules::CanTakeOffer(p));
    provider->ready = true;
    // In a mode run the run's own count meets the run's limit.
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "run";
    // The run has to be stored under its id before it is made active, since the active run is
    // named by that id alone.
    p.modeState.runs.Set("run", run);
    p.modeState.SetActiveRun(std::string("run"));
    EXPECT_TRUE(PlayerRules::CanTakeOffer(p));
    // The record's own count is still 0 against a limit of 2, so the refusal shows that the run's
    // count and limit are used during a run.
    run->offerCount = 1;
    EXPECT_FALSE(PlayerRules::CanTakeOffer(p)) << "the run's limit is 1";
    p.modeState.SetActiveRun(std::nullopt);
    EXPECT_TRUE(PlayerRules::CanTakeOffer(p)) << "outside the run the record's count counts again";
    EXPECT_EQ(PlayerRules::GetConfiguredOfferCount(), 2);
}

TEST_F(RecordOffers, TheDealListIsDrawnFromTheUsableDealsOfThePool)
{
    // special.frame is of kind 13, special.hero of kind 6 (without an amount here), and one id is unknown.
    balance().DealPool = {{"boost.1", 1},      {"boost.2", 2},   {"boost.1", 9},       {"special.frame", 1},
                          {"special.hero", 0}, {"no.such.deal", 1}, {"gems.offer1", 40}};
    // False leaves out kind 13. The hero falls out for its amount of 0 and the unknown id for
    // having no definition. With true the frame joins the other three, which makes four.
    const std::vector<BalanceDealOffer> usable = DealOps::UsableOffers(balance().DealPool, false);
    std::vector<std::string> usableIds;
    for (const BalanceDealOffer& o : usable)
        usableIds.push_back(o.id);
    EXPECT_EQ(usableIds, (std::vector<std::string>{"boost.1", "boost.2", "gems.offer1"})) << "each id once, the first amount";
    EXPECT_EQ(DealOps::UsableOffers(balance().DealPool, true).size(), 4u);

    DealSettings::Current().dealCount = 3;
    DealSettings::Current().allowKind13 = false;
    DealOps::Publish();
    // An old stamp that differs from the clock's 7000, so the check below shows that the
    // regeneration wrote the time.
    player().deals.lastRefresh = 10;
    player().deals.Prune();
    std::vector<std::string> ids = DealIds();
    // The deals are drawn, so their order is not fixed and the ids are sorted before they are
    // compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"boost.1", "boost.2", "gems.offer1"})) << "an empty list is regenerated whole";
    EXPECT_EQ(player().deals.lastRefresh, clock->now);
    for (const DealEntryRef& e : player().deals.entries)
    {
        EXPECT_NE(e->GetDefinition(), nullptr) << e->id;
        // The amount must travel from the pool into the entry: 1 for boost.1, which is its first
        // listing and not the 9 of the second.
        EXPECT_EQ(e->amount, e->id == "boost.1" ? 1 : e->id == "boost.2" ? 2 : 40);
    }

    // A list of a pool too small for it is as long as the pool allows, with an error.
    DealSettings::Current().dealCount = 4;
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        // With false the list is drawn anew as a whole. Three usable deals cannot fill a list of
        // four, and repeating one to make up the number is not allowed.
        DealOps::Refresh(&player(), false);
        EXPECT_EQ(player().deals.entries.size(), 3u);
        EXPECT_EQ(log.Count(), 1u);
    }

    // A balance without deals offers none, and says nothing.
    {
        // Kept aside so that the later steps start again from a full list.
        const DealOfferList pool = balance().DealPool;
        balance().DealPool.clear();
        OrvanEngine::scripttest::ScriptLogCapture log;
        DealOps::Refresh(&player(), false);
        EXPECT_TRUE(player().deals.entries.empty());
        EXPECT_TRUE(log.ExpectNothing());
        balance().DealPool = pool;
        DealOps::Refresh(&player(), false);
    }

    // Used deals give way to deals the list does not hold; event 74 only when one did.
    int32_t announced = 0;
    ServiceRegistry::get_Events()->add_RotatingSlotsRefreshed(GameEvent074Handler::Lambda([&](Player* p) {
        EXPECT_EQ(p, &player());
        ++announced;
    }));
    balance().DealPool.push_back({"boost.3", 5});
    // A marker value: it must stay at 7 while nothing is replaced and go back to 0 when a deal is.
    player().deals.refreshCounter = 7;
    DealOps::Refresh(&player(), true);
    EXPECT_EQ(announced, 0) << "nothing used, nothing replaced";
    EXPECT_EQ(player().deals.refreshCounter, 7);
    // First gives the entry at position 0, which is why the replacement is looked for at that
    // position below.
    DealEntry* first = player().deals.First();
    first->used = true;
    const std::vector<std::string> before = DealIds();
    DealOps::Refresh(&player(), true);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(player().deals.refreshCounter, 0);
    EXPECT_EQ(player().deals.entries[0]->id, "boost.3") << "the one deal the list did not hold";
    EXPECT_FALSE(player().deals.entries[0]->used);
    const std::vector<std::string> after = DealIds();
    // Compared from the second entry on: deals that were not used keep both their place and their
    // order.
    EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end()), std::vector<std::string>(before.begin() + 1, before.end()));
}

TEST_F(RecordOffers, TheDataCheckNamesBrokenSlotsAndAPoolTooSmall)
{
    // One sound slot and three with one fault each. A row without conditions is valid, so "fine"
    // must add nothing to the problems.
    balance().SlotDefinitions = JsonRead<AnyMap>(R"({
        "fine": {"duration": 60, "enabled": true, "rewardItems": ["boost.1"], "condition": {"rows": [{}]}},
        "empty": {"duration": 60, "enabled": true},
        "unknown": {"duration": 60, "rewardItems": ["no.such.item"]},
        "rows": {"duration": 60, "rewardItems": ["boost.1"], "condition": {"rows": [{"minFloorNumber": "high"}]}}
    })");
    balance().DealCount = 2;
    // One repeated id causes two problems: the duplicate itself, and a list of 2 for which a
    // single usable deal remains.
    balance().DealPool = {{"boost.1", 1}, {"boost.1", 2}};
    const std::vector<std::string> problems = ConfigValidation::CheckRecordOffers(balance());
    // The checks below index into the list, so a wrong count has to stop the case here.
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_EQ(problems[0], "slot empty: offers neither a product nor one to three reward items");
    EXPECT_EQ(problems[1], "slot unknown: the reward item no.such.item is no content definition");
    // Compares the beginning alone, as the rest of the message is the reader's own text; a result
    // of 0 from rfind at position 0 means that it starts this way.
    EXPECT_EQ(problems[2].rfind("slot rows: does not read: ", 0), 0u) << problems[2];
    EXPECT_EQ(problems[3], "deal pool: boost.1 is listed twice");
    EXPECT_EQ(problems[4], "deal pool: 1 usable deals for a list of 2");
}

TEST_F(RecordOffers, TheDataCheckNamesDealsValuedFromATableWithoutTheirRow)
{
    // Chests, boosts, essence and gem offers are valued from a table each; a tier has no table.
    const std::pair<int32_t, const char*> names[] = {{8, "Setting131"}, {9, "Setting063"}, {10, "Setting064"}, {11, "Setting067"}, {4, nullptr}};
    // A null name is mapped to "none" on both sides, because a std::string must not be built from
    // a null pointer.
    for (const auto& [type, name] : names)
        EXPECT_EQ(ConfigValidation::DealValueTableName(type) ? std::string(ConfigValidation::DealValueTableName(type)) : std::string("none"),
                  name ? std::string(name) : std::string("none"))
            << type;
    balance().Setting063 = std::make_shared<TextDoubleMap>();
    balance().Setting063->Set("boost.1", 4);
    balance().Setting131 = std::make_shared<TextDoubleMap>();
    balance().Setting131->Set("chest.wood", 1);
    // The deals boost.1 and chest.wood have their rows, tier.1 needs none, and the unknown id is
    // not reported by this check. Setting064 is not filled in here, and essence.4 is reported in
    // the same words as a deal whose row is absent.
    balance().DealPool = {{"boost.1", 1}, {"boost.2", 1}, {"chest.wood", 1}, {"essence.4", 2}, {"tier.1", 1}, {"no.such.item", 1}};
    EXPECT_EQ(ConfigValidation::CheckDealValues(balance()),
              (std::vector<std::string>{"deal pool: boost.2 takes its value from Setting063, which has no row for it",
                                        "deal pool: essence.4 takes its value from Setting064, which has no row for it"}));
}

TEST_F(RecordOffers, TheBalancesGoalsCountTheirLevelsThroughTheirEvaluators)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> app = OrvanEngine::New<OrvanEngine::GameObject>("App");
    Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
    auto hero = std::make_shared<Character>();
    player().characters.push_back(hero);
    LevelRecord& lifetime = player().levelRecord;
    LevelRecord& own = hero->Stats;
    // The lifetime record and the character's own record get different numbers, so the results
    // tell which of them an evaluator reads. The first adds both, 30 + 25 = 55, while the ninth
    // takes the lifetime 6 and ignores the character's 100.
    lifetime.DefeatCount = 30;
    own.DefeatCount = 25;
    lifetime.Event6Count = 2;
    own.Event6Count = 1;
    lifetime.CurrencyKind1Gained = 100;
    own.CurrencyKind1Gained = 50;
    lifetime.DamageTotal = 7;
    lifetime.CurrencyKind4Gained = 3;
    own.Event57Total = 4;
    lifetime.OtherRewardCount = 1;
    own.OtherRewardCount = 1;
    lifetime.CompletedCount = 6;
    own.CompletedCount = 100;
    own.SpecialRewardCount = 2;
    player().activityStats.gainedByType.Set("coins", 5);
    player().activityStats.gainedByType.Set("keys", 2);
    // Three counters that serve two results: the fourteenth evaluator gives their sum, 4 + 9 + 1 =
    // 14, and the fifteenth their largest, 9.
    player().activityStats.counters.Set("a", 4);
    player().activityStats.counters.Set("b", 9);
    player().activityStats.counters.Set("c", 1);
    // Evaluator 5 reads the capped level: the larger of the two records' levels.
    lifetime.HighestFloor = 3;
    own.HighestFloor = 8;
    const double expected[GoalEvaluators::kCount] = {55, 3, 150, 7, 8, 3, 4, 2, 6, 2, 7, 2, 3, 14, 9};
    // Evaluators are numbered from 1 while the table of expected values starts at 0. The numbers
    // just outside the range, 0 and 16, give an empty function.
    for (int32_t n = 1; n <= GoalEvaluators::kCount; ++n)
    {
        const GoalConfig::Evaluator evaluator = GoalEvaluators::Get(n);
        ASSERT_TRUE(evaluator) << n;
        EXPECT_EQ(evaluator(&player(), "goal", 1), expected[n - 1]) << "evaluator " << n;
    }
    EXPECT_FALSE(GoalEvaluators::Get(0));
    EXPECT_FALSE(GoalEvaluators::Get(16));

    // From the balance: the goals in their order, each level's target from its table.
    balance().GoalMaxLevel = 3;
    balance().GoalDefinitions.Set("defeats", {1, {10, 50, 200}});
    balance().GoalDefinitions.Set("floors", {2, {1, 5, 20}});
    // There is no evaluator 16. Taking the balance still keeps this goal in the list, and the
    // failure appears when it is evaluated.
    balance().GoalDefinitions.Set("broken", {16, {1, 2, 3}});
    TakePlayerRecordSettings(balance());
    const GoalConfig& config = GoalConfig::Current();
    // The order is that in which the goals were set; sorted by name, "broken" would come first.
    EXPECT_EQ(config.goals, (std::vector<std::string>{"defeats", "floors", "broken"}));
    double current = 0, target = 0;
    // Level 2 asks for 50 and 55 are counted; the returned progress stops at 1 instead of 1.1,
    // while the current value comes back uncut.
    EXPECT_FLOAT_EQ(config.Evaluate(&player(), "defeats", 2, current, target), 1.0f);
    EXPECT_EQ(current, 55);
    EXPECT_EQ(target, 50);
    config.Evaluate(&player(), "floors", 2, current, target);
    EXPECT_EQ(target, 5);
    EXPECT_THROW(config.Evaluate(&player(), "broken", 1, current, target), OrvanEngine::NullReferenceException)
        << "a goal without a known evaluator";
    // Evaluating this goal throws, so it is removed and the balance taken again before the
    // progress walks over the goals.
    balance().GoalDefinitions.Remove("broken");
    TakePlayerRecordSettings(balance());
    player().goalProgress.set_Player(&player());
    // Defeats: levels 1 and 2 reached, 3 not; floors: level 1 claimed, 2 not reached.
    player().goalProgress.claimed.Set("floors", 1);
    // A goal adds one for each level reached and not yet claimed: 55 defeats reach 10 and 50 but
    // not 200, which gives two. The floors goal counts 3, enough for its claimed first level but
    // short of 5.
    EXPECT_EQ(player().goalProgress.CountClaimable(), 2);
    int32_t level = 0;
    // Gives the first goal in order that has something to claim, with its lowest unclaimed level
    // in the out argument.
    EXPECT_EQ(player().goalProgress.FindCompleted(level), NullableText("defeats"));
    EXPECT_EQ(level, 1);

    // The bad goal goes into the balance only for this check and is not taken into the rules. The
    // two sound goals are checked as well and add no problem.
    const std::vector<std::string> problems = [&] {
        balance().GoalDefinitions.Set("short", {0, {5, 5}});
        return ConfigValidation::CheckGoals(balance());
    }();
    EXPECT_EQ(problems, (std::vector<std::string>{"goal short: the evaluator 0 is unknown", "goal short: 2 targets for 3 levels",
                                                  "goal short: the targets are not positive and rising"}));
    // The registry entry is cleared before the object is destroyed, so it does not go on naming a
    // destroyed component.
    Core::ServiceRegistry::ClearAppBootstrap();
    OrvanEngine::Object::DestroyImmediate(app);
}
} // namespace Game::test
