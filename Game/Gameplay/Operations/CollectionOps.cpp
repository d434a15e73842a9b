/*
 * Stores what the player gains: cards, runestones, the active run's augments, flags, stored
 * integers, and unlock and entry records. A static method changes the record first and then, where
 * the change has an event, raises it, so listeners read the new state. The functions ending in Now
 * are what the operation types call: their shared pointers hold the objects during the call while
 * the static methods work on raw pointers. The console constructors at the end turn typed words
 * into the same calls.
 */
#include "Game/Gameplay/Operations/CollectionOps.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Gameplay/BossHunt/CardAugments.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
namespace
{
IGameEvents& CollectionEvents() { return Deref(ServiceRegistry::get_Events()); }

bool QueuedRewardOffers(const Player& player, const std::string& id)
{
    for (const RewardRef& reward : player.rewards)
        if (reward && std::find(reward->runestoneIds.begin(), reward->runestoneIds.end(), id) != reward->runestoneIds.end())
            return true;
    return false;
}
} // namespace

void CardOps::Add(Player* player, const std::string& key, int32_t points, bool isNew)
{
    // Tested before the player is dereferenced, so a call with 0 points returns quietly even for a
    // null player.
    if (points < 1)
        return;
    Player& p = Deref(player);
    if (UpgradeCard* card = p.upgradeCards.Find(key))
    {
        // The sum is taken in 64 bits and capped: 2147483645 points plus 5 store 2147483647
        // instead of overflowing.
        card->points = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(card->points) + points, INT32_MAX));
        // A grant that is not new leaves the flag alone, so a card still waiting to be seen stays
        // unseen.
        if (isNew)
            card->seen = false;
    }
    else
    {
        auto made = std::make_shared<UpgradeCard>();
        made->key = key;
        made->points = points;
        made->seen = !isNew;
        made->Resolve();
        p.upgradeCards.cards.push_back(made);
    }
    CollectionEvents().RaiseCompanionGranted(player, key, isNew);
}

void RunestoneOps::Add(Player* player, const std::string& id, int32_t context)
{
    Player& p = Deref(player);
    Runestone* owned = p.runestones.FindOwned(id);
    auto pending = std::find(p.pendingKeys.begin(), p.pendingKeys.end(), id);
    const bool had = owned || pending != p.pendingKeys.end() || QueuedRewardOffers(p, id);
    if (had)
    {
        // A copy of one the player has is no mistake on the device: no warning there.
        if (pending != p.pendingKeys.end())
            p.pendingKeys.erase(pending);
        // The pending key is dropped whether or not the runestone is owned, but only an owned one
        // ends the call here, without an acquired event.
        if (owned)
        {
            owned->experience = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(owned->experience) + kCopyExperience, INT32_MAX));
            // LevelUp raises the level by one and takes no experience away. The loop ends only
            // when get_CanLevelUp turns false, so that test must agree with the two refusals in
            // LevelUp: if it stayed true while LevelUp refused, this would never return.
            while (owned->get_CanLevelUp())
                LevelUp(nullptr, owned);
            return;
        }
    }
    auto made = std::make_shared<Runestone>();
    made->id = id;
    made->level = 1;
    made->experience = 0;
    made->enabled = true;
    p.runestones.owned.push_back(made);
    CollectionEvents().RaiseRunestoneAcquired(player, made.get(), context != 0);
}

void RunestoneOps::LevelUp(OrvanEngine::ScriptObject* owner, Runestone* runestone)
{
    Runestone& r = Deref(runestone);
    const std::string id = r.id ? *r.id : std::string();
    if (r.get_IsMaxLevel())
    {
        LogWarning("The runestone is at its highest level: " + id);
        return;
    }
    // A refused level-up changes nothing, so nothing is announced.
    if (r.get_ExperienceIntoLevel() < r.get_ExperienceForNextLevel())
    {
        LogWarning("The runestone lacks the experience for its next level: " + id);
        return;
    }
    ++r.level;
    CollectionEvents().RaiseRunestoneLevelledUp(owner, runestone);
}

