/*
 * Applies single changes to characters, their items and their abilities, and tells the rest of the
 * game through events. Most methods check their input, change the state and then raise the event,
 * so handlers see the finished change. Stopping is layered: SetStunned, SetHeld and Interrupt go
 * through StopMovement, which calls Reset, which calls StopAction and StopSkillEffect. Prices are
 * charged by adding a negative amount through CurrencyOps. The functions ending in Now forward
 * queued operations to these methods, and the constructors taking words build the same operations
 * from typed console commands.
 */
#include "Game/Gameplay/Operations/CharacterOps.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Base/Enum.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/AttentionBadges.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
IGameEvents& CharacterEvents() { return Deref(ServiceRegistry::get_Events()); }

// Operations hold shared references while much of the model hands out raw pointers. This finds the
// owning reference in the player's list, or null when the character is not there.
std::shared_ptr<Character> SharedCharacter(Player& player, const Character* character)
{
    for (const CharacterRef& c : player.characters)
        if (c.get() == character)
            return c;
    return nullptr;
}

std::shared_ptr<Character> ActiveCharacterOf(Player& player) { return SharedCharacter(player, player.get_ActiveCharacter()); }

// The word lower-cased, then its first letter upper-cased: an exact member name.
int32_t CounterKindNamed(const std::string& word)
{
    const std::string name = UpperFirst(ToLowerInvariant(word));
    const std::vector<std::string>& names = CharacterOps::CounterNames();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        ThrowArgument("Requested value '" + name + "' was not found.");
    // The position in the name list is the counter kind: "mARKS" becomes "Marks", which is kind 2.
    return static_cast<int32_t>(it - names.begin());
}
} // namespace

const std::vector<std::string>& CharacterOps::CounterNames()
{
    // The order matters, since a name's index is used as the index into the counters. Moving a
    // name would make the console change a different counter.
    static const std::vector<std::string> names{"Revives", "Keys", "Marks", "Charges", "Points"};
    return names;
}

// An unknown kind throws here, whereas AddValue only logs it.
int32_t CharacterOps::GetValue(const Character& character, int32_t kind)
{
    if (kind < 0 || kind >= kCounterCount)
        ThrowArgumentOutOfRange("kind");
    return character.Items.Values[kind];
}

void CharacterOps::AddValue(Character* character, int32_t kind, int32_t amount)
{
    Character& c = Deref(character);
    if (kind >= 0 && kind < kCounterCount)
    {
        int32_t& counter = c.Items.Values[kind];
        // Summed in 64 bits so that the addition cannot overflow, then limited to 0 and the 32-bit
        // maximum: 3 plus -5 gives 0.
        counter = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(counter) + amount, 0, INT32_MAX));
        // Only a gain in kinds 1, 3 and 4 clears the owner's badge flag; spending them leaves it
        // as it is.
        if ((kind == 1 || kind == 3 || kind == 4) && amount > 0 && c.Owner)
        {
            if (c.Owner->badges)
                c.Owner->badges->flag3 = false;
            if (kind == 4)
                Log("Character points now: " + std::to_string(counter));
        }
    }
    else
        LogError("No character counter is of the kind " + std::to_string(kind));
    // The event carries the requested amount, not the applied one: taking 5 from a counter of 3
    // still reports -5. It is raised for an unknown kind as well.
    CharacterEvents().RaiseCharacterCounterChanged(character, static_cast<CounterKind>(kind), amount);
}

// Health stays between 0 and the maximum, but the event reports the amount asked for: 30 added to
// 90 of 100 gives 100 and reports 30.
void CharacterOps::Heal(Character* character, int32_t reason, double amount)
{
    Character& c = Deref(character);
    c.Health = std::clamp(c.Health + amount, 0.0, c.GetMaxHealth(true));
    CharacterEvents().RaiseCharacterHealed(character, amount, reason != 0);
}

void CharacterOps::AddItem(Character* character, const ItemStackRef& stack, OrvanEngine::ScriptObject* source)
{
    Character& c = Deref(character);
    c.get_SecondaryList().push_back(stack);
    if (stack)
        c.CountFound(stack->ItemId);
    CharacterEvents().RaiseItemAdded(character, stack.get(), source);
}

