/*
 * Keeps every attached buff in two lists, one per target for the stat queries and one overall for
 * the frame update, and AddBuff and RemoveBuff change both together. Each Step during the fight
 * phase refreshes the passives, advances growth and periodic ticks, counts the buffs down and then
 * tops up the kill streak. Ending a character's buffs mostly means setting their remaining time to
 * zero; the next countdown then takes them off through RemoveBuff, which raises the events and
 * undoes holds and side switches. Handlers of those events may add or remove buffs in turn, so the
 * loops hold references or recheck their index around such calls.
 */
#include "Game/Gameplay/Combat/BuffService.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
float Buff::GetRemaining() const { return std::clamp(Remaining, 0.0f, std::numeric_limits<float>::max()); }

// Gives the elapsed share: with 3 of 12 seconds left the result is 0.75. A buff refreshed to more
// than its Duration stays at 0 until the remaining time drops below Duration again.
float Buff::GetFillAmount() const
{
    if (HideTimerFill)
        return 0.0f;
    return 1.0f - std::clamp(GetRemaining() / Duration, 0.0f, 1.0f);
}

// One mutable instance for all callers, so a changed value takes effect at the next read. It is
// never freed and thus stays readable during static destruction.
BuffBalance& BuffBalance::Current()
{
    static auto* balance = new BuffBalance();
    return *balance;
}

// Room for 128 buffs up front to spare reallocations; it is not a limit.
BuffService::BuffService() { m_All.reserve(128); }

// The registry hands out the IBuffQueries interface, so a cast leads back to this class. An empty
// registry and a different implementation both give null here and end in Deref's error.
BuffService& BuffService::Current()
{
    IBuffQueries* queries = ServiceRegistry::get_BuffService();
    return Deref(dynamic_cast<BuffService*>(queries));
}

namespace
{
IGameEvents& Events() { return Deref(ServiceRegistry::get_Events()); }
} // namespace

// Null stands for no buffs, as RemoveBuff erases the entry together with its last buff. The
// pointer therefore must not be kept across a call that may remove one.
std::vector<BuffRef>* BuffService::ListOf(Character* character)
{
    auto it = m_ByCharacter.find(character);
    return it == m_ByCharacter.end() ? nullptr : &it->second;
}

const std::vector<BuffRef>* BuffService::GetBuffList(Character* character) const
{
    auto it = m_ByCharacter.find(character);
    return it == m_ByCharacter.end() ? nullptr : &it->second;
}

// ---- Attaching and removing -----------------------------------------------------

void BuffService::AddBuff(Character* target, const BuffRef& buff)
{
    Character& t = Deref(target);
    if (t.IsDead)
        return;
    Buff& b = Deref(buff.get());
    // Written as a negation so that NaN is caught along with zero and negatives. GetFillAmount and
    // TickPeriodic divide by Duration and rely on it being positive.
    if (!(b.Duration > 0))
        b.Duration = 0.1f;
    if (b.Holds)
    {
        // Each hold counts; later holds on a non-hero last shorter.
        CharacterOps::SetHeld(target, true);
        // The count includes this hold: a non-hero's first lasts its full duration, the second
        // half, and the third and later ones a quarter, so 2 seconds become 2, 1 and 0.5.
        // RemoveBuff does not lower the count.
        ++t.HeldCount;
        if (!t.IsHero)
            b.Duration *= std::exp2(static_cast<float>(1 - std::min(t.HeldCount, 3)));
    }
    if (b.SwitchesSide)
    {
        t.SwitchedSide = true;
        ++Character::SideChanges();
    }
    // A remaining time set beforehand is kept, which is how SetRemaining puts a buff back on with
    // its own time. Otherwise it starts from the duration as shortened above.
    if (!(b.Remaining > 0))
        b.Remaining = b.Duration;
    b.Target = target;
    m_ByCharacter[target].push_back(buff);
    m_All.push_back(buff);
    const BuffBalance& balance = BuffBalance::Current();
    if (b.DamagePerSecond > 0 || b.HealPerSecond > 0)
    {
        // Only a warning; the buff is attached all the same. With an interval of 0.5 a duration of
        // 3 fits six ticks, while 3.2 leaves 0.2 seconds over.
        if (std::fmod(b.Duration, balance.TickInterval) != 0)
            LogWarning(std::string(kDurationWarningA) + ToText(b.Duration) + kDurationWarningB + ToText(balance.TickInterval) + " s");
        b.Timer = CountdownTimer(balance.TickInterval);
        b.HasTimer = true;
    }
    else if (b.GrowthPeriod > 0)
    {
        b.Timer = CountdownTimer(b.GrowthPeriod);
        b.HasTimer = true;
    }
    Events().RaiseBuffAdded(target, buff.get());
}

