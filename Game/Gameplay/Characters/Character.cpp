/*
 * Keeps a character's state consistent from copying to reuse and works out its stats, modifiers,
 * movement lock and item lookups. A stat query usually starts from the prototype's value, adds
 * worn items, the level curve or a floor modifier, and hands the base to CharacterStatFormula;
 * followers mostly borrow from their owner's active character instead. Modifier queries pick their
 * source by role: enemies use their own set, companions the granted one, and the others the owner
 * and the worn stacks. Worn items are read through get_EquipmentList, which puts a run's equipment
 * in place of the permanent slots. ResolvePrototype has to find the prototype before stats are
 * asked for.
 */
#include "Game/Gameplay/Characters/Character.h"

#include <algorithm>
#include <cfloat>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
// These accessors fetch their service anew on each call and keep no reference, so a service
// replaced between two calls is picked up by the next one.
IGameModel& Model() { return Deref(ServiceRegistry::get_Game()); }
FloorState* CurrentFloor() { return Model().get_CurrentFloor(); }
IFloorFacts& Floors() { return Deref(CharacterSeams::Floors().get()); }
// False when no floor is current, so stat code may ask outside a floor and simply gets no floor
// effect.
bool FloorHas(int32_t modifier)
{
    FloorState* floor = CurrentFloor();
    return floor && Floors().HasModifier(*floor, modifier);
}
IOwnerFacts& Owners() { return Deref(CharacterSeams::Owners().get()); }
ICharacterBalance& Balance() { return Deref(CharacterSeams::Balance().get()); }
ILevelCurve& Curve() { return Deref(CharacterSeams::LevelCurve().get()); }
const CharacterTuning& Tuning() { return CharacterSeams::Tuning(); }
} // namespace

// ---- Life cycle ---------------------------------------------------------------

Character::Character() { ++SideChanges(); }
Character::~Character() { ++SideChanges(); }

// One counter for all characters. It moves when a character is made or destroyed and when a reset
// clears SwitchedSide, even if the flag was already false, so a changed number means sides may
// have changed, not that they did. The function-local static is initialised on first use, so even
// a character constructed during static initialisation finds it ready.
uint64_t& Character::SideChanges()
{
    static uint64_t changes = 0;
    return changes;
}

// Stats and Items are built as new objects, but the slot list is copied pointer by pointer: both
// characters then refer to the same slot objects, and a stack put into a slot through one is seen
// through the other.
void Character::CopyCollections(const Character& other)
{
    PrototypeName = other.PrototypeName;
    Rank = other.Rank;
    Stats = LevelRecord(other.Stats);
    Abilities = other.Abilities;
    AbilityIds = other.AbilityIds;
    EquipmentSlots = other.EquipmentSlots;
    Items = ItemCollection(other.Items);
    // The spawned hero and the stored record are copies of each other: the counts go both ways.
    Found = other.Found;
}

// Copies the lasting description of a character. Health, Owner, the role flags such as IsHero, and
// the modifier sets are not touched and keep the values this character had.
void Character::CopyFrom(const Character& other)
{
    CopyCollections(other);
    Name = other.Name;
    IsEnemy = other.IsEnemy;
    EnemyVariant1 = other.EnemyVariant1;
    EnemyVariant2 = other.EnemyVariant2;
    EnemyVariant3 = other.EnemyVariant3;
    BestItemKind = other.BestItemKind;
    BestItemLevel = other.BestItemLevel;
    BestItemBonusLevel = other.BestItemBonusLevel;
    // The record's placement picks where the spawned hero stands and which areas it turns on.
    PlacementIndex = other.PlacementIndex;
    // Comes last because it looks the prototype up by the copied name and repairs the copied
    // ability and slot lists.
    ResolvePrototype();
}

// Turns copied or loaded data into a usable character. An unknown prototype name is logged and
// leaves Prototype null, yet the repairs below still run, so the lists are in order either way.
// Running it again adds no second slot of a kind.
void Character::ResolvePrototype()
{
    CharacterPrototypeRegistry* registry = ServiceRegistry::get_CharacterPrototypes();
    const std::shared_ptr<CharacterPrototype>* found = registry ? registry->Items().TryGet(PrototypeName) : nullptr;
    Prototype = found ? *found : nullptr;
    if (!Prototype)
        LogError("Assertion failed: a character's prototype is not registered: " + PrototypeName);
    // Zeros go before the cut to three, so that empty entries do not use up places: {0, 5, 0, 7,
    // 9, 4} becomes {5, 7, 9}. The other way round only 5 would remain.
    AbilityIds.erase(std::remove(AbilityIds.begin(), AbilityIds.end(), 0), AbilityIds.end());
    if (AbilityIds.size() > 3)
        AbilityIds.resize(3);
    // Guarantees a slot for each kind, which lets later code search the list by kind. Null entries
    // do not count as present and stay in the list, hence the null checks wherever slots are
    // walked.
    for (EquipmentSlotKind kind : EnumValues<EquipmentSlotKind>())
    {
        const bool present = std::any_of(EquipmentSlots.begin(), EquipmentSlots.end(), [kind](const EquipmentSlotRef& s) { return s && s->Slot == kind; });
        if (!present)
            EquipmentSlots.push_back(std::make_shared<EquipmentSlot>(kind));
    }
    // The flag is derived from sitting in a slot, so a worn stack is marked whatever its stored
    // flag said.
    for (const EquipmentSlotRef& slot : EquipmentSlots)
        if (slot && slot->Stack)
            slot->Stack->Equipped = true;
    Items.Restore();
    // A worn stack of an item the catalogue lacks empties its slot, as the bag drops one.
    const Inventory* inventory = ServiceRegistry::get_Inventory();
    // Without a registered inventory nothing is dropped, since an absent catalogue says nothing
    // about whether an item exists. Placeholders are kept too.
    for (const EquipmentSlotRef& slot : EquipmentSlots)
        if (slot && slot->Stack && inventory && !slot->Stack->IsPlaceholder() && !inventory->GetItem(slot->Stack->ItemId))
        {
            LogWarning("Player save: repaired on load: equipment slot " + std::to_string(static_cast<int32_t>(slot->Slot)) + " held " + slot->Stack->ItemId +
                       ", an item the catalogue does not have; it is dropped");
            slot->Stack = nullptr;
        }
    // Runs after the drop above, so a slot is restored with the stack it will really keep.
    for (const EquipmentSlotRef& slot : EquipmentSlots)
        if (slot)
            slot->Restore();
}