void UpgradeOps::MarkSeen(Runestone* runestone)
{
    Deref(runestone).seen = true;
    // Without a game model the event still goes out, with a null player.
    Player* player = ServiceRegistry::get_Game() ? ServiceRegistry::get_Game()->get_Player() : nullptr;
    CollectionEvents().RaiseRunestoneSeen(player, runestone);
}

void RunestoneOps::Activate(OrvanEngine::ScriptObject* owner, Runestone* runestone)
{
    Runestone& r = Deref(runestone);
    // Runestones made by RunestoneOps::Add start enabled, so activating one straight after it was
    // added ends in this warning.
    if (r.enabled)
    {
        LogWarning("The runestone is already active: " + r.id.value_or(std::string()));
        return;
    }
    r.enabled = true;
    CollectionEvents().RaiseRunestoneActivated(owner, runestone);
}

namespace
{
// A reward granted in the run is new to the player until the shop's exchange lists it.
void MarkRunRewardNew(ModeRunRecord& run, const std::string& key, int32_t kind)
{
    // A missing key and an empty reference are both passed over. Callers put the entry in first,
    // since nothing is created here.
    if (AugmentEntryRef* entry = (kind == 0 ? run.augments.OwnFirstKind : run.augments.OwnSecondKind).TryGet(key); entry && *entry)
        (*entry)->New = 1;
}
} // namespace

void RunModifierOps::Grant(Player* player, const std::string& key, int32_t table, int32_t level)
{
    Player& p = Deref(player);
    ModeRunRecord* run = p.modeState.get_ActiveRun();
    if (!run)
        return;
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    // A card of the card table is no weighted entry: its own value at the offer's level.
    const bool card = !balance.FindWeightedEntry(key) && CardAugments::Find(key);
    // A key that is both a weighted entry and a card counts as a weighted entry. A card's level is
    // raised to at least 0, so -1 reads the value of level 0, while a weighted entry gets the
    // level as it came; the event below carries the unchanged level in both cases.
    const float value = card ? balance.GetAugmentValue(key, table == 0 ? 0 : 1, std::max(level, 0)) : balance.GetWeightedEntryValue(key, table != 0, level);
    run->augments.Put(key, table == 0 ? 0 : 1, value);
    MarkRunRewardNew(*run, key, table == 0 ? 0 : 1);
    CollectionEvents().RaiseModeModifierAdded(player, key, table != 0, level);
}

void AugmentOps::Add(Player* player, const std::string& key, int32_t kind, int32_t level)
{
    Player& p = Deref(player);
    ModeRunRecord* run = p.modeState.get_ActiveRun();
    if (!run)
        return;
    // A kind other than 0 becomes 1: kind 7 goes to the second table and its event says true.
    run->augments.Grant(key, kind == 0 ? 0 : 1, level);
    MarkRunRewardNew(*run, key, kind == 0 ? 0 : 1);
    CollectionEvents().RaiseModeModifierAdded(player, key, kind != 0, level);
}

void PlayerOps::AddFlag(Player* player, const std::string& key)
{
    Player& p = Deref(player);
    if (std::find(p.flags.begin(), p.flags.end(), key) != p.flags.end())
        return;
    p.flags.push_back(key);
    CollectionEvents().RaiseTutorialCompleted(player, key);
}

void PlayerOps::AddStoredInt(Player* player, const std::string& key, int32_t amount)
{
    Player& p = Deref(player);
    // The key is made at 0 first, so even an amount of 0 leaves an entry behind.
    if (!p.storedInts.ContainsKey(key))
        p.storedInts.Set(key, 0);
    // From 999990, adding 20 gives 1000010 and stores 999999; from 5, adding -8 gives -3 and
    // stores 0. The 64-bit sum keeps large amounts from wrapping before the clamp.
    const int64_t sum = static_cast<int64_t>(p.storedInts.Get(key)) + amount;
    p.storedInts.Set(key, static_cast<int32_t>(std::clamp<int64_t>(sum, 0, kStoredIntCap)));
}