// Takes the buff out of both lists, then undoes its effects on the target. The removing event is
// raised while it is still attached, the removed event after it is gone and marked.
void BuffService::RemoveBuff(const BuffRef& given)
{
    // Held here: the caller's reference may be an element of the lists erased below.
    const BuffRef buff = given;
    Buff& b = Deref(buff.get());
    // A buff that is not attached (taken off twice) is left alone.
    if (std::find(m_All.rbegin(), m_All.rend(), buff) == m_All.rend())
        return;
    Character* target = b.Target;
    Events().RaiseBuffRemoving(target, buff.get());
    if (std::vector<BuffRef>* list = ListOf(target))
    {
        // The per-target entry goes with its last buff, so GetBuffList gives null instead of an
        // empty list.
        std::erase(*list, buff);
        if (list->empty())
            m_ByCharacter.erase(target);
    }
    for (size_t i = m_All.size(); i-- > 0;)
        if (m_All[i] == buff)
            m_All.erase(m_All.begin() + static_cast<std::ptrdiff_t>(i));
    // Looked up again after the erase, since the entry may be gone by now. A null list means that
    // no other buff can keep the hold or the switched side.
    const std::vector<BuffRef>* left = ListOf(target);
    auto any = [&](bool Buff::*flag) { return left && std::any_of(left->rbegin(), left->rend(), [&](const BuffRef& o) { return (*o).*flag; }); };
    // The hold is released only with the last holding buff: with two holds on a target, the end of
    // the first changes nothing.
    if (b.Holds && !any(&Buff::Holds))
        CharacterOps::SetHeld(target, false);
    if (b.SwitchesSide && !any(&Buff::SwitchesSide))
    {
        Deref(target).SwitchedSide = false;
        ++Character::SideChanges();
    }
    if (b.Strike)
        b.Strike->Clear();
    b.Removed = true;
    Events().RaiseBuffRemoved(target, buff.get());
}

// Duration stays as it was, so GetFillAmount still measures against the original length. A running
// timer starts over, which postpones the next tick or growth step.
void BuffService::Refresh(const BuffRef& buff, float seconds)
{
    Buff& b = Deref(buff.get());
    if (Deref(b.Target).IsDead)
        return;
    b.Remaining = seconds;
    if (b.HasTimer)
        b.Timer.Restart();
    Events().RaiseBuffRefreshed(b.Target, buff.get());
}

// Changes only the value and the remaining time. The timer is left running on purpose: passives
// come through here every frame, and a restart each time would keep a growth step from ever being
// reached.
void BuffService::RefreshWithAmount(const BuffRef& buff, double amount, float duration)
{
    Buff& b = Deref(buff.get());
    if (Deref(b.Target).IsDead)
        return;
    b.Value = static_cast<float>(amount);
    b.Remaining = duration;
    Events().RaiseBuffRefreshed(b.Target, buff.get());
}

// Works for attached buffs and for ones already taken off. The target is the one stored by
// AddBuff, so a buff that was never attached has none and fails in Refresh's Deref.
void BuffService::SetRemaining(const BuffRef& buff, float seconds)
{
    Buff& b = Deref(buff.get());
    if (!b.Removed)
        return Refresh(buff, seconds);
    // Back on with its mark kept: the queries skip it until the countdown takes it off again.
    b.Remaining = seconds;
    AddBuff(b.Target, buff);
}

// Builds a new buff from the definition of the id, without looking for an existing one. An unknown
// id ends in Deref's error, but a dead target returns before the definition is looked up.
void BuffService::ApplyEffect(Character* target, int32_t effectId, const BuffSource& source, Character* caster, float duration, double amount)
{
    if (Deref(target).IsDead)
        return;
    const ModifierDefinition* definition = ModifierDefinitions::Find(effectId);
    auto buff = std::make_shared<Buff>();
    buff->Source = source;
    buff->Caster = caster;
    buff->EffectId = effectId;
    const ModifierDefinition& d = Deref(definition);
    buff->Stat = d.TargetStat;
    buff->SecondStat = d.SecondStat;
    buff->Holds = d.Holds;
    buff->GrowthPeriod = d.GrowthPeriod;
    buff->FactorValue = d.FactorValue;
    buff->ShowStacks = d.ShowStacks;
    buff->ShowPercent = d.ShowPercent;
    buff->HideTimerFill = d.HideTimerFill;
    buff->Value = static_cast<float>(amount);
    buff->Duration = duration;
    // The single amount also serves as cooldown bonus or as damage per second where the definition
    // says so; Value carries it in every case.
    buff->CooldownBonus = d.AddsCooldownBonus ? static_cast<float>(amount) : 0.0f;
    buff->DamagePerSecond = d.DealsDamageOverTime ? amount : 0.0;
    AddBuff(target, buff);
}