// Clears what a fight leaves behind but not Health, the role flags or the modifier sets; Reset
// clears those as well.
void Character::ResetCombatState()
{
    Target = nullptr;
    TargetPoint = {};
    IsHeld = false;
    SwitchedSide = false;
    ++SideChanges();
    IsMoving = false;
    IsAbilityBusy = false;
    Position = {};
    Orientation = {0, 0, 1};
    ActionTimer.Restart();
    IsDead = false;
    HeldCount = 0;
    IsStunned = false;
    StunCount = 0;
    Int3 = 0;
    // ApplyLayer needs the Mover, which a character without a body lacks. It also reads
    // IsCompanion and IsHero as they are now, so a role set later needs its own ApplyLayer.
    if (Mover)
        ApplyLayer();
}

// Blanks the character for another use. The prototype's name, rank, stats record, abilities,
// equipment slots, items and found counts are left in place; CopyCollections replaces them.
void Character::Reset()
{
    // The coroutine has to stop while its handle is still known. Once the handle is cleared,
    // nothing here could stop it and it would go on running against a blanked character.
    if (Mover && RoutineHandle)
        Mover->StopCoroutine(RoutineHandle);
    RoutineHandle = nullptr;
    ActiveEffects.Clear();
    Name = kDefaultName;
    ResetCombatState();
    Health = 0;
    ByteAfterHealth = 0;
    Target = nullptr;
    RoleByte0 = IsCompanion = IsSummoned = IsHero = false;
    Prototype = nullptr;
    Owner = nullptr;
    // Overwrites the forward direction that ResetCombatState has just set, so a blank character
    // has a zero orientation.
    Position = Orientation = TargetPoint = {};
    IsMoving = false;
    ActionTimer.Restart();
    BusyAction = nullptr;
    AttackCooldown = 0;
    IsDead = false;
    FurtherVector = {};
    ClearedFloat = 0;
    IsHeld = false;
    SwitchedSide = false;
    ++SideChanges();
    Int1 = Int2 = 0;
    ByteAfterInts = 0;
    ByteAfterRoutine = 0;
    ClearedLong = 0;
    SpawnOption = 0;
    IsEnemy = EnemyVariant1 = EnemyVariant2 = EnemyVariant3 = false;
    DoNotCount = false;
    OwnModifiers.Clear();
    GrantedModifiers.Clear();
    FallbackModifiers.Clear();
    Lock.ForcedLock = false;
    HitCount = LastStandCount = AttackCount = 0;
    ForcedCrit = IsProtected = IsUntargetable = IsMarked = false;
}

// ---- Accessors ------------------------------------------------------------------

bool Character::get_IsSpecialCategory() const
{
    const int32_t c = get_PrototypeNumber();
    return c >= 24 && c <= 26;
}

// Compares identity, not name: a copy of the active hero is not the active one. IsHero is tested
// first, so characters that are not heroes need no Owner.
bool Character::get_IsActiveHero() const
{
    if (!IsHero)
        return false;
    return Owners().GetActiveCharacter(Deref(Owner)) == this;
}

// Measured against the maximum with buffs. The clamp matters when the maximum drops below the
// current health: 120 health with a maximum of 100 gives 1, not 1.2.
float Character::get_HealthFraction()
{
    const float f = static_cast<float>(Health / GetMaxHealth(true));
    return std::clamp(f, 0.0f, 1.0f);
}

bool Character::IsAtLevelCap() const { return Rank >= Balance().GetRankCap(); }

OrvanEngine::Ref<OrvanEngine::Transform> Character::get_Transform() const { return Deref(Mover).get_Transform(); }
OrvanEngine::Vector3 Character::GetPosition() const { return Deref(get_Transform()).get_position(); }
OrvanEngine::Vector3 Character::GetLowPoint() const
{
    OrvanEngine::Vector3 p = GetPosition();
    p.y += 0.25f;
    return p;
}
// The height above the position depends on IsEnemy alone, not on the size of the model.
OrvanEngine::Vector3 Character::GetOverheadPoint() const
{
    OrvanEngine::Vector3 p = GetPosition();
    p.y += IsEnemy ? 3.0f : 1.5f;
    return p;
}

// ---- Relations ------------------------------------------------------------------

