/*
 * Runs one use of an ability as a coroutine, from aiming to the closing event, with the kind's own
 * behaviour supplied by a table of factories. Run hands the operation to AbilityUseRoutine, which
 * looks up the factory, makes the inner routine and, after the cast time, steps it and passes on
 * what it yields. The context travels through all of this: aiming may cancel it, the factories
 * read its record, and the kills end up in it. An exclusive use first stops the user's running
 * action and other exclusive effects, and keeps IsAbilityBusy set until it closes.
 */
#include "Game/Gameplay/Abilities/UseAbilityOp.h"

#include <map>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Abilities/AbilityKinds.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/Gameplay/Combat/ShotAbilities.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
namespace
{
using Factory = AbilityKindTable::Factory;

// The routines of the older kinds take the record that the context carries.
std::map<int32_t, Factory> BuiltInAbilityKinds()
{
    std::map<int32_t, Factory> t;
    // Each entry must have the full Factory signature, so parameters a routine has no need for are
    // left unnamed.
    t[3] = [](Character& u, int32_t, AbilityUseContext&) { return Game::SelfBuffAbility::Run(&u); };
    t[4] = [](Character& u, int32_t level, AbilityUseContext& c) { return Game::HealAbility::Run(&u, level, c.Record); };
    t[5] = [](Character& u, int32_t, AbilityUseContext&) { return Game::ImpactAbility::Run(&u); };
    t[6] = [](Character& u, int32_t level, AbilityUseContext& c) { return Game::ShockwaveAbility::Run(&u, level, c.Record); };
    t[7] = [](Character& u, int32_t level, AbilityUseContext& c) { return Game::DashAbility::Run(&u, level, c.Record); };
    t[8] = [](Character& u, int32_t level, AbilityUseContext& c) { return Game::LeapAbility::Run(&u, level, c.Record); };
    t[13] = [](Character& u, int32_t level, AbilityUseContext& c) { return Game::PullAbility::Run(&u, level, c.Record); };
    t[17] = [](Character& u, int32_t level, AbilityUseContext& c) { return Game::IdleAbility::Run(&u, level, c.Record); };
    t[18] = [](Character& u, int32_t, AbilityUseContext&) { return Game::GuardAbility::Run(&u); };
    // One routine serves these four kinds, so the lambda captures the kind by value to tell it
    // which one is meant.
    for (int32_t kind : {19, 23, 24, 25})
        t[kind] = [kind](Character& u, int32_t level, AbilityUseContext& c) { return Game::SummonAbility::Run(kind, &u, level, c.Record); };
    t[20] = [](Character& u, int32_t, AbilityUseContext&) { return Game::SplitAbility::Run(&u); };
    t[21] = [](Character& u, int32_t, AbilityUseContext&) { return Game::RetreatAbility::Run(&u); };
    t[26] = [](Character& u, int32_t level, AbilityUseContext& c) { return Game::ChargeAbility::Run(&u, level, c.Record); };
    // Kind 27 blasts with the routine's default amount (-0.12345679).
    t[27] = [](Character& u, int32_t level, AbilityUseContext& c) { return Game::BlastAbility::Run(&u, level, c.Record); };
    t[ShotAbility::kKind] = &ShotAbility::Create;
    t[DelayRoutine::kKind] = [](Character&, int32_t, AbilityUseContext&) { return DelayRoutine::Create(); };
    t[AreaBlowAbility::kKind] = &AreaBlowAbility::Create;
    t[DefeatAll::kKind] = [](Character& u, int32_t, AbilityUseContext&) { return DefeatAll::Create(&u); };
    AbilityKinds::AddTo(t);
    return t;
}

// Built on the first call and then kept for the whole run, so registrations made through Set last
// until Reset.
std::map<int32_t, Factory>& KindTable()
{
    static auto* table = new std::map<int32_t, Factory>(BuiltInAbilityKinds());
    return *table;
}

IGameEvents& UseEvents() { return Deref(ServiceRegistry::get_Events()); }
} // namespace

// An entry that holds an empty function counts as no entry. The pointer leads into the map: adding
// other kinds leaves it valid, but Reset destroys what it points to.
const AbilityKindTable::Factory* AbilityKindTable::Find(int32_t kind)
{
    auto it = KindTable().find(kind);
    return it == KindTable().end() || !it->second ? nullptr : &it->second;
}
// Replaces a built-in factory of the same kind as readily as it adds a new one.
void AbilityKindTable::Set(int32_t kind, Factory factory) { KindTable()[kind] = std::move(factory); }
void AbilityKindTable::Reset() { KindTable() = BuiltInAbilityKinds(); }