// Moves a carried stack into the slot for its type, sends the stack worn there back to the carried
// list and keeps the character's share of health. The caller needs its own reference to the stack,
// since the entry in the carried list is erased before the stack is used again.
void CharacterOps::Equip(Character* character, const ItemStackRef& stack)
{
    Character& c = Deref(character);
    std::vector<ItemStackRef>& carried = c.get_SecondaryList();
    auto it = std::find(carried.begin(), carried.end(), stack);
    if (it == carried.end())
    {
        LogWarning("Equipping an item the character does not carry: " + (stack ? stack->ItemId : std::string()));
        return;
    }
    carried.erase(it);
    const double maxBefore = c.GetMaxHealth(true);
    // Health is kept as a share because the new item may change the maximum: 50 of 100 is 0.5,
    // which becomes 80 if the new maximum is 160. A maximum of zero gives a share of 0.
    const double ratio = maxBefore > 0 ? std::clamp(c.Health / maxBefore, 0.0, 1.0) : 0.0;
    const ItemType type = Deref(Deref(stack.get()).get_Item().get()).Type;
    ItemStackRef previous;
    for (const EquipmentSlotRef& slotRef : c.get_EquipmentList())
    {
        EquipmentSlot& slot = Deref(slotRef.get());
        // Slot kinds follow the item types that wear them, one lower.
        if (static_cast<int32_t>(slot.Slot) + 1 != static_cast<int32_t>(type))
            continue;
        previous = slot.Stack;
        // The flag is the stack's unlocked mark: taken off, a stack stays unlocked.
        if (previous)
            c.get_SecondaryList().push_back(previous);
        slot.Stack = stack;
        stack->Equipped = true;
        break;
    }
    c.Health = ratio * c.GetMaxHealth(true);
    CharacterEvents().RaiseItemEquipped(character, stack.get(), previous.get());
}

// Can be repeated for the same slot: the id is not added twice, and an ability already owned is
// only lifted to level 1, so level 4 stays 4. The unnamed last parameter has no effect.
void AbilityOps::UnlockSlot(Player* player, int32_t slot, bool)
{
    Player& p = Deref(player);
    p.pendingUnlockIds.erase(std::remove(p.pendingUnlockIds.begin(), p.pendingUnlockIds.end(), slot), p.pendingUnlockIds.end());
    if (std::find(p.unlockIds.begin(), p.unlockIds.end(), slot) == p.unlockIds.end())
        p.unlockIds.push_back(slot);
    Character& hero = Deref(p.get_ActiveCharacter());
    if (AbilityEntryRef entry = hero.GetAbilityBySlot(slot))
        entry->Level = std::max(entry->Level, 1);
    else
        hero.Abilities.push_back(std::make_shared<AbilityEntry>(AbilityEntry{slot, 1, false}));
}

// Lets a stack catch up with the character's best count for the same item type, paying one fixed
// gem price however many levels that is.
void ItemOps::ApplyAvailableLevels(ItemStack* stack, Character* character)
{
    ItemStack& s = Deref(stack);
    const double price = Core::ServiceRegistry::get_Balance().CatchUpCost;
    if (!character)
        return;
    bool tie = false;
    const int32_t best = character->GetBestCountOfKind(Deref(s.get_Item().get()).Type, tie);
    // With a best count of 12 and a total of 9, three levels are available. A stack that is
    // already the best gives 0, not a negative number.
    const int32_t available = std::max(best - s.get_TotalCount(), 0);
    if (available > 0)
    {
        // Marked as free so that AddLevels takes no coins; the gems on the next line are the whole
        // price.
        AddLevels(character, stack, available, true);
        CurrencyOps::Add(character->Owner, CurrencyKind::Gems, 0, std::string(), CurrencyContext{}, -price);
    }
    // Raised even when no level was available and nothing was charged.
    CharacterEvents().RaiseItemCaughtUp(stack, price);
}

// Replaces one rolled modifier. Without a roll function, or when the roll gives no result, the old
// modifier stays.
void ItemOps::RollStat(ItemStack* stack, int32_t index, Player* player)
{
    ItemStack& s = Deref(stack);
    std::vector<IdValuePair>& stats = s.RolledModifiers.Entries;
    const Item& item = Deref(s.get_Item().get());
    if (index < 0 || static_cast<size_t>(index) >= stats.size())
    {
        LogError("No stat slot " + std::to_string(index) + " on the item " + item.Name);
        return;
    }
    auto& roll = ItemStack::RollModifier();
    if (!roll)
        return;
    if (std::optional<IdValuePair> fresh = roll(item.Type, s.RolledModifiers, player))
        stats[static_cast<size_t>(index)] = *fresh;
}

