/*
 * Supplies the floor, kill reward and floor clear rules from the player record and the balance.
 * Publish installs these facts in the shared Current slots, wrapping the facts found there as a
 * fallback, and Withdraw puts the fallbacks back. It also hooks two events: entering a floor
 * copies the kill allowances from the balance, and a hero's kill raises the player's use count.
 * Clear and kill experience share ExperienceFormula, so a change there moves both. Much of the
 * code reaches the current player, floor or hero through the service registry and expects them to
 * be set.
 */
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/CompanionService.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Operations/PickupOps.h"
#include "Game/Gameplay/Operations/PlayerStartupOps.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Operations/DropTableRoll.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/WeightedContentTree.h"

namespace Game
{
namespace
{
Player& KillRewardFactsPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }
} // namespace

double ExperienceFormula::GetFloorFactor(const FloorState& floor, double bonus)
{
    // A resistance of -1 or less would divide by nothing or turn the sign: the bonus stands.
    const float* resistance = floor.modifiers.TryGet(kHeroResistanceModifier);
    // The resistance divides the whole factor, not just the bonus: a bonus of 0.5 against a
    // resistance of 0.25 gives 1.5 / 1.25 - 1 = 0.2. A resistance between -1 and 0 raises the
    // result: with -0.5 the same bonus gives 2. Without the modifier the bonus is returned
    // unchanged.
    return resistance && *resistance > -1 ? (1.0 + bonus) / (1.0 + *resistance) - 1.0 : bonus;
}

double ExperienceFormula::GetHeroBonus(Character& hero, int32_t category)
{
    const CharacterPrototype& prototype = Deref(hero.Prototype.get());
    // The hero's own damage bonus is read only when its prototype carries that stat; otherwise it
    // counts as 0 and the category bonus stands alone.
    const double own = prototype.FloatStats.ContainsKey(StatKind::DamageBonus) ? hero.GetDamageBonus() : 0.0;
    return hero.GetCategoryDamageBonus(category) + own;
}

// These accessors tie the kill record's meanings to the player's numbered fields. They return
// references, so writing through them changes the player record itself.
int64_t& KillRecordFields::LastVisit(Player& player) { return player.extraValue11; }
bool& KillRecordFields::CatchUpHoldA(Player& player) { return player.extraFlag56; }
bool& KillRecordFields::CatchUpHoldB(Player& player) { return player.extraFlag57; }
int32_t& KillRecordFields::CatchUpLevel(Player& player) { return player.extraInt87; }
bool& KillRecordFields::CatchUpPending(Player& player) { return player.extraFlag90; }

// An empty character list answers with null, so get_ActiveCharacter is not called on a player
// without characters.
Character* PlayerFloorStateFacts::GetActiveCharacter(Player& player) { return player.characters.empty() ? nullptr : player.get_ActiveCharacter(); }

bool PlayerFloorStateFacts::CanAdvance(Player& player, const FloorState& floor)
{
    // Goes through the published play facts instead of calling this file's class, so replacing
    // those facts also changes when an unnamed floor lets the player advance.
    return Deref(IFloorPlayFacts::Current().get()).HasClearedFloor(player, floor);
}

double PlayerFloorStateFacts::get_DefaultRewardFactor() { return Core::ServiceRegistry::get_Balance().FloorRewardFactor; }

int32_t PlayerFloorPlayFacts::GetRemainingFloorKills(Player& player, const FloorState& floor)
{
    const int32_t kind = Deref(floor.definition.get()).get_FloorKind();
    return PlayerRules::GetRemainingAllowance(player, kind, false, player.GetRunFlag(false));
}

bool PlayerFloorPlayFacts::HasClearedFloor(Player& player, const FloorState& floor)
{
    // Both conditions are needed: with no kills left to make, a single living character without
    // the hero flag still keeps the floor uncleared. The battlefield is looked at only once the
    // remaining count is exactly 0.
    return GetRemainingFloorKills(player, floor) == 0 && !Deref(floor.battlefield.get()).HasLivingNonHeroes();
}

