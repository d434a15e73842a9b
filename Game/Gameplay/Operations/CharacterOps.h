#pragma once
// Changes of one character: its five counters, health, carried and equipped
// items, movement and facing, target, running action, and the knock-back
// slide after a hit.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptObject;
}

namespace Game
{
class Character;
class Player;
class SkillInstance;

struct CharacterOps
{
    static constexpr int32_t kCounterCount = 5;
    // The counter kinds' member names (the console reads them).
    static const std::vector<std::string>& CounterNames();
    // Kinds 0 to 4, clamped to 0 .. 2147483647; any other kind logs an error.
    // Event 113 in every case.
    static void AddValue(Character* character, int32_t kind, int32_t amount);
    static int32_t GetValue(const Character& character, int32_t kind);
    // Health clamped to 0 .. the maximum; event 23 carries the requested amount.
    static void Heal(Character* character, int32_t reason, double amount);
    static void AddItem(Character* character, const ItemStackRef& stack, OrvanEngine::ScriptObject* source);
    // A carried item into the slot of its type; the one there goes back to the
    // carried list, and health keeps its fraction of the new maximum.
    static void Equip(Character* character, const ItemStackRef& stack);
    static void SetPlacement(Character* character, float moveX, float moveY, float moveZ, float faceX, float faceY, float faceZ);
    // Event 24 only when the target or its point changed.
    static void SetTarget(Character* character, Character* target, OrvanEngine::Vector3 point);
    // Stops the running action on the character's mover; event 22.
    static void StopAction(Character* character);
    // The running action stopped, the skill effects too when asked, and a
    // knock-back's hold released; event 26.
    static void Reset(Character* character, bool stopSkillEffects);
    // Stops and forgets the skill's running effect; event 32.
    static void StopSkillEffect(Character* character, int32_t skillId);
    // Every stun counts, even of a stunned character; event 86 only on a change,
    // and a new stun stops the character where it stands.
    static void SetStunned(Character* character, bool on);
    // Event 87 only on a change; a new hold stops the character.
    static void SetHeld(Character* character, bool on);
    // Stops the character when asked; event 88 always.
    static void Interrupt(Character* character, bool stop);
    // The running action and skill effects stopped, no movement, facing forward.
    static void StopMovement(Character* character);
    // Back at its defeat position with the fraction of its full health; event 14.
    static void Revive(Character* character, float healthFraction);
    // The marker a knock-back or an action leaves while it holds the character.
    static const std::shared_ptr<void>& BusyMark();
    // Dead where it stands, its action stopped and its collider off; event 13
    // (defined with the floor's removal, CharacterDefeat.cpp).
    static void Kill(Character* victim, Character* killer, bool flag, int32_t abilityKind);
    // One advancement more and event 51; at the balance's highest only a warning.
    static void Advance(Character* character);
};

// What the balance pays for a sold stack: a first amount (keys) and a second
// (coins); a sale pays the first when above 0, else the second.
struct ItemSaleValue
{
    double first = 0;
    double second = 0;
};

struct ItemOps
{
    static constexpr const char* kSaleSource = "item.sale";
    // The balance's sale value (the player's active character, the stack's type,
    // the stack); unset: a sale is the null-reference error and keeps the stack.
    static std::function<ItemSaleValue(Character* active, ItemType type, const ItemStack& stack)>& SaleValue();
    // The stack leaves the carried list and any slot wearing it, and its value is
    // paid to the character's owner (reason 1 while a source is given). Event 39
    // carries the amount paid, 0 when nothing was. Returns that amount.
    static double Sell(Character* character, const ItemStackRef& stack, OrvanEngine::ScriptObject* source);
    // The stack's first marker (seen) set; event 42 with the player's active character.
    static void MarkSeen(ItemStack* stack);
    static void MarkUpdated(Character* owner, ItemStack* stack);
    // The stack's examined flag set; event 43 every time.
    static void MarkInspected(ItemStack* stack);
    // Levels onto a character's stack: its bonus count rises and the character
    // keeps its health fraction; unless free, the active hero's price of the new
    // count is paid in coins. Without a character nothing changes. Event 40 once
    // the player has an active hero, whose best-item record is refreshed first.
    static void AddLevels(Character* character, ItemStack* stack, int32_t levels, bool free);
    // The levels the character's best stack of the type holds beyond this one,
    // given free, for the balance's catch-up price in gems (nothing to give:
    // nothing paid). Event 44 whenever a character is given.
    static void ApplyAvailableLevels(ItemStack* stack, Character* character);
    // A fresh roll for the item's type in the stat slot; a slot the stack does
    // not have is an error logged and nothing changed.
    static void RollStat(ItemStack* stack, int32_t index, Player* player);
    // Every stat slot rolled again, paid in gems by the character's owner at the
    // re-roll price of the stack's rarity and re-roll count, which then counts
    // one more; event 45.
    static void Upgrade(Character* character, ItemStack* stack);
};

struct AbilityOps
{
    // The slot leaves the pending slots and joins the unlocked ones (once); the
    // active hero's ability of the slot is enabled (level 1 at least), or made at
    // level 1. The quiet flag only silences a development warning, which this
    // game does not have.
    static void UnlockSlot(Player* player, int32_t slot, bool quiet);
    // One level more, paid in souls by the character's owner at the new level's
    // price (the screens check affordability); event 31.
    static void Upgrade(Character* character, SkillInstance* entry);
    // The ability's seen flag set; event 69 every time.
    static void MarkSeen(SkillInstance* entry);
    // The kind joins the end of the equipped list in place of every equipped
    // kind of its group; a kind the character lacks is given at level 1 with a
    // warning. The entry is marked seen; event 33.
    static void Equip(Character* character, int32_t kind);
};

// A hit's push: each fixed step the victim moves along the velocity, which
// shrinks by 8 x the fixed step, until its squared length is 1 or less. A
// defeated victim or one under a blocking effect is not pushed; a hero's hit
// first hands on its hit effects.
class HitRecord final : public IGameOperation
{
public:
    HitRecord(std::shared_ptr<Character> victim, std::shared_ptr<Character> attacker, float x, float y, float z)
        : m_Victim(std::move(victim)), m_Attacker(std::move(attacker)), m_Velocity(x, y, z)
    {
    }
    OrvanEngine::Enumerator Run() override;
    const std::shared_ptr<Character>& get_Victim() const { return m_Victim; }
    const std::shared_ptr<Character>& get_Attacker() const { return m_Attacker; }

private:
    std::shared_ptr<Character> m_Victim;
    std::shared_ptr<Character> m_Attacker;
    OrvanEngine::Vector3 m_Velocity;
};

void AddCharacterValueNow(std::shared_ptr<Character> character, int32_t kind, int32_t amount);
void AddItemNow(std::shared_ptr<Character> character, ItemStackRef stack, std::string source);
void EquipItemNow(std::shared_ptr<Character> character, ItemStackRef stack);
void MarkItemInspectedNow(ItemStackRef stack);
void SellItemNow(std::shared_ptr<Character> character, ItemStackRef stack, OrvanEngine::ScriptObject* source);
void MarkItemSeenNow(ItemStackRef stack);
void MarkItemUpdatedNow(std::shared_ptr<Character> owner, ItemStackRef stack);
void SetPlacementNow(std::shared_ptr<Character> character, float mx, float my, float mz, float fx, float fy, float fz);
void SetTargetNow(std::shared_ptr<Character> character, std::shared_ptr<Character> target, float x, float y, float z);
void StopActionNow(std::shared_ptr<Character> character);
void StopSkillEffectNow(std::shared_ptr<Character> character, int32_t skillId);
void SetStunnedNow(std::shared_ptr<Character> character, bool on);
void SetHeldNow(std::shared_ptr<Character> character, bool on);
void InterruptNow(std::shared_ptr<Character> character, bool stop);
void ReviveCharacterNow(std::shared_ptr<Character> character, float healthFraction);
void ResetCharacterNow(std::shared_ptr<Character> character, bool stopSkillEffects);

// Console form: the active character, the kind named by word 1, amount 1.
class AddCharacterValueOp final : public ImmediateOperation<&AddCharacterValueNow, std::shared_ptr<Character>, int32_t, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit AddCharacterValueOp(const std::vector<std::string>& words);
};