void ItemOps::Upgrade(Character* character, ItemStack* stack)
{
    Character& c = Deref(character);
    ItemStack& s = Deref(stack);
    // The price is read before the upgrade level rises, so it belongs to the level the stack has
    // now. The increment below makes the next call ask for the price of the following level.
    const double price = Core::ServiceRegistry::get_Balance().GetRerollCost(s.ItemLevel, s.UpgradeLevel);
    CurrencyOps::Add(c.Owner, CurrencyKind::Gems, 0, std::string(), CurrencyContext{}, -price);
    // Every modifier is rolled again, not just one; their number does not change.
    for (size_t i = 0; i < s.RolledModifiers.Entries.size(); ++i)
        RollStat(stack, static_cast<int32_t>(i), c.Owner);
    ++s.UpgradeLevel;
    CharacterEvents().RaiseItemLevelBought(c.Owner, stack, price);
}

void AbilityOps::Upgrade(Character* character, SkillInstance* entry)
{
    Character& c = Deref(character);
    SkillInstance& e = Deref(entry);
    ++e.Level;
    // The level has already risen, so the cost is that of the level reached: going from 3 to 4
    // pays the cost for 4.
    CurrencyOps::Add(c.Owner, static_cast<CurrencyKind>(6), 0, std::string(), CurrencyContext{}, -BalanceConfig::GetAbilityLevelCost(e.Level));
    CharacterEvents().RaiseSkillUpgraded(character, entry);
}

// The event is raised on every call, even if the ability was already marked.
void AbilityOps::MarkSeen(SkillInstance* entry)
{
    Deref(entry).Seen = true;
    CharacterEvents().RaiseSkillActivated(entry);
}

// Keeps at most one equipped ability per group by removing the members of the new ability's group
// before adding it. An ability the character does not own is first given to it at level 1.
void AbilityOps::Equip(Character* character, int32_t kind)
{
    Character& c = Deref(character);
    AbilityEntryRef entry = c.GetAbilityBySlot(kind);
    if (!entry)
    {
        LogWarning("Equipping the ability " + EnumText(static_cast<SkillKind>(kind)) + " that the character " +
                   (c.Prototype ? c.Prototype->Id : c.PrototypeName) + " does not own: it is given at level 1.");
        entry = std::make_shared<AbilityEntry>(AbilityEntry{kind, 1, false});
        c.Abilities.push_back(entry);
    }
    const int32_t group = AbilityDefinitions::Group(kind);
    std::vector<int32_t>& equipped = c.AbilityIds;
    // Walks from the back because entries are erased on the way. Zero entries are kept: with {0,
    // 5, 8}, where only 5 shares the group, the result is {0, 8, kind}.
    for (size_t i = equipped.size(); i-- > 0;)
    {
        if (i >= equipped.size())
            continue;
        const int32_t k = equipped[i];
        if (k != 0 && AbilityDefinitions::Group(k) == group)
            equipped.erase(std::find(equipped.begin(), equipped.end(), k));
    }
    // An ability that was already equipped left with its group above, so it moves to the end
    // instead of appearing twice.
    equipped.push_back(kind);
    MarkSeen(entry.get());
    CharacterEvents().RaiseCharacterAbilitiesChanged(character);
}

void CharacterOps::Advance(Character* character)
{
    Character& c = Deref(character);
    // At the cap the rank stays the same and no event is raised.
    if (c.IsAtLevelCap())
    {
        LogWarning("The character is at its highest advancement: " + c.Name);
        return;
    }
    ++c.Rank;
    CharacterEvents().RaiseCharacterLevelledUp(character);
}

// Raises the upgrade level without charging or rolling anything, unlike Upgrade. The level also
// feeds Upgrade's price, so later upgrades of this stack are priced from the raised value.
void ItemOps::MarkUpdated(Character* owner, ItemStack* stack)
{
    ++Deref(stack).UpgradeLevel;
    CharacterEvents().RaiseItemLevelIncremented(owner, stack);
}

// Empty until other code assigns the pricing function; Sell throws while it is. The object is
// never freed, so it stays usable while other static objects are being destroyed.
std::function<ItemSaleValue(Character*, ItemType, const ItemStack&)>& ItemOps::SaleValue()
{
    static auto* value = new std::function<ItemSaleValue(Character*, ItemType, const ItemStack&)>();
    return *value;
}

