/*
 * Answers the questions of the loot, content, item and floor rolls from the player record, the
 * inventory and the game's services, and carries out what a roll decides. Content is put into a
 * reward through ContentGrantHelper, with a bonus source made for the floor; the reward is then
 * either queued on the player or granted at once through RewardOps. The classes declare no fields
 * of their own: what one call leaves for the next, such as the running total, the special drop's
 * stamp and the last kind received, is kept on the player.
 */
#include "Game/Gameplay/Operations/PlayerLootFacts.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemRoller.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
namespace
{
// An empty character list gives null here instead of asking the record for its active character,
// so callers must check the result.
Character* LootActiveCharacter(Player& player) { return player.characters.empty() ? nullptr : player.get_ActiveCharacter(); }

// An item's bonus count rolled for the floor around the hero's best.
class FloorRollBonus final : public IItemBonusSource
{
public:
    // The context is given the player's address, so this object must not be kept longer than the
    // player. The grants below make one on the stack for a single call.
    FloorRollBonus(int32_t floorNumber, Player& player) : m_Context(floorNumber, &player) {}
    int32_t GetBonusCount(const Item& item) override { return m_Context.RollValue(&item); }

private:
    FloorRollContext m_Context;
};
} // namespace

double PlayerLootFacts::GetActiveModifier(Player& player, int32_t id)
{
    Character* active = LootActiveCharacter(player);
    // Without an active character the modifier is 0, so a record that has no characters yet can
    // still be rolled for.
    return active ? active->GetModifier(id) : 0.0;
}

int32_t PlayerLootFacts::GetActiveBonus(Player& player, int32_t id)
{
    Character* active = LootActiveCharacter(player);
    return active ? active->GetTotalBonus(id) : 0;
}

int32_t PlayerLootFacts::GetFloorNumber(Player& player) { return player.GetFloorNumber(false); }

bool PlayerLootFacts::IsInLoadout(Player& player, const std::string& id) { return player.runestones.IsSocketed(id); }

bool PlayerLootFacts::PassesFeatureCheck(Player& player, int32_t definitionType)
{
    // Loot that would fill what is already full is not drawn: type 11's coins past the
    // daily limit, types 9, 8 and 13 past the character's limits, type 12's experience at the level cap.
    switch (definitionType)
    {
    case 5: return PlayerRules::HasLevelProgress(player);
    case 11: return PlayerRules::IsUnderDailyLimit(player);
    // The second argument picks which of the character's limits is checked, and its order is not
    // that of the types: type 9 asks for limit 1, type 8 for 2 and type 13 for 3.
    case 9: return PlayerRules::IsUnderCharacterLimit(player, 1);
    case 8: return PlayerRules::IsUnderCharacterLimit(player, 2);
    case 13: return PlayerRules::IsUnderCharacterLimit(player, 3);
    case 12: return PlayerRules::IsBelowLevelCap(player);
    // Types without a case pass, so a new type with a limit needs its own case above.
    default: return true;
    }
}

bool PlayerLootFacts::IsHeroAvailable(Player& player, const std::string& key) { return player.upgradeCards.IsUnlocked(key); }

std::optional<int32_t> PlayerLootFacts::GetDefinitionType(const std::string& id)
{
    if (const ContentDefinition* definition = RewardBuilder::FindDefinition(id))
        return definition->Type;
    // No value, rather than a type number, tells the caller that the id names no content
    // definition.
    return std::nullopt;
}

bool PlayerLootFacts::IsEnabledHero(const std::string& key)
{
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    // The order matters: Get is asked only for a key the registry holds, and Kind is read only
    // from an entry that is not null. A missing registry makes every key count as not enabled.
    return prototypes && prototypes->ContainsKey(key) && prototypes->Get(key) && prototypes->Get(key)->Kind == CharacterKind::Hero;
}

std::string PlayerLootFacts::get_DefaultHeroKey()
{
    // The hero the player plays: the record's own default.
    Player* player = ServiceRegistry::get_Game() ? ServiceRegistry::get_Game()->get_Player() : nullptr;
    // The player comes from the registry, not from the caller. Without a game, a player or a
    // character the key returned is empty.
    Character* active = player ? LootActiveCharacter(*player) : nullptr;
    return active ? active->PrototypeName : std::string();
}