void BuffService::ApplyEffect(Character& target, int32_t id, int32_t, Character& source, float duration, double amount)
{
    ApplyEffect(&target, id, BuffSource{}, &source, duration, amount);
}

// The match is by source key on this target alone; effectId and caster matter only when a new buff
// is made. A null target fails at once, before the lookup.
void BuffService::ApplyOrRefreshEffect(Character* target, int32_t effectId, const BuffSource& source, Character* caster, float duration, double amount)
{
    Deref(target);
    if (BuffRef found = FindBySource(target, source.Key))
        RefreshWithAmount(found, amount, duration);
    else
        ApplyEffect(target, effectId, source, caster, duration, amount);
}

// Sets the time to zero instead of removing, so no events are raised and the list being walked
// does not change. The buffs come off in the next Step's countdown. Passives are refreshed earlier
// in that Step, so one whose condition still holds on a living target stays on.
void BuffService::ExpireBuffsOn(Character* character)
{
    if (std::vector<BuffRef>* list = ListOf(character))
        for (const BuffRef& b : *list)
            b->Remaining = 0;
}

// Searches the overall list, because the map is keyed by target and a caster's buffs may sit on
// any character. The result shares ownership, so its buffs stay valid even if they are removed
// meanwhile.
std::vector<BuffRef> BuffService::GetBuffsFrom(Character* character) const
{
    std::vector<BuffRef> from;
    for (const BuffRef& b : m_All)
        if (b->Caster == character)
            from.push_back(b);
    return from;
}

void BuffService::ExpireBuffsFrom(Character* character)
{
    for (const BuffRef& b : GetBuffsFrom(character))
        b->Remaining = 0;
}

// ---- Queries -------------------------------------------------------------------------

float BuffService::GetStatBonus(Character* character, int32_t stat) const
{
    const std::vector<BuffRef>* list = GetBuffList(character);
    if (!list)
        return 0.0f;
    float sum = 0;
    for (const BuffRef& ref : *list)
    {
        const Buff& b = *ref;
        if (!b.Removed && (b.Stat == stat || b.SecondStat == stat))
            sum += b.Value * b.Multiplier;
    }
    const BuffBalance& balance = BuffBalance::Current();
    if (stat == static_cast<int32_t>(StatKind::MoveSpeed))
        return std::max(sum, balance.StatFloorMoveSpeed);
    if (stat == static_cast<int32_t>(StatKind::AttackRate))
        return std::max(sum, balance.StatFloorAttackRate);
    return sum;
}

float BuffService::GetCooldownBonus(Character* character) const
{
    float sum = 0;
    if (const std::vector<BuffRef>* list = GetBuffList(character))
        for (const BuffRef& b : *list)
            if (!b->Removed)
                sum += b->CooldownBonus;
    return sum;
}

// Averages the factors instead of adding them up: 0.2 and 0.4 give 1.3, not 1.6. Zero means that a
// buff has no factor, so it does not enter the count and cannot pull the average down.
float BuffService::GetFactorMultiplier(Character* character) const
{
    const std::vector<BuffRef>* list = GetBuffList(character);
    if (!list)
        return 1.0f;
    float sum = 0;
    int32_t n = 0;
    for (const BuffRef& b : *list)
        if (b->FactorValue != 0)
        {
            sum += b->FactorValue;
            ++n;
        }
    return n == 0 ? 1.0f : 1.0f + sum / static_cast<float>(n);
}

float BuffService::SumBySource(Character* character, const BuffSource& source) const
{
    const std::vector<BuffRef>* list = GetBuffList(character);
    // Buffs without a source all share the null key, so a null key is refused here instead of
    // summing unrelated buffs.
    if (!list || !source.Key)
        return 0.0f;
    float sum = 0;
    for (const BuffRef& b : *list)
        if (b->Source.Key == source.Key)
            sum += b->Value * b->Multiplier;
    return sum;
}

int32_t BuffService::CountBySource(Character* character, const BuffSource& source) const
{
    const std::vector<BuffRef>* list = GetBuffList(character);
    if (!list || !source.Key)
        return 0;
    return static_cast<int32_t>(std::count_if(list->begin(), list->end(), [&](const BuffRef& b) { return b->Source.Key == source.Key; }));
}