// Takes the stack away from the character and pays its owner. The caller must hold its own
// reference, because the list and the slot both let go of the stack here while the event still
// needs it.
double ItemOps::Sell(Character* character, const ItemStackRef& stack, OrvanEngine::ScriptObject* source)
{
    Character& c = Deref(character);
    ItemStack& s = Deref(stack.get());
    // The value first: a sale that cannot be paid keeps the stack where it is.
    const std::function<ItemSaleValue(Character*, ItemType, const ItemStack&)>& valueOf = SaleValue();
    if (!valueOf)
        ThrowNullReference();
    Player* player = c.Owner;
    // A character without an owner sells on behalf of the game model's player.
    if (!player)
        if (auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
            player = model->player.get();
    Player& p = Deref(player);
    // The value is worked out for the player's active character, which need not be the one
    // selling.
    const ItemSaleValue value = valueOf(p.get_ActiveCharacter(), Deref(s.get_Item().get()).Type, s);
    std::vector<ItemStackRef>& carried = c.get_SecondaryList();
    if (auto it = std::find(carried.begin(), carried.end(), stack); it != carried.end())
        carried.erase(it);
    for (const EquipmentSlotRef& slot : c.get_EquipmentList())
        if (slot && slot->Stack == stack)
        {
            slot->Stack = nullptr;
            break;
        }
    const int32_t reason = source ? 1 : 0;
    double paid = 0;
    // Only one currency is paid, and the first has priority: a value of 3 and 50 pays 3 of kind 4
    // and nothing of kind 1. If neither is positive, the stack still goes and the event reports 0.
    if (value.first > 0)
        paid = CurrencyOps::Add(&p, static_cast<CurrencyKind>(4), reason, kSaleSource, CurrencyContext{}, value.first);
    else if (value.second > 0)
        paid = CurrencyOps::Add(&p, static_cast<CurrencyKind>(1), reason, kSaleSource, CurrencyContext{}, value.second);
    CharacterEvents().RaiseItemSold(character, stack.get(), paid, source);
    return paid;
}

// Sets the same mark that CharacterOps::Equip sets, so viewing a stack and wearing it both leave
// it marked. The event names the active character, or null when there is no player.
void ItemOps::MarkSeen(ItemStack* stack)
{
    Deref(stack).Equipped = true;
    Character* active = nullptr;
    if (auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()); model && model->player)
        active = model->player->get_ActiveCharacter();
    CharacterEvents().RaiseItemViewed(active, stack);
}

void ItemOps::MarkInspected(ItemStack* stack)
{
    Deref(stack).Flag2 = true;
    CharacterEvents().RaiseItemMarked(stack);
}

