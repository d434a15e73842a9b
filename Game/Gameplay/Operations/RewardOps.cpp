/*
 * Pays a reward's contents into a player and runs the progress that follows from it: levels bought
 * with experience, timed effects and claimed track tiers. Grant walks the reward in a fixed order,
 * passes amounts to CurrencyOps, CharacterOps, CardOps and RunestoneOps, and raises its event
 * last. Experience added there can start LevelUpWhileAffordable, which calls LevelUp in a loop;
 * the flag s_LevelUpRunning keeps the two from nesting. The rules and tables are function-local
 * statics returned by reference, so other code sets them in place before they are read. The free
 * functions at the end adapt shared pointers to the raw-pointer calls, for use as operations.
 */
#include "Game/Gameplay/Operations/RewardOps.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/UnlockableOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
IGameEvents& RewardEvents() { return Deref(ServiceRegistry::get_Events()); }

// There is no range check, so a number from the track table reaches CurrencyOps exactly as it was
// stored.
constexpr CurrencyKind RewardKind(int32_t kind) { return static_cast<CurrencyKind>(kind); }

// Lazily: a reward without character parts needs no active character.
struct GrantTarget
{
    Player& player;
    Character* character;
    // The first character found is cached, so later steps of the same grant go to the same one
    // even if a listener switches the active character in between.
    Character* Get()
    {
        if (!character)
            character = player.get_ActiveCharacter();
        return character;
    }
};

void GrantRunestones(Player& player, Reward& reward, const std::string& source)
{
    // The index is needed as well as the id, because converted entries are reported by their
    // position in runestoneIds.
    for (size_t i = 0; i < reward.runestoneIds.size(); ++i)
    {
        const std::string id = reward.runestoneIds[i];
        if (RewardRules::ConvertDuplicateRunestones() && player.runestones.Contains(id))
        {
            // A definition without a perk counts as value 0 and pays 0. With a value of 0.5 the
            // payment is floor(0.5 * 5) = 2.
            const RunestoneDefinition& definition = Deref(RunestoneCatalog::FindEntry(id));
            const double value = definition.Perk ? definition.Perk->value : 0.0;
            CurrencyOps::Add(&player, ProductOps::kPriceKind, 1, source, CurrencyContext{}, std::floor(value * 5));
            if (!reward.convertedRunestoneIndices)
                reward.convertedRunestoneIndices.emplace();
            // If only the second of three ids is a duplicate, the list holds just 1. It stays
            // unset when nothing was converted, which tells that case apart.
            reward.convertedRunestoneIndices->push_back(static_cast<int32_t>(i));
        }
        else
            RunestoneOps::Add(&player, id, 0);
    }
}

void GrantItemLines(Player& player, Reward& reward, const std::string& source)
{
    for (const ItemAmountRef& lineRef : reward.itemLines)
    {
        ItemAmount& line = Deref(lineRef.get());
        const UpgradeCard* card = player.upgradeCards.Find(line.id);
        // This test has to stand before the plain IsMaxed branch, which would otherwise take the
        // line and price it without a factor. A player without the card skips both branches and
        // gets the points.
        if (card && card->IsMaxed(true) && !Core::ServiceRegistry::get_Balance().FindItemFactor(line.id))
        {
            // Its worth in coins cannot be told: the points stay points rather than paying nothing.
            LogError("Rewards: the balance has no item factor for " + line.id + "; its " + std::to_string(line.count) +
                     " points are added to the card rather than paid in coins");
            CardOps::Add(&player, line.id, line.count, false);
        }
        else if (card && card->IsMaxed(true))
        {
            // A card that needs no more points pays their worth in kind 1 instead.
            const double amount = RewardBuilder::SumPowerOverCharacters(player, line.id, line.count);
            CurrencyOps::Add(&player, RewardKind(1), 1, source, CurrencyContext{}, amount);
            // The paid amount is written to the reward's own line, so that listeners of the final
            // event can read what the points turned into. Lines added as points keep the value
            // they had.
            line.value = amount;
        }
        else
            CardOps::Add(&player, line.id, line.count, false);
    }
}
} // namespace