// The level is written only when a prototype is returned; after a null result the caller's
// variable holds whatever it held before.
std::shared_ptr<CharacterPrototype> PlayerFloorPlayFacts::SelectedCompanion(Player& player, int32_t& level)
{
    UpgradeCard* card = player.upgradeCards.get_Current();
    if (!card)
        return nullptr;
    // A card may not have its prototype yet, so it is resolved on first need. If it is still null
    // afterwards, the Deref below raises the error.
    if (!card->prototype)
        card->Resolve();
    // A companion the player has already brought is not offered a second time.
    if (CompanionService::FindBrought(player, Deref(card->prototype.get())))
        return nullptr;
    level = card->level;
    return card->prototype;
}

double PlayerKillRewardFacts::GetKillCoins(Player& player, int32_t, int32_t floorNumber)
{
    const double base = Core::ServiceRegistry::get_Balance().GetLinearAmount(floorNumber, true);
    // The coin perk of the player's bonuses (bought ones, or a run's augments and cards) raises what a kill pays.
    const float bonus = player.ownerLink ? player.ownerLink->GetModifierSource().SumOfId(static_cast<int32_t>(PerkType::Coins), nullptr) : 0.0f;
    // A bonus that is negative, zero, infinite or not a number leaves the base untouched. A base
    // of 100 with a bonus of 0.25 pays 125.
    return std::isfinite(bonus) && bonus > 0 ? base * (1.0 + static_cast<double>(bonus)) : base;
}

double PlayerKillRewardFacts::GetKillExperience(int32_t floorNumber) { return Core::ServiceRegistry::get_Balance().GetExponentialValue(floorNumber); }

int32_t PlayerKillRewardFacts::GetDropBuffValue(Character& hero)
{
    // The registry hands out a more general type, so the search needs a cast; a different buff
    // service simply means no buff.
    BuffService* buffs = dynamic_cast<BuffService*>(ServiceRegistry::get_BuffService());
    const BuffRef buff = buffs ? buffs->FindBuffInGroup(&hero, kDropBuffGroup) : nullptr;
    // The fraction is cut off: 2.9 counts as 2, and 0.8 becomes 0, which OnDropTrigger treats as
    // no buff.
    return buff ? static_cast<int32_t>(buff->GetEffectiveValue()) : 0;
}

// A drop is a share of what a kill pays on the same floor, so the player's coin perk raises drops
// too. The 0 stands in for a prototype number, which GetKillCoins ignores.
double PlayerKillRewardFacts::GetDropAmount(int32_t floorNumber) { return GetKillCoins(KillRewardFactsPlayer(), 0, floorNumber) * kDropFactor; }

void PlayerKillRewardFacts::DropCoins(int32_t count, double amount, const OrvanEngine::Vector3& position)
{
    Log("Kill rewards: " + std::to_string(count) + (count == 1 ? " coin" : " coins") + " of " + ToText(amount) + " dropped at " + ToText(position.x) + ", " +
        ToText(position.y) + ", " + ToText(position.z));
    PickupOps::Drop(static_cast<int32_t>(CurrencyKind::Coins), count, KillRewardModule::kKillSource, position, amount);
}

double PlayerKillRewardFacts::GetFloorFactor(Player&, Character& hero, int32_t prototypeNumber)
{
    // The floor is not passed in, so the resistance comes from the model's current floor, the same
    // one OnKill works on.
    const FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
    return ExperienceFormula::GetFloorFactor(floor, ExperienceFormula::GetHeroBonus(hero, prototypeNumber));
}

void PlayerKillRewardFacts::GrantKillContent(Player& player, const OrvanEngine::Vector3& position)
{
    const TableRef& table = Core::ServiceRegistry::get_AreaLayouts().RunTable;
    // A layout without a kill table is a valid setup: nothing drops and nothing is logged.
    if (!table)
        return;
    const std::shared_ptr<Reward> reward = LootOps::DropAt(table, &player, std::nullopt, 0, position.x, position.y, position.z);
    Log("Kill rewards: the kill table drops a reward of kind " + std::to_string(reward ? reward->type : 0) + " at " + ToText(position.x) + ", " +
        ToText(position.y) + ", " + ToText(position.z));
}