// Adds levels to a stack and, unless they are free, charges the player coins. Without a character
// nothing is added or charged, but the steps after that block still run for the model's player.
void ItemOps::AddLevels(Character* character, ItemStack* stack, int32_t levels, bool free)
{
    ItemStack& s = Deref(stack);
    Player* player = character ? character->Owner : nullptr;
    if (!player)
        if (auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
            player = model->player.get();
    if (character)
    {
        const double maxBefore = character->GetMaxHealth(true);
        // The same health share as in CharacterOps::Equip: a higher level may change the maximum,
        // and health is scaled to follow it.
        const double ratio = maxBefore > 0 ? std::clamp(character->Health / maxBefore, 0.0, 1.0) : 0.0;
        s.BonusCount += levels;
        character->Health = ratio * character->GetMaxHealth(true);
        if (!free)
        {
            Player& p = Deref(player);
            Character& hero = Deref(p.get_ActiveCharacter());
            const int32_t type = static_cast<int32_t>(Deref(s.get_Item().get()).Type);
            // Asked after the bonus count has grown, so the price is based on the new count: 4
            // plus 3 levels is priced with 7. The modifier comes from the player's active hero,
            // not from the character passed in.
            const double price = hero.ApplyModifier(type, PlayerRules::GetItemCostLevel(p, s), s.BonusCount);
            CurrencyOps::Add(player, CurrencyKind::Coins, 0, std::string(), CurrencyContext{}, -price);
        }
    }
    // The index is checked against the list before use, as it may be negative or past the end.
    // Without an active hero the method stops here and no upgrade event is raised.
    const bool hasHero = player && player->activeCharacterIndex >= 0 &&
                         static_cast<size_t>(player->activeCharacterIndex) < player->characters.size() &&
                         player->characters[static_cast<size_t>(player->activeCharacterIndex)];
    if (!hasHero)
        return;
    Character& hero = *player->characters[static_cast<size_t>(player->activeCharacterIndex)];
    // A hero without any stack keeps the record it has.
    if (hero.GetBestStack())
        hero.CacheBestStack();
    CharacterEvents().RaiseItemUpgraded(character, stack, levels, free);
}

// The first vector is a movement, not a place: StopMovement passes zeros to halt the character,
// and HitRecord::Run passes a velocity. Revive sets the actual location through the mover's
// transform.
void CharacterOps::SetPlacement(Character* character, float moveX, float moveY, float moveZ, float faceX, float faceY, float faceZ)
{
    Character& c = Deref(character);
    c.Position = OrvanEngine::Vector3(moveX, moveY, moveZ);
    c.Orientation = OrvanEngine::Vector3(faceX, faceY, faceZ);
    CharacterEvents().RaiseCharacterPlacementChanged(character);
}

void CharacterOps::SetTarget(Character* character, Character* target, OrvanEngine::Vector3 point)
{
    Character& c = Deref(character);
    // Setting the same target and point again raises no event, so callers may repeat the call
    // freely.
    if (c.Target == target && c.TargetPoint == point)
        return;
    Character* previous = c.Target;
    c.Target = target;
    c.TargetPoint = point;
    CharacterEvents().RaiseCharacterTargetChanged(character, previous);
}

// Without a coroutine service or a mover to host the routine, the handle is simply dropped. The
// event follows even if nothing was running.
void CharacterOps::StopAction(Character* character)
{
    Character& c = Deref(character);
    if (c.RoutineHandle)
    {
        OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host(c.Mover.Get());
        if (ICoroutineService* coroutines = ServiceRegistry::get_Coroutines(); coroutines && host)
            coroutines->StopAndClear(host, c.RoutineHandle);
        else
            c.RoutineHandle = nullptr;
    }
    CharacterEvents().RaiseCharacterActionStopped(character);
}

// Ends the running action and, on request, every skill effect. With false, the skill effects and
// the ability's busy flag are left alone.
void CharacterOps::Reset(Character* character, bool stopSkillEffects)
{
    Character& c = Deref(character);
    StopAction(character);
    if (stopSkillEffects)
    {
        // A snapshot: stopping removes the ids from the table.
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < c.SkillEffects.Count(); ++i)
            ids.push_back(c.SkillEffects.EntryAt(i).first);
        for (int32_t id : ids)
            StopSkillEffect(character, id);
        // No ability runs now that would end the pause.
        c.IsAbilityBusy = false;
    }
    // Only the shared mark set by a hit is cleared; a different object in BusyAction belongs to
    // someone else and stays.
    if (c.BusyAction == BusyMark())
        c.BusyAction = nullptr;
    CharacterEvents().RaiseCharacterReset(character, stopSkillEffects);
}

void CharacterOps::StopSkillEffect(Character* character, int32_t skillId)
{
    Character& c = Deref(character);
    if (OrvanEngine::Ref<OrvanEngine::Coroutine>* handle = c.SkillEffects.TryGet(skillId))
    {
        OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host(c.Mover.Get());
        if (ICoroutineService* coroutines = ServiceRegistry::get_Coroutines(); coroutines && host)
            coroutines->StopAndClear(host, *handle);
        // The handle points into this table, so the entry may only be removed after the coroutine
        // has been stopped through it.
        c.SkillEffects.Remove(skillId);
    }
    // An exclusive skill holds its user (the busy flag) and may move it to another
    // layer while it runs; stopped midway, it gives both back as its own end would.
    const std::shared_ptr<SkillTable>& skills = TuningConfig::Definitions();
    // Depends on the skill's definition alone, so the layer and the busy flag are restored even
    // when the table held no running effect for it.
    if (skills && skills->ContainsKey(static_cast<SkillKind>(skillId)) && skills->Get(static_cast<SkillKind>(skillId)).Flag1)
    {
        if (c.Mover)
            c.ApplyLayer();
        c.IsAbilityBusy = false;
    }
    CharacterEvents().RaiseStatusEffectRemoved(character, static_cast<SkillKind>(skillId));
}

