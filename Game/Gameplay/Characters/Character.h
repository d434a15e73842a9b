#pragma once
// One fighting character of the dungeon: a hero of the player, a companion
// beside the active hero, or an enemy. A plain object; its body is the
// CharacterMover behaviour on a game object. Stats are computed on demand from
// the prototype, the role (items for heroes, the level curve for others, the
// active hero's values for followers), floor modifiers and one shared formula;
// nothing is cached.
//
// Where a stat's rule needs an object that is missing (the game model, the
// prototype, an owner or active hero) the call is the null-reference error.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class CharacterMover;
class Character;
class IStrikeEffects;

// Modifier counts and sums of a character or of what answers for one.
class IModifierSource
{
public:
    virtual ~IModifierSource() = default;
    virtual int32_t GetTotalBonus(int32_t id) = 0;
    virtual void CollectModifiers(int32_t id, std::vector<ModifierRecord>& list) = 0;
    virtual float GetModifier(int32_t id) = 0;
};

// A character's ability: the ability id (its skill kind), its level, and
// whether the player has looked at it since it came.
class SkillInstance
{
public:
    int32_t Slot = 0;   // the ability id it answers for
    int32_t Level = 0;
    bool Seen = false;
};
using AbilityEntry = SkillInstance;
using AbilityEntryRef = std::shared_ptr<SkillInstance>;

// How many stacks of each item (by id) the character has been given; the count stays when
// the stacks go (sold, salvaged).
struct ItemFoundCounts
{
    OrderedDict<std::string, int32_t> Counts;
};

// Whether movement routines may move the character.
class MovementLock
{
public:
    explicit MovementLock(Character* subject) : Subject(subject) {}
    MovementLock(Character* subject, std::vector<int32_t> lockIds, std::vector<int32_t> quietIds)
        : Subject(subject), LockEffectIds(std::move(lockIds)), QuietLockEffectIds(std::move(quietIds))
    {
    }
    Character* Subject;
    std::vector<int32_t> LockEffectIds{106, 113, 181};
    std::vector<int32_t> QuietLockEffectIds{69, 118};
    bool ForcedLock = false;

    bool IsLocked();
    bool HasModifierFlag(int32_t kind);
};

class Character : public IModifierSource
{
public:
    static constexpr const char* kDefaultName = "Character";
    static constexpr const char* kHeroPrefix = "Hero";
    static constexpr const char* kOtherPrefix = "Unit";
    // Layers of Character::ApplyLayer.
    static inline int32_t CompanionLayer = 9, HeroLayer = 8, OtherLayer = 10;

    MovementLock Lock{this};
    OrvanEngine::Ref<CharacterMover> Mover;
    std::shared_ptr<CharacterPrototype> Prototype;
    Player* Owner = nullptr;
    bool RoleByte0 = false;
    bool IsCompanion = false;
    bool IsSummoned = false;
    bool IsHero = false;
    double Health = 0;
    uint8_t ByteAfterHealth = 0;
    bool IsEnemy = false;
    bool EnemyVariant1 = false, EnemyVariant2 = false, EnemyVariant3 = false;
    uint8_t SpawnOption = 0;
    float ClearedFloat = 0;
    int64_t ClearedLong = 0;
    Character* Target = nullptr;
    OrvanEngine::Vector3 Position{};
    OrvanEngine::Vector3 Orientation{0, 0, 1};
    OrvanEngine::Vector3 TargetPoint{};
    bool IsMoving = false;
    CountdownTimer ActionTimer{CharacterTuning::kActionTimerSeconds};
    std::shared_ptr<void> BusyAction;
    // Busy with an exclusive ability: its behaviour waits until the use ends.
    bool IsAbilityBusy = false;
    float AttackCooldown = 0;
    OrderedDict<int32_t, float> ActiveEffects;
    bool IsDead = false;
    OrvanEngine::Vector3 FurtherVector{};
    bool IsHeld = false;
    // Stunned now, and how often on this floor (later stuns last shorter).
    bool IsStunned = false;
    int32_t StunCount = 0;
    // Where it stood when it was defeated; a revive puts it back there.
    OrvanEngine::Vector3 DefeatPosition{};
    // The running skill effects' coroutines by skill id.
    OrderedDict<int32_t, OrvanEngine::Ref<OrvanEngine::Coroutine>> SkillEffects;
    int32_t HeldCount = 0;
    bool SwitchedSide = false;
    int32_t Int1 = 0, Int2 = 0, Int3 = 0;
    uint8_t ByteAfterInts = 0;
    OrvanEngine::Ref<OrvanEngine::Coroutine> RoutineHandle;
    uint8_t ByteAfterRoutine = 0;
    ModifierSet OwnModifiers;
    ModifierSet GrantedModifiers;
    ModifierSet FallbackModifiers;
    int32_t BestItemKind = 0, BestItemLevel = 0, BestItemBonusLevel = 0;
    std::string PrototypeName;
    LevelRecord Stats;
    std::vector<AbilityEntryRef> Abilities;
    std::vector<int32_t> AbilityIds;
    ItemFoundCounts Found;
    ItemCollection Items;
    std::vector<EquipmentSlotRef> EquipmentSlots;
    int32_t Rank = 0;
    std::string Name;
    uint8_t PlacementIndex = 0;
    bool BehaviourFlag = false;
    // Set when the character is spawned: whether it joined the party, the fixed
    // time it expires at (0: never), the layers its hits reach, its state value
    // and the caller's own reference.
    bool InParty = false;
    float ExpiryTime = 0;
    uint32_t HitMask = 0;
    int32_t StateValue = 0;
    std::shared_ptr<void> ExtraReference;
    // The weapon it fights with, set as it is placed on a floor: the item's kind
    // and the stack's two grades.
    int32_t WeaponKind = 1, WeaponGrade = 1, WeaponBonusGrade = 0;
    // The fight's counters: hits taken, last stands used, attacks started; the
    // next attack's forced critical hit; whether hits pass it by and whether
    // searches skip it.
    int32_t HitCount = 0, LastStandCount = 0, AttackCount = 0;
    bool ForcedCrit = false;
    bool IsProtected = false;
    bool IsUntargetable = false;
    // A mark of the fight that only the battlefield's marked count reads.
    bool IsMarked = false;
    // Its defeat does not count toward a survival run's entry.
    bool DoNotCount = false;