// ---- Rules ---------------------------------------------------------------------------
bool& RewardRules::ConvertDuplicateRunestones()
{
    // Callers switch the rule by assigning through the returned reference. The value lasts for the
    // process or until Reset.
    static bool on = false;
    return on;
}
double& RewardRules::ExperienceGrantFactor()
{
    static double factor = 1.0;
    return factor;
}
std::string& RewardRules::OfferGateSourceId()
{
    static auto* id = new std::string("StarterOffer");
    return *id;
}
void RewardRules::Reset()
{
    // These values repeat the initial ones in the three accessors above; a changed default has to
    // be changed in both places.
    ConvertDuplicateRunestones() = false;
    ExperienceGrantFactor() = 1.0;
    OfferGateSourceId() = "StarterOffer";
}

// ---- Grant ---------------------------------------------------------------------------
void RewardOps::Grant(Player* player, Reward* reward, bool removeFromList, const std::string& source, Character* target)
{
    // Without a player nothing happens, while a null reward returns only after the list step
    // below.
    if (!player)
        return;
    Player& p = *player;
    GrantTarget to{p, target};
    if (removeFromList)
    {
        // The match is by address, not by content. Erasing drops the list's shared reference while
        // the raw pointer is still used below, so the caller must hold a reference of its own, as
        // GrantRewardNow does.
        auto it = std::find_if(p.rewards.begin(), p.rewards.end(), [reward](const RewardRef& r) { return r.get() == reward; });
        if (it != p.rewards.end())
            p.rewards.erase(it);
    }
    if (!reward)
        return;
    Reward& r = *reward;
    // The shares' totals, each only when there is something to add.
    const std::pair<int32_t, double> shares[] = {{1, r.GetKind1Total()}, {2, r.GetKind2Total()}, {4, r.GetKind4Total()}};
    for (const auto& [kind, total] : shares)
        if (total > 0)
            CurrencyOps::Add(player, RewardKind(kind), 1, source, CurrencyContext{}, total);
    // The items' listeners hear where they came from.
    const OrvanEngine::Ref<OrvanEngine::String> itemSource = source.empty() ? OrvanEngine::Ref<OrvanEngine::String>() : OrvanEngine::String::New(source);
    // The loop runs over a copy of the list, so a listener that changes the reward's stacks cannot
    // invalidate the iteration.
    for (const ItemStackRef& stack : std::vector<ItemStackRef>(r.itemStacks))
        CharacterOps::AddItem(to.Get(), stack, itemSource.Get());
    GrantRunestones(p, r, source);
    if (r.timerKind != 0)
        TimerOps::Start(player, static_cast<TimedEffectKind>(r.timerKind), source);
    if (r.characterValue0 > 0)
        CharacterOps::AddValue(to.Get(), 0, r.characterValue0);
    // This compares the id stored in the reward, not the source argument, which only labels the
    // payments and events.
    if (r.sourceId && *r.sourceId == RewardRules::OfferGateSourceId())
        p.modeRequirementFlag = true;
    if (r.characterValue1 > 0)
        CharacterOps::AddValue(to.Get(), 1, r.characterValue1);
    if (const double kind6 = r.GetKind6Total(); kind6 > 0)
        CurrencyOps::Add(player, RewardKind(6), 1, source, CurrencyContext{}, kind6);
    if (r.kind3Grants > 0)
    {
        // The step is taken at the level before any of it is added, and all steps go in one change.
        const double step = std::floor(Core::ServiceRegistry::get_Balance().GetExponentialValue(p.level) * RewardRules::ExperienceGrantFactor());
        // This call can raise the player's level before it returns, so the item lines and
        // follow-up rewards below may already be handled at the new level.
        CurrencyOps::Add(player, CurrencyOps::kExperience, 1, std::string(), CurrencyContext{}, r.kind3Grants * step);
    }
    if (r.characterValue3 > 0)
        CharacterOps::AddValue(to.Get(), 3, r.characterValue3);
    if (r.characterValue4 > 0)
        CharacterOps::AddValue(to.Get(), 4, r.characterValue4);
    GrantItemLines(p, r, source);
    for (int32_t i = 0; i < r.extraRewards; ++i)
    {
        // A follow-up reward is filled first and then joins the player's list, where it waits for
        // a grant of its own. If no fill function is set, the throw comes after the contents above
        // have been paid and before the final event.
        auto extra = std::make_shared<Reward>();
        extra->type = Reward::kExtraRewardType;
        const auto& populate = RewardSources::Populate();
        if (!populate)
            ThrowNullReference("No reward table fills follow-up rewards.");
        populate(Reward::kExtraRewardType, p, *extra);
        p.rewards.push_back(extra);
    }
    if (r.modifierChoice)
    {
        // A copy keeps the entries valid even if granting a modifier changes the reward.
        const RewardModifierChoice choice = *r.modifierChoice;
        for (const RewardModifierEntry& entry : choice.entries)
            if (entry.chosen)
                RunModifierOps::Grant(player, entry.key, entry.table == "0" || entry.table.empty() ? 0 : 1, choice.level);
    }
    // Raised last, so listeners see the player after the whole grant, and the reward with its
    // converted runestone indices and paid line values filled in.
    RewardEvents().RaiseRewardGranted(player, reward);
}

