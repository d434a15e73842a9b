/*
 * Turns gameplay and menu events into sounds, music tracks, ambience loops and mixer snapshots.
 * Create builds a mapper and subscribes it; from then on the event services call its handlers,
 * which ask ISoundFacts about heroes, floors and positions and pass sound, group and snapshot
 * numbers to IGameAudio. Little is remembered between events: whether a menu is open, the snapshot
 * to return to after menu 24, and the time of the last low-health warning. Phase changes and menu
 * changes both steer the snapshot, so a change to one handler has to be checked against the other.
 * Dispose, also run by the destructor, ends the subscriptions.
 */
#include "Game/Hud/CharacterViews/GameSoundMapper.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Menus/MenuIds.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::Hud
{
namespace soundmapper_detail
{
// Answers from the live game. Missing objects get a neutral answer instead of a failure, which is
// why several handlers pass characters and hit objects on without checking them first.
class GameFacts final : public ISoundFacts
{
public:
    // False for null, so the handlers that test only this need no null check of their own. Owner
    // is tested before the last call, so a hero without one is simply not active.
    bool IsActiveHero(Character* c) override { return c && c->IsHero && c->Owner && c->get_IsActiveHero(); }
    // Null counts as full health, which can never meet the warning's limit of one half.
    float HealthFraction(Character* c) override { return c ? c->get_HealthFraction() : 1.0f; }
    int32_t TotalBonus(Character* c, int32_t id) override { return c ? c->GetTotalBonus(id) : 0; }
    // Without a prototype the answer is 0, which does not match the category 6 that OnPointAction
    // looks for.
    int32_t PrototypeCategory(Character* c) override { return c && c->Prototype ? c->get_PrototypeNumber() : 0; }
    // With no model, current floor or definition the answer is 0, and OnPhaseChanged then falls to
    // its default ambience, 7.
    int32_t FloorType() override
    {
        IGameModel* model = ServiceRegistry::get_Game();
        const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        return floor && floor->definition ? floor->definition->get_EnvironmentKind() : 0;
    }
    bool IsSuspended() override { return false; }
    bool ModeRunActive() override { return false; }
    bool FloorCompleted() override { return false; }
    int32_t FloorOutcome() override { return -1; }
    // The skill 10 handlers only compare the amount with 0, so whether the object is there decides
    // it.
    double AmountOf(AnyObject o) override { return o ? 1.0 : 0.0; }
    // Null, an object that is no component and a component without a transform all end at the
    // origin: dynamic_cast yields null for the first two.
    OrvanEngine::Vector3 PositionOf(AnyObject o) override
    {
        if (auto* component = dynamic_cast<OrvanEngine::Component*>(o))
            if (const OrvanEngine::Ref<OrvanEngine::Transform> t = component->get_transform())
                return t->get_position();
        return OrvanEngine::Vector3();
    }
    float Now() override { return OrvanEngine::Time::get_time(); }
};
} // namespace soundmapper_detail

std::shared_ptr<ISoundFacts> MakeGameSoundFacts() { return std::make_shared<soundmapper_detail::GameFacts>(); }

// Subscribing waits until the object is fully built, since the handlers are bound to its raw
// address. The events hold no ownership, so the caller must keep the returned pointer for as long
// as sounds are wanted. The audio object is held by reference and has to outlive the mapper.
std::shared_ptr<GameSoundMapper> GameSoundMapper::Create(IGameAudio& audio, std::shared_ptr<ISoundFacts> facts)
{
    auto mapper = std::make_shared<GameSoundMapper>(audio, std::move(facts));
    mapper->Subscribe();
    return mapper;
}

// Raw bindings left behind would let the next event call into a destroyed mapper.
GameSoundMapper::~GameSoundMapper() { Dispose(); }

// The one list behind both adding and removing, so the two cannot drift apart. Each entry gives
// the event's name, its number and the handler: X(GameReady, 000, OnGameReady) becomes
// add_GameReady with a GameEvent000Handler. The number is pasted into the type name, so its
// leading zeros must stay. A new gameplay event needs an entry here and a method with that
// handler's signature.
#define GAME_SOUND_MAPPER_GAME_EVENTS(X)                                                                                        \
    X(GameReady, 000, OnGameReady) X(FloorEntered, 001, OnFloorEntered) X(FloorExited, 004, OnFloorExited)                       \
    X(FloorPhaseChanged, 008, OnPhaseChanged) X(ItemViewed, 042, OnItemViewed) X(AttackStarted, 017, OnAttackStarted)            \
    X(AttackResolved, 020, OnAttackResolved) X(PointActionStarted, 018, OnPointAction) X(PointActionReleased, 019, OnPointReleased) \
    X(CharacterDied, 013, OnDied) X(CharacterRevived, 014, OnRevived) X(CollectibleClaimed, 067, OnCollectible)                  \
    X(StatusEffectExpired, 028, OnEffectExpired) X(EffectTriggered, 029, OnEffectTriggered) X(StatusEffectEnded, 030, OnEffectEnded) \
    X(StatusEffectStarted, 027, OnEffectStarted) X(DamageDealt, 016, OnHit) X(BuffAdded, 076, OnBuffAdded)                       \
    X(BuffRemoved, 078, OnBuffRemoved) X(ProjectileLaunched, 054, OnProjectileLaunched) X(CharacterRelocationStarted, 093, OnRelocation) \
    X(BoostStarted, 091, OnBoostStarted) X(BoostEnded, 092, OnBoostEnded) X(ProjectileHit, 055, OnProjectileHit)                 \
    X(AreaEffectStarted, 100, OnAreaEffect)

// The flag keeps a second call from adding the handlers twice. It is set even when a service is
// null, and a later call does not try again, so both event services should be registered
// beforehand.
void GameSoundMapper::Subscribe()
{
    if (m_Subscribed)
        return;
    m_Subscribed = true;
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
#define GAME_SOUND_MAPPER_ADD(Name, nnn, Method) events->add_##Name(GameEvent##nnn##Handler::BindRaw<&GameSoundMapper::Method>(this));
        GAME_SOUND_MAPPER_GAME_EVENTS(GAME_SOUND_MAPPER_ADD)
#undef GAME_SOUND_MAPPER_ADD
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
    {
        ui->add_MenuChanging(MenuChangedHandler::BindRaw<&GameSoundMapper::OnMenuChanging>(this));
        ui->add_SoundSettingChanged(UiEvent004Handler::BindRaw<&GameSoundMapper::OnSoundSetting>(this));
    }
}

// Mirrors Subscribe, building each handler again from the same method and object to name the one
// to remove. Clearing the flag makes repeated calls harmless and lets Subscribe work again.
void GameSoundMapper::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
#define GAME_SOUND_MAPPER_REMOVE(Name, nnn, Method) events->remove_##Name(GameEvent##nnn##Handler::BindRaw<&GameSoundMapper::Method>(this));
        GAME_SOUND_MAPPER_GAME_EVENTS(GAME_SOUND_MAPPER_REMOVE)
#undef GAME_SOUND_MAPPER_REMOVE
    }
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
    {
        ui->remove_MenuChanging(MenuChangedHandler::BindRaw<&GameSoundMapper::OnMenuChanging>(this));
        ui->remove_SoundSettingChanged(UiEvent004Handler::BindRaw<&GameSoundMapper::OnSoundSetting>(this));
    }
}
#undef GAME_SOUND_MAPPER_GAME_EVENTS