bool Character::IsAllyOf(const Character& other) const
{
    // The watcher is asked about this character only, so a.IsAllyOf(b) and b.IsAllyOf(a) can
    // differ while one of them is affected.
    IStatusWatcher& watcher = Deref(ServiceRegistry::get_StatusWatcher());
    if (watcher.IsAffected(*this))
        return false;
    const bool heroFlagsDiffer = IsHero != other.IsHero;
    // Having switched, this character sides with those whose hero flag differs from its own: a
    // switched enemy is an ally of a hero.
    if (SwitchedSide)
        return heroFlagsDiffer;
    // Without a switch here, equal hero flags mean allies unless the other has switched, and
    // different flags mean allies only if it has. Hero and ordinary enemy: the flags differ
    // (true), SwitchedSide is false, so they are not allies.
    return other.SwitchedSide == heroFlagsDiffer;
}

void Character::ApplyLayer()
{
    // IsCompanion is tested before IsHero, so a character with both flags gets the companion
    // layer.
    const int32_t layer = IsCompanion ? CompanionLayer : IsHero ? HeroLayer : OtherLayer;
    Deref(Mover).get_gameObject()->set_layer(layer);
}

bool Character::IsFarFrom(float x, float y, float z) const
{
    // The limit itself counts as far.
    return OrvanEngine::Vector3::Distance(GetPosition(), OrvanEngine::Vector3(x, y, z)) >= CharacterTuning::kFarDistance;
}

bool Character::IsIdleAndFarFrom(float x, float y, float z) const
{
    if (IsMoving || BusyAction)
        return false;
    return IsFarFrom(x, y, z);
}

// ---- Stats ------------------------------------------------------------------------

Character& Character::Followed() const
{
    // The character a follower or companion takes its stats from is the owner's active one at the
    // time of the call, so a change of hero changes those stats at once. Needs an Owner.
    Character* h = Owners().GetActiveCharacter(Deref(Owner));
    return Deref(h);
}

IBuffQueries& Character::Buffs() { return Deref(ServiceRegistry::get_BuffService()); }

// A follower has its hero's maximum without buffs. A hero adds the worth of worn armour to the
// prototype's value, anyone else the level curve's health.
double Character::GetMaxHealth(bool includeBuffs)
{
    IGameModel& model = Model();
    if (IsFollower())
        return Followed().GetMaxHealth(false);
    double base = Deref(Prototype.get()).GetStat(StatKind::MaxHealth);
    if (IsHero)
    {
        for (const EquipmentSlotRef& slot : get_EquipmentList())
            if (slot && slot->Stack && Deref(slot->Stack->get_Item().get()).Type == ItemType::Armour)
                base += Balance().GetItemStatValue(2, Owners().GetItemLevel(Deref(Owner), *slot->Stack), slot->Stack->BonusCount);
    }
    else
        base += Curve().GetHealth(*this);
    FloorState* floor = model.get_CurrentFloor();
    // Doubles the base before the formula, so bonuses are worked out on the doubled amount: a base
    // of 100 enters the formula as 200.
    if (floor && !IsHero && Floors().HasModifier(*floor, 19))
        base *= 2.0;
    double value = CharacterStatFormula::Apply(*this, StatKind::MaxHealth, includeBuffs, true, base);
    // The floor factor multiplies the finished value, after bonuses and buffs. With no current
    // floor the number 0 is used, with no player a statistics value of 0.
    if (IsEnemy)
    {
        Player* player = model.get_Player();
        value *= Balance().GetFloorFactor(floor ? Floors().GetFloorNumber(*floor) : 0, player ? Owners().GetStatisticsValue(*player) : 0.0);
    }
    return value;
}

// The attack value. For companions it calls the followed character, possibly through
// GetEquipmentStatTotal, which for a character that is not a hero calls back here. The two do not
// loop as long as the followed character is a hero.
double Character::ComputeStat(bool includeBuffs)
{
    IGameModel& model = Model();
    if (IsCompanion)
    {
        Character& h = Followed();
        // A companion of kind Follower takes the hero's skill power without buffs, whatever
        // includeBuffs says, and then only modifier 14 instead of the whole formula.
        if (Deref(Prototype.get()).Kind == CharacterKind::Follower)
            return CharacterStatFormula::ApplyModifierOnly(*this, 14, h.GetEquipmentStatTotal(false) * Tuning().CompanionAttackFactor);
        // A summoned companion scales with the hero's attack, another one with the hero's skill
        // power. With a HeroFactor of 0.5 and a hero attack of 200, a summoned one has 100.
        const double v = IsSummoned ? h.ComputeStat(includeBuffs) : h.GetEquipmentStatTotal(includeBuffs);
        return v * Prototype->HeroFactor;
    }
    double base = Deref(Prototype.get()).GetStat(StatKind::Attack);
    if (IsHero)
    {
        for (const EquipmentSlotRef& slot : get_EquipmentList())
            if (slot && slot->Stack && Deref(slot->Stack->get_Item().get()).Type == ItemType::Weapon)
                base += Balance().GetItemStatValue(1, Owners().GetItemLevel(Deref(Owner), *slot->Stack), slot->Stack->BonusCount);
    }
    else
    {
        base += Curve().GetAttack(*this);
        // Weakens members of a crowd by one factor for each active character beyond the first.
        // With a count of 4 and a factor of 0.9 the base is multiplied three times, to 0.729 of
        // itself; a count of 0 or 1 leaves it alone. Needs a current floor.
        if (IsEnemy && Prototype->SecondTag == CharacterTag::Swarm)
        {
            const NullableText& first = ElementAt(Prototype->AssetNames, 0);
            if (first && *first == Tuning().CrowdName)
            {
                FloorState& floor = Deref(model.get_CurrentFloor());
                const int32_t count = Floors().CountActiveCharacters(floor);
                for (int32_t i = 1; i < count; ++i)
                    base *= Tuning().CrowdFactor;
            }
        }
    }
    return CharacterStatFormula::Apply(*this, StatKind::Attack, includeBuffs, true, base);
}