    // Made and destroyed where the mover's class is complete.
    Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;
    ~Character() override;

    // Collections of the template (slots and ability entries shared), its name,
    // enemy flags and best-item cache; then the prototype resolved.
    void CopyFrom(const Character& other);
    void CopyCollections(const Character& other);
    // The prototype from the registry (none: an assertion logged); ability ids
    // without zeros and at most three; one slot per slot kind; stacks resolved.
    void ResolvePrototype();
    // Back to its pool: everything but the prototype name, statistics, ability
    // entries and ids, items, slots, rank, placement and behaviour flag cleared.
    void Reset();
    void ResetCombatState();

    // ---- Accessors ----------------------------------------------------------
    float get_Radius() const { return Deref(Prototype.get()).Radius; }
    const std::string& get_DisplayName() const { return Deref(Prototype.get()).DisplayName; }
    int32_t get_PrototypeIndex() const { return Deref(Prototype.get()).Index; }
    CharacterKind get_Kind() const { return Deref(Prototype.get()).Kind; }
    int32_t get_PrototypeNumber() const { return static_cast<int32_t>(Deref(Prototype.get()).Category); }
    bool get_PrototypeOption() const { return Deref(Prototype.get()).Option != CharacterOption::None; }
    bool get_IsSpecialCategory() const;
    bool get_IsNamedPrototype() const { return PrototypeName == CharacterSeams::Tuning().NamedPrototype; }
    bool get_IsActiveHero() const;
    float get_HealthFraction();
    bool get_IsBusy() const { return static_cast<bool>(BusyAction); }
    bool get_HasRoutine() const { return static_cast<bool>(RoutineHandle); }
    bool IsAtLevelCap() const;
    bool CanEquip(const ItemStack&) const { return true; }
    virtual OrvanEngine::Ref<OrvanEngine::Transform> get_Transform() const;
    virtual OrvanEngine::Vector3 GetPosition() const;
    OrvanEngine::Vector3 GetLowPoint() const;
    OrvanEngine::Vector3 GetOverheadPoint() const;

    // ---- Relations ----------------------------------------------------------
    // Nobody's ally while the status watcher reports it; else by hero flags and
    // switched sides. No status watcher: the null-reference error.
    bool IsAllyOf(const Character& other) const;
    // Moves whenever a character is made or ends or its side flags (IsHero, SwitchedSide)
    // are set, so a search that keeps the field's characters by side knows when to sort again.
    static uint64_t& SideChanges();
    void ApplyLayer();
    bool IsFarFrom(float x, float y, float z) const;
    bool IsIdleAndFarFrom(float x, float y, float z) const;
    // The record's item counts over the tuning's level range, and that sum
    // times the tuning's factor.
    int32_t SumStatRange() const;
    double GetRangeValue() const { return CharacterSeams::Tuning().RangeFactor * SumStatRange(); }