void CharacterOps::StopMovement(Character* character)
{
    Character& c = Deref(character);
    Reset(character, true);
    // Keeps the character facing the way it does now: the mover's forward direction, or the stored
    // orientation when there is no mover.
    const OrvanEngine::Vector3 forward = c.Mover ? c.Mover->get_Transform()->get_forward() : c.Orientation;
    SetPlacement(character, 0, 0, 0, forward.x, forward.y, forward.z);
}

void CharacterOps::SetStunned(Character* character, bool on)
{
    Character& c = Deref(character);
    // Counts every stun, including one that lands during another, and stops at the 32-bit maximum.
    // Switching off does not lower the count: two stuns and one release leave it at 2 with the
    // stun over.
    if (on)
        c.StunCount = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(c.StunCount) + 1, INT32_MAX));
    if (on == c.IsStunned)
        return;
    // Movement stops before the flag changes, so handlers of the reset events still see the
    // character as not stunned.
    if (on)
        StopMovement(character);
    c.IsStunned = on;
    CharacterEvents().RaiseDisabledChanged(character);
}

// Works like SetStunned but without a count: holding a held character again does nothing.
void CharacterOps::SetHeld(Character* character, bool on)
{
    Character& c = Deref(character);
    if (on == c.IsHeld)
        return;
    if (on)
        StopMovement(character);
    c.IsHeld = on;
    CharacterEvents().RaiseHeldChanged(character);
}

// Stores no state of its own; with stop false, it only raises the event.
void CharacterOps::Interrupt(Character* character, bool stop)
{
    if (stop)
        StopMovement(character);
    CharacterEvents().RaiseCharacterInterrupted(character);
}

void CharacterOps::Revive(Character* character, float healthFraction)
{
    Character& c = Deref(character);
    c.ResetCombatState();
    // The position is the one CombatOps::Defeat stored, so the character returns to where it fell.
    if (c.Mover)
        c.Mover->get_Transform()->set_position(c.DefeatPosition);
    // A fraction of 0.5 with a maximum of 200 gives 100 health.
    c.Health = c.GetMaxHealth(true) * static_cast<double>(healthFraction);
    CharacterEvents().RaiseCharacterRevived(character);
}

// One object whose address alone matters: BusyAction is compared with it to tell whether a hit
// holds the character. It is created once and never freed.
const std::shared_ptr<void>& CharacterOps::BusyMark()
{
    static const std::shared_ptr<void>* mark = new std::shared_ptr<void>(std::make_shared<int32_t>(1));
    return *mark;
}

OrvanEngine::Enumerator HitRecord::Run()
{
    // The values are passed as parameters, not captured, because a coroutine copies its parameters
    // into its own frame. It can therefore outlive this record, and the shared pointers keep both
    // characters alive.
    return [](std::shared_ptr<Character> victim, std::shared_ptr<Character> attacker, OrvanEngine::Vector3 velocity) -> OrvanEngine::Enumerator {
        Character& v = Deref(victim.get());
        // A dead victim, or one with a blocking effect, is neither pushed nor given hit effects.
        if (v.IsDead || v.HasBlockingEffect())
            co_return;
        if (attacker && attacker->IsHero)
            CombatOps::ApplyHitEffects(HitRecord(victim, attacker, velocity.x, velocity.y, velocity.z));
        v.BusyAction = CharacterOps::BusyMark();
        // The push lasts while the speed is above 1, with one step per physics update.
        while (velocity.get_sqrMagnitude() > 1.0f)
        {
            const OrvanEngine::Vector3 facing = v.Orientation;
            CharacterOps::SetPlacement(&v, velocity.x, velocity.y, velocity.z, facing.x, facing.y, facing.z);
            // With a step of 0.02 seconds the factor is 0.84, so a speed of 5 falls to 4.2 and
            // drops below 1 after ten steps. The lower limit of 0 keeps a step longer than 0.125
            // seconds from reversing the push.
            const float shrink = std::max(0.0f, 1.0f - 8.0f * OrvanEngine::Time::get_fixedDeltaTime());
            velocity = velocity * shrink;
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        }
        const OrvanEngine::Vector3 facing = v.Orientation;
        CharacterOps::SetPlacement(&v, 0, 0, 0, facing.x, facing.y, facing.z);
        // Something else may have taken over BusyAction during the push; only the hit's own mark
        // is cleared.
        if (v.BusyAction == CharacterOps::BusyMark())
            v.BusyAction = nullptr;
    }(m_Victim, m_Attacker, m_Velocity);
}