double PlayerKillRewardFacts::GetPayment(Player&, int32_t key, int32_t floorNumber)
{
    const double amount = Core::ServiceRegistry::get_Balance().GetSeriesAmountTimes(key, floorNumber);
    Character* hero = FloorFight::ActiveHero();
    // With an active hero the balance amount passes through the hero's gain formula under category
    // 0; without one the plain amount is paid.
    return hero ? CharacterStatFormula::ComputeGain(*hero, 0, false, amount).total : amount;
}

void PlayerKillRewardFacts::SetLastVisit(Player& player, int64_t seconds)
{
    KillRecordFields::LastVisit(player) = seconds;
    Log("Kill rewards: the visit is stamped at " + std::to_string(seconds));
}

void PlayerKillRewardFacts::CatchUp(Player& player)
{
    // The catch-up runs only while it is pending and neither hold flag is set; a held catch-up
    // stays pending for a later daily check.
    if (KillRecordFields::CatchUpHoldA(player) || KillRecordFields::CatchUpHoldB(player) || !KillRecordFields::CatchUpPending(player))
        return;
    const DungeonLevelRegistry& levels = Deref(ServiceRegistry::get_DungeonLevels());
    CharacterPrototypeRegistry& prototypes = Deref(ServiceRegistry::get_CharacterPrototypes());
    // The stored level itself is not included: 10 with a table of 50 floors catches up levels 1 to
    // 9, while 80 is cut to 51 and covers levels 1 to 50. A stored level of 1 or less grants
    // nothing, yet the pending flag is still cleared.
    IFloorClearFacts& clears = Deref(IFloorClearFacts::Current().get());
    // A stored level beyond the table catches up the levels there are.
    const int64_t end = std::min<int64_t>(KillRecordFields::CatchUpLevel(player), static_cast<int64_t>(levels.get_Floors().size()) + 1);
    int32_t caught = 0;
    for (int32_t level = 1; level < end; ++level)
    {
        const FloorDefinition& definition = Deref(levels.get_Floors()[static_cast<size_t>(level - 1)].get());
        if (!definition.HasEntries())
            continue;
        // An unregistered prototype ends the catch-up here and leaves it pending.
        const std::string key = definition.GetBossKey(player, level);
        // The value is not used; the call is here for the error it raises before the level's
        // extras are granted.
        Deref(prototypes.ContainsKey(key) ? prototypes.Get(key).get() : nullptr);
        // Each level gets its own throwaway result, so what remains of the catch-up is what
        // GrantExtras puts on the player.
        FloorClearResult result;
        clears.GrantExtras(player, level, false, result);
        ++caught;
    }
    // Cleared after the loop, so an error on the way leaves the flag set.
    KillRecordFields::CatchUpPending(player) = false;
    Log("Kill rewards: the extras of " + std::to_string(caught) + (caught == 1 ? " level" : " levels") + " below level " +
        std::to_string(KillRecordFields::CatchUpLevel(player)) + " are caught up");
}

int64_t PlayerKillRewardFacts::Now() { return App::ServiceRegistry::Clock().GetUnixTime(); }

// DailyCheck subtracts this from Now, so the field has to hold Unix seconds as well.
int64_t PlayerKillRewardFacts::GetLastDailyCheck(Player& player) { return player.dailyResetTime; }

void PlayerKillRewardFacts::DailyReset(Player& player) { PlayerOps::StartNewDay(&player); }

int32_t PlayerFloorClearFacts::GetCoinLevel(const Player& player)
{
    const int32_t* stored = player.storedInts.TryGet(kCoinLevelKey);
    // A player who never stored the coin level counts as level 0, which makes the factor in
    // GetClearCoins exactly 1.
    return stored ? *stored : 0;
}