std::function<double(Player&, int32_t)>& RewardOps::ConvertedAmount()
{
    static auto* f = new std::function<double(Player&, int32_t)>();
    return *f;
}

void RewardOps::Convert(Player* player, Reward* reward, int32_t targetType)
{
    Reward& r = Deref(reward);
    // Only type 7 asked to become type 6 goes on. The player is not touched before this test, so a
    // call that converts nothing needs none.
    if (targetType != kConvertedType || r.type != kConvertibleType)
        return;
    Player& p = Deref(player);
    r.Clear();
    // Set after Clear, so that whatever Clear does to the type cannot undo it.
    r.type = kConvertedType;
    const int32_t floorNumber = p.GetFloorNumber(false);
    const auto& amountOf = ConvertedAmount();
    // An installed function replaces the balance's formula entirely; the two are never added
    // together.
    r.kind1Shares.push_back(amountOf ? amountOf(p, floorNumber) : Core::ServiceRegistry::get_Balance().GetLinearAmount(floorNumber, false));
}

// ---- Level-up ------------------------------------------------------------------------
namespace
{
// The ability slots whose skill unlocks at the player's new level join the pending
// slots (once, and not when already unlocked). Without the skills settings no
// slot is listed, so none opens.
bool OpenAbilitySlots(Player& p)
{
    const OrvanEngine::Ref<ConfigSkillsData>& settings = TuningConfig::Settings();
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (!settings || !settings->skillOrder || !table)
        return false;
    bool reached = false;
    for (int32_t i = 0; i < settings->skillOrder->Count(); ++i)
    {
        // The same number serves as the skill's key in the table and as the slot id stored on the
        // player.
        const int32_t slot = (*settings->skillOrder)[i];
        const auto kind = static_cast<SkillKind>(slot);
        // The threshold must equal the level, not just be reached: a slot with threshold 5 opens
        // when the level becomes 5 and is passed over at 6. Levels therefore have to rise one at a
        // time, with this check after each.
        if (!table->ContainsKey(kind) || table->Get(kind).UnlockThreshold != p.level)
            continue;
        if (std::find(p.pendingUnlockIds.begin(), p.pendingUnlockIds.end(), slot) != p.pendingUnlockIds.end() || p.HasUnlockId(slot))
            continue;
        p.pendingUnlockIds.push_back(slot);
        reached = true;
    }
    return reached;
}
} // namespace

namespace
{
// Set while a level-up runs: its own payment must not start the next level-up
// before this one has raised the level (the loop below runs them one by one).
bool s_LevelUpRunning = false;

struct LevelUpScope
{
    // The member initialiser runs before the constructor's body, so it reads the flag as it was
    // before this scope set it. Only the outermost scope gets true and clears the flag; an inner
    // one ending leaves it set.
    bool outer = !s_LevelUpRunning;
    LevelUpScope() { s_LevelUpRunning = true; }
    ~LevelUpScope()
    {
        if (outer)
            s_LevelUpRunning = false;
    }
    // A copy would carry the same outer value and could clear the flag while the level-up is still
    // running.
    LevelUpScope(const LevelUpScope&) = delete;
    LevelUpScope& operator=(const LevelUpScope&) = delete;
};

bool CanBuyNextLevel(Player& p)
{
    // A NaN, infinite, zero or negative price buys nothing, so a bad balance entry stops the loop
    // instead of handing out levels up to the cap.
    const double cost = Core::ServiceRegistry::get_Balance().GetExponentialValue(p.level);
    return std::isfinite(cost) && cost > 0 && !PlayerRules::IsAtLevelCap(p) && PlayerRules::CanLevelUp(p);
}
} // namespace

