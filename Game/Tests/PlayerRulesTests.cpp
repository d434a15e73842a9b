// The rules that read the player record: levelling, the self-running progress
// walk over a small floor table, away-time credit, the shop's attention badge
// and the stat modifiers summed over the player's bonus sources.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Player/AttentionBadges.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Player/PlayerRecordClasses.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/FloorRoutines.h"

namespace Game::test
{
namespace
{
// A clock the tests move by hand. It is registered as the app services, so timers and collect
// times are worked out from now rather than from real time; at the starting 1000, a timer stamped
// 980 is 20 seconds old.
struct RulesClock final : IAppServices
{
    int64_t now = 1000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

// A table of five floors for the rules to walk. Floor numbers count from 1, so floor 1 is f1;
// numbers outside the list wrap round it, which a test further down checks.
struct RulesFloors final : IFloorLevels
{
    std::vector<std::string> keys{"f1", "f2", "f3", "f4", "f5"};
    // Holds the floors without entries, so HasEntries answers false for a key found here and true
    // for every other key, even one that is not in keys. With f2 listed, each walk that reaches
    // floor 2 takes its no-entries path.
    std::vector<std::string> empty{"f2"};
    std::vector<std::string> marked;
    const std::vector<std::string>& LevelKeys() override { return keys; }
    bool HasEntries(const std::string& key) override { return std::find(empty.begin(), empty.end(), key) == empty.end(); }
    bool IsMarked(const std::string& key) override { return std::find(marked.begin(), marked.end(), key) != marked.end(); }
    bool CurrentFloorIsModeRun() override { return false; }
};

// The currency a level's cost is paid in; its value is set directly because the level tests need
// an exact amount on either side of the cost.
constexpr CurrencyKind kRulesExperience = static_cast<CurrencyKind>(3);
// The currency the shop's product prices are compared with.
constexpr CurrencyKind kRulesProductCurrency = static_cast<CurrencyKind>(4);

// The fixture under every test here. It keeps its own shared references to the clock, the floors
// and the config it registers, so a test can change them after SetUp and the rules see the change
// at once, as when clock->now is moved or floors->keys is cleared.
struct RecordRules : GameWorld
{
    std::shared_ptr<RulesClock> clock = std::make_shared<RulesClock>();
    std::shared_ptr<RulesFloors> floors = std::make_shared<RulesFloors>();
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    // A full copy of the process-wide balance. Tests write straight into
    // ProgressBalance::Current(), and this copy is what undoes those writes.
    ProgressBalance savedBalance;
    Player player;

    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(config);
        GameplaySeams::AppServices() = clock;
        GameplaySeams::FloorLevels() = floors;
        // Taken before a derived fixture or a test body changes the balance. ProgressWalk calls
        // this SetUp first for that reason; if it wrote its costs before, they would be saved here
        // and leak into later tests.
        savedBalance = ProgressBalance::Current();
    }
    void TearDown() override
    {
        // Undoes the changes to shared state before the base fixture goes down. A test that fills
        // CharacterSeams, RunestoneCatalog, ItemTables or OfferSources, or turns on a static
        // switch, puts that back itself at its end.
        ProgressBalance::Current() = savedBalance;
        ConfigProvider::Current().Reset();
        GameplaySeams::Clear();
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    // One hero whose statistics reach the capped level.
    void AddHero(int32_t cappedLevel)
    {
        player.characters.push_back(std::make_shared<Character>());
        // The capped level is written to the player's own record, not to the hero's Stats. The
        // hero alone in the list is the active character, which many rules require before they
        // answer anything but false or 0.
        player.levelRecord.HighestFloor = cappedLevel;
    }
};

// The level cost is rounded down and holding exactly that much is enough. Progress is the
// experience held divided by the cost, kept to at most 1, so 1000 of 33 still reads 1.
TEST_F(RecordRules, LevelUpAtExactlyTheCost)
{
    BalanceConfig& balance = config->Balance;
    balance.ExponentialBase = 10;
    balance.ExponentialGrowth = 1.5f;
    player.level = 3;   // floor(10 x 1.5^3) = 33
    player.SetCurrency(kRulesExperience, 33);
    EXPECT_TRUE(PlayerRules::CanLevelUp(player));
    EXPECT_FLOAT_EQ(PlayerRules::GetLevelProgress(player), 1.0f);
    player.SetCurrency(kRulesExperience, 32);
    EXPECT_FALSE(PlayerRules::CanLevelUp(player));
    EXPECT_FLOAT_EQ(PlayerRules::GetLevelProgress(player), 32.0f / 33.0f);
    player.SetCurrency(kRulesExperience, 1000);
    EXPECT_FLOAT_EQ(PlayerRules::GetLevelProgress(player), 1.0f) << "clamped";

    // At level 1 the floor index has to carry the decision. Index 8 is floor number 9 and not
    // enough; index 9, floor number 10, is the first that passes.
    player.level = 1;
    player.floorIndex = 8;
    EXPECT_FALSE(PlayerRules::IsPastIntro(player));
    player.floorIndex = 9;
    EXPECT_TRUE(PlayerRules::IsPastIntro(player));
}

// The group's ids: unlocked through either record, available unless their
// definition is disabled; other ids are reached unless the balance keys them,
// and then only when always reached.
TEST_F(RecordRules, ProgressIdsOfTheGroupAndOutsideIt)
{
    ProgressBalance& balance = ProgressBalance::Current();
    balance.progressIdGroup = {"Forge", "Arena", "Vault"};
    // Three states of a definition are set up: Arena disabled, Forge enabled, and Vault with no
    // definition at all, which counts as available.
    balance.progressIdDefinitions.Set("Arena", false);
    balance.progressIdDefinitions.Set("Forge", true);
    // Market and Tower lie outside the group but are keyed by the balance, so they are not reached
    // by default; only Tower is also listed as always reached.
    balance.progressKeys.Set("Market", 3);
    balance.progressKeys.Set("Tower", 5);
    balance.alwaysReachedKeys = {"Tower"};
    EXPECT_FALSE(PlayerRules::HasAnyUnlockedOfGroup(player)) << "no active character";
    AddHero(1);
    EXPECT_FALSE(PlayerRules::HasAnyUnlockedOfGroup(player));
    EXPECT_EQ(PlayerRules::CountReachedOfGroup(player), 0);
    // One id is unlocked through the player's record and the other through the hero's statistics,
    // so a rule that read only one of the two would miss an id.
    player.levelRecord.RewardTypeNames = {"Arena"};
    player.get_ActiveCharacter()->Stats.RewardTypeNames = {"Vault"};
    EXPECT_TRUE(PlayerRules::HasAnyUnlockedOfGroup(player));
    EXPECT_EQ(PlayerRules::GetAvailableProgressIds(player), (std::vector<std::string>{"Vault"})) << "Arena's definition is disabled";
    // Reached looks at the unlock alone: Arena counts here although its disabled definition kept
    // it out of the available ids just above.
    EXPECT_EQ(PlayerRules::CountReachedOfGroup(player), 2);
    const struct
    {
        const char* id;
        bool available, reached;
    } cases[] = {{"Forge", true, false}, {"Arena", false, true}, {"Vault", true, true}, {"Cellar", true, true}, {"Market", true, false}, {"Tower", true, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PlayerRules::IsProgressIdAvailable(c.id), c.available) << c.id;
        EXPECT_EQ(PlayerRules::IsProgressIdReached(player, c.id), c.reached) << c.id;
    }
}

// The maxima of the two records, 0 without an active character; the level cap's
// negation; each character limit with its own condition.
TEST_F(RecordRules, RecordMaximaAndTheCharacterLimits)
{
    player.levelRecord.BestScore = 9;
    // The record already holds 9, so the 0 comes from the missing hero and not from empty data.
    // The character limits are closed for the same reason in the loop that follows.
    EXPECT_EQ(PlayerRules::GetCappedBestScore(player), 0.0) << "no active character";
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_FALSE(PlayerRules::IsUnderCharacterLimit(player, n)) << n;
    AddHero(0);
    Character& hero = *player.get_ActiveCharacter();
    // The larger value sits now in the player's record and now in the hero's statistics: the hero
    // wins the factor with 2.5 over 1.5, the record wins the score with 9 over 4. A rule that read
    // a single side would fail one of them.
    player.levelRecord.BestFactor = 1.5;
    hero.Stats.BestFactor = 2.5;
    hero.Stats.BestScore = 4;
    player.levelRecord.BestFlaggedDamage = 70;
    hero.Stats.Event57Max = 6;
    EXPECT_EQ(PlayerRules::GetCappedBestFactor(player), 2.5);
    EXPECT_EQ(PlayerRules::GetCappedBestScore(player), 9.0);
    EXPECT_EQ(PlayerRules::GetCappedBestFlaggedDamage(player), 70.0);
    EXPECT_EQ(PlayerRules::GetCappedValueMaximum(player), 6);

    ProgressBalance& balance = ProgressBalance::Current();
    // The cap itself is excluded: level 9 of 10 is below it, level 10 is not.
    balance.levelCap = 10;
    player.level = 9;
    EXPECT_TRUE(PlayerRules::IsBelowLevelCap(player));
    player.level = 10;
    EXPECT_FALSE(PlayerRules::IsBelowLevelCap(player));

    // Every counter will stand at 2 of 3, so the counts close nothing in the first check; what
    // differs between the four is the extra condition each one has.
    balance.characterLimits = {3, 3, 3, 3};
    balance.requiredCappedLevel = 2;
    for (int32_t n = 1; n <= 4; ++n)
        hero.Items.Values[n] = 2;
    // Nothing completed, the feature off, the capped level 0: only counter 2 is open.
    EXPECT_EQ((std::vector<bool>{PlayerRules::IsUnderCharacterLimit(player, 1), PlayerRules::IsUnderCharacterLimit(player, 2),
                                 PlayerRules::IsUnderCharacterLimit(player, 3), PlayerRules::IsUnderCharacterLimit(player, 4)}),
              (std::vector<bool>{false, true, false, false}));
    // Opens the three remaining conditions together: a completion, the feature switch, and a
    // capped level equal to the required 2, which shows that reaching it exactly is enough.
    player.levelRecord.CompletedCount = 1;
    balance.levelRecordFeature = true;
    player.levelRecord.HighestFloor = 2;
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_TRUE(PlayerRules::IsUnderCharacterLimit(player, n)) << n;
    hero.Items.Values[3] = 3;
    EXPECT_FALSE(PlayerRules::IsUnderCharacterLimit(player, 3)) << "at its limit";
    // A counter number outside 1 to 4 is an error of the caller and throws, rather than answering
    // false like a closed limit.
    EXPECT_THROW(PlayerRules::IsUnderCharacterLimit(player, 5), OrvanEngine::ArgumentOutOfRangeException);
}

// Each named query answers its own flag (type-3 upgrades share equipping's), the
// unlock-everything switch opens them all, and only equipping also opens with
// the record's flag override.
TEST_F(RecordRules, EachNamedFlagQueryAnswersItsOwnFlag)
{
    using Query = bool (*)(const Player&);
    // One row per query: the label for failure messages, the function, and the flag that must open
    // it. A new named query needs a row here to be covered.
    struct Case
    {
        const char* name;
        Query query;
        const char* flag;
    };
    // Some rows share a flag: type-3 upgrades with equipping, and the HUD with the ability bar and
    // the side buttons. The loop below has to allow for that.
    const Case cases[] = {
        {"intro feature", &PlayerRules::IsIntroFeatureOpen, PlayerRules::kIntroFeatureFlag},
        {"item upgrades", &PlayerRules::IsItemUpgradeOpen, PlayerRules::kUpgradeFlag},
        {"type-2 upgrades", &PlayerRules::IsTypeTwoUpgradeOpen, PlayerRules::kUpgradeTier2Flag},
        {"type-3 upgrades", &PlayerRules::IsTypeThreeUpgradeOpen, PlayerRules::kEquipFlag},
        {"equipping", &PlayerRules::IsEquipOpen, PlayerRules::kEquipFlag},
        {"type-1 items", &PlayerRules::IsTypeOneOpen, PlayerRules::kTypeOneFlag},
        {"counter action", &PlayerRules::HasCounterActionFlag, PlayerRules::kCounterActionFlag},
        {"restart intro", &PlayerRules::HasRestartIntroFlag, PlayerRules::kRestartIntroFlag},
        {"special button", &PlayerRules::IsNamedFlagSet, PlayerRules::kSpecialButtonFlag},
        {"finished intro", &PlayerRules::HasFinishedIntro, PlayerRules::kIntroFinishedFlag},
        {"HUD", &PlayerRules::HasHudFlag, PlayerRules::kHudFlag},
        {"hero window", &PlayerRules::HasHeroWindowFlag, PlayerRules::kHeroWindowFlag},
        {"ability bar", &PlayerRules::HasAbilityBarFlag, PlayerRules::kHudFlag},
        {"side buttons", &PlayerRules::HasSideButtonsFlag, PlayerRules::kHudFlag},
    };
    for (const Case& c : cases)
    {
        Player p;
        EXPECT_FALSE(c.query(p)) << c.name;
        p.flagOverride = true;
        // Compares function pointers, so the expected answer is true in the equipping row and
        // false in the others, including type-3 upgrades, which share its flag but not the
        // override.
        EXPECT_EQ(c.query(p), c.query == &PlayerRules::IsEquipOpen) << c.name << ": only equipping takes the override";
        p.flagOverride = false;
        // Sets every flag whose text differs from this row's. The test is on the text, not on the
        // row: skipping only the row itself would let the ability bar's row set the HUD flag and
        // open the HUD query.
        for (const Case& other : cases)
            if (std::string_view(other.flag) != c.flag)
                p.flags.push_back(other.flag);
        EXPECT_FALSE(c.query(p)) << c.name << ": every other flag set";
        p.flags = {c.flag};
        EXPECT_TRUE(c.query(p)) << c.name;
        p.flags.clear();
        Player::UnlockEverything() = true;
        EXPECT_TRUE(c.query(p)) << c.name << ": the unlock-everything switch";
        // The switch is static and outlives the player, so it has to be off again before the next
        // row expects a closed query on a fresh record.
        Player::UnlockEverything() = false;
    }
}

// Covers the small numeric rules of the record and their ends: a counter's cap and its saturation,
// the floor under a base amount, and a timer that never goes below 0.
TEST_F(RecordRules, CountersTimersAndBaseAmounts)
{
    ProgressBalance& balance = ProgressBalance::Current();
    // The pair is a cap of 5 and an addition of 2. The counter's value is the stored count plus 2,
    // held to 5, so a stored 1 reads 3.
    balance.counters.Set("chest", {5, 2});
    player.counters.Set("chest", 4);
    EXPECT_EQ(PlayerRules::GetCounterValue(player, "chest"), 5) << "min(4 + 2, 5)";
    player.counters.Set("chest", 1);
    EXPECT_EQ(PlayerRules::GetCounterValue(player, "chest"), 3);
    // A name the balance does not define gives -1, which can be told apart from a real count of 0.
    EXPECT_EQ(PlayerRules::GetCounterValue(player, "unknown"), -1);
    // With the counters pinned, the stored count no longer matters: chest still holds 1 and yet
    // reads its cap.
    balance.pinCounters = true;
    EXPECT_EQ(PlayerRules::GetCounterValue(player, "chest"), 5);
    // Incrementing works on names the balance does not know: max must stay at the largest int32
    // instead of wrapping, and fresh starts from 0 and becomes 1.
    player.counters.Set("max", std::numeric_limits<int32_t>::max());
    PlayerRules::IncrementCounter(player, "max");
    PlayerRules::IncrementCounter(player, "fresh");
    EXPECT_EQ(player.counters.Get("max"), std::numeric_limits<int32_t>::max()) << "saturates";
    EXPECT_EQ(player.counters.Get("fresh"), 1);

    // The amount falls by valueStep for each of the player's steps: 100 - 2 x 30 = 40. Five steps
    // would give -50, and there the minimum of 25 takes over.
    balance.baseValues.Set("ore", 100);
    balance.valueStep = 30;
    balance.valueMinimum = 25;
    player.amountSteps = 2;
    EXPECT_DOUBLE_EQ(PlayerRules::GetItemBaseAmount(player, "ore"), 40);
    player.amountSteps = 5;
    EXPECT_DOUBLE_EQ(PlayerRules::GetItemBaseAmount(player, "ore"), 25) << "never below the minimum";
    // Unlike an unknown counter, an item without a base value throws.
    EXPECT_THROW(PlayerRules::GetItemBaseAmount(player, "none"), OrvanEngine::KeyNotFoundException);

    balance.timerDurations.Set("Chest", 60);
    EXPECT_FLOAT_EQ(PlayerRules::GetTimerRemaining(player, "Chest"), 0) << "no timer";
    // What remains is the duration less the time since the stamp: 60 - (1000 - 980) = 40. At 5000
    // the timer is long past its end, and the rest is held at 0.
    player.timers.Set("Chest", 980);
    EXPECT_FLOAT_EQ(PlayerRules::GetTimerRemaining(player, "Chest"), 40);
    clock->now = 5000;
    EXPECT_FLOAT_EQ(PlayerRules::GetTimerRemaining(player, "Chest"), 0);
}

// The balance the game takes at a floor's entry gives the floor rules the level
// tables' span and the first floor a clear pays a pending reward on: floors were
// never open before.
TEST_F(RecordRules, TheTakenBalanceOpensTheFloorsUpToTheLevelSpan)
{
    // Fills the process-wide balance from the config; the reference taken next reads what this
    // call wrote.
    TakeProgressRules(config->Balance);
    const ProgressBalance& balance = ProgressBalance::Current();
    EXPECT_EQ(balance.highestFloorNumber, LevelTables::LevelSpan);
    EXPECT_EQ(balance.boundaryFloorNumber, PlayerFloorClearFacts::kPendingFirstFloor);
    EXPECT_FALSE(PlayerRules::IsFloorOpen(player, 1, 0, false)) << "no pending reward to claim";
    player.rewards = {std::make_shared<Reward>()};
    // The pending type makes the reward count as claimable, and that is what opens floors at or
    // past the boundary, here from floor 1 on.
    player.rewards[0]->type = Reward::kPendingType;
    EXPECT_TRUE(PlayerRules::IsFloorOpen(player, 1, 0, false));
    EXPECT_TRUE(PlayerRules::IsFloorOpen(player, LevelTables::LevelSpan, 0, false));
    EXPECT_FALSE(PlayerRules::IsFloorOpen(player, LevelTables::LevelSpan + 1, 0, false));
    // The search starts at 200 and comes down, passing the numbers beyond the span until it meets
    // the last one that is open.
    EXPECT_EQ(PlayerRules::FindOpenFloor(player, 1, 200, 0, false), LevelTables::LevelSpan);
}

// FindOpenFloor takes the lowest and the highest floor to consider and returns the highest open
// one, or 0 for none. The last two arguments are the number the floor's bounds must hold and
// whether the bounds are looked at.
TEST_F(RecordRules, OpenFloorsAndTheLevelRecordGate)
{
    ProgressBalance& balance = ProgressBalance::Current();
    balance.highestFloorNumber = 10;
    balance.boundaryFloorNumber = 8;
    balance.floorBounds.Set(3, IntRange(2, 4));
    balance.floorBounds.Set(2, IntRange(0, 1));
    EXPECT_EQ(PlayerRules::FindOpenFloor(player, 5, 3, 0, false), 0) << "start below lowest";
    // 12 and 11 lie above the highest floor 10, and 10, 9 and 8 are at or past the boundary with
    // no reward to claim, which leaves 7.
    EXPECT_EQ(PlayerRules::FindOpenFloor(player, 1, 12, 0, false), 7) << "above the highest, then from the boundary on without a pending reward";
    // Floor 2's bounds 0 to 1 do hold the number 1. The upper end of a bound is included, as the
    // next check shows with 4 in 2 to 4.
    EXPECT_EQ(PlayerRules::FindOpenFloor(player, 2, 3, 1, true), 2) << "floor 3's bounds exclude 1";
    EXPECT_TRUE(PlayerRules::IsFloorOpen(player, 3, 4, true));
    player.rewards = {std::make_shared<Reward>()};
    player.rewards[0]->type = 2;
    EXPECT_TRUE(PlayerRules::IsFloorOpen(player, 9, 0, false)) << "a claimable pending reward opens the boundary";

    // The gate has two layers. CanUseLevelRecordFeature looks at the record,
    // IsLevelRecordFeatureOpen also wants the run option; the number passed must be strictly below
    // the capped level, so with 5, a 4 passes and a 5 does not.
    balance.levelRecordFeature = true;
    AddHero(5);
    player.levelRecord.CompletedCount = 2;
    EXPECT_TRUE(PlayerRules::CanUseLevelRecordFeature(player, 4));
    EXPECT_FALSE(PlayerRules::CanUseLevelRecordFeature(player, 5));
    EXPECT_FALSE(PlayerRules::IsLevelRecordFeatureOpen(player, 4)) << "without the run option";
    player.SetRunOption(1);
    EXPECT_TRUE(PlayerRules::IsLevelRecordFeatureOpen(player, 4));
    // Clears the option through the character, which closes the outer layer again and leaves the
    // player without an option for the checks below.
    PlayerRules::ClearOptionFor(player, player.characters[0].get());
    EXPECT_EQ(player.GetRunOption(), 0);
    // One completion is not enough where two were. The gate flag set next overrides this as well
    // as the cleared run option.
    player.levelRecord.CompletedCount = 1;
    EXPECT_FALSE(PlayerRules::CanUseLevelRecordFeature(player, 0));
    player.levelGateOpen = true;
    EXPECT_TRUE(PlayerRules::IsLevelRecordFeatureOpen(player, 0)) << "the record's gate flag forces it open";
}

// RecordKind appends to a history of at most kindHistoryCap kinds and drops the oldest;
// PickNextKind only chooses and records nothing. A kind absent from a full history has to come
// next.
TEST_F(RecordRules, NextKindFillsTheHistoryFirst)
{
    ProgressBalance& balance = ProgressBalance::Current();
    balance.progressKinds = {1, 2, 3};
    balance.kindHistoryCap = 3;
    PlayerRules::RecordKind(player, "a", 1);
    PlayerRules::RecordKind(player, "b", 1);
    EXPECT_EQ(PlayerRules::HasMissingKind(player), 0) << "a history shorter than the cap forces nothing";
    PlayerRules::RecordKind(player, "c", 2);
    // HasMissingKind returns the missing kind itself, or 0 for none. The history is now 1, 1, 2,
    // which is full and lacks 3.
    EXPECT_EQ(PlayerRules::HasMissingKind(player), 3);
    EXPECT_EQ(PlayerRules::PickNextKind(player), 3);
    PlayerRules::RecordKind(player, "d", 3);
    // The oldest 1 has dropped out, so no kind is missing any more and the choice is free again,
    // apart from the kind used last. The loop repeats the pick so that one lucky result cannot
    // hide a repeat.
    EXPECT_EQ(player.recentKinds, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(player.lastKindName, "d");
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(PlayerRules::PickNextKind(player), 3) << "no immediate repeat";
}

// ---- Stat modifiers and item costs ---------------------------------------------------

TEST_F(RecordRules, ModifiersSumThePurchasesTheRunestonesAndTheSelectedCard)
{
    constexpr int32_t kId = static_cast<int32_t>(PerkType::Damage);
    AddHero(1);
    Character& hero = *player.characters[0];
    // The hero has Blade only. Ember is bound to Blade and gale to Bow, so gale adds nothing even
    // though it sits in one of the player's own sockets.
    hero.AbilityIds = {static_cast<int32_t>(UnlockId::Blade)};
    auto table = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
    RunestoneDefinition ember;
    ember.Name = "ember";
    ember.Unlock = UnlockId::Blade;
    ember.Perk = IdValuePair{kId, 2};
    table->Set("ember", ember);
    RunestoneDefinition gale = ember;
    gale.Name = "gale";
    gale.Unlock = UnlockId::Bow;
    table->Set("gale", gale);
    RunestoneCatalog::SetDefinitions(table);

    player.purchases.AddLine({kId, 0.5f}, true);
    // Only the first socket counts. The second has the right runestone in a card socket, the third
    // is an own socket for an ability the hero lacks; counting either would add 2 more.
    player.runestones.sockets = {std::make_shared<SocketEntry>(SocketEntry{std::string("ember"), SocketEntry::kOwn}),
                                 std::make_shared<SocketEntry>(SocketEntry{std::string("ember"), SocketEntry::kCard}),
                                 std::make_shared<SocketEntry>(SocketEntry{std::string("gale"), SocketEntry::kOwn})};
    EXPECT_FLOAT_EQ(PlayerRules::GetFloatModifier(player, kId, nullptr), 2.5f)
        << "no card: the purchases and the own socket of an ability the hero has; card sockets never count";
    // The integer form rounds the finished sum to the nearest whole number instead of cutting it:
    // 2.5 gives 2, and 2.75 gives 3 once the card is added.
    EXPECT_EQ(PlayerRules::GetIntModifier(player, kId, nullptr), 2);

    auto card = std::make_shared<UpgradeCard>();
    card->prototype = std::make_shared<CharacterPrototype>();
    // The card is at level 3, between the two entries, so the one for level 2 applies and the one
    // for level 4 does not. The 8 is large enough to show at once if it were counted too early.
    card->prototype->LevelModifiers.Add(2, {kId, 0.25f});
    card->prototype->LevelModifiers.Add(4, {kId, 8.0f});
    card->level = 3;
    player.upgradeCards.cards = {card};
    player.upgradeCards.selectedIndex = 0;
    EXPECT_FLOAT_EQ(PlayerRules::GetFloatModifier(player, kId, nullptr), 2.75f) << "the card's table at its level";
    EXPECT_EQ(PlayerRules::GetIntModifier(player, kId, nullptr), 3);
    std::vector<ModifierRecord> records;
    PlayerRules::ApplyModifiers(player, kId, records, nullptr);
    // One record for each source that gave something: the purchase, the own socket and the card.
    EXPECT_EQ(records.size(), 3u);

    auto run = std::make_shared<ModeRunRecord>();
    run->id = "run";
    // While a run is active its bonuses stand in for the purchases only: 4 + 2 + 0.25. The socket
    // and the card go on counting.
    run->bonuses->AddLine({kId, 4.0f}, true);
    player.modeState.runs.Set("run", run);
    player.modeState.SetActiveRun(std::string("run"));
    EXPECT_FLOAT_EQ(PlayerRules::GetFloatModifier(player, kId, nullptr), 6.25f) << "a run's own bonuses replace the purchases";
    // Ends the run and empties the shared catalogue; the catalogue would otherwise keep this
    // test's runestones for the next one.
    player.modeState.SetActiveRun(std::nullopt);
    RunestoneCatalog::SetDefinitions(nullptr);
}

// Refreshing the card sockets puts the selected card's runestones into sockets of their own and
// moves an own socket that holds the same runestone. The second half checks what counts as having
// a runestone and how a reward avoids a duplicate.
TEST_F(RecordRules, CardSocketsFollowTheSelectedCard)
{
    auto table = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
    int32_t order = 0;
    for (const char* name : {"ember", "frost", "spark"})
    {
        RunestoneDefinition d;
        d.Name = name;
        d.Unlock = UnlockId::Blade;
        d.Kind = 1;
        // All three share kind 1 and ability Blade. The order, ember 1, frost 2, spark 3, decides
        // which runestone follows another when a socket has to move on.
        d.Order = ++order;
        table->Set(name, d);
    }
    RunestoneCatalog::SetDefinitions(table);
    // The first number of a slot is the card level that opens it. The card below is at level 2, so
    // its frost slot is open and its spark slot is still closed.
    RunestoneRules::SetCardSlots("wisp", {{1, static_cast<int32_t>(UnlockId::Blade), "frost"}, {3, static_cast<int32_t>(UnlockId::Blade), "spark"}});
    RunestoneCollection& stones = player.runestones;
    // RefreshCardSockets and Contains are given no player, so the collection reaches the selected
    // card, the rewards and the pending keys through its owner.
    stones.set_Owner(&player);
    auto card = std::make_shared<UpgradeCard>();
    card->key = "wisp";
    card->level = 2;
    player.upgradeCards.cards = {card};
    player.upgradeCards.selectedIndex = 0;
    // Starts on the very runestone the card will bring. The test keeps the pointer to see that the
    // entry itself is changed and kept, not replaced by a new one.
    const SocketEntryRef own = std::make_shared<SocketEntry>(SocketEntry{std::string("frost"), SocketEntry::kOwn});
    stones.sockets = {own};
    stones.RefreshCardSockets();
    const int32_t blade = static_cast<int32_t>(UnlockId::Blade);
    EXPECT_EQ(stones.GetSocketed(blade, SocketEntry::kCard), "frost") << "the first open slot of the ability";
    EXPECT_EQ(own->id, "spark") << "the own socket holding the card's runestone moves on to the next of the list";
    player.upgradeCards.selectedIndex = -1;
    stones.RefreshCardSockets();
    EXPECT_EQ(stones.sockets, std::vector<SocketEntryRef>{own}) << "no card: card sockets go, the own one stays";

    // Contains: owned, offered by a queued reward, or pending.
    EXPECT_FALSE(stones.Contains("ember"));
    player.pendingKeys = {"ember"};
    EXPECT_TRUE(stones.Contains("ember"));
    auto reward = std::make_shared<Reward>();
    reward->runestoneIds = {"frost"};
    player.rewards = {reward};
    EXPECT_TRUE(stones.Contains("frost"));
    EXPECT_FALSE(stones.OwnsAllOfGroup(1));
    Reward offer;
    // Ember is pending and frost is offered by a queued reward, so spark is the one left. Spark
    // also sits in the own socket at this point, which does not count as having it.
    RunestoneRules::AddToReward(offer, "ember", &player);
    EXPECT_EQ(offer.runestoneIds, std::vector<std::string>{"spark"}) << "re-rolled within the group to one the player lacks";
    // The card slots and the catalogue are shared by the process, so both are emptied here.
    RunestoneRules::ClearCardSlots();
    RunestoneCatalog::SetDefinitions(nullptr);
}

// The cost of level c of an item: 7c (the active hero has no cost modifier).
struct SevenPerLevel final : ICharacterBalance
{
    double GetItemStatValue(int32_t, int32_t, int32_t) override { return 0; }
    double GetFloorFactor(int32_t, double) override { return 1; }
    // A price that rises evenly keeps the sums easy to follow: levels 1 to 5 cost 7, 14, 21, 28
    // and 35. The other answers are neutral, so nothing else enters a price.
    double GetGrowthValue(int32_t, int32_t, int32_t level) override { return 7.0 * level; }
    int32_t GetRankCap() override { return 0; }
};

TEST_F(RecordRules, ItemUpgradeCostsAndEarlyCostLevels)
{
    CharacterSeams::Balance() = std::make_shared<SevenPerLevel>();
    AddHero(1);
    EXPECT_EQ(PlayerRules::CountAffordableUpgrades(player, 3, 1, 1, 0), 0);
    EXPECT_EQ(PlayerRules::CountAffordableUpgrades(player, 3, 1, 1, 7), 1) << "money exactly the first cost";
    // 41 pays for 7 and 14 and leaves 20, one short of the 21 for the third. A remainder buys
    // nothing.
    EXPECT_EQ(PlayerRules::CountAffordableUpgrades(player, 3, 1, 1, 7 + 14 + 20), 2);
    EXPECT_DOUBLE_EQ(PlayerRules::GetUpgradeCost(player, 3, 1, 0, 2.5), 31) << "7 + 14 + half of 21, rounded down";

    ItemStack charm;
    charm.get_Item()->Type = ItemType::Charm;
    charm.FloorLevel = 9;
    struct Case
    {
        int32_t floorIndex, completed, costLevel;
    };
    // Early floors have a fixed cost level: index -1 gives 1, 0 gives 2, 1 gives 4. Later on, or
    // once anything has been completed, the item's own floor level 9 is used, as the rows with
    // index 5 and with one completion show.
    for (const Case c : {Case{-1, 0, 1}, Case{0, 0, 2}, Case{1, 0, 4}, Case{5, 0, 9}, Case{0, 1, 9}})
    {
        player.floorIndex = c.floorIndex;
        player.levelRecord.CompletedCount = c.completed;
        EXPECT_EQ(PlayerRules::GetItemCostLevel(player, charm), c.costLevel) << "floor index " << c.floorIndex << ", completed " << c.completed;
    }
    // No item means no upgrade, not an error. The amount of 1000 is more than the cost, so money
    // is not what closes the checks that use it.
    EXPECT_FALSE(PlayerRules::CanUpgradeItem(player, nullptr, 1000));
    EXPECT_FALSE(PlayerRules::CanUpgradeItem(player, &charm, 1000)) << "not equipped by the active hero";
    // Equipped: the general upgrade flag, and for a type-3 item equipping's flag too.
    auto worn = std::make_shared<ItemStack>(charm);
    auto slot = std::make_shared<EquipmentSlot>(EquipmentSlotKind::Charm);
    slot->Stack = worn;
    // The slot holds a copy, worn, and the checks from here on ask about that copy; charm itself
    // is never equipped.
    player.characters[0]->get_EquipmentList().push_back(slot);
    EXPECT_FALSE(PlayerRules::CanUpgradeItem(player, worn.get(), 1000)) << "no flag";
    // The flags are added one at a time so that each half of the double condition is seen to fail
    // alone: the general flag without equipping's here, the reverse at the end.
    player.flags = {PlayerRules::kUpgradeFlag};
    EXPECT_FALSE(PlayerRules::CanUpgradeItem(player, worn.get(), 1000)) << "a type-3 item needs equipping's flag";
    player.flags.push_back(PlayerRules::kEquipFlag);
    EXPECT_TRUE(PlayerRules::CanUpgradeItem(player, worn.get(), 1000));
    EXPECT_FALSE(PlayerRules::CanUpgradeItem(player, worn.get(), 1)) << "below the cost";
    player.flags = {PlayerRules::kEquipFlag};
    EXPECT_FALSE(PlayerRules::CanUpgradeItem(player, worn.get(), 1000)) << "without the general flag";
    ItemStack material;
    material.get_Item()->Type = ItemType::Material;
    EXPECT_TRUE(PlayerRules::CanFuseItem(&material));
    EXPECT_FALSE(PlayerRules::CanFuseItem(&charm));
    CharacterSeams::Reset();
}

// The coin amount formula reads the record through the published balance facts: the
// hero's progress integers (key 0, cost level 0, level 2): its sums count from step 21
// (level 3) on, what coins buy from step 14 (level 2) on.
TEST_F(RecordRules, TheBalanceFactsPriceCoinsFromTheHerosStepsAndTheCoinsHeld)
{
    CharacterSeams::Balance() = std::make_shared<SevenPerLevel>();
    AddHero(1);
    player.characters[0]->Int3 = 2;
    player.SetCurrency(CurrencyKind::Coins, 45);
    auto facts = std::make_shared<GameplayBalanceFacts>();
    GameplaySeams::BalanceFacts() = facts;
    EXPECT_DOUBLE_EQ(facts->SumStepValues(player, 0, 2.5), 66) << "21 + 28 + half of 35, rounded down";
    // The second argument skips steps: starting one further on, a single step costs 7 x 4.
    EXPECT_DOUBLE_EQ(facts->SumStepValues(player, 1, 1), 28);
    // The amount may be spent to the last coin: 35 buys two steps, and one coin less buys only the
    // first.
    EXPECT_EQ(facts->CountAffordableSteps(player, 35), 2) << "14 + 21";
    EXPECT_EQ(facts->CountAffordableSteps(player, 34), 1);
    EXPECT_DOUBLE_EQ(facts->GetCurrency(player, CurrencyKind::Coins), 45);

    BalanceConfig& balance = config->Balance;
    balance.ItemFactorByName = std::make_shared<TextDoubleMap>();
    balance.ItemFactorByName->Set("coins.small", 1);
    balance.ItemAmountMinimumScale = 1;
    // With a factor of 1 this is the plain sum of one step from level 3 on, the same 21 that
    // SumStepValues begins with.
    EXPECT_DOUBLE_EQ(balance.GetItemAmountForPlayer(player, 1, "coins.small", 0), 21);
    // With bonus levels the coins held plus the amount so far buy steps first: 45 + 4 buys two.
    balance.UseBonusLevels = true;
    // The 49 coins cover 14 + 21 = 35 but not the next 28, which would make 63. Two levels further
    // than before, one step is worth 7 x 5 = 35 instead of 21.
    EXPECT_DOUBLE_EQ(balance.GetItemAmountForPlayer(player, 1, "coins.small", 4), 35);
    // This counter adds the two records together, unlike the capped maxima, which take the larger
    // one: 2 + 3 = 5.
    player.levelRecord.Event6Count = 2;
    player.characters[0]->Stats.Event6Count = 3;
    EXPECT_EQ(facts->GetProgressCounterSum(player), 5);
    EXPECT_THROW(facts->GetProgressQuantity(player, 1), OrvanEngine::ScriptException) << "no milestone quantities kept";
    CharacterSeams::Reset();
}

// ---- Self-running progress ----------------------------------------------------------

struct ProgressWalk : RecordRules
{
    void SetUp() override
    {
        RecordRules::SetUp();
        ProgressBalance& b = ProgressBalance::Current();
        b.useCost = 10;
        // More than a budget of 100 can ever buy, so the limit on rewarded uses stays out of the
        // way until a test lowers it.
        b.rewardedUses = 100;
        // A use pays its floor's number, so the total reward shows on which floors the uses were
        // made.
        b.useReward = [](int32_t floorNumber) { return static_cast<double>(floorNumber); };
        b.floorPassCost = 20;
        b.floorPasses = 5;
        b.allowances = {2, 2, 2, 2, 2, 2};
        b.rewardMultiplier = 1;
    }
};

// The reward never falls below 1, even when nothing was used. The first half also shows that a
// zero budget needs no active character.
TEST_F(ProgressWalk, ABudgetOfZeroGivesRewardOneAndNoUses)
{
    const ProgressResult r = PlayerRules::ComputeProgressResult(player, 1, 0, false);
    EXPECT_EQ(r.uses, 0);
    EXPECT_EQ(r.allowanceUses, 0);
    EXPECT_EQ(r.floorsAdvanced, 0);
    EXPECT_EQ(r.floorsPassed, 0);
    EXPECT_DOUBLE_EQ(r.reward, 1);
    AddHero(10);
    const ProgressResult small = PlayerRules::ComputeProgressResult(player, 1, 9, false);
    EXPECT_EQ(small.uses, 0) << "below one use's cost";
    EXPECT_DOUBLE_EQ(small.reward, 1);
}

// A capped level of 10 is beyond what the budget can reach, so the budget alone ends this walk.
TEST_F(ProgressWalk, FloorsAreWalkedUseByUse)
{
    AddHero(10);
    // Floor 1: two uses and a pass (two more uses); floor 2 has no entries: two
    // uses, no pass; floor 3: two uses and a pass that spends the rest.
    const ProgressResult r = PlayerRules::ComputeProgressResult(player, 1, 100, false);
    // The budget goes from 100 to 60 on floor 1, to 40 on floor 2 and to 0 on floor 3. Each pass
    // counts as the two uses it costs, so uses is 6 + 2 x 2, while allowanceUses leaves the passes
    // out.
    EXPECT_EQ(r.allowanceUses, 6);
    EXPECT_EQ(r.uses, 10);
    EXPECT_EQ(r.floorsPassed, 2);
    // Advanced counts every floor left behind, passed only those where a pass was bought; floor 2
    // is in the first and not in the second.
    EXPECT_EQ(r.floorsAdvanced, 3);
    EXPECT_EQ(r.usesOnLastFloor, 0);
    EXPECT_DOUBLE_EQ(r.reward, 1 + 1 + 1 + 1 + 2 + 2 + 3 + 3 + 3 + 3);
    EXPECT_EQ(r.bonusFloors, 0);
}

// The game start in mode 0 past the intro moves the player's next floor on by the floors the
// away budget passes (the walk above: two from floor 1); mode 1 ignores the budget.
TEST_F(ProgressWalk, TheFloorStartMovesOnByTheFloorsTheAwayBudgetPasses)
{
    AddHero(10);
    player.flags.push_back(PlayerRules::kIntroFinishedFlag);
    player.progressBudget = 100;
    // Both modes run on the same player. That works only because the routine leaves the floor
    // index and the budget alone, which the last two checks confirm.
    for (const int32_t mode : {0, 1})
    {
        TutorialRoutines::StartSettings settings;
        settings.startMode = mode;
        std::vector<int32_t> levels;
        // The callback stands in for the actual floor start and just notes the level asked for.
        const OrvanEngine::Ref<TutorialRoutines::FloorStartRoutine> start = OrvanEngine::New<TutorialRoutines::FloorStartRoutine>(
            settings, &player, [&](const TutorialRoutines::FloorStartRoutine::Request& r) { levels.push_back(r.level); });
        start->MoveNext();
        EXPECT_EQ(levels, (std::vector<int32_t>{mode == 0 ? 3 : 1})) << mode;
        EXPECT_EQ(start->get_FloorsPassed(), mode == 0 ? 2 : 0) << mode;
    }
    EXPECT_EQ(player.GetFloorIndex(false), -1) << "working out the floor claims nothing";
    EXPECT_EQ(player.progressBudget, 100);
}

// The walk may reach the capped level but not go past it: floor 3 gets no pass although 20, the
// price of one, is left.
TEST_F(ProgressWalk, TheCappedLevelEndsTheWalkOnItsFloor)
{
    AddHero(3);
    const ProgressResult r = PlayerRules::ComputeProgressResult(player, 1, 100, false);
    EXPECT_EQ(r.floorsAdvanced, 2);
    EXPECT_EQ(r.floorsPassed, 1);
    // Floor 3's two allowance uses leave 20: one more use while more than one cost remains.
    EXPECT_EQ(r.usesOnLastFloor, 3);
    // Four uses on floor 1, two on floor 2 and three on floor 3. They pay 4 x 1 + 2 x 2 + 3 x 3 =
    // 17.
    EXPECT_EQ(r.uses, 9);
    EXPECT_DOUBLE_EQ(r.reward, 17);
}

TEST_F(ProgressWalk, StopWithoutRewardEndsWithTheRewardedUses)
{
    AddHero(10);
    ProgressBalance& b = ProgressBalance::Current();
    // Without passes the walk cannot leave floor 1, which has entries, so all its uses fall there
    // and pay 1 each.
    b.floorPasses = 0;
    b.rewardedUses = 3;
    // The last argument ends the walk once further uses would pay nothing: two uses from the
    // allowance and one more make the three that are rewarded.
    const ProgressResult stopped = PlayerRules::ComputeProgressResult(player, 1, 100, true);
    EXPECT_EQ(stopped.uses, 3);
    EXPECT_DOUBLE_EQ(stopped.reward, 3);
    const ProgressResult all = PlayerRules::ComputeProgressResult(player, 1, 100, false);
    // Nine uses leave 10, and a further one needs strictly more than its cost. The reward stays at
    // 3 because only the first three uses pay.
    EXPECT_EQ(all.uses, 9) << "the whole budget while more than one cost remains";
    EXPECT_EQ(all.usesOnLastFloor, 9);
    EXPECT_DOUBLE_EQ(all.reward, 3);
}

TEST_F(ProgressWalk, AdjustmentAndUsesAlreadySpentOnTheNextFloor)
{
    AddHero(10);
    ProgressBalance::Current().floorPasses = 0;
    player.floorIndex = 0;   // floor 1 is the next floor
    // One use was already made on the floor the player is on, so only one of its two allowed uses
    // is left for this walk.
    player.runUseCount = 1;
    // The hero's gain: modifier 125 of 1.5 makes 2.5 times the amount.
    player.get_ActiveCharacter()->FallbackModifiers.Add(125, 1.5f);
    const ProgressResult r = PlayerRules::ComputeProgressResult(player, 1, 25, false);
    // One allowance use left on floor 1, then one final use (15 > 10).
    EXPECT_EQ(r.allowanceUses, 1);
    EXPECT_EQ(r.uses, 2);
    EXPECT_EQ(r.usesOnLastFloor, 3) << "counted on from the uses already spent";
    EXPECT_DOUBLE_EQ(r.reward, 5) << "floor(2 x 2.5)";
}

// A hero whose full health stays 100 whatever it wears.
class SteadyHero final : public Character
{
public:
    double GetMaxHealth(bool) override { return 100; }
};

TEST_F(ProgressWalk, CollectingTheTimeAwayMovesFloorByFloorGivesCopiesAndAChestAndEmptiesTheBudget)
{
    // The claim reports each advance through the event hub, so one must be registered first. The
    // handler keeps the uses, the floors advanced and the floors passed of each claim for the
    // comparison at the end.
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    std::vector<std::vector<int32_t>> advanced;
    ServiceRegistry::get_Events()->add_FloorsAdvanced(GameEvent064Handler::Lambda([&advanced](Player*, int32_t uses, int32_t floors, int32_t passed) {
        advanced.push_back({uses, floors, passed});
    }));
    ProgressBalance& b = ProgressBalance::Current();
    // Pending rewards are paid from floor 2 on, and the extra value is ten times the floor number,
    // so the amount in a chest tells which floor gave it.
    b.boundaryFloorNumber = 2;
    b.itemAmountPerFloor = 3;
    b.extraValue = [](int32_t floorNumber, Character*) { return 10.0 * floorNumber; };
    auto hero = std::make_shared<SteadyHero>();
    auto weapon = std::make_shared<ItemStack>();
    weapon->get_Item()->Type = ItemType::Weapon;
    weapon->Count = 1;
    hero->EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon)};
    hero->EquipmentSlots[0]->Stack = weapon;
    hero->Health = 50;
    player.characters = {hero};
    player.levelRecord.HighestFloor = 10;
    player.floorIndex = 0;