int32_t BuffService::CountByTag(Character* character, const std::string& tag) const
{
    const std::vector<BuffRef>* list = GetBuffList(character);
    if (!list)
        return 0;
    // Buffs marked removed are left out, so a stack put back on by SetRemaining does not count
    // towards the kill streak's cap.
    return static_cast<int32_t>(std::count_if(list->begin(), list->end(), [&](const BuffRef& b) { return !b->Removed && b->Tag == tag; }));
}

namespace
{
// Returns the earliest attached match, as the lists are in attachment order, or null. The result
// is an owning reference, so it outlives a later removal from the list.
template <class P>
BuffRef FirstOf(const std::vector<BuffRef>* list, P&& matches)
{
    if (!list)
        return nullptr;
    for (const BuffRef& b : *list)
        if (matches(*b))
            return b;
    return nullptr;
}
} // namespace

BuffRef BuffService::FindBuffInGroup(Character* character, int32_t group) const
{
    return FirstOf(GetBuffList(character), [&](const Buff& b) { return b.Group == group; });
}
BuffRef BuffService::FindEffect(Character* character, int32_t effectId) const
{
    return FirstOf(GetBuffList(character), [&](const Buff& b) { return b.EffectId == effectId; });
}
BuffRef BuffService::FindBySource(Character* character, const void* key) const
{
    return FirstOf(GetBuffList(character), [&](const Buff& b) { return b.Source.Key == key; });
}
BuffRef BuffService::FindByTag(Character* character, const std::string& tag) const
{
    return FirstOf(GetBuffList(character), [&](const Buff& b) { return b.Tag == tag; });
}

// ---- Frame update ----------------------------------------------------------------------

void BuffService::Update() { Step(OrvanEngine::Time::get_deltaTime(), OrvanEngine::Time::get_timeScale()); }