// The floor's content goes through the content grants: an id drawn, or an item of the table when nothing is.
void PlayerLootFacts::GrantById(Reward& reward, const std::string& id, int32_t floorNumber, bool strict, Player& player, int32_t kind,
                                const PopulateContext&)
{
    FloorRollBonus bonus(floorNumber, player);
    ContentGrantHelper::GrantById(reward, id, floorNumber, strict, player, kind, bonus);
}

void PlayerLootFacts::GrantFallback(Reward& reward, int32_t floorNumber, WeightedTable& table, bool strict, Player& player, int32_t kind,
                                    const PopulateContext&)
{
    FloorRollBonus bonus(floorNumber, player);
    ContentGrantHelper::get_Instance().GrantRandomItem(reward, floorNumber, table, strict, player, kind, bonus);
}

bool PlayerContentGrantFacts::MatchesDefinition(const std::string& id) { return RewardBuilder::IsDefinitionId(id); }

// Only the id reaches the reward; the floor and the flag have no effect on a content definition.
void PlayerContentGrantFacts::ApplyDefinition(Reward& reward, const std::string& id, int32_t, bool, Player& player) { reward.AddItem(&player, id); }

bool PlayerContentGrantFacts::IsItemTypeAllowed(Player& player, ItemType type, bool forced)
{
    // The type goes in as its plain number, the form in which RecordReceivedItem stores it. Both
    // casts must stay alike for a repeated type to be recognised.
    return PlayerRules::IsKindAllowed(player, static_cast<int32_t>(type), forced);
}

int32_t PlayerContentGrantFacts::ItemLevelCap()
{
    // Starts at 1, so an empty inventory gives a cap of 1. Items with highest levels 10, 25 and 15
    // give 25.
    int32_t cap = 1;
    for (const ItemRef& item : Deref(ServiceRegistry::get_Inventory()).get_Items())
        cap = std::max(cap, Deref(item.get()).get_Definition().MaxLevel);
    return cap;
}

bool PlayerItemFacts::HasUnlockId(Player& player, int32_t unlockId) { return player.HasUnlockId(unlockId); }

void PlayerItemRollFacts::RecordReceivedItem(Player& player, const ItemStack& stack)
{
    // The type is read from the stack's item, so the stack must still lead to one.
    PlayerRules::RecordKind(player, stack.ItemId, static_cast<int32_t>(Deref(stack.get_Item().get()).Type));
}

std::shared_ptr<Reward> PlayerLootFacts::NewReward(Player&) { return std::make_shared<Reward>(); }
int32_t PlayerLootFacts::GetKind(const Reward& reward) { return reward.type; }
// A reward keeps no level of its own: the level stays the roll's.
void PlayerLootFacts::SetKindAndLevel(Reward& reward, int32_t kind, int32_t) { reward.type = kind; }
bool PlayerLootFacts::HasItems(const Reward& reward) { return !reward.itemStacks.empty(); }
double PlayerLootFacts::GetKind2Total(const Reward& reward) { return reward.GetKind2Total(); }
// Adds to the counter that PlayerOps::StartNewDay sets back to 0.
void PlayerLootFacts::AddToRunningTotal(Player& player, double amount) { player.dailyTotal += amount; }
bool PlayerLootFacts::IsSpecialDropDue(Player& player) { return PlayerRules::IsIntervalOfferDue(player); }
// Restarts the interval that IsSpecialDropDue waits out; without the stamp a drop just given would
// not hold back the next.
void PlayerLootFacts::StampSpecialDrop(Player& player) { player.cooldownStart = App::ServiceRegistry::Clock().GetUnixTime(); }
// Nothing is granted yet: the record shares ownership, so the reward lives on after the roll lets
// go of it.
void PlayerLootFacts::QueuePending(Player& player, const std::shared_ptr<Reward>& reward) { player.rewards.push_back(reward); }
void PlayerLootFacts::GrantNow(Player& player, const std::shared_ptr<Reward>& reward, const std::string& source)
{
    RewardOps::Grant(&player, reward.get(), true, source, nullptr);
}

int32_t PlayerFloorRollFacts::get_RollOffsetMin() { return ItemRollRanges::Bonus().Min; }
int32_t PlayerFloorRollFacts::get_RollOffsetMax() { return ItemRollRanges::Bonus().Max; }
Character* PlayerFloorRollFacts::GetActiveCharacter(Player& player) { return player.get_ActiveCharacter(); }
} // namespace Game