    // The save files are process-wide as well. The counting ones show how often a claim writes,
    // and the kept ones go back at the end.
    const std::shared_ptr<ISaveFiles> keptSaves = ISaveFiles::Current();
    const auto saves = std::make_shared<CountedSaveFiles>();
    ISaveFiles::Current() = saves;

    // Nothing to spend: no floor, no grant, and still an emptied budget, the time and the event. The
    // walk's least reward of 1 is not kept: it made no use and passed no floor.
    player.progressBudget = 0;
    ProgressOps::ClaimOffline(&player, false);
    EXPECT_EQ(player.floorIndex, 0);
    EXPECT_EQ(weapon->BonusCount, 0);
    EXPECT_TRUE(player.rewards.empty());
    EXPECT_EQ(player.lastCollectTime, clock->now);
    EXPECT_EQ(player.offlineGain.coins, 0);
    EXPECT_EQ(saves->writes, 1);

    // The walk of FloorsAreWalkedUseByUse: floors 1 to 3 advanced, 1 and 3 passed. Its coins and counters
    // are kept for the main screen, on top of what an earlier walk left unpaid, and saved with the floors.
    player.progressBudget = 100;
    clock->now = 5000;
    // Worked out in advance with the same floor and budget as the claim below. Computing a walk
    // does not touch the player, so it can serve as the expected result.
    const ProgressResult walk = PlayerRules::ComputeProgressResult(player, 1, 100, false);
    // A reward of 1 could be the walk's minimum, which an empty claim does not keep; the
    // comparison of the coins needs a reward that was really earned.
    ASSERT_GT(walk.reward, 1);
    player.offlineGain.coins = 7;
    player.offlineGain.uses = 2;
    // The deleter does nothing because the player belongs to the fixture. MoveNext returning false
    // means the operation finished in its first step, with no waiting.
    EXPECT_FALSE(ClaimOfflineProgressOp(std::shared_ptr<Player>(&player, [](Player*) {}), 0).Run()->MoveNext());
    EXPECT_EQ(player.offlineGain.coins, 7 + walk.reward);
    EXPECT_EQ(player.offlineGain.uses, 2 + 10);
    EXPECT_EQ(player.offlineGain.floorsPassed, 2);
    EXPECT_EQ(player.offlineGain.floorsAdvanced, 3);
    EXPECT_EQ(player.offlineGain.bonusFloors, 0);
    EXPECT_EQ(player.offlineGain.extra, walk.extraReward);
    // One write for each claim: the floors and the kept gains are saved together.
    EXPECT_EQ(saves->writes, 2);
    EXPECT_EQ(player.floorIndex, 3);
    EXPECT_EQ(player.runUseCount, 0);
    EXPECT_EQ(weapon->BonusCount, 6) << "3 copies for each of the 2 floors passed";
    EXPECT_EQ(hero->Health, 50);
    // Floor 1 is below the boundary and floor 2 has no content: the chest comes at floor 3, and takes its amount.
    ASSERT_EQ(player.rewards.size(), 1u);
    EXPECT_EQ(player.rewards[0]->type, Reward::kPendingType);
    // Ten times floor 3, from the extraValue function above.
    EXPECT_EQ(player.rewards[0]->kind4Shares, std::vector<double>{30});
    EXPECT_EQ(player.progressBudget, 0);
    EXPECT_EQ(player.lastCollectTime, 5000);