// For a hero, the prototype's skill power plus the worn charms. For anyone else the finished
// attack value serves as the base, so the skill power formula is applied on top of a value that
// has already been through the attack one.
double Character::GetEquipmentStatTotal(bool includeBuffs)
{
    double base = 0;
    if (IsHero)
    {
        base = Deref(Prototype.get()).GetStat(StatKind::SkillPower);
        for (const EquipmentSlotRef& slot : get_EquipmentList())
            if (slot && slot->Stack && Deref(slot->Stack->get_Item().get()).Type == ItemType::Charm)
                base += Balance().GetItemStatValue(3, Owners().GetItemLevel(Deref(Owner), *slot->Stack), slot->Stack->BonusCount);
    }
    else
        base = ComputeStat(includeBuffs);
    return CharacterStatFormula::Apply(*this, StatKind::SkillPower, includeBuffs, true, base);
}

// Unlike most follower stats, the borrowed rate does not return at once: it goes on through the
// floor bonus, the follower's own formula and the cap. The hero's buffs are left out of it, while
// includeBuffs still governs the follower's own.
float Character::GetAttackRate(bool includeBuffs)
{
    Model();
    float base = IsFollower() ? Followed().GetAttackRate(false) * Tuning().CompanionAttackRateFactor : Deref(Prototype.get()).GetFloatStat(StatKind::AttackRate);
    // A flat addition to the base, so rate bonuses in the formula work on it too.
    if (!IsHero && FloorHas(17))
        base += 1.0f;
    const float v = CharacterStatFormula::ApplyFloat(*this, StatKind::AttackRate, includeBuffs, true, base);
    return std::clamp(v, 0.0f, CharacterTuning::kAttackRateCap);
}

float Character::GetAttackRange(bool includeBuffs)
{
    if (IsFollower())
        return Followed().GetAttackRange(false);
    return CharacterStatFormula::ApplyFloat(*this, StatKind::AttackRange, includeBuffs, true, Deref(Prototype.get()).GetFloatStat(StatKind::AttackRange));
}

// Followers have no critical chance of their own, although GetCritMultiplier gives them the hero's
// multiplier.
float Character::GetCritChance(bool includeBuffs)
{
    if (IsFollower())
        return 0.0f;
    const float v = CharacterStatFormula::ApplyFloat(*this, StatKind::CritChance, includeBuffs, true, Deref(Prototype.get()).GetFloatStat(StatKind::CritChance));
    return std::clamp(v, 0.0f, CharacterTuning::kCritChanceCap);
}

float Character::GetCritMultiplier(bool includeBuffs)
{
    Model();
    if (IsFollower())
        return Followed().GetCritMultiplier(false);
    float base = Deref(Prototype.get()).GetFloatStat(StatKind::CritMultiplier);
    // Added before the formula and larger for those who are not heroes: a base of 1.5 becomes 3.5
    // for a hero and 4.5 for the rest.
    if (FloorHas(6))
        base += IsHero ? 2.0f : 3.0f;
    return CharacterStatFormula::ApplyFloat(*this, StatKind::CritMultiplier, includeBuffs, true, base);
}

float Character::GetSplashFraction(bool includeBuffs)
{
    IGameModel& model = Model();
    if (IsFollower())
        return Followed().GetSplashFraction(false);
    float base = Deref(Prototype.get()).GetFloatStat(StatKind::SplashFraction);
    // Either source replaces the prototype's fraction rather than adding to it, so having both
    // gives no more than one. The floor modifier helps only the active hero and changes the
    // fraction alone; GetSplashRadius does not look at it.
    if (GetTotalBonus(120) > 0)
        base = Tuning().SplashFraction;
    else if (get_IsActiveHero() && Floors().HasModifier(Deref(model.get_CurrentFloor()), 8))
        base = Tuning().SplashFraction;
    return CharacterStatFormula::ApplyFloat(*this, StatKind::SplashFraction, includeBuffs, true, base);
}

float Character::GetSplashRadius(bool includeBuffs)
{
    if (IsFollower())
        return Followed().GetSplashRadius(false);
    float base = Deref(Prototype.get()).GetFloatStat(StatKind::SplashRadius);
    if (GetTotalBonus(120) > 0)
        base = Tuning().SplashRadius;
    return CharacterStatFormula::ApplyFloat(*this, StatKind::SplashRadius, includeBuffs, true, base);
}

float Character::GetScaledFloatStat(bool includeBuffs)
{
    // Passes includeBuffs on, where range and splash ask for the hero's value without buffs. With
    // it set, a buff on the hero's speed carries over to the follower, which then keeps pace.
    if (IsFollower())
        return Followed().GetScaledFloatStat(includeBuffs) * Tuning().CompanionMoveSpeedFactor;
    return CharacterStatFormula::ApplyFloat(*this, StatKind::MoveSpeed, includeBuffs, true, Deref(Prototype.get()).GetFloatStat(StatKind::MoveSpeed));
}