// Whether the experience covers the price is not tested here; the loop tests it through
// CanBuyNextLevel before it calls.
void LevelOps::LevelUp(Player* player, int32_t reason)
{
    Player& p = Deref(player);
    bool outer = false;
    {
        LevelUpScope scope;
        outer = scope.outer;
        // Read before the level changes, because the price belongs to the level being left. With
        // prices of 100 and then 150, 300 experience buys two levels and leaves 50.
        const double cost = Core::ServiceRegistry::get_Balance().GetExponentialValue(p.level);
        CurrencyOps::Add(player, CurrencyOps::kExperience, 0, std::string(), CurrencyContext{}, -cost);
        const int32_t cap = ProgressBalance::Current().levelCap;
        p.level = p.level < cap ? p.level + 1 : cap;
        // Has to follow the raise, since it compares thresholds with the new p.level.
        const bool slotReached = OpenAbilitySlots(p);
        UnlockableOps::ListNewForLevel(p, p.level);
        if (!slotReached)
            ++p.pendingLevelGrants;
        // Raised while the flag is still set: experience that a listener adds here starts no
        // nested level-up and is picked up by the loop afterwards. The loop passes reason 1, so
        // its events carry true.
        RewardEvents().RaisePlayerLevelledUp(player, reason != 0);
    }
    // What is left may buy further levels, each at its own price.
    if (outer)
        LevelUpWhileAffordable(p);
}

bool LevelOps::IsLevellingUp() { return s_LevelUpRunning; }

void LevelOps::LevelUpWhileAffordable(Player& player)
{
    // This is the path taken when a level-up's own payment changes the experience.
    if (s_LevelUpRunning)
        return;
    // A loop, not a recursion: a gain that buys many levels, or a price that
    // is not above 0, must not deepen the stack. The cap ends it.
    LevelUpScope scope;
    // LevelUp's own scope is an inner one here, so it does not start this loop again. The
    // condition is read afresh each round, as both level and experience have moved.
    while (CanBuyNextLevel(player))
        LevelOps::LevelUp(&player, 1);
}

void RewardOps::AddTestPendingReward(Player* player)
{
    // No tutorial runner exists in this game, so none is running and none is restarted.
    if (const std::shared_ptr<IMenuNavigation>& menus = MenuServices::Navigation(); menus && menus->IsBusy())
        return;
    Player& p = Deref(player);
    if (Reward* pending = PlayerRewards::GetPendingReward(p))
    {
        // An existing kind 4 amount is left alone, so repeated calls do not pile up; other
        // contents of the pending reward stay too.
        if (pending->GetKind4Total() <= 0)
            pending->AddAmount(CurrencyKind::Keys, kTestPendingAmount);
        return;
    }
    auto reward = std::make_shared<Reward>();
    reward->type = Reward::kPendingType;
    reward->kind4Shares = {kTestPendingAmount};
    p.rewards.push_back(reward);
}

void RewardOps::SpawnTestChest()
{
    Player& p = Deref(OperationModelPlayer().get());
    if (!PlayerRewards::GetPendingReward(p))
    {
        auto reward = std::make_shared<Reward>();
        reward->type = Reward::kPendingType;
        // With no amount function set, the new reward holds 0 of kind 4 but is still added.
        const std::function<double(int32_t, Character*)>& chestAmount = ProgressBalance::Current().extraValue;
        reward->kind4Shares = {chestAmount ? chestAmount(50, p.get_ActiveCharacter()) : 0.0};
        p.rewards.push_back(reward);
    }
    // The drop needs an active character for its position, and it happens even when a pending
    // reward already existed.
    FloorOps::SpawnStep(3, &p, EnumText(ContentKind::Energy), 0, Deref(p.get_ActiveCharacter()).GetPosition());
}

// ---- Timers --------------------------------------------------------------------------
void TimerOps::Start(Player* player, TimedEffectKind kind, const std::string& text)
{
    Player& p = Deref(player);
    // What is stored is the moment of the start, not an end time or a duration.
    p.timers.Set(EnumText(kind), App::ServiceRegistry::Clock().GetUnixTime());
    // The text goes with the event as a script string; none when there is no text.
    OrvanEngine::Ref<OrvanEngine::String> carried;
    // The local reference keeps the script string alive until the event call below has returned,
    // since only a raw pointer is passed on.
    if (!text.empty())
        carried = OrvanEngine::String::New(text);
    RewardEvents().RaiseTimedEffectStarted(player, kind, carried.Get());
}