OrvanEngine::Enumerator HealCharacterOp::Run()
{
    return [](std::shared_ptr<Character> character, double amount, int32_t reason, float delay) -> OrvanEngine::Enumerator {
        // Without a delay the heal happens on the first step and nothing is yielded. Otherwise the
        // inner wait is passed on step by step until it ends.
        if (delay > 0)
        {
            OrvanEngine::Enumerator wait = WaitSeconds::Create(delay);
            while (wait->MoveNext())
                co_yield wait->get_Current();
        }
        CharacterOps::Heal(character.get(), reason, amount);
    }(m_Character, m_Amount, m_Reason, m_Delay);
}

// Heals the floor's active character, provided it is in the model player's list; otherwise the
// stored reference is null. The first word is the amount.
HealCharacterOp::HealCharacterOp(const std::vector<std::string>& words)
    : m_Character(SharedCharacter(Deref(OperationModelPlayer().get()), FloorState::GetActiveCharacter())), m_Amount(ConsoleWords::Int(words, 0))
{
}

// The only word is the counter's name; the amount is always 1.
AddCharacterValueOp::AddCharacterValueOp(const std::vector<std::string>& words)
    : ImmediateOperation(ActiveCharacterOf(Deref(OperationModelPlayer().get())), CounterKindNamed(ConsoleWords::At(words, 0)), 1)
{
}

// These forwarders take shared references by value, so the objects stay alive for the whole call
// even if it removes them from the lists that held them.
void AddCharacterValueNow(std::shared_ptr<Character> character, int32_t kind, int32_t amount) { CharacterOps::AddValue(character.get(), kind, amount); }
// The text argument is not used, and the event receives no source.
void AddItemNow(std::shared_ptr<Character> character, ItemStackRef stack, std::string) { CharacterOps::AddItem(character.get(), stack, nullptr); }
void EquipItemNow(std::shared_ptr<Character> character, ItemStackRef stack) { CharacterOps::Equip(character.get(), stack); }
void MarkItemInspectedNow(ItemStackRef stack) { ItemOps::MarkInspected(stack.get()); }
void SellItemNow(std::shared_ptr<Character> character, ItemStackRef stack, OrvanEngine::ScriptObject* source) { ItemOps::Sell(character.get(), stack, source); }
void MarkItemSeenNow(ItemStackRef stack) { ItemOps::MarkSeen(stack.get()); }
void UnlockAbilitySlotNow(std::shared_ptr<Player> player, int32_t slot, bool quiet) { AbilityOps::UnlockSlot(player.get(), slot, quiet); }
void UpgradeAbilityNow(std::shared_ptr<Character> character, std::shared_ptr<SkillInstance> entry) { AbilityOps::Upgrade(character.get(), entry.get()); }
void MarkAbilitySeenNow(std::shared_ptr<SkillInstance> entry) { AbilityOps::MarkSeen(entry.get()); }
void EquipAbilityNow(std::shared_ptr<Character> character, int32_t kind) { AbilityOps::Equip(character.get(), kind); }
void AdvanceCharacterNow(std::shared_ptr<Character> character) { CharacterOps::Advance(character.get()); }
void AddItemLevelsNow(std::shared_ptr<Character> character, ItemStackRef stack, int32_t levels, bool free)
{
    ItemOps::AddLevels(character.get(), stack.get(), levels, free);
}
namespace
{
std::shared_ptr<Character> ConsoleHero() { return ActiveCharacterOf(Deref(OperationModelPlayer().get())); }

// The first word is the ability's slot. A missing ability throws here, so the operations never
// start with a null entry.
std::shared_ptr<SkillInstance> ConsoleHeroAbility(const std::vector<std::string>& words)
{
    const int32_t slot = ConsoleWords::Int(words, 0);
    std::shared_ptr<SkillInstance> entry = Deref(ConsoleHero().get()).GetAbilityBySlot(slot);
    if (!entry)
        ThrowNullReference("The active hero has no ability of slot " + std::to_string(slot) + ".");
    return entry;
}

// The first word names the slot kind. Empty slots are passed over, and finding no worn stack of
// that kind is an error.
ItemStackRef ConsoleHeroEquipped(const std::vector<std::string>& words)
{
    const EquipmentSlotKind kind = ConsoleWords::CapitalisedEnum<EquipmentSlotKind>(words, 0);
    for (const EquipmentSlotRef& slot : Deref(ConsoleHero().get()).EquipmentSlots)
        if (slot && slot->Slot == kind && slot->Stack)
            return slot->Stack;
    ThrowNullReference("The active hero has nothing equipped as " + EnumText(kind) + ".");
}

// The first word is a position counted from 0 in the hero's carried stacks; a negative or too
// large one throws.
ItemStackRef ConsoleHeroCarried(const std::vector<std::string>& words)
{
    const int32_t index = ConsoleWords::Int(words, 0);
    const std::vector<ItemStackRef>& stacks = Deref(ConsoleHero().get()).Items.Stacks;
    if (index < 0 || static_cast<size_t>(index) >= stacks.size())
        ThrowIndexOutOfRange();
    return stacks[static_cast<size_t>(index)];
}
} // namespace