double PlayerFloorClearFacts::GetClearCoins(Player& player, Character& hero, int32_t category, int32_t level)
{
    // The bonus grows in a straight line with the coin level. If the factor per level were 0.1,
    // level 3 would turn a value of 200 into 260 before the hero's gain formula is applied.
    const double value = Core::ServiceRegistry::get_Balance().GetClearCoinValue(level) * (1.0 + GetCoinLevel(player) * kCoinLevelFactor);
    return CharacterStatFormula::ComputeGain(hero, category, false, value).total;
}

double PlayerFloorClearFacts::GetClearExperience(Player& player, int32_t level)
{
    // The balance is told whether this is the player's capped level, so clearing any other level
    // asks for the other form of the amount.
    return Core::ServiceRegistry::get_Balance().GetClearExperience(level, level == PlayerRules::GetCappedLevel(player));
}

double PlayerFloorClearFacts::GetExperienceBonus(FloorState& floor, Character& hero, int32_t category)
{
    return ExperienceFormula::GetFloorFactor(floor, ExperienceFormula::GetHeroBonus(hero, category));
}

int32_t PlayerFloorClearFacts::TryAddPendingReward(Player& player)
{
    // The floor index counts from 0, so 1 is added before comparing: index 9 is floor 10. A reward
    // already pending or an active run also blocks a new one, which keeps this method from
    // queueing a second.
    if (player.GetFloorIndex(false) + 1 < kPendingFirstFloor || PlayerRewards::HasPendingReward(player) ||
        player.modeState.get_IsRunActive())
        return 0;
    auto reward = std::make_shared<Reward>();
    reward->type = Reward::kPendingType;
    player.rewards.push_back(reward);
    // The result is 1 for a new reward and 0 for none; GrantExtras uses it both as a count and as
    // the sign that the pending reward is new.
    return 1;
}

int32_t PlayerFloorClearFacts::GrantExtras(Player& player, int32_t level, bool skip, FloorClearResult& result)
{
    if (skip)
        return 0;
    // Adding comes before the lookup, so a reward created by this very clear can be found and
    // receive its first share.
    const int32_t added = TryAddPendingReward(player);
    Reward* pending = PlayerRewards::GetPendingReward(player);
    if (pending && PlayerRewards::CanClaimPendingReward(player))
    {
        const double amount = kPendingAmountBase + level * kPendingAmountStep;
        // Each clear appends a share of its own, and a higher level adds a larger one. With a base
        // of 5 and a step of 2, for example, level 10 would add 25.
        pending->kind1Shares.push_back(amount);
        result.PendingAmount += amount;
        if (std::find(std::begin(kMilestonesA), std::end(kMilestonesA), level) != std::end(kMilestonesA))
            FloorClearRewards::CountMilestoneA(*pending, result);
        if (std::find(std::begin(kMilestonesB), std::end(kMilestonesB), level) != std::end(kMilestonesB))
            FloorClearRewards::CountMilestoneB(*pending, result);
        Log("Floor clear: " + ToText(amount) + " added to the pending reward" + (result.MilestoneA ? ", milestone A" : "") +
            (result.MilestoneB ? ", milestone B" : ""));
    }
    // Without a pending reward that can be claimed, the extras end here, and the caller still
    // learns whether one was added.
    if (!pending || !PlayerRewards::CanClaimPendingReward(player) || !kLayoutRewards)
        return added;
    const TableRef& table = Core::ServiceRegistry::get_AreaLayouts().SpecialTable2;
    if (!table)
    {
        LogError("Floor clear extras: the area layouts have no second special table to draw from");
        return added;
    }
    // A pending reward that existed before, or a player with level progress, leads to the extra
    // draw, and only on the listed levels. Only a new pending reward without level progress goes
    // on to the layout reward below.
    if (added == 0 || PlayerRules::HasLevelProgress(player))
    {
        if (IsLayoutRewardLevel(level))
        {
            // The table names content definitions (the daily goals draw their rewards from it too):
            // the draw goes through a content tree of its own, so the table's weights stay as configured.
            WeightedContentTree tree(*table, 0);
            if (const std::shared_ptr<WeightedContentEntry> picked = tree.Pick())
            {
                auto extra = std::make_shared<Reward>();
                extra->AddItem(&player, picked->Name);
                player.rewards.push_back(extra);
                result.ExtraReward = extra;
                Log("Floor clear extras: level " + std::to_string(level) + " draws the extra reward " + picked->Name);
            }
        }
        return added;
    }
    // A new pending reward before any level progress: the layout reward takes the place of the clear's content.
    // It drops where the hero stands, at the origin before the hero is on a field (a catch-up at the game's start).
    Character& hero = Deref(FloorFight::ActiveHero());
    const OrvanEngine::Vector3 at = hero.get_Transform() ? hero.GetPosition() : OrvanEngine::Vector3::get_zero();
    std::shared_ptr<Reward> reward =
        LootOps::DropAt(table, &player, EnumText(kLayoutRewardKind), kContentIndex, at.x, at.y, at.z);
    Reward& r = Deref(reward.get());
    // The drawn content is emptied before the source and amount are set, so the reward carries
    // only the layout share. Clearing later would risk wiping what was just written.
    r.Clear();
    r.sourceId = std::string(kLayoutRewardSource);
    // The amount follows the player's own floor number, not the level being granted: catching up
    // level 3 while the player stands on floor 12 uses 12.
    const double amount = GetLayoutAmount(player.GetFloorNumber(false));
    r.kind1Shares.push_back(amount);
    result.LayoutRewards.push_back(reward);
    Log("Floor clear extras: a layout reward of " + ToText(amount) + " waits in the queue");
    // The count stays 1 although two rewards were made: the pending reward was added in this same
    // call, and the layout reward is reported through the result.
    return 1;
}