float Character::GetThreat(bool includeBuffs)
{
    if (IsFollower())
        return Tuning().CompanionThreatFactor * Followed().GetThreat(includeBuffs);
    return CharacterStatFormula::ApplyFloat(*this, StatKind::Threat, includeBuffs, true, Deref(Prototype.get()).GetFloatStat(StatKind::Threat));
}

float Character::GetStat11(bool includeBuffs)
{
    if (IsFollower())
        return Followed().GetStat11(false);
    return CharacterStatFormula::ApplyFloat(*this, StatKind::Stat11, includeBuffs, true, Deref(Prototype.get()).GetFloatStat(StatKind::Stat11));
}

// The plain sum of prototype and bonus, without CharacterStatFormula, so there is no buff switch
// to pass.
float Character::GetDamageBonus()
{
    if (IsFollower())
        return Followed().GetDamageBonus();
    return Deref(Prototype.get()).GetFloatStat(StatKind::DamageBonus) + GetStatBonus(StatKind::DamageBonus);
}

// Attack times rate only; critical hits and splash are not counted.
double Character::GetDamagePerSecond(bool includeBuffs)
{
    if (IsFollower())
        return Followed().GetDamagePerSecond(includeBuffs);
    return ComputeStat(includeBuffs) * GetAttackRate(includeBuffs);
}

// A rate of 2 gives a cooldown of 0.5. A rate of 0 gives FLT_MAX instead of a division by zero, so
// the next attack is in effect never due. The cap in GetAttackRate also bounds the cooldown from
// below.
float Character::StartAttackCooldown()
{
    const float rate = GetAttackRate(true);
    AttackCooldown = rate > 0 ? 1.0f / rate : FLT_MAX;
    return AttackCooldown;
}

double Character::ApplyModifier(int32_t a, int32_t b, int32_t c)
{
    const double v = Balance().GetGrowthValue(a, b, c);
    // Modifier 61 is a fraction of the value, and the result is at least 1: 40 with 0.25 gives 50,
    // while 0.5 without a modifier gives 1.
    return std::max(v + v * static_cast<double>(GetModifier(61)), 1.0);
}

// The bonuses are fractions that are summed before they are applied once, so their order does not
// matter and negative ones shorten the cooldown. A base of 10 with a bonus of -0.2 on a floor with
// modifier 7 gives 10 + 10 * -0.53 = 4.7. Floor modifiers 7 and 9 cancel each other out.
float Character::GetAbilityCooldown(int32_t kind)
{
    if (Tuning().CooldownOverride)
        return 1.0f;
    const AbilityDefinition& def = Deref(CharacterSeams::FindAbility(kind));
    const float d = IsEnemy ? def.EnemyCooldown : def.StandardCooldown;
    float f = Buffs().GetCooldownBonus(*this, kind) + GetCooldownBonus(kind);
    const bool activeHero = get_IsActiveHero();
    if (activeHero)
    {
        if (FloorHas(7))
            f -= 0.33f;
        if (FloorHas(9))
            f += 0.33f;
    }
    float result = d + d * f;
    // The lower limit is for the active hero only and comes after the bonuses, so no pile of them
    // gets below it.
    if (activeHero)
        result = std::max(result, CharacterTuning::kActiveHeroCooldownFloor);
    return result;
}

float Character::ScaleByModifier54(const CharacterPrototype& prototype)
{
    // A duration of 0 or less passes through unscaled. A duration of 8 with a modifier of 0.25
    // becomes 10.
    const float v = prototype.Duration;
    return v <= 0 ? v : v + v * GetModifier(54);
}

float Character::GetDefinitionProgress() const
{
    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    if (!state)
        return 0.0f;
    // Both sides are converted before dividing, since an integer division would drop the fraction.
    // The result is not limited to 1 here.
    return static_cast<float>(state->GetCountFor(*this, nullptr)) / static_cast<float>(CharacterTuning::kProgressDivisor);
}

// ---- Modifier queries ----------------------------------------------------------

template <class F>
auto Character::ForEquippedStacks(F&& f)
{
    // Goes through get_EquipmentList, so during a run with its own equipment the permanent slots
    // contribute nothing.
    for (const EquipmentSlotRef& slot : get_EquipmentList())
        if (slot && slot->Stack)
            f(*slot->Stack);
}

// Counts sources, where GetModifier sums their values. The enemy flag is tested before the
// companion flag, and the other queries keep that order. Without an Owner the worn stacks still
// count.
int32_t Character::GetTotalBonus(int32_t id)
{
    if (IsEnemy)
        return OwnModifiers.CountById(id);
    if (IsCompanion)
        return GrantedModifiers.CountById(id);
    int32_t n = Owner ? Owners().CountModifiers(*Owner, id, *this) : 0;
    ForEquippedStacks([&](const ItemStack& s) { n += s.CountModifier(id); });
    return n;
}

float Character::GetModifier(int32_t id)
{
    if (IsEnemy)
        return OwnModifiers.SumById(id);
    if (IsCompanion)
        return GrantedModifiers.SumById(id);
    // Without an Owner the fallback set is the whole answer and worn stacks are not added, unlike
    // in GetTotalBonus.
    if (!Owner)
        return FallbackModifiers.SumById(id);
    float sum = Owners().SumModifiers(*Owner, id, *this);
    ForEquippedStacks([&](const ItemStack& s) { sum += s.SumModifier(id); });
    return sum;
}