// Nothing runs outside the fight phase, so buffs neither tick nor lose time there, and ones
// already set to zero wait for the next fight step. Passives come before the countdown so that a
// refreshed buff does not run out first, and the streak is topped up afterwards so that stacks
// lost in this frame are replaced at once.
void BuffService::Step(float deltaTime, float timeScale)
{
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    FloorState* floor = model.get_CurrentFloor();
    if (!floor || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    if (Deref(dynamic_cast<GameModel*>(&model)).characters.empty())
        return;
    ApplyPassiveEffects();
    const float scaled = deltaTime * timeScale;
    TickGrowth(scaled);
    TickPeriodic(deltaTime, timeScale);
    // Backwards: a removal's handlers may take further buffs off.
    for (size_t i = m_All.size(); i-- > 0;)
    {
        // One removal can shorten the list by several. If the one at index 4 of five takes two
        // others with it, two remain, and indices 3 and 2 are passed over.
        if (i >= m_All.size())
            continue;
        Buff& b = *m_All[i];
        b.Remaining = std::max(b.Remaining - scaled, 0.0f);
        // Held only for the removal, whose handlers may change the list: a copy per buff per frame costs more than the countdown.
        if (!(b.Remaining > 0))
            RemoveBuff(BuffRef(m_All[i]));
    }
    KillStreakTopUp();
}

// Each full period raises the multiplier by one, starting from 1: a value of 0.1 with a period of
// 2 seconds counts as 0.3 after 4 seconds. A buff grows by at most one step per frame, however
// long the frame is.
void BuffService::TickGrowth(float scaledDelta)
{
    for (size_t i = 0; i < m_All.size(); ++i)
    {
        Buff& b = *m_All[i];
        if (b.Removed || b.GrowthPeriod == 0)
            continue;
        if (b.Timer.Tick(scaledDelta))
        {
            b.Multiplier += 1.0f;
            b.Timer.Restart(b.GrowthPeriod);
        }
    }
}

void BuffService::TickPeriodic(float deltaTime, float timeScale)
{
    const float interval = BuffBalance::Current().TickInterval;
    for (size_t i = 0; i < m_All.size(); ++i)
    {
        Buff& candidate = *m_All[i];
        // A positive duration is needed for the division that yields the share below.
        if (candidate.Removed || !(candidate.Duration > 0))
            continue;
        // Held wherever handlers run (a strike's tick, a heal, a hit): they may take it off the list.
        BuffRef ref;
        if (candidate.Strike)
        {
            ref = m_All[i];
            candidate.Strike->Tick(deltaTime);
        }
        if (!(candidate.DamagePerSecond > 0) && !(candidate.HealPerSecond > 0))
            continue;
        const float dt = deltaTime * timeScale;
        if (!candidate.Timer.Tick(dt))
            continue;
        // If a strike ticked, its reference is kept: its handlers may have changed the list, and
        // index i could now name another buff. Without a strike the reference is taken only now,
        // sparing the copy for buffs whose timer has not run out.
        if (!ref)
            ref = m_All[i];
        Buff& b = *ref;
        // The share of the whole amount that falls to one tick: 8 per second over 5 seconds is 40,
        // and an interval of 0.5 gives a share of 0.1, so 4 per tick. Duration is used and not the
        // remaining time, so a refresh does not alter the size of a tick.
        const double share = static_cast<double>(interval / b.Duration);
        if (b.HealPerSecond > 0)
            CharacterOps::Heal(b.Target, 0, b.HealPerSecond * b.Duration * share);
        if (b.DamagePerSecond > 0)
            CombatOps::ApplyHit(b.Caster, b.Target, false, 3, 0, b.DamagePerSecond * b.Duration * share);
        b.Timer.Restart(b.Timer.get_Remaining() - dt + interval);
    }
}

// ---- Subscriptions and handlers -----------------------------------------------------------

void BuffService::Subscribe()
{
    IGameEvents& events = Events();
    const OrvanEngine::Ref<BuffService> self(this);
    events.add_CharacterDied(GameEvent013Handler::Bind<&BuffService::OnCharacterDied>(self));
    events.add_CharacterDespawning(GameEvent012Handler::Bind<&BuffService::OnCharacterDespawned>(self));
    events.add_MultiHitScored(GameEvent057Handler::Bind<&BuffService::ApplyTriggeredHeroEffects>(self));
    events.add_ProgressReborn(GameEvent060Handler::Bind<&BuffService::ExpireActiveHeroBuffs>(self));
    events.add_ItemEquipped(GameEvent041Handler::Bind<&BuffService::OnEquipmentChanged>(self));
}

void BuffService::Unsubscribe()
{
    // At shutdown the hub may already be gone.
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<BuffService> self(this);
    events->remove_CharacterDied(GameEvent013Handler::Bind<&BuffService::OnCharacterDied>(self));
    events->remove_CharacterDespawning(GameEvent012Handler::Bind<&BuffService::OnCharacterDespawned>(self));
    events->remove_MultiHitScored(GameEvent057Handler::Bind<&BuffService::ApplyTriggeredHeroEffects>(self));
    events->remove_ProgressReborn(GameEvent060Handler::Bind<&BuffService::ExpireActiveHeroBuffs>(self));
    events->remove_ItemEquipped(GameEvent041Handler::Bind<&BuffService::OnEquipmentChanged>(self));
}

// Buffs on the victim end whoever it was. Buffs it cast on others end only if it was an enemy or a
// companion of the follower kind; those cast by any other victim run their course. The killer may
// be null.
void BuffService::OnCharacterDied(Character* victim, Character* killer, bool, SkillKind)
{
    ExpireBuffsOn(victim);
    Character& v = Deref(victim);
    if (v.IsEnemy)
        ExpireBuffsFrom(victim);
    else if (v.IsCompanion && v.get_Kind() == CharacterKind::Follower)
        ExpireBuffsFrom(victim);
    if (killer && killer->get_IsActiveHero())
        AddKillStreakStack(killer);
}

void BuffService::OnCharacterDespawned(Character* character) { ExpireBuffsOn(character); }

// Takes the buffs off at once instead of letting them run out. Without an unequipped stack there
// is nothing to end.
void BuffService::OnEquipmentChanged(Character* character, ItemStack*, ItemStack* unequipped)
{
    if (!unequipped)
        return;
    const std::vector<BuffRef>* list = GetBuffList(character);
    if (!list)
        return;
    const void* item = unequipped->get_Item().get();
    // A copy: each removal changes the list.
    const std::vector<BuffRef> buffs = *list;
    for (size_t i = buffs.size(); i-- > 0;)
    {
        const void* provider = buffs[i]->Source.IconProvider;
        // A modifier's provider may be the stack or the item inside it, so both addresses are
        // compared. The null check keeps buffs without a provider from matching a stack whose item
        // is null.
        if (provider && (provider == unequipped || provider == item))
            RemoveBuff(buffs[i]);
    }
}

void BuffService::ExpireActiveHeroBuffs(Player* player, int32_t, int32_t) { ExpireBuffsOn(Deref(player).get_ActiveCharacter()); }

void RegisterBuffServiceClass(OrvanEngine::ScriptImageBuilder& img)
{
    // Only the frame and enable hooks are registered by name; the event handlers are bound in
    // Subscribe.
    img.Class<BuffService>("Game", "BuffService")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Update", &BuffService::Update)
        .Method("OnEnable", &BuffService::OnEnable)
        .Method("OnDisable", &BuffService::OnDisable);
}
} // namespace Game