bool PlayerFloorClearFacts::IsLayoutRewardLevel(int32_t level)
{
    return std::find(std::begin(kLayoutRewardLevels), std::end(kLayoutRewardLevels), level) != std::end(kLayoutRewardLevels);
}

double PlayerFloorClearFacts::GetLayoutAmount(int32_t floorNumber) { return kLayoutAmountBase + floorNumber * kLayoutAmountStep; }

void PlayerFloorClearFacts::GrantContent(FloorState&, Player& player, bool skipExtras, int32_t extra, FloorClearResult& result)
{
    // When extras were not skipped, a player without level progress and with an extra count of 1
    // gets no content here, matching the case where GrantExtras gives a layout reward instead.
    if (!skipExtras && !PlayerRules::HasLevelProgress(player) && extra == 1)
        return;
    Character& hero = Deref(FloorFight::ActiveHero());
    const OrvanEngine::Vector3 at = hero.GetPosition();
    const TableRef& table = Core::ServiceRegistry::get_AreaLayouts().SpecialTable1;
    if (!table)
    {
        LogError("Floor clear content: the area layouts have no first special table to drop from");
        return;
    }
    // The position is taken once above, so a second drop lands on the same spot as the first. The
    // reward is recorded even if the draw gave null, which readers of ContentRewards must allow
    // for.
    const auto drop = [&](int32_t index) {
        std::shared_ptr<Reward> reward = LootOps::DropAt(table, &player, std::nullopt, index, at.x, at.y, at.z);
        result.ContentRewards.push_back(reward);
        Log("Floor clear content: a reward of kind " + std::to_string(reward ? reward->type : 0) + " dropped at the hero");
    };
    drop(kContentIndex);
    if (hero.GetTotalBonus(kRepeatModifier) <= 0)
        return;
    const int64_t every = static_cast<int64_t>(std::floor(ModifierDefinitions::GetFloatSetting(kRepeatModifier)));
    // Defeats in the player's level record and in the hero's own stats are added in 64 bits, so
    // two large counts cannot overflow.
    const int64_t defeats = static_cast<int64_t>(player.levelRecord.LastEnemyDefeats) + hero.Stats.LastEnemyDefeats;
    // The test for at least 1 comes first and prevents a division by zero. With a setting of 5, 13
    // recorded and 2 current defeats make 15, so the second drop falls; 16 would give none.
    if (every >= 1 && defeats % every == 0)
        drop(kRepeatContentIndex);
}