void Character::CollectModifiers(int32_t id, std::vector<ModifierRecord>& list)
{
    // An enemy or companion returns here with its one set; the owner and the worn stacks are
    // gathered for the rest.
    if (IsEnemy)
        return OwnModifiers.CollectById(id, list, this);
    if (IsCompanion)
        return GrantedModifiers.CollectById(id, list, this);
    if (Owner)
        Owners().CollectModifiers(*Owner, id, list, *this);
    ForEquippedStacks([&](const ItemStack& s) { s.CollectModifiers(id, list); });
}

namespace
{
// The owner's part and the equipped stacks' of a per-definition sum.
float HeroSum(Character& c, ModifierKey kind, int32_t key, bool zeroKeyIsNothing)
{
    // Some queries treat key 0 as "nothing to match" and stop before asking any source; for the
    // others 0 is an ordinary key, so the caller has to say which it is.
    if (zeroKeyIsNothing && key == 0)
        return 0.0f;
    float sum = c.Owner ? Deref(CharacterSeams::Owners().get()).SumMatching(*c.Owner, kind, key, c) : 0.0f;
    for (const EquipmentSlotRef& slot : c.get_EquipmentList())
        if (slot && slot->Stack)
            sum += slot->Stack->SumMatching(kind, key);
    return sum;
}
// The zero-key rule reaches only HeroSum. Enemies and companions are asked for key 0 like any
// other.
float RoutedSum(Character& c, ModifierKey kind, int32_t key, bool zeroKeyIsNothing)
{
    if (c.IsEnemy)
        return c.OwnModifiers.SumMatching(kind, key);
    if (c.IsCompanion)
        return c.GrantedModifiers.SumMatching(kind, key);
    return HeroSum(c, kind, key, zeroKeyIsNothing);
}
} // namespace

float Character::GetStatBonus(StatKind stat)
{
    const int32_t key = static_cast<int32_t>(stat);
    if (IsEnemy)
        return OwnModifiers.SumForStat(key);
    if (IsCompanion)
        return GrantedModifiers.SumForStat(key);
    if (!Owner)
        return FallbackModifiers.SumForStat(key);
    float sum = HeroSum(*this, ModifierKey::Stat, key, false);
    // Each chosen ability adds 0.5 skill power per level above the first: level 5 adds 2, level 1
    // adds nothing. The lower bound of 0 keeps a level of 0 from taking 0.5 away, and an id
    // without an entry is passed over. Only characters with an Owner get this far.
    if (stat == StatKind::SkillPower)
        for (int32_t id : AbilityIds)
            if (AbilityEntryRef entry = GetAbilityBySlot(id))
                sum += static_cast<float>(std::max((entry->Level - 1) * 0.5, 0.0));
    return sum;
}

// The three category queries pass true, so category 0 gives a hero no bonus; cooldown and the two
// lettered keys pass false.
float Character::GetCooldownBonus(int32_t kind) { return RoutedSum(*this, ModifierKey::Cooldown, kind, false); }
float Character::GetCategoryDamageBonus(int32_t category) { return RoutedSum(*this, ModifierKey::TargetCategory, category, true); }
float Character::GetModifierValueA(int32_t key) { return RoutedSum(*this, ModifierKey::KeyA, key, false); }
float Character::GetCategoryAttackBonus(int32_t category) { return RoutedSum(*this, ModifierKey::AttackCategory, category, true); }
float Character::GetCategoryDefence(int32_t category) { return RoutedSum(*this, ModifierKey::DefenceCategory, category, true); }
float Character::GetModifierValueE(int32_t key) { return RoutedSum(*this, ModifierKey::KeyE, key, false); }

int32_t Character::GetAbilityModifierCount(int32_t abilityKind)
{
    if (IsEnemy)
        return OwnModifiers.CountMatching(ModifierKey::Ability, abilityKind);
    if (IsCompanion)
        return GrantedModifiers.CountMatching(ModifierKey::Ability, abilityKind);
    int32_t n = Owner ? Owners().CountMatching(*Owner, ModifierKey::Ability, abilityKind, *this) : 0;
    ForEquippedStacks([&](const ItemStack& s) { n += s.CountMatching(ModifierKey::Ability, abilityKind); });
    return n;
}

// Searches from the back, so the list has to run from the lowest upgrade to the highest: with
// {101, 102, 103} and the first two owned the answer is 102. 0 means none is owned or the list is
// empty.
int32_t Character::GetHighestOwnedUpgrade(const std::vector<int32_t>& groupModifierIds)
{
    for (size_t i = groupModifierIds.size(); i-- > 0;)
        if (GetTotalBonus(groupModifierIds[i]) >= 1)
            return groupModifierIds[i];
    return 0;
}

bool MovementLock::HasModifierFlag(int32_t kind)
{
    Character& c = Deref(Subject);
    if (c.IsEnemy)
        return c.OwnModifiers.AnyMatching(ModifierKey::Flag, kind);
    if (c.IsCompanion)
        return c.GrantedModifiers.AnyMatching(ModifierKey::Flag, kind);
    // Stops at the first source that has the flag; the worn stacks are looked at only when the
    // owner has none.
    if (c.Owner && Deref(CharacterSeams::Owners().get()).HasMatching(*c.Owner, ModifierKey::Flag, kind, c))
        return true;
    for (const EquipmentSlotRef& slot : c.get_EquipmentList())
        if (slot && slot->Stack && slot->Stack->HasModifier(ModifierKey::Flag, kind))
            return true;
    return false;
}