// Heals after its delay (none: at the first step). Console form: the floor's
// active character, the amount from word 1.
class HealCharacterOp final : public IGameOperation
{
public:
    HealCharacterOp(std::shared_ptr<Character> character, double amount, int32_t reason, float delay)
        : m_Character(std::move(character)), m_Amount(amount), m_Reason(reason), m_Delay(delay)
    {
    }
    explicit HealCharacterOp(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    std::shared_ptr<Character> m_Character;
    double m_Amount = 0;
    int32_t m_Reason = 0;
    float m_Delay = 0;
};

using AddItemOp = ImmediateOperation<&AddItemNow, std::shared_ptr<Character>, ItemStackRef, std::string>;
using EquipItemOp = ImmediateOperation<&EquipItemNow, std::shared_ptr<Character>, ItemStackRef>;
using MarkItemUpdatedOp = ImmediateOperation<&MarkItemUpdatedNow, std::shared_ptr<Character>, ItemStackRef>;
using MarkItemInspectedOperation = ImmediateOperation<&MarkItemInspectedNow, ItemStackRef>;
using SellItemOperation = ImmediateOperation<&SellItemNow, std::shared_ptr<Character>, ItemStackRef, OrvanEngine::ScriptObject*>;
using MarkItemSeenOperation = ImmediateOperation<&MarkItemSeenNow, ItemStackRef>;
void UnlockAbilitySlotNow(std::shared_ptr<Player> player, int32_t slot, bool quiet);
using UnlockAbilitySlotOperation = ImmediateOperation<&UnlockAbilitySlotNow, std::shared_ptr<Player>, int32_t, bool>;
void UpgradeAbilityNow(std::shared_ptr<Character> character, std::shared_ptr<SkillInstance> entry);
// Console form ("abilityup SLOT"): the active hero's ability of the slot.
class UpgradeAbilityOperation final : public ImmediateOperation<&UpgradeAbilityNow, std::shared_ptr<Character>, std::shared_ptr<SkillInstance>>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit UpgradeAbilityOperation(const std::vector<std::string>& words);
};
void MarkAbilitySeenNow(std::shared_ptr<SkillInstance> entry);
// Console form ("abilityseen SLOT"): the active hero's ability of the slot.
class MarkAbilitySeenOperation final : public ImmediateOperation<&MarkAbilitySeenNow, std::shared_ptr<SkillInstance>>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit MarkAbilitySeenOperation(const std::vector<std::string>& words);
};
void EquipAbilityNow(std::shared_ptr<Character> character, int32_t kind);
using EquipAbilityOp = ImmediateOperation<&EquipAbilityNow, std::shared_ptr<Character>, int32_t>;
// Console form ("abilityequip SLOT"): the active hero uses its own ability of the slot (one it lacks is refused, never given).
class EquipOwnAbilityOperation final : public ImmediateOperation<&EquipAbilityNow, std::shared_ptr<Character>, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit EquipOwnAbilityOperation(const std::vector<std::string>& words);
};
void AdvanceCharacterNow(std::shared_ptr<Character> character);
using AdvanceCharacterOperation = ImmediateOperation<&AdvanceCharacterNow, std::shared_ptr<Character>>;
void AddItemLevelsNow(std::shared_ptr<Character> character, ItemStackRef stack, int32_t levels, bool free);
using AddItemLevelsOperation = ImmediateOperation<&AddItemLevelsNow, std::shared_ptr<Character>, ItemStackRef, int32_t, bool>;
void ApplyAvailableItemLevelsNow(ItemStackRef stack, std::shared_ptr<Character> character);
// Console form ("catchup INDEX"): the active hero's carried stack at the index.
class ApplyAvailableItemLevelsOperation final : public ImmediateOperation<&ApplyAvailableItemLevelsNow, ItemStackRef, std::shared_ptr<Character>>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit ApplyAvailableItemLevelsOperation(const std::vector<std::string>& words);
};
void RollItemStatNow(ItemStackRef stack, int32_t index, std::shared_ptr<Player> player);
using RollItemStatOperation = ImmediateOperation<&RollItemStatNow, ItemStackRef, int32_t, std::shared_ptr<Player>>;
void UpgradeItemNow(std::shared_ptr<Character> character, ItemStackRef stack);
// Console form ("reroll SLOT"): the active hero's stack equipped in the slot
// named by word 0 (weapon, armour, charm).
class UpgradeItemOperation final : public ImmediateOperation<&UpgradeItemNow, std::shared_ptr<Character>, ItemStackRef>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit UpgradeItemOperation(const std::vector<std::string>& words);
};
using SetPlacementOperation = ImmediateOperation<&SetPlacementNow, std::shared_ptr<Character>, float, float, float, float, float, float>;
using SetTargetOperation = ImmediateOperation<&SetTargetNow, std::shared_ptr<Character>, std::shared_ptr<Character>, float, float, float>;
using StopActionOperation = ImmediateOperation<&StopActionNow, std::shared_ptr<Character>>;
using StopSkillEffectOperation = ImmediateOperation<&StopSkillEffectNow, std::shared_ptr<Character>, int32_t>;
using SetStunnedOperation = ImmediateOperation<&SetStunnedNow, std::shared_ptr<Character>, bool>;
using SetHeldOperation = ImmediateOperation<&SetHeldNow, std::shared_ptr<Character>, bool>;
using InterruptOperation = ImmediateOperation<&InterruptNow, std::shared_ptr<Character>, bool>;
using ReviveCharacterOperation = ImmediateOperation<&ReviveCharacterNow, std::shared_ptr<Character>, float>;
using ResetCharacterOperation = ImmediateOperation<&ResetCharacterNow, std::shared_ptr<Character>, bool>;
} // namespace Game