    // ---- Stats (includeBuffs: whether the buff service's part counts) -------
    virtual double GetMaxHealth(bool includeBuffs);
    double ComputeStat(bool includeBuffs);               // attack
    double GetEquipmentStatTotal(bool includeBuffs);     // skill power
    float GetAttackRate(bool includeBuffs);
    float GetAttackRange(bool includeBuffs);
    float GetCritChance(bool includeBuffs);
    float GetCritMultiplier(bool includeBuffs);
    float GetSplashFraction(bool includeBuffs);
    float GetSplashRadius(bool includeBuffs);
    float GetScaledFloatStat(bool includeBuffs);         // move speed
    float GetThreat(bool includeBuffs);
    virtual float GetStat11(bool includeBuffs);
    float GetDamageBonus();
    double GetDamagePerSecond(bool includeBuffs);
    float GetAttackInterval() { return 1.0f / GetAttackRate(true); }
    float StartAttackCooldown();
    void ResetAttackCooldown() { AttackCooldown = 0; }
    double ApplyModifier(int32_t a, int32_t b, int32_t c);
    float GetAbilityCooldown(int32_t kind);
    float ScaleByModifier54(const CharacterPrototype& prototype);
    // The state service's count for this character over the progress divisor (0 without the service).
    float GetDefinitionProgress() const;

    // ---- Modifier queries ---------------------------------------------------
    int32_t GetTotalBonus(int32_t id) final;
    float GetModifier(int32_t id) final;
    // The one set every modifier query of an enemy or a companion reads (none
    // for others, whose modifiers come from their owner and their gear).
    const ModifierSet* GetSingleModifierSet() const { return IsEnemy ? &OwnModifiers : IsCompanion ? &GrantedModifiers : nullptr; }
    void CollectModifiers(int32_t id, std::vector<ModifierRecord>& list) override;
    float GetStatBonus(StatKind stat);
    float GetCooldownBonus(int32_t kind);
    float GetCategoryDamageBonus(int32_t category);
    float GetModifierValueA(int32_t key);
    int32_t GetAbilityModifierCount(int32_t abilityKind);
    float GetCategoryAttackBonus(int32_t category);
    float GetCategoryDefence(int32_t category);
    float GetModifierValueE(int32_t key);
    bool HasModifierFlag(int32_t kind) { return Lock.HasModifierFlag(kind); }
    // The modifier of the last entry of the group that the character has at least once.
    int32_t GetHighestOwnedUpgrade(const std::vector<int32_t>& groupModifierIds);

    // ---- Equipment, abilities, effects -------------------------------------
    // The active run's slots and collection while the owner has one running.
    std::vector<EquipmentSlotRef>& get_EquipmentList();
    std::vector<ItemStackRef>& get_SecondaryList();
    ItemStackRef GetEquippedInSlot(EquipmentSlotKind slot);
    bool IsEquipped(const ItemStack& stack);
    bool IsInSecondary(const ItemStack& stack);
    bool HasEquippedItemNamed(const std::string& itemId);
    bool HasSecondaryNamed(const std::string& itemId);
    bool OwnsItemNamed(const std::string& itemId) { return HasEquippedItemNamed(itemId) || HasSecondaryNamed(itemId); }
    int32_t CountItemsNamed(const std::string& itemId);
    // The times the character was given the item (0 for one never given).
    int32_t GetFoundCount(const std::string& itemId) const;
    // One more of the item found (held at the largest count).
    void CountFound(const std::string& itemId);
    // Flagged, not equipped and in the collection; none: the null-reference error.
    bool IsSecondaryOnly(const ItemStack* stack);
    // The first stack of the slots, then of the collection, with the id that is not the given one.
    ItemStackRef FindOtherStackNamed(const std::string& itemId, const ItemStack* stack);
    // The first stack of the collection whose item has the kind.
    ItemStackRef FindSecondaryOfKind(ItemType kind);
    // How far the best stack of the stack's kind is ahead of it (at least 0).
    int32_t GetCountAdvantage(const ItemStack& stack, int32_t& best);
    // The collection's mark for the item; false without one.
    bool IsSecondaryMarked(const Item& item) const;
    ItemStackRef GetBestStack();
    int32_t GetBestCountOfKind(ItemType kind, bool& tie);
    void CacheBestStack();
    int32_t SumEquipmentScore();
    int32_t CountItemModifiers();
    AbilityEntryRef GetAbilityBySlot(int32_t slot) const;
    AbilityEntryRef FindAbilityOfKind(int32_t kind) const;
    bool HasAbilityId(int32_t id) const;
    bool HasActiveEffects() const { return ActiveEffects.Count() > 0; }
    bool HasActiveEffect(int32_t kind) const { return ActiveEffects.ContainsKey(kind); }
    // Under effect 9 nothing targets the character.
    bool HasActiveEffect9() const { return HasActiveEffects() && HasActiveEffect(9); }
    bool HasBlockingEffect() const;
    bool IsMovementLocked() { return Lock.IsLocked(); }