int32_t GameSoundMapper::ModeMusic() { return m_Facts->ModeRunActive() ? 533 : 2; }

void GameSoundMapper::OnGameReady()
{
    m_Audio.TransitionToSnapshot(1, 0.05f);
    m_Audio.ApplySoundSetting();
}

void GameSoundMapper::OnFloorEntered(FloorState* floor)
{
    // The pool is the entered floor's, whatever the model holds as current yet.
    m_Audio.CreateModePool(floor && floor->definition ? floor->definition->get_EnvironmentKind() : m_Facts->FloorType());
    // Only the floor itself carries the number that picks the track, so a null floor gets a pool
    // but no music request.
    if (floor)
        m_Audio.StartFloorMusic(floor->floorNumber);
}

// Sounds are stopped while the floor's pool still exists, and only then is the pool let go. Until
// the next floor makes one, sounds that are not shared are dropped.
void GameSoundMapper::OnFloorExited(FloorState*)
{
    m_Audio.StopSounds();
    m_Audio.ReleaseModePool();
}

// Works in two independent steps: first the ambience, set again on every phase change, then the
// music and snapshot of the phases that have a case. The phase before is not looked at.
void GameSoundMapper::OnPhaseChanged(FloorPhase, FloorPhase now)
{
    const int32_t s = static_cast<int32_t>(now);
    // Phases 0 and 11 have no ambience; 0 asks for none.
    if (s == 0 || s == 11)
        m_Audio.SetAmbience(0);
    else
    {
        const int32_t type = m_Facts->FloorType();
        // Area type 1 gets loop 8, type 2 loop 9, and any other type, 0 included, loop 7.
        m_Audio.SetAmbience(type == 1 ? 8 : type == 2 ? 9 : 7);
    }
    switch (s)
    {
    case 1:
        // Snapshot 3 is the one OnMenuChanging sets for an open menu, so it is kept here.
        if (m_Audio.GetCurrentSnapshot() != 3)
            m_Audio.TransitionToSnapshot(2, 0.6f);
        m_Audio.SetMusic(m_Facts->IsSuspended() ? 3 : ModeMusic());
        break;
    // Sets a snapshot whether or not a menu is open, whereas phase 6 leaves the snapshot alone
    // under an open menu.
    case 4: m_Audio.TransitionToSnapshot(m_MenuOpen ? 3 : 2, 0.3f); break;
    case 5:
        m_Audio.SetMusic(0);
        m_Audio.PlayById(6, PlayParams());
        break;
    case 6:
        if (!m_MenuOpen)
            m_Audio.TransitionToSnapshot(2, 0.3f);
        m_Audio.SetMusic(1);
        break;
    case 7:
        // Outcome 1 leads to snapshot 4, which OnMenuChanging refuses to replace; the phase 1, 4
        // and 6 cases can still move on from it.
        if (m_Facts->FloorCompleted() && m_Facts->FloorOutcome() == 0)
        {
            m_Audio.PlayById(5, PlayParams());
            m_Audio.SetMusic(0);
        }
        else if (m_Facts->FloorOutcome() == 1)
            m_Audio.TransitionToSnapshot(4, 0.3f);
        break;
    case 8:
        // Only a track of category 1 is ended; other music plays on.
        if (m_Audio.GetMusicCategory() == 1)
            m_Audio.SetMusic(0);
        break;
    case 10:
        m_Audio.SetMusic(0);
        m_Audio.PlayById(174, PlayParams());
        break;
    default: break;
    }
}