UseAbilityOp::UseAbilityOp(Character* user, int32_t kind, OrvanEngine::Ref<AbilityUseContext> context, float castTime)
    : m_User(user), m_Kind(kind), m_CastTime(castTime), m_Context(std::move(context))
{
    m_StopList.reserve(3);
}

// The operation must already be owned by a shared_ptr, or shared_from_this throws. The coroutine
// takes that pointer by value, so the operation and its context live as long as the routine; the
// user is a plain pointer and has to outlive it.
OrvanEngine::Enumerator UseAbilityOp::Run() { return AbilityUseRoutine(shared_from_this()); }

OrvanEngine::Enumerator UseAbilityOp::AbilityUseRoutine(std::shared_ptr<UseAbilityOp> op)
{
    Character& user = Deref(op->m_User);
    AbilityUseContext& context = Deref(op->m_Context.Get());
    const int32_t kind = op->m_Kind;
    OrvanEngine::Enumerator kindRoutine;
    AbilityEntryRef entry = user.GetAbilityBySlot(kind);
    // A user without an entry for this kind still uses the ability, at level 1.
    const int32_t level = entry ? entry->Level : 1;

    if (kind == 10)
        AbilityKinds::ChainStrikeAbility::Aim(user, context);
    else if (kind == 1)
        AbilityKinds::ChargeAbility::Aim(user, context);
    // A cancelled aim leaves before anything is stopped or announced, so no event is raised and
    // HasEnded stays false.
    if (context.Cancelled)
        co_return;

    const bool exclusive = AbilityDefinitions::IsExclusive(AbilityDefinitions::Get(kind));
    if (exclusive)
    {
        if (user.RoutineHandle)
            CharacterOps::StopAction(&user);
        // The kinds are collected first, so no effect is stopped while SkillEffects is being
        // walked. The kind being used is left out, which keeps this use from stopping its own
        // entry.
        op->m_StopList.clear();
        for (const auto& [running, handle] : user.SkillEffects)
            if (running != kind && AbilityDefinitions::IsExclusiveKind(running))
                op->m_StopList.push_back(running);
        for (int32_t other : op->m_StopList)
            CharacterOps::StopSkillEffect(&user, other);
    }

    if (const Factory* factory = AbilityKindTable::Find(kind))
        kindRoutine = (*factory)(user, level, context);
    UseEvents().RaiseStatusEffectStarted(&user, static_cast<SkillKind>(kind), op->m_CastTime, op->m_Context.Get());
    user.IsAbilityBusy = exclusive;

    // A cast time of 0 or less skips the wait, and the two announcements around it follow each
    // other in the same step.
    if (op->m_CastTime > 0)
    {
        CharacterOps::SetPlacement(&user, 0, 0, 0, user.Orientation.x, user.Orientation.y, user.Orientation.z);
        co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(op->m_CastTime);
    }
    UseEvents().RaiseStatusEffectExpired(&user, static_cast<SkillKind>(kind), op->m_Context.Get());

    // A kind without a factory is logged but still goes through the closing steps below, so the
    // busy flag and the effect entry are released.
    if (!kindRoutine)
        LogError(std::string(kNoRoutinePhrase) + std::to_string(kind));
    else
        while (kindRoutine->MoveNext())
            co_yield kindRoutine->get_Current();
    // The kills move from the record to the context: 2 in the context and 3 in the record become 5
    // and 0. Without the reset, a later use with the same record would count them again. The
    // record must be set even for kinds whose factory ignores it.
    context.KillCount += context.Record->KillCount;
    context.Record->KillCount = 0;
    co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();

    if (exclusive)
        user.IsAbilityBusy = false;
    user.SkillEffects.Remove(kind);
    // Set before the last event, so listeners already find the use ended, the effect entry removed
    // and, for an exclusive use, the user free. A routine stopped earlier does not reach these
    // lines.
    op->m_Ended = true;
    UseEvents().RaiseStatusEffectEnded(&user, static_cast<SkillKind>(kind), op->m_Context.Get());
}
} // namespace Game