void TimerOps::Clear(Player* player, TimedEffectKind kind)
{
    Player& p = Deref(player);
    // Removal doubles as the test, so an end event is raised only for a timer that was really
    // stored.
    if (!p.timers.Remove(EnumText(kind)))
        return;
    RewardEvents().RaiseTimedEffectEnded(player, kind);
}

// ---- Tiers ---------------------------------------------------------------------------
OrderedDict<std::string, int32_t>& TierOps::Tracks()
{
    // Allocated once and never deleted, so the table can still be used while other statics are
    // destroyed at exit. It starts empty, and a claim throws until its track has been added.
    static auto* tracks = new OrderedDict<std::string, int32_t>();
    return *tracks;
}
std::map<int32_t, double>& TierOps::TierAmounts()
{
    static auto* amounts = new std::map<int32_t, double>();
    return *amounts;
}

double TierOps::Claim(Player* player, const std::string& key, int32_t tier, bool quiet)
{
    Player& p = Deref(player);
    OrderedDict<std::string, int32_t>& claimed = p.keyedCounts.first;
    // Claiming again what was claimed would pay the tier twice: nothing changes.
    if (claimed.ContainsKey(key) && claimed.Get(key) >= tier)
    {
        LogWarning("The tier " + std::to_string(tier) + " of " + key + " is claimed already");
        return 0;
    }
    // Both look-ups come before any change: a track or tier the tables lack
    // stores nothing and grants nothing.
    const int32_t* kind = Tracks().TryGet(key);
    if (!kind)
        ThrowNullReference("The track " + key + " is not in the track table.");
    auto amount = TierAmounts().find(tier);
    if (amount == TierAmounts().end())
        ThrowNullReference("The tier " + std::to_string(tier) + " has no amount.");
    // Marked as claimed before the payment, so a listener that claims the same tier again during
    // it is turned away by the test above.
    claimed.Set(key, tier);
    Record(player, key, tier);
    CurrencyOps::Add(player, RewardKind(*kind), quiet ? 0 : 1, kClaimSource, CurrencyContext{}, amount->second);
    RewardEvents().RaiseCollectibleClaimed(player, key, tier);
    return amount->second;
}

// Unlike Claim, this has no check against the earlier value, so a lower tier overwrites a higher
// one.
void TierOps::Record(Player* player, const std::string& key, int32_t tier) { Deref(player).keyedCounts.second.Set(key, tier); }

// ---- Operation objects ---------------------------------------------------------------
std::shared_ptr<Player> OperationModelPlayer()
{
    // The cast yields null if the registered game is not a GameModel, and Deref deals with that
    // before the player is read.
    GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    return Deref(model).player;
}

// Taking the pointers by value keeps player and reward alive for the whole call, even after the
// reward has left the player's list.
void GrantRewardNow(std::shared_ptr<Player> player, std::shared_ptr<Reward> reward, int32_t removeFromList, std::string source)
{
    RewardOps::Grant(player.get(), reward.get(), removeFromList != 0, source, nullptr);
}
void ConvertRewardNow(std::shared_ptr<Player> player, std::shared_ptr<Reward> reward, int32_t targetType)
{
    RewardOps::Convert(player.get(), reward.get(), targetType);
}
void ClaimTierNow(std::shared_ptr<Player> player, std::string key, int32_t tier, bool quiet) { TierOps::Claim(player.get(), key, tier, quiet); }
void LevelUpNow(std::shared_ptr<Player> player, int32_t reason) { LevelOps::LevelUp(player.get(), reason); }
// The player is looked up when the operation runs, whereas the two console constructors below look
// it up when they are built.
void AddTestPendingRewardNow() { RewardOps::AddTestPendingReward(OperationModelPlayer().get()); }
void StartTimerNow(std::shared_ptr<Player> player, TimedEffectKind kind, std::string text) { TimerOps::Start(player.get(), kind, text); }

LevelUpOperation::LevelUpOperation(const std::vector<std::string>&) : ImmediateOperation(OperationModelPlayer(), 1) {}
// The first word names the kind. The empty text means that the start event carries no string.
StartTimerOp::StartTimerOp(const std::vector<std::string>& words)
    : ImmediateOperation(OperationModelPlayer(), ConsoleWords::CapitalisedEnum<TimedEffectKind>(words, 0), std::string())
{
}
} // namespace Game