void GameSoundMapper::OnItemViewed(Character*, ItemStack*) { m_Audio.PlayById(21, PlayParams()); }

void GameSoundMapper::OnAttackStarted(Character* c, Character*)
{
    if (m_Facts->IsActiveHero(c))
        m_Audio.PlayFromGroup(7, PlayParams::Pitch(0.95f, 1.05f));
}

void GameSoundMapper::OnAttackResolved(Character* c, OrvanEngine::Vector3, bool) { LowHealthWarning(c); }

// The cap of 2 means a third such action stays silent while two sounds of group 64 still play.
void GameSoundMapper::OnPointAction(Character* c, OrvanEngine::Vector3 at)
{
    if (c && !c->IsHero && m_Facts->PrototypeCategory(c) == 6)
        m_Audio.PlayFromGroupCapped(64, 2, PlayParams().At(at));
}

void GameSoundMapper::OnPointReleased(Character* c, OrvanEngine::Vector3, AnyObject) { LowHealthWarning(c); }

// Deaths of non-heroes make no sound here. The active hero's sound plays each time, while the
// other heroes' goes through the if-silent call so that several deaths together do not pile up.
void GameSoundMapper::OnDied(Character* victim, Character*, bool, SkillKind)
{
    if (!victim || !victim->IsHero)
        return;
    if (m_Facts->IsActiveHero(victim))
        m_Audio.PlayById(120, PlayParams());
    else
        m_Audio.PlayByIdIfSilent(124, PlayParams());
}

void GameSoundMapper::OnRevived(Character* c)
{
    if (m_Facts->IsActiveHero(c))
        m_Audio.PlayById(40, PlayParams());
}

void GameSoundMapper::OnCollectible(Player*, const std::string&, int32_t) { m_Audio.PlayById(27, PlayParams()); }