    // Kept counts that a hostile save left near the top stop there rather than wrapping.
    player.offlineGain.uses = std::numeric_limits<int32_t>::max() - 3;
    player.offlineGain.coins = PlayerSaveSettings::kLargestOfflineCoins;
    player.progressBudget = 100;
    player.floorIndex = 0;
    ProgressOps::ClaimOffline(&player, false);
    EXPECT_EQ(player.offlineGain.uses, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(player.offlineGain.coins, PlayerSaveSettings::kLargestOfflineCoins);
    player.floorIndex = 3;
    player.offlineGain = OfflineGain{};

    // In a mode run the mode state's own budget and time are the ones used.
    player.progressBudget = 40;
    player.modeState.runIdleSeconds = 0;
    ProgressOps::ClaimOffline(&player, true);
    EXPECT_EQ(player.progressBudget, 40);
    EXPECT_EQ(player.modeState.lastIdleCollection, 5000);
    // One entry for each claim, in order: the empty one, the operation, the one at the upper
    // limits and the one for the run. An empty claim is reported too, with three zeros.
    EXPECT_EQ(advanced, (std::vector<std::vector<int32_t>>{{0, 0, 0}, {10, 3, 2}, {10, 3, 2}, {0, 0, 0}}));
    EXPECT_EQ(player.offlineGain.coins, 0) << "an empty run budget keeps nothing";
    ISaveFiles::Current() = keptSaves;
    ServiceRegistry::ClearEvents();
}

TEST_F(ProgressWalk, FloorNumbersOutsideTheLevelListWrapAroundItAndZeroIsItsLastFloor)
{
    AddHero(10);
    ProgressBalance::Current().floorPasses = 0;
    // A fresh record (floor index -1) walks from floor 0: the list's last floor, f5, which has entries.
    const ProgressResult fresh = PlayerRules::ComputeProgressResult(player, 0, 25, false);
    // 25 pays for the two allowed uses and leaves 5, so the walk ends on the floor it started on.
    EXPECT_EQ(fresh.allowanceUses, 2);
    EXPECT_EQ(fresh.floorsAdvanced, 0);
    // Floor 7 is the list's second floor, f2, which has none: it is walked through without a pass.
    ProgressBalance::Current().floorPasses = 5;
    const ProgressResult beyond = PlayerRules::ComputeProgressResult(player, 7, 45, false);
    EXPECT_EQ(beyond.floorsPassed, 0) << "f2 has no entries";
    // Two uses on floor 7 leave 25. The walk goes on to floor 8, which is f3, and two uses there
    // leave 5, too little for a pass.
    EXPECT_EQ(beyond.floorsAdvanced, 1);
    // The fixture and the registered floor table are the same object, so clearing the keys here
    // takes the floors from the rules as well.
    floors->keys.clear();
    EXPECT_THROW(PlayerRules::ComputeProgressResult(player, 1, 25, false), OrvanEngine::NullReferenceException) << "no floors at all";
}

// ---- Away time --------------------------------------------------------------------

struct AwayCounterStandIn final : AwayTimeCounter
{
    int64_t now = 0;
    Player* player = nullptr;
    bool blocked = false;
    bool IsBlocked() override { return blocked; }
    int64_t GetNow() override { return now; }
    Player* GetPlayer() override { return player; }
    int64_t GetMinimumGap() override { return 600; }
};

// OnFocusChanged(true) marks the moment the player leaves and OnFocusChanged(false) is the return
// that credits. A gap must be longer than the minimum, and then it counts in full, not just the
// part above 600.
TEST_F(RecordRules, AwayTimeCreditsOnlyPastTheMinimumGap)
{
    AddHero(7);
    AwayCounterStandIn counter;
    counter.player = &player;
    struct Case
    {
        int64_t gap;
        int64_t credited;
    };
    for (const Case c : {Case{600, 0}, Case{601, 601}, Case{5, 0}})
    {
        player.progressBudget = 0;
        counter.now = 10000;
        counter.OnFocusChanged(true);
        counter.now += c.gap;
        counter.OnFocusChanged(false);
        EXPECT_EQ(player.progressBudget, c.credited) << "gap " << c.gap;
    }
    player.progressBudget = 0;
    // The last case left at 10000 and returned after 5 seconds. The pause time stays as it was, so
    // another 1000 seconds make the gap 1005.
    counter.now += 1000;
    counter.OnFocusChanged(false);
    EXPECT_EQ(player.progressBudget, 1005) << "a second return credits again from the old pause time";

    player.progressBudget = 0;
    counter.OnFocusChanged(true);
    // Suppressing affects the next return only. The gap of 700 would have been credited otherwise.
    counter.Suppress();
    counter.now += 700;
    counter.OnFocusChanged(false);
    EXPECT_EQ(player.progressBudget, 0) << "suppressed";
    EXPECT_FALSE(counter.suppressed) << "every return clears it";

    // One level below the 7 used so far, with a gap that is long enough, so the capped level alone
    // refuses the credit.
    player.levelRecord.HighestFloor = 6;
    counter.OnFocusChanged(true);
    counter.now += 700;
    counter.OnFocusChanged(false);
    EXPECT_EQ(player.progressBudget, 0) << "capped level 6";

    player.levelRecord.HighestFloor = 7;
    counter.blocked = true;
    // While blocked, neither half does anything. The time has moved far past the minimum gap, so
    // only the block can explain the empty budget.
    const int64_t pause = counter.pauseTime;
    counter.now += 5000;
    counter.OnFocusChanged(true);
    EXPECT_EQ(counter.pauseTime, pause) << "nothing noted while the game is not running";
    counter.OnFocusChanged(false);
    EXPECT_EQ(player.progressBudget, 0);
}

// The gaps are measured from marks kept in the player's record instead of a pause time. Crediting
// moves the mark to the present, so the same stretch of time cannot be paid twice.
TEST_F(RecordRules, LoginGapsCreditFromTheRecordsMarks)
{
    AddHero(7);
    AwayCounterStandIn counter;
    counter.player = &player;
    counter.now = 5000;
    player.awayMarkA = 4400;   // exactly the minimum gap
    counter.CreditLoginGapA();
    EXPECT_EQ(player.progressBudget, 0);
    player.awayMarkA = 4399;
    counter.CreditLoginGapA();
    EXPECT_EQ(player.progressBudget, 601);
    EXPECT_EQ(player.awayMarkA, 5000) << "the mark moves to the credit";
    counter.now += 60;
    counter.CreditLoginGapA();
    EXPECT_EQ(player.progressBudget, 601) << "a gap is credited once";
    counter.now = 5000;
    player.awayMarkB = 1000;
    // The argument sends the gap to the run, so the player's budget stays at 601. The mark moves
    // all the same, and the repeated call finds no gap left.
    counter.CreditLoginGapB(true);
    EXPECT_EQ(player.progressBudget, 601) << "to the run only";
    EXPECT_EQ(player.awayMarkB, 5000);
    counter.CreditLoginGapB(true);
    EXPECT_EQ(player.progressBudget, 601);
    player.awayMarkB = 1000;
    counter.CreditLoginGapB(false);
    // 601 from before plus the full gap of 4000.
    EXPECT_EQ(player.progressBudget, 4601);
    // A mark of 0 means that none was set. Taken as a time, it would give a gap of 5000 and be
    // credited.
    player.awayMarkB = 0;
    counter.CreditLoginGapB(false);
    EXPECT_EQ(player.progressBudget, 4601) << "no mark, no credit";
    // Subtracting the smallest int64 from a positive time does not fit in an int64, so the result
    // is held at the largest value.
    EXPECT_EQ(counter.GetElapsedSince(std::numeric_limits<int64_t>::min()).first, std::numeric_limits<int64_t>::max()) << "saturates";
}

// ---- ShopBadge badge ----------------------------------------------------------------------

struct ShopBadge : RecordRules
{
    std::shared_ptr<Products> products;
    void SetUp() override
    {
        RecordRules::SetUp();
        // Nine products: the first seven cost 100, the eighth 5, the ninth 100.
        std::string ids, prices;
        // Builds two tab-separated rows, the ids and the prices, with a tab before each entry but
        // the first. Index 7 is the cheap one, p7.
        for (int i = 0; i < 9; ++i)
        {
            ids += (i ? "\t" : "") + std::string("p") + std::to_string(i);
            prices += (i ? "\t" : "") + std::string(i == 7 ? "5" : "100");
        }
        products = std::make_shared<Products>(TextTable::FromText(ids + "\n" + prices + "\n", "Products"));
        // The products are registered and the owner set before Refresh, so the purchases are
        // refreshed with both in place.
        ServiceRegistry::SetObject(GameService::Products, std::static_pointer_cast<ProductRegistry>(products));
        player.purchases.set_Owner(&player);
        player.purchases.Refresh();
    }
};

// shopFlag reads the other way round from what one might expect: true means there is nothing new
// to show, false raises the badge.
TEST_F(ShopBadge, OnlyTheFirstSevenUnownedProductsRaiseTheBadge)
{
    player.SetCurrency(kRulesProductCurrency, 10);
    PlayerBadges badges(&player);
    EXPECT_TRUE(badges.shopFlag) << "the affordable eighth product is beyond the window";
    // Owning p0 moves the window of seven on to p1 to p7. The 10 held now buys p7, so the badge
    // goes up without any change in currency.
    player.purchases.Add(OwnedProduct("p0"));
    badges.UpdateShopBadge();
    EXPECT_FALSE(badges.shopFlag) << "now it is the seventh unowned one";
    EXPECT_FALSE(player.purchases.CanAfford("p0")) << "owned";
    badges.MarkAffordableSeen();
    EXPECT_TRUE(badges.shopFlag);

    // At 100 the other products of the window become affordable too. They were not seen as
    // affordable before, so the flag falls again although p7 has been marked.
    player.SetCurrency(kRulesProductCurrency, 100);
    EXPECT_TRUE(player.purchases.CanAfford("p1")) << "the price equal to the currency";
    badges.UpdateShopBadge();
    EXPECT_FALSE(badges.shopFlag);
    badges.MarkAffordableSeen();
    EXPECT_TRUE(badges.shopFlag);
    player.SetCurrency(kRulesProductCurrency, 0);
    // Marking while nothing can be bought forgets that the products were seen. Without this step
    // the return to 100 would bring nothing new.
    badges.MarkUnaffordableSeen();
    player.SetCurrency(kRulesProductCurrency, 100);
    badges.UpdateShopBadge();
    EXPECT_FALSE(badges.shopFlag) << "shown unaffordable, then affordable: new again";

    player.purchases.GrantRange(true, std::numeric_limits<int32_t>::max());
    badges.UpdateShopBadge();
    EXPECT_TRUE(badges.shopFlag) << "everything owned";
}
// Either way completes the intro: the full set of flags, or two completions without any flag. The
// rest covers the allowance of a floor and the count of unlocked inventory keys.
TEST_F(RecordRules, IntroFloorAllowanceAndUnlockedInventoryKeys)
{
    AddHero(1);
    EXPECT_FALSE(PlayerRules::IsIntroComplete(player));
    player.flags = FlagSetup::BaseFlagLists().at(5);
    EXPECT_TRUE(PlayerRules::IsIntroComplete(player)) << "every key of the sixth base list";
    player.flags.clear();
    player.levelRecord.CompletedCount = 1;
    EXPECT_FALSE(PlayerRules::IsIntroComplete(player));
    player.levelRecord.CompletedCount = 2;
    EXPECT_TRUE(PlayerRules::IsIntroComplete(player));

    // One use of floor kind 1 allowed, one spent.
    ProgressBalance::Current().allowances = {1, 0, 0, 0, 0, 0};
    EXPECT_FALSE(PlayerRules::IsFloorAllowanceSpent(player, std::string("f1"), 1, false));
    player.runUseCount = 1;
    EXPECT_TRUE(PlayerRules::IsFloorAllowanceSpent(player, std::string("f1"), 1, false));
    EXPECT_FALSE(PlayerRules::IsFloorAllowanceSpent(player, std::nullopt, 1, false)) << "an unnamed floor never";
    player.runUseCount = 0;
    // With the debug switch on, the allowance counts as spent even though no use was made. The
    // switch is static, so it is turned off again right after.
    PlayerRules::FloorDebug() = true;
    EXPECT_TRUE(PlayerRules::IsFloorAllowanceSpent(player, std::string("f1"), 1, false));
    PlayerRules::FloorDebug() = false;

    // The item tables outlive a test, so they are cleared both before this one fills them and at
    // its end.
    ItemTables::Reset();
    ItemTables::Definitions().Set(1, {1, 5});
    auto inventory = std::make_shared<Inventory>();
    inventory->LoadText("sword\titem.sword\tWeapon\t\t\t\t1\t\tWeapons\n"
                        "axe\titem.axe\tWeapon\t\t\t\t1\t\tWeapons\n"
                        "helm\titem.helm\tArmour\t\t\t\t1\t\tArmour\n"
                        "ring\titem.ring\tCharm\t\t\t\t1\t\tCharms\n",
                        "Config/Items1");
    ServiceRegistry::set_Inventory(inventory);
    // The unlocked keys come from the player's record and from the hero's statistics together, and
    // sword is in both on purpose.
    player.levelRecord.ItemIds = {"sword", "unlisted"};
    player.characters[0]->Stats.ItemIds = {"ring", "sword"};
    EXPECT_EQ(PlayerRules::CountUnlockedInventoryKeys(player), 2) << "sword once, ring; a key of no group counts nothing";
    ItemTables::Reset();
}
// An item type needs the inventory to know it, an open floor of its range, its
// progress id reached, the capped level it asks for and a floor below its limit.
TEST_F(RecordRules, AnItemTypeIsUsableOnlyWhileEveryOneOfItsGatesHolds)
{
    AddHero(10);
    ItemTables::Reset();
    // Type 1 belongs to floors 3 to 5; at least one of them has to be open for the type to be
    // usable.
    ItemTables::Definitions().Set(1, {3, 5});
    auto inventory = std::make_shared<Inventory>();
    inventory->LoadText("sword\titem.sword\tWeapon\t\t\t\t1\t\tWeapons\n", "Config/Items1");
    ServiceRegistry::set_Inventory(inventory);
    ProgressBalance& b = ProgressBalance::Current();
    b.highestFloorNumber = 10;
    // Placed far above the highest floor, so the rule about pending rewards never closes a floor
    // here.
    b.boundaryFloorNumber = 100;
    constexpr int32_t kWeapons = 1;
    player.floorIndex = 1;   // floor number 2
    EXPECT_TRUE(PlayerRules::CanUseItemType(player, kWeapons, false));
    EXPECT_FALSE(PlayerRules::CanUseItemType(player, 2, false)) << "a type the inventory does not know";

    b.floorGatedItemTypes = {kWeapons};
    b.gatedItemMinimumFloor = 3;
    EXPECT_FALSE(PlayerRules::CanUseItemType(player, kWeapons, false)) << "floor number 2 is below the gate's 3";
    player.floorIndex = 2;
    EXPECT_TRUE(PlayerRules::CanUseItemType(player, kWeapons, false));
    b.highestFloorNumber = 2;
    EXPECT_FALSE(PlayerRules::CanUseItemType(player, kWeapons, false)) << "no floor of the range 3 to 5 is open";
    b.highestFloorNumber = 10;

    // With bounds, some floor of the range must hold the next floor number (3).
    b.floorBounds.Set(3, IntRange(4, 9));
    b.floorBounds.Set(4, IntRange(1, 3));
    b.floorBounds.Set(5, IntRange(0, 0));
    EXPECT_TRUE(PlayerRules::CanUseItemType(player, kWeapons, true)) << "floor 4 holds it";
    b.floorBounds.Set(4, IntRange(5, 9));
    EXPECT_FALSE(PlayerRules::CanUseItemType(player, kWeapons, true));

    // Keying the group's name makes its progress id unreached; the always-reached list then opens
    // it again. These calls pass false for the bounds, so the bounds set above no longer matter.
    b.progressKeys.Set(EnumText(ItemGroupKind::Weapons), 1.0);
    EXPECT_FALSE(PlayerRules::CanUseItemType(player, kWeapons, false)) << "its progress id is not reached";
    b.alwaysReachedKeys = {EnumText(ItemGroupKind::Weapons)};
    EXPECT_TRUE(PlayerRules::CanUseItemType(player, kWeapons, false));

    b.itemTypeMinimumCappedLevel.Set(kWeapons, 11);
    EXPECT_FALSE(PlayerRules::CanUseItemType(player, kWeapons, false)) << "capped level 10 of 11";
    // The capped level may equal the minimum, 10 of 10, while the floor index must be strictly
    // below its limit: 2 fails against 2 and passes against 3.
    b.itemTypeMinimumCappedLevel.Set(kWeapons, 10);
    b.itemTypeFloorLimit.Set(kWeapons, 2);
    EXPECT_FALSE(PlayerRules::CanUseItemType(player, kWeapons, false)) << "floor index 2 is not below the limit 2";
    b.itemTypeFloorLimit.Set(kWeapons, 3);
    EXPECT_TRUE(PlayerRules::CanUseItemType(player, kWeapons, false));
    ItemTables::Reset();
}

// Answers the two questions the prompt rule asks, each from its own field so that one can be
// refused while the other still agrees.
struct RecordRulesPromptService final : IPromptService
{
    bool available = true;
    bool mayRequest = true;
    bool IsPromptAvailable() const override { return available; }
    bool MayRequestPrompt() const override { return mayRequest; }
};

// The prompt shows only when the switch is on, neither refusal bool is set, the
// record has level progress, the service may ask and the record's own floor is far enough.
TEST_F(RecordRules, ThePromptShowsOnlyWhenEveryGateIsOpen)
{
    auto service = std::make_shared<RecordRulesPromptService>();
    OfferSources::Prompt() = service;
    ProgressBalance& b = ProgressBalance::Current();
    b.promptEnabled = true;
    b.promptMinimumFloor = 3;
    player.levelRecord.CompletedCount = 1;
    player.floorIndex = 2;   // floor number 3
    EXPECT_TRUE(PlayerRules::ShouldShowPrompt(player));
    // Each row can close one gate and open it again. The functions hold references to the balance,
    // the player and the service, so they change the very objects the rule reads.
    const struct
    {
        const char* gate;
        std::function<void(bool)> close;   // true closes it, false opens it again
    } gates[] = {
        {"switch", [&](bool c) { b.promptEnabled = !c; }},
        {"bool 69", [&](bool c) { player.promptFlag1 = c; }},
        {"bool 70", [&](bool c) { player.modeRequirementFlag = c; }},
        {"level progress", [&](bool c) { player.levelRecord.CompletedCount = c ? 0 : 1; }},
        {"service available", [&](bool c) { service->available = !c; }},
        {"service may ask", [&](bool c) { service->mayRequest = !c; }},
        {"floor", [&](bool c) { player.floorIndex = c ? 1 : 2; }},
        {"no service", [&](bool c) { OfferSources::Prompt() = c ? nullptr : service; }},
    };
    for (const auto& g : gates)
    {
        // Closes this gate while all the others are open, so the refusal is due to it alone;
        // opening it again must bring the prompt back before the next row starts.
        g.close(true);
        EXPECT_FALSE(PlayerRules::ShouldShowPrompt(player)) << g.gate;
        g.close(false);
        EXPECT_TRUE(PlayerRules::ShouldShowPrompt(player)) << g.gate;
    }
    // The source is process-wide and would keep this test's service for the tests that follow.
    OfferSources::Prompt() = nullptr;
}

// The adjusted value is the active character's gain on count x amount: modifier
// 125 scales the base, modifier 159 adds its bonus share, and the total is rounded down.
TEST_F(RecordRules, TheAdjustedValueIsTheActiveCharactersGainRoundedDown)
{
    // There is no neutral answer for a record without a hero: the call throws instead of returning
    // the amount unchanged.
    EXPECT_THROW(PlayerRules::GetAdjustedCharacterValue(player, 0, 1, 10), OrvanEngine::ArgumentOutOfRangeException) << "no character";
    AddHero(1);
    EXPECT_DOUBLE_EQ(PlayerRules::GetAdjustedCharacterValue(player, 0, 3, 10.5).value, 31) << "no modifiers: 31.5 rounded down";
    Character& hero = *player.get_ActiveCharacter();
    hero.FallbackModifiers.Add(125, 0.5f);
    hero.FallbackModifiers.Add(159, 0.25f);
    const AdjustedValue v = PlayerRules::GetAdjustedCharacterValue(player, 0, 3, 10.5);
    // base 31.5 x 1.5 = 47.25, bonus a quarter of it: 59.0625 in all.
    EXPECT_DOUBLE_EQ(v.value, 59);
    // Only the total is rounded down. The bonus keeps its fraction, 47.25 x 0.25 = 11.8125.
    EXPECT_DOUBLE_EQ(v.bonus, 11.8125);
    EXPECT_DOUBLE_EQ(v.factor, 1);
}

TEST_F(ShopBadge, AnAbilityCountsAsNewUntilLookedAtOrThroughAnUnseenRunestone)
{
    // The list of watched ids is static, so it is saved here and put back at the end.
    const std::vector<int32_t> savedIds = PlayerBadges::WatchedAbilityIds();
    PlayerBadges::WatchedAbilityIds() = {3, 4, 5};
    // The badges read the shop's currency as they are made.
    player.SetCurrency(kRulesProductCurrency, 0);
    PlayerBadges none(&player);
    EXPECT_EQ(none.CountNewAbilities(), 0) << "no active character";

    AddHero(1);
    Character& hero = *player.characters[0];
    // The last field of an entry says whether the ability has been looked at. The three entries
    // differ so that one is new, one is seen and one is not on the watch list.
    hero.Abilities = {std::make_shared<AbilityEntry>(AbilityEntry{3, 1, false}), std::make_shared<AbilityEntry>(AbilityEntry{4, 1, true}),
                      std::make_shared<AbilityEntry>(AbilityEntry{9, 1, false})};
    PlayerBadges badges(&player);
    EXPECT_EQ(badges.CountNewAbilities(), 1) << "3 unseen; 4 seen; 9 not watched; 5 not had";
    // The badges hold no count of their own: a change to the hero's entry shows at the next call
    // without making them anew.
    hero.Abilities[0]->Seen = true;
    EXPECT_EQ(badges.CountNewAbilities(), 0);
    PlayerBadges::WatchedAbilityIds() = savedIds;
}
} // namespace
} // namespace Game::test