void PlayerFloorFacts::TakeAllowancesFromBalance()
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    ProgressBalance& rules = ProgressBalance::Current();
    // Kinds 1 to 5 fill slots 0 to 4, and the standard kind 0 goes to slot 5, so the slot is not
    // the kind number.
    for (int32_t kind = 1; kind <= 5; ++kind)
        rules.allowances[static_cast<size_t>(kind - 1)] = balance.GetKindAmount(kind, false);
    rules.allowances[5] = balance.GetKindAmount(0, false);
}

void PlayerFloorFacts::CountDefeat(Character* victim, Character* killer)
{
    Character& c = Deref(victim);
    // Summoned creatures and the player's side use up nothing, nor does a defeat
    // the player's side did not bring about (the sweep after the hero's fall).
    if (!c.IsEnemy || c.IsSummoned || c.IsHero || !killer || !killer->IsHero)
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    Player* player = model ? model->get_Player() : nullptr;
    // A defeat counts only on an unfinished battlefield during phase 4, the phase
    // FloorState::CanAdvance also asks for. Missing services are passed over quietly, since a
    // character can die without a floor in play.
    if (!floor || !player || !floor->battlefield || floor->battlefield->finished || floor->phase != 4)
        return;
    player->SetUseCount(player->GetUseCount(false) + 1, false);
}

void PlayerFloorFacts::Publish(IGameEvents& events)
{
    IFloorStateFacts::Current() = std::make_shared<PlayerFloorStateFacts>();
    std::shared_ptr<IFloorPlayFacts>& play = IFloorPlayFacts::Current();
    // The cast keeps a repeated Publish from wrapping the player's facts in themselves; the facts
    // found the first time stay the fallback.
    if (!dynamic_cast<PlayerFloorPlayFacts*>(play.get()))
        play = std::make_shared<PlayerFloorPlayFacts>(play);
    std::shared_ptr<IKillRewardFacts>& kills = IKillRewardFacts::Current();
    if (!dynamic_cast<PlayerKillRewardFacts*>(kills.get()))
        kills = std::make_shared<PlayerKillRewardFacts>(kills);
    std::shared_ptr<IFloorClearFacts>& clears = IFloorClearFacts::Current();
    if (!dynamic_cast<PlayerFloorClearFacts*>(clears.get()))
        clears = std::make_shared<PlayerFloorClearFacts>(clears);
    // The balance section is current only once the app's services are set up: it is read as a floor is entered.
    events.add_FloorEntered(GameEvent001Handler::Lambda([](FloorState*) { TakeAllowancesFromBalance(); }));
    events.add_CharacterDied(GameEvent013Handler::Lambda([](Character* victim, Character* killer, bool, SkillKind) { CountDefeat(victim, killer); }));
}

void PlayerFloorFacts::Withdraw()
{
    // Each slot is restored only while it still holds the player's form, so facts that someone
    // else has put there since are left alone. The floor state facts have no fallback: their slot
    // becomes empty, and reading it raises the null-reference error until Publish runs again.
    if (dynamic_cast<PlayerFloorStateFacts*>(IFloorStateFacts::Current().get()))
        IFloorStateFacts::Current().reset();
    if (auto* play = dynamic_cast<PlayerFloorPlayFacts*>(IFloorPlayFacts::Current().get()))
        IFloorPlayFacts::Current() = play->get_Fallback();
    if (auto* kills = dynamic_cast<PlayerKillRewardFacts*>(IKillRewardFacts::Current().get()))
        IKillRewardFacts::Current() = kills->get_Fallback();
    if (auto* clears = dynamic_cast<PlayerFloorClearFacts*>(IFloorClearFacts::Current().get()))
        IFloorClearFacts::Current() = clears->get_Fallback();
}
} // namespace Game