// Enemies have their own short list, played at their position with a varied pitch, and never reach
// the second list. That one serves everyone else and, apart from kind 22, plays without a
// position. Kinds in neither list are silent.
void GameSoundMapper::OnEffectExpired(Character* c, SkillKind kind, AnyObject o)
{
    if (!c)
        return;
    const int32_t k = static_cast<int32_t>(kind);
    if (c->IsEnemy)
    {
        PlayParams p = PlayParams::Pitch(0.9f, 1.1f);
        p.At(SoundPosition(c));
        if (k == 1)
            m_Audio.PlayById(223, p);
        else if (k == 2)
            m_Audio.PlayFromGroup(70, p);
        else if (k == 10)
            m_Audio.PlayFromGroup(69, p);
        else if (k == 26)
            m_Audio.PlayFromGroupCapped(66, 1, p);
        return;
    }
    const PlayParams none;
    switch (k)
    {
    case 1: m_Audio.PlayById(121, none); break;
    // The first bonus that matches wins, so the order matters: with both 106 and 94 the group is
    // 129, and with none of the three it is 12.
    case 2: m_Audio.PlayFromGroup(Bonus(c, 108) ? 130 : Bonus(c, 106) ? 129 : Bonus(c, 94) ? 119 : 12, none); break;
    case 10:
        if (m_Facts->AmountOf(o) > 0)
        {
            // Group 14 is added to sound 135, not played in its place. While it sounds it also
            // fills the cap of 1 that OnBuffAdded puts on the same group.
            if (Bonus(c, 89))
                m_Audio.PlayFromGroup(14, none);
            m_Audio.PlayById(135, none);
        }
        break;
    case 11: m_Audio.PlayFromGroup(17, none); break;
    case 13: m_Audio.PlayById(153, none); break;
    case 14: m_Audio.PlayById(123, none); break;
    case 17:
    case 19:
    case 23:
    case 24:
    case 25:
    case 31: m_Audio.PlayById(155, none); break;
    case 18: m_Audio.PlayById(157, none); break;
    case 20: m_Audio.PlayById(156, none); break;
    case 22: m_Audio.PlayFromGroupCapped(43, 2, PlayParams().At(SoundPosition(c))); break;
    default: break;
    }
}

void GameSoundMapper::OnEffectTriggered(Character* c, SkillKind kind, AnyObject o)
{
    if (!c)
        return;
    const int32_t k = static_cast<int32_t>(kind);
    const PlayParams none;
    if (c->IsEnemy)
    {
        if (k == 1)
            m_Audio.PlayById(224, none);
        return;
    }
    if (k == 1)
    {
        // The bonuses add layers here: with both 88 and 107, three sounds start. Sound 122 and
        // group 122 are numbered separately and are not the same thing.
        m_Audio.PlayById(122, none);
        if (Bonus(c, 88))
            m_Audio.PlayFromGroup(120, none);
        if (Bonus(c, 107))
            m_Audio.PlayFromGroup(122, none);
    }
    else if (k == 10 && m_Facts->AmountOf(o) > 0)
    {
        // Bonus 90 swaps the group, while bonus 119 adds a further one on top.
        m_Audio.PlayFromGroup(Bonus(c, 90) ? 123 : 16, none);
        if (Bonus(c, 119))
            m_Audio.PlayFromGroup(122, none);
    }
}

void GameSoundMapper::OnEffectEnded(Character* c, SkillKind kind, AnyObject)
{
    if (static_cast<int32_t>(kind) != 13)
        return;
    const PlayParams none;
    m_Audio.PlayById(154, none);
    if (Bonus(c, 87))
        m_Audio.PlayFromGroup(120, none);
    if (Bonus(c, 115))
        m_Audio.PlayFromGroup(122, none);
}

// Kinds 34 and 4 sound for any character, kind 11 for the active hero alone.
void GameSoundMapper::OnEffectStarted(Character* c, SkillKind kind, float, AnyObject)
{
    const int32_t k = static_cast<int32_t>(kind);
    if (k == 34)
        m_Audio.PlayFromGroup(144, PlayParams());
    else if (k == 11 && m_Facts->IsActiveHero(c))
        m_Audio.PlayFromGroup(136, PlayParams());
    else if (k == 4)
        m_Audio.PlayById(158, PlayParams());
}

void GameSoundMapper::OnHit(Character*, Character*, OrvanEngine::Vector3, double, bool, bool, bool, HitKind kind, SkillKind, HitSource)
{
    // The delay of up to 0.15 s spreads hits that land in the same frame, and the cap of 2 limits
    // how many are heard.
    if (static_cast<int32_t>(kind) == 2)
        m_Audio.PlayFromGroupCapped(143, 2, PlayParams::Pitch(0.9f, 1.1f).Delay(0, 0.15f));
}

void GameSoundMapper::OnBuffAdded(Character* c, Buff* buff)
{
    if (c && buff && buff->EffectId == 93 && !c->IsHero)
        m_Audio.PlayFromGroupCapped(14, 1, PlayParams());
}