void PlayerOps::MarkListEntrySeen(Player* player, Goal* entry)
{
    Goal& goal = Deref(entry);
    // The player is not read here, only passed on to the event, so this method does not notice a
    // null one.
    if (goal.Flagged)
        return;
    goal.Flagged = true;
    Deref(ServiceRegistry::get_Events()).RaiseGoalFlagged(player, entry);
}

void PlayerOps::Unlock(Player* player, const std::string& key)
{
    Player& p = Deref(player);
    const UnlockEntryRef* found = p.unlockEntries.TryGet(key);
    if (!found || !*found)
    {
        Log("Unlocking: the player has no unlock entry " + key + ", nothing is unlocked");
        return;
    }
    UnlockEntry& entry = **found;
    // Unlike a missing entry, one already marked returns without a log line.
    if (entry.marked)
        return;
    entry.marked = true;
    CollectionEvents().RaisePromotionEventExpired(player, key);
}

void PlayerOps::RecordEntry(Player* player, const PassedEntry& entry)
{
    Player& p = Deref(player);
    // The flag decides about the warning alone. A key recorded twice ends with the later value in
    // the table and both records in the list, in the order they came.
    if (p.entryTable.ContainsKey(entry.key) && entry.flag)
        LogWarning("Recording an entry already recorded: " + entry.key);
    p.entryTable.Set(entry.key, entry.value);
    p.entryList.push_back(entry);
}

void UnlockEntryNow(std::shared_ptr<Player> player, std::string key) { PlayerOps::Unlock(player.get(), key); }
void RecordEntryNow(std::shared_ptr<Player> player, std::shared_ptr<const PassedEntry> entry) { PlayerOps::RecordEntry(player.get(), Deref(entry.get())); }

void MarkUpgradeSeenNow(std::shared_ptr<Runestone> runestone) { UpgradeOps::MarkSeen(runestone.get()); }
// The owner is a raw pointer, so unlike the runestone it is not kept alive here.
void LevelUpRunestoneNow(OrvanEngine::ScriptObject* owner, std::shared_ptr<Runestone> runestone) { RunestoneOps::LevelUp(owner, runestone.get()); }
void ActivateRunestoneNow(OrvanEngine::ScriptObject* owner, std::shared_ptr<Runestone> runestone) { RunestoneOps::Activate(owner, runestone.get()); }
void MarkListEntrySeenNow(std::shared_ptr<Player> player, std::shared_ptr<Goal> entry) { PlayerOps::MarkListEntrySeen(player.get(), entry.get()); }
void AddCardNow(std::shared_ptr<Player> player, std::string key, int32_t points, bool isNew) { CardOps::Add(player.get(), key, points, isNew); }
void AddPlayerFlagNow(std::shared_ptr<Player> player, std::string key) { PlayerOps::AddFlag(player.get(), key); }
void AddStoredIntNow(std::shared_ptr<Player> player, std::string key, int32_t amount) { PlayerOps::AddStoredInt(player.get(), key, amount); }
void AddRunestoneNow(std::shared_ptr<Player> player, std::string id, int32_t context) { RunestoneOps::Add(player.get(), id, context); }
void GrantRunModifierNow(std::shared_ptr<Player> player, std::string key, int32_t table, int32_t level)
{
    RunModifierOps::Grant(player.get(), key, table, level);
}

namespace
{
// Cards name character prototypes.
std::vector<std::string> CardIds()
{
    std::vector<std::string> ids;
    if (const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes())
        for (const auto& [id, prototype] : prototypes->Items())
            ids.push_back(id);
    return ids;
}
} // namespace

// Not new means that a card made by this command has its seen flag set from the start.
AddCardOp::AddCardOp(const std::vector<std::string>& words)
    : ImmediateOperation(OperationModelPlayer(), ConsoleWords::CatalogueId(words, 0, CardIds(), "usage: pet CHARACTER, a character prototype"), 5, false)
{
}
// Context 0 makes the acquired event carry false.
AddRunestoneOp::AddRunestoneOp(const std::vector<std::string>& words) : ImmediateOperation(OperationModelPlayer(), ConsoleWords::At(words, 0), 0) {}
} // namespace Game