// The checks run in order and the first hit decides. A forced lock wins over everything, and a
// companion that is not of kind Follower is locked at all times.
bool MovementLock::IsLocked()
{
    Character& c = Deref(Subject);
    if (ForcedLock)
        return true;
    if (c.IsCompanion && Deref(c.Prototype.get()).Kind != CharacterKind::Follower)
        return true;
    IBuffQueries& buffs = Character::Buffs();
    for (int32_t id : LockEffectIds)
        if (buffs.HasEffect(c, id))
            return true;
    if (c.HasActiveEffects())
    {
        // An active effect locks in two ways: through a flag modifier for its kind, which counts
        // only for the active hero and enemies, or through its definition, which counts for
        // anyone.
        for (const auto& [kind, value] : c.ActiveEffects)
        {
            if ((c.get_IsActiveHero() || c.IsEnemy) && HasModifierFlag(kind))
                return true;
            const AbilityDefinition* def = CharacterSeams::FindAbility(kind);
            if (Deref(def).LocksMovement)
                return true;
        }
        // Effects that are active but do not lock end the search here, so the quiet list below is
        // consulted only while no effect is active.
        return false;
    }
    for (int32_t id : QuietLockEffectIds)
        if (buffs.HasEffect(c, id))
            return true;
    return false;
}

// ---- Equipment, abilities, effects ----------------------------------------------

std::vector<EquipmentSlotRef>& Character::get_EquipmentList()
{
    // Returns the live list, the run's if the owner has one, so a change made through the
    // reference lands in the run or in the permanent record accordingly. Fetch it again after a
    // run starts or ends instead of keeping the reference.
    if (Owner)
        if (std::vector<EquipmentSlotRef>* run = Owners().GetRunEquipment(*Owner))
            return *run;
    return EquipmentSlots;
}

std::vector<ItemStackRef>& Character::get_SecondaryList()
{
    // Switches to the run's items in the same way, but independently of the equipment: a run may
    // supply one and not the other.
    if (Owner)
        if (ItemCollection* run = Owners().GetRunItems(*Owner))
            return run->Stacks;
    return Items.Stacks;
}

// Null means either an empty slot or no slot of that kind.
ItemStackRef Character::GetEquippedInSlot(EquipmentSlotKind slot)
{
    for (const EquipmentSlotRef& s : get_EquipmentList())
        if (s && s->Slot == slot)
            return s->Stack;
    return nullptr;
}

// Looks for this very stack object. Another stack of the same item does not count;
// HasEquippedItemNamed compares by item id.
bool Character::IsEquipped(const ItemStack& stack)
{
    for (const EquipmentSlotRef& s : get_EquipmentList())
        if (s && s->Stack.get() == &stack)
            return true;
    return false;
}

bool Character::IsInSecondary(const ItemStack& stack)
{
    for (const ItemStackRef& s : get_SecondaryList())
        if (s.get() == &stack)
            return true;
    return false;
}

bool Character::HasEquippedItemNamed(const std::string& itemId)
{
    for (const EquipmentSlotRef& s : get_EquipmentList())
        if (s && s->Stack && s->Stack->ItemId == itemId)
            return true;
    return false;
}

bool Character::HasSecondaryNamed(const std::string& itemId)
{
    for (const ItemStackRef& s : get_SecondaryList())
        if (s && s->ItemId == itemId)
            return true;
    return false;
}

int32_t Character::GetFoundCount(const std::string& itemId) const
{
    const int32_t* n = Found.Counts.TryGet(itemId);
    return n ? *n : 0;
}

void Character::CountFound(const std::string& itemId)
{
    const int32_t n = GetFoundCount(itemId);
    // The count stays at the largest int32 value, since adding one more would overflow a signed
    // integer.
    Found.Counts.Set(itemId, n < std::numeric_limits<int32_t>::max() ? n + 1 : n);
}

// Counts stacks, not the amounts in them: one worn and two carried stacks of the item give 3.
int32_t Character::CountItemsNamed(const std::string& itemId)
{
    int32_t n = 0;
    for (const EquipmentSlotRef& s : get_EquipmentList())
        n += s && s->Stack && s->Stack->ItemId == itemId ? 1 : 0;
    for (const ItemStackRef& s : get_SecondaryList())
        n += s && s->ItemId == itemId ? 1 : 0;
    return n;
}

// True for a stack whose Equipped flag is set although no slot of the current equipment holds it,
// while the current item list does. The flag alone therefore does not prove that a stack is worn.
bool Character::IsSecondaryOnly(const ItemStack* stack)
{
    const ItemStack& s = Deref(stack);
    if (!s.Equipped || IsEquipped(s))
        return false;
    return IsInSecondary(s);
}

// Worn stacks are searched before carried ones. The given stack is excluded by identity; passing
// null excludes nothing.
ItemStackRef Character::FindOtherStackNamed(const std::string& itemId, const ItemStack* stack)
{
    for (const EquipmentSlotRef& s : get_EquipmentList())
        if (s && s->Stack && s->Stack.get() != stack && s->Stack->ItemId == itemId)
            return s->Stack;
    for (const ItemStackRef& s : get_SecondaryList())
        if (s && s.get() != stack && s->ItemId == itemId)
            return s;
    return nullptr;
}