void GameSoundMapper::OnBuffRemoved(Character* c, Buff* buff)
{
    // Only a buff lost by a dead non-hero sounds; one that ends on a living character is silent.
    if (c && buff && buff->EffectId == 93 && !c->IsHero && c->IsDead)
        m_Audio.PlayFromGroupCapped(9, 2, PlayParams());
}

void GameSoundMapper::OnProjectileLaunched(Projectile* p)
{
    if (p && p->get_Settings().kind == 3)
        m_Audio.PlayAtDistance(18, m_Facts->PositionOf(p));
}

void GameSoundMapper::OnRelocation(Character* c)
{
    if (m_Facts->IsActiveHero(c))
        m_Audio.PlayFromGroup(51, PlayParams());
}

void GameSoundMapper::OnBoostStarted() { m_Audio.SetMusic(3); }

// Goes back to the mode's own track, not to whatever played before the boost.
void GameSoundMapper::OnBoostEnded()
{
    m_Audio.PlayById(4, PlayParams());
    m_Audio.SetMusic(ModeMusic());
}

void GameSoundMapper::OnProjectileHit(Projectile* p, AnyObject hit)
{
    if (!p)
        return;
    const int32_t kind = p->get_Settings().kind;
    const Character* owner = p->get_Shooter();
    // A projectile without a shooter counts as not the enemy's and stays silent.
    const bool byEnemy = owner && owner->IsEnemy;
    if (kind == 6 && byEnemy)
        m_Audio.PlayFromGroupCapped(68, 4, PlayParams().At(m_Facts->PositionOf(hit)));
    if ((kind == 9 || kind == 10) && byEnemy)
        m_Audio.PlayFromGroupCapped(67, 2, PlayParams().At(m_Facts->PositionOf(hit)));
}

void GameSoundMapper::OnAreaEffect(AreaEffect* effect)
{
    if (!effect || effect->get_Kind() != 4)
        return;
    // Two layers: group 98 without a position, group 121 at the effect.
    m_Audio.PlayFromGroup(98, PlayParams());
    m_Audio.PlayFromGroup(121, PlayParams().At(m_Facts->PositionOf(effect)));
}

// Menu 0 means none is open. Opening menu 7 from play gives snapshot 3; going on to 24 keeps that
// 3 and sets 5; back to 7 restores 3. Closing 24 straight to no menu gives 2, whatever was kept.
void GameSoundMapper::OnMenuChanging(MenuId before, MenuId now)
{
    const int32_t p = static_cast<int32_t>(before), n = static_cast<int32_t>(now);
    // Set before the early return below, because the phase changes read it even when snapshot 4
    // holds the mixer.
    m_MenuOpen = n != 0;
    if (m_Audio.GetCurrentSnapshot() == 4)
        return;
    if (n == 0)
        m_Audio.TransitionToSnapshot(2, 0.3f);
    else if (n == 24)
    {
        Log("Sounds: the reward popup opens; its snapshot is kept to return to");
        // Must be read before the transition, or the snapshot kept would be the popup's own 5.
        m_SavedSnapshot = m_Audio.GetCurrentSnapshot();
        m_Audio.TransitionToSnapshot(5, 0.05f);
    }
    else if (p == 24)
    {
        Log("Sounds: the reward popup closes; back to the kept snapshot");
        m_Audio.TransitionToSnapshot(m_SavedSnapshot, 0.3f);
    }
    else if (m_Audio.CountPlaying(5) == 0)
        m_Audio.TransitionToSnapshot(3, 0.3f);
}

void GameSoundMapper::OnSoundSetting() { m_Audio.ApplySoundSetting(); }

// Warns when a non-hero's current target is the active hero at half health or less. The attack and
// point-release handlers both call it, and they share one timer whoever the attacker is.
void GameSoundMapper::LowHealthWarning(Character* c)
{
    if (!c || c->IsHero)
        return;
    Character* t = c->Target;
    if (!t)
        return;
    const float now = m_Facts->Now();
    // The gap must be more than 10 seconds: after a warning at 100, a check at 110 is refused and
    // one at 110.5 may pass. Health of exactly 0.5 counts as low.
    if (now - m_LastWarningTime > 10 && m_Facts->IsActiveHero(t) && m_Facts->HealthFraction(t) <= 0.5f)
    {
        m_Audio.PlayFromGroup(11, PlayParams());
        // Stored only when the warning plays, so checks that fail do not put off the next one.
        m_LastWarningTime = now;
    }
}
} // namespace Game::Hud