    // ---- Display lines (the hero details menu) --------------------------------
    static const std::vector<std::string>& AttackLabels();   // 7 keys
    static const std::vector<std::string>& HealthLabels();   // 4 keys
    static const std::vector<std::string>& PowerLabels();    // 8 keys
    static constexpr const char* kNoComparison = "-";
    // Attack, its bonuses, rate, splash, crit chance and multiplier, and the
    // selected companion's attack to compare with (the default text without one).
    std::vector<std::string> GetStatLines();
    std::vector<std::string> GetHealthLines();
    // Skill power and its bonuses with the state service's values (none: the
    // null-reference error).
    std::vector<std::string> GetPowerLines();

    // The buff service of the registry; none: the null-reference error.
    static IBuffQueries& Buffs();

private:
    template <class F>
    auto ForEquippedStacks(F&& f);
    Character& Followed() const;
    bool IsFollower() const { return IsCompanion && Deref(Prototype.get()).Kind == CharacterKind::Follower; }
};
using CharacterRef = std::shared_ptr<Character>;

// What Character::IsAllyOf asks of the status watcher.
class IStatusWatcher
{
public:
    virtual ~IStatusWatcher() = default;
    virtual bool IsAffected(const Character& character) = 0;
};

// The shared stat formula and the amounts scaled by a character's modifiers.
struct CharacterStatFormula
{
    static bool IsAdditive(StatKind stat);
    static double GetMultiplier(Character& c, StatKind stat);
    static double Apply(Character& c, StatKind stat, bool includeBuffs, bool includeBonuses, double base);
    static float ApplyFloat(Character& c, StatKind stat, bool includeBuffs, bool includeBonuses, float base);
    static double ApplyModifierOnly(IModifierSource& c, int32_t id, double value);

    struct Gain
    {
        double total = 0, factor = 0, bonus = 0;
    };
    static Gain ComputeGain(Character& c, int32_t category, bool with42, double x);
    static Gain ScaleByModifier126(Character& c, double x);
    static double ScaleByModifier102(IModifierSource& s, double x);
    static float ScaleByModifier127(IModifierSource& s, float x);
    static void ApplyModifierEffects(Character& source, Character& target, int32_t id);
};

// One hit's source, amount and tuning, from the code that starts an attack or a
// projectile to the code that applies it.
class StrikeRecord
{
public:
    static constexpr int32_t kAttackKind = 32, kProjectileKind = 33;
    Character* Source = nullptr;
    OrvanEngine::Ref<OrvanEngine::Transform> Anchor;
    double Amount = 0;
    float FirstValue = 0;
    float SecondValue = 0;
    int32_t Count = 0;
    int32_t Kind = 0;
    float CurrentValue = 0;
    std::vector<Character*> HitList;
    // Shows and takes away the hit effect (Count) on the characters inside the area.
    std::shared_ptr<IStrikeEffects> Effects;

    StrikeRecord(Character* source, OrvanEngine::Ref<OrvanEngine::Transform> anchor, int32_t count, int32_t kind, double amount, float first, float second)
        : Source(source), Anchor(std::move(anchor)), Amount(amount), FirstValue(first), SecondValue(second), Count(count), Kind(kind), CurrentValue(first)
    {
    }
    virtual ~StrikeRecord() = default;

    // As a repeating area strike (a buff's): every FirstValue seconds of ticked
    // time it hits the hostiles within SecondValue of the anchor; only while the
    // floor is played.
    void Tick(float elapsed);
    void Clear();
    std::vector<Character*> FindTargets();
    void HitAll(const std::vector<Character*>& targets);
    bool get_IsWaiting() const { return CurrentValue < FirstValue; }
    void Hit(Character& c);
    void MarkHit(Character& c);
    bool IsMarked(const Character& c) const;
    void ReleaseDeparted(const std::vector<Character*>& targets);
    std::vector<Character*> GetDeparted(const std::vector<Character*>& targets) const;
    void ReleaseAll(const std::vector<Character*>& characters);
    void Release(Character& c);
};

// An attack's strike: from the source's transform, its attack (with buffs) times
// the strike tuning's amount factor.
class AttackStrike : public StrikeRecord
{
public:
    explicit AttackStrike(Character& source);
    AttackStrike(Character& source, int32_t count, float amountFactor, float first, float second);
};

struct CharacterEffects
{
    // The character's entries of the id, in one shared list the next call clears.
    static const std::vector<ModifierRecord>& Collect(Character& c, int32_t id);
};
} // namespace Game