ItemStackRef Character::FindSecondaryOfKind(ItemType kind)
{
    for (const ItemStackRef& s : get_SecondaryList())
        if (s && Deref(s->get_Item().get()).Type == kind)
            return s;
    return nullptr;
}

// How far the stack lies behind the best of its kind, worn or carried: 7 against 4 gives 3. The
// best stack itself gives 0, as does one better than anything held. The caller also receives the
// best count.
int32_t Character::GetCountAdvantage(const ItemStack& stack, int32_t& best)
{
    bool tie = false;
    best = GetBestCountOfKind(Deref(stack.get_Item().get()).Type, tie);
    return std::max(best - stack.get_TotalCount(), 0);
}

bool Character::IsSecondaryMarked(const Item& item) const
{
    // An item without an entry counts as unmarked.
    const bool* mark = Items.Marks.TryGet(item.Id);
    return mark && *mark;
}

int32_t Character::SumStatRange() const
{
    const CharacterTuning& t = Tuning();
    // Summed in 64 bits and limited only on return, so large counts cannot overflow on the way.
    // Both ends of the range are included.
    int64_t sum = 0;
    // Over the record's entries, not the keys: a range may span every int.
    for (const auto& [level, count] : Stats.ItemsByLevel)
        if (level >= t.StatRangeFirst && level <= t.StatRangeLast)
            sum += count;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

ItemStackRef Character::GetBestStack()
{
    ItemStackRef best;
    auto consider = [&](const ItemStackRef& s) {
        // Only a strictly higher count replaces the candidate. Among equals the first one stays,
        // and worn stacks come before carried ones.
        if (s && (!best || s->get_TotalCount() > best->get_TotalCount()))
            best = s;
    };
    for (const EquipmentSlotRef& s : get_EquipmentList())
        if (s)
            consider(s->Stack);
    for (const ItemStackRef& s : get_SecondaryList())
        consider(s);
    return best;
}

// The tie flag speaks of the highest count only: 5, 7, 7 gives 7 with a tie, while 7, 7, 9 gives 9
// without one because a new best clears the flag. With no stack of the kind the result is 0 and no
// tie.
int32_t Character::GetBestCountOfKind(ItemType kind, bool& tie)
{
    const ItemStack* best = nullptr;
    tie = false;
    auto consider = [&](const ItemStackRef& s) {
        if (!s || Deref(s->get_Item().get()).Type != kind)
            return;
        if (!best || s->get_TotalCount() > best->get_TotalCount())
        {
            best = s.get();
            tie = false;
        }
        else if (s->get_TotalCount() == best->get_TotalCount())
            tie = true;
    };
    for (const EquipmentSlotRef& s : get_EquipmentList())
        if (s)
            consider(s->Stack);
    for (const ItemStackRef& s : get_SecondaryList())
        consider(s);
    return best ? best->get_TotalCount() : 0;
}

// Needs at least one stack, worn or carried, since GetBestStack returns null otherwise. The stored
// values are a snapshot that does not follow later changes of items; CopyFrom carries them to a
// copy.
void Character::CacheBestStack()
{
    ItemStackRef best = GetBestStack();
    ItemStack& s = Deref(best.get());
    BestItemKind = static_cast<int32_t>(Deref(s.get_Item().get()).Type);
    BestItemLevel = s.ItemLevel;
    BestItemBonusLevel = s.BonusCount;
}

int32_t Character::SumEquipmentScore()
{
    int32_t n = 0;
    for (const EquipmentSlotRef& s : get_EquipmentList())
        if (s && s->Stack)
            n += At(ItemTables::ScoreTable(), s->Stack->ItemLevel);
    // The item level is the index into the score table, so it has to lie within that table.
    // Carried stacks add nothing.
    return n;
}

int32_t Character::CountItemModifiers()
{
    int32_t n = 0;
    for (const EquipmentSlotRef& s : get_EquipmentList())
        if (s && s->Stack)
            n += Deref(s->Stack->get_Item().get()).Modifiers.Count();
    // Counts the modifiers on the catalogue item, not those a single stack may report.
    return n;
}

AbilityEntryRef Character::GetAbilityBySlot(int32_t slot) const
{
    for (const AbilityEntryRef& a : Abilities)
        if (a && a->Slot == slot)
            return a;
    return nullptr;
}

// Looks among the chosen ids only, not through everything in Abilities. The first id of the kind
// decides: if it has no entry the result is null, even when a later id would match.
AbilityEntryRef Character::FindAbilityOfKind(int32_t kind) const
{
    for (int32_t id : AbilityIds)
    {
        // Zero stands for an empty choice and is skipped before its definition is looked up.
        if (id == 0)
            continue;
        if (Deref(CharacterSeams::FindAbility(id)).Kind == kind)
            return GetAbilityBySlot(id);
    }
    return nullptr;
}

bool Character::HasAbilityId(int32_t id) const { return std::find(AbilityIds.begin(), AbilityIds.end(), id) != AbilityIds.end(); }

bool Character::HasBlockingEffect() const
{
    // One blocking effect is enough, and the stored value of an effect plays no part.
    for (const auto& [kind, value] : ActiveEffects)
        if (Deref(CharacterSeams::FindAbility(kind)).Blocks)
            return true;
    return false;
}
} // namespace Game