// Hero and ability are looked up when the command is built, so changing the active hero afterwards
// does not redirect it.
UpgradeAbilityOperation::UpgradeAbilityOperation(const std::vector<std::string>& words) : ImmediateOperation(ConsoleHero(), ConsoleHeroAbility(words)) {}
MarkAbilitySeenOperation::MarkAbilitySeenOperation(const std::vector<std::string>& words) : ImmediateOperation(ConsoleHeroAbility(words)) {}
// The lookup throws for an ability the hero lacks, whereas AbilityOps::Equip would give it at
// level 1.
EquipOwnAbilityOperation::EquipOwnAbilityOperation(const std::vector<std::string>& words) : ImmediateOperation(ConsoleHero(), ConsoleHeroAbility(words)->Slot) {}
// Picks from the carried stacks by position, while the upgrade command below picks a worn one by
// slot kind.
ApplyAvailableItemLevelsOperation::ApplyAvailableItemLevelsOperation(const std::vector<std::string>& words)
    : ImmediateOperation(ConsoleHeroCarried(words), ConsoleHero())
{
}
UpgradeItemOperation::UpgradeItemOperation(const std::vector<std::string>& words) : ImmediateOperation(ConsoleHero(), ConsoleHeroEquipped(words)) {}

void ApplyAvailableItemLevelsNow(ItemStackRef stack, std::shared_ptr<Character> character) { ItemOps::ApplyAvailableLevels(stack.get(), character.get()); }
void RollItemStatNow(ItemStackRef stack, int32_t index, std::shared_ptr<Player> player) { ItemOps::RollStat(stack.get(), index, player.get()); }
void UpgradeItemNow(std::shared_ptr<Character> character, ItemStackRef stack) { ItemOps::Upgrade(character.get(), stack.get()); }
void MarkItemUpdatedNow(std::shared_ptr<Character> owner, ItemStackRef stack) { ItemOps::MarkUpdated(owner.get(), stack.get()); }
void SetPlacementNow(std::shared_ptr<Character> character, float mx, float my, float mz, float fx, float fy, float fz)
{
    CharacterOps::SetPlacement(character.get(), mx, my, mz, fx, fy, fz);
}
// A null target is allowed and clears the current one, though the point is still stored.
void SetTargetNow(std::shared_ptr<Character> character, std::shared_ptr<Character> target, float x, float y, float z)
{
    CharacterOps::SetTarget(character.get(), target.get(), OrvanEngine::Vector3(x, y, z));
}
void StopActionNow(std::shared_ptr<Character> character) { CharacterOps::StopAction(character.get()); }
void StopSkillEffectNow(std::shared_ptr<Character> character, int32_t skillId) { CharacterOps::StopSkillEffect(character.get(), skillId); }
void SetStunnedNow(std::shared_ptr<Character> character, bool on) { CharacterOps::SetStunned(character.get(), on); }
void SetHeldNow(std::shared_ptr<Character> character, bool on) { CharacterOps::SetHeld(character.get(), on); }
void InterruptNow(std::shared_ptr<Character> character, bool stop) { CharacterOps::Interrupt(character.get(), stop); }
void ReviveCharacterNow(std::shared_ptr<Character> character, float healthFraction) { CharacterOps::Revive(character.get(), healthFraction); }
void ResetCharacterNow(std::shared_ptr<Character> character, bool stopSkillEffects) { CharacterOps::Reset(character.get(), stopSkillEffects); }
} // namespace Game
