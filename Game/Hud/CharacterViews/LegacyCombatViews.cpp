/*
 * Animates characters on legacy clips through two views: a combat view with clip tables, knockback
 * and a dive at the camera, and a simpler hit-reaction view with fixed clip names. Both choose
 * their loop with ChooseLegacyLoop and ask an ILegacyCombatFacts for movement and attack numbers,
 * made on first need unless one was set before. Events are heard between the enabled and disabled
 * hooks, and handlers drop what does not concern their own character. A death either hides the
 * model or starts a CameraDiveSequence, run as a coroutine. A dive cut short by disabling leaves
 * its change of parent to the next enable.
 */
#include "Game/Hud/CharacterViews/LegacyCombatViews.h"

#include <cstdio>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/CharacterViews/ClipTable.h"
#include "Game/Hud/CharacterViews/HeroCombatAnimator.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
namespace legacy_detail
{
using OrvanEngine::Vector3;

// The answers taken from the running game. A null character gets zeros, so the views can ask
// without a test of their own.
class GameFacts final : public ILegacyCombatFacts
{
public:
    // Characters here have no drift of their own; their walk is along their facing.
    Vector3 DriftVelocity(Character*) override { return Vector3::get_zero(); }
    Vector3 MoveVelocity(Character* c) override
    {
        // Zero here means standing to ChooseLegacyLoop, so a character without a mover stands even
        // while it is marked as moving. Otherwise a forward of (0, 0, 1) at speed 3 gives (0, 0,
        // 3).
        if (!c || !c->IsMoving || !c->Mover)
            return Vector3::get_zero();
        return c->Mover->get_Transform()->get_forward() * c->GetScaledFloatStat(true);
    }
    float MoveSpeed(Character* c) override { return c ? c->GetScaledFloatStat(true) : 0.0f; }
    float AttackInterval(Character* c) override { return c ? c->GetAttackInterval() : 0.0f; }
    void Push(Character* target, Vector3 push) override
    {
        ICoroutineService* coroutines = ServiceRegistry::get_Coroutines();
        CharacterRef ref = CombatOps::FindRef(target);
        // The push is handed over as three components of a HitRecord run with a 0 s delay. Without
        // the service or a ref for the target it is dropped without a word.
        if (coroutines && ref)
            coroutines->RunDelayed(std::make_shared<HitRecord>(ref, nullptr, push.x, push.y, push.z), 0.0f);
    }
};

std::string Vec(Vector3 v)
{
    char text[96];
    // snprintf cuts what does not fit in the 96 characters, so huge coordinates shorten the text
    // instead of overrunning it.
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    return text;
}

// The model's object carries its character's name while it shows one.
std::string NameOf(OrvanEngine::GameObject* go) { return go ? go->get_name()->ToUTF8() : std::string("?"); }
} // namespace legacy_detail

std::shared_ptr<ILegacyCombatFacts> MakeGameLegacyCombatFacts() { return std::make_shared<legacy_detail::GameFacts>(); }

// Shared by both views, and free of game state so it can be checked with plain numbers. The tests
// go from drift to movement to standing, and the first that fits wins.
LegacyLoopChoice ChooseLegacyLoop(bool hasTarget, OrvanEngine::Vector3 drift, OrvanEngine::Vector3 move, float moveSpeed, float standSpeed, float moveLoopSpeed)
{
    using OrvanEngine::Vector3;
    // Drift counts only without a target and wins over movement. This is the one case that uses
    // the stand loop's own speed; plain standing below runs at 1.
    if (!hasTarget && Vector3::IsNotEqual(drift, Vector3::get_zero()))
        return {LegacyCombatView::kStandLoop, standSpeed};
    // The loop's speed scales with the character's: a move speed of 4 and an entry speed of 0.25
    // play it at 1.0.
    if (Vector3::IsNotEqual(move, Vector3::get_zero()))
        return {LegacyCombatView::kMoveLoop, moveSpeed * moveLoopSpeed};
    return {LegacyCombatView::kStandLoop, 1.0f};
}

// Reads k in the attacker's terms: x away from the attacker, y straight up, z sideways. With the
// attacker at the origin, the target at (0, 0, 2) and k = (3, 1, 0.5), d is (0, 0, 1), s is (-1,
// 0, 0) and the push is (-0.5, 1, 3).
OrvanEngine::Vector3 LegacyKnockbackPush(OrvanEngine::Vector3 attacker, OrvanEngine::Vector3 target, OrvanEngine::Vector3 k)
{
    using OrvanEngine::Vector3;
    if (Vector3::IsEqual(k, Vector3::get_zero()))
        return Vector3::get_zero();
    const Vector3 d = (target - attacker).get_normalized();
    const Vector3 s = Vector3::Cross(d, Vector3::get_up());
    Vector3 push = d * k.x + s * k.z;
    // Replaces the height instead of adding to it, so a target above or below its attacker is
    // lifted by k.y exactly. The slope in d still shortens the horizontal part.
    push.y = k.y;
    return push;
}

// Answers the first view found in a fixed order: combat, hit reaction, hero. A model with two of
// them is known by the earlier one; a null model or one with none gives null.
OrvanEngine::Ref<AnimationPlayer> FindLegacyView(const OrvanEngine::Ref<OrvanEngine::GameObject>& model)
{
    if (!model)
        return nullptr;
    if (OrvanEngine::Ref<LegacyCombatView> combat = model->GetComponent<LegacyCombatView>())
        return OrvanEngine::Ref<AnimationPlayer>(combat.Get());
    if (OrvanEngine::Ref<LegacyHitReactionView> hit = model->GetComponent<LegacyHitReactionView>())
        return OrvanEngine::Ref<AnimationPlayer>(hit.Get());
    if (OrvanEngine::Ref<HeroCombatAnimator> hero = model->GetComponent<HeroCombatAnimator>())
        return OrvanEngine::Ref<AnimationPlayer>(hero.Get());
    return nullptr;
}

// ---- the combat view

float LegacyCombatView::DrawLoopStart() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_Random); }

// A count below 2 skips the draw, which for 0 would have an upper bound of -1.
int32_t LegacyCombatView::DrawClipIndex(int32_t count) { return count <= 1 ? 0 : std::uniform_int_distribution<int32_t>(0, count - 1)(m_Random); }

ILegacyCombatFacts& LegacyCombatView::Facts()
{
    // Made at first need, so facts set before that are kept and used instead of the game's.
    if (!facts)
        facts = MakeGameLegacyCombatFacts();
    return *facts;
}

// A model shown in a menu follows no fight.
Character* LegacyCombatView::Mine() const { return get_Owner() && !get_Owner()->get_IsPreview() ? get_Owner()->get_Character() : nullptr; }

std::string LegacyCombatView::ViewName() const { return legacy_detail::NameOf(get_gameObject().Get()); }

std::map<int32_t, LoopConfig> LegacyCombatView::GetLoopConfigs()
{
    return ClipTable::Configs<LoopConfig>(loops, [](const LegacyClipEntry& e, std::vector<std::string> names) {
        // A negative crossfade in the entry means the default. Zero is a real value and stays: -1
        // becomes kLoopCrossfade, 0 remains 0.
        return LoopConfig{std::move(names), e.crossfade < 0.0f ? kLoopCrossfade : e.crossfade};
    });
}

std::map<int32_t, ActionConfig> LegacyCombatView::GetActionConfigs()
{
    return ClipTable::Configs<ActionConfig>(oneShots, [](const LegacyClipEntry& e, std::vector<std::string> names) {
        // The same rule for a negative crossfade. Release comes at 0.8 of the duration for all of
        // these one-shots, with no start delay; the entries cannot change either.
        return ActionConfig{std::move(names), e.crossfade < 0.0f ? kOneShotCrossfade : e.crossfade, 0.8f, 0.0f};
    });
}

bool LegacyCombatView::SelectLoop(int32_t& key, float& speed)
{
    Character* c = Mine();
    // On a menu view Mine() is null as well, so the base player's choice stands there.
    if (!c)
        return AnimationPlayer::SelectLoop(key, speed);
    const LegacyClipEntry* stand = ClipTable::Find(loops, kStandLoop);
    const LegacyClipEntry* move = ClipTable::Find(loops, kMoveLoop);
    ILegacyCombatFacts& f = Facts();
    // A loop missing from the table counts as speed 1. Unlike the hero's SelectLoop, this one does
    // not hold the loop back while the character acts.
    const LegacyLoopChoice choice =
        ChooseLegacyLoop(c->Target != nullptr, f.DriftVelocity(c), f.MoveVelocity(c), f.MoveSpeed(c), stand ? stand->speed : 1.0f, move ? move->speed : 1.0f);
    key = choice.kind;
    speed = choice.speed;
    return true;
}

// Asks for a dive clip and a hero as the killer. The kind of death and the victim play no part.
bool LegacyCombatView::CanDive(int32_t, Character* killer, Character*) const { return HasAction(kDiveClip) && killer && killer->IsHero; }

void LegacyCombatView::StartDive()
{
    // Ends an earlier dive before m_Dive is replaced, so that two sequences do not move the same
    // transform.
    StopDive();
    OrvanEngine::Ref<OrvanEngine::Camera> camera = diveCamera;
    // The view's own camera comes first, then the scene's. It can still be null here, which is why
    // the landed line below tests it.
    if (!camera)
        if (SceneViewManager* views = SceneViewManager::Current())
            if (const OrvanEngine::Ref<SceneCamera> scene = views->get_SceneCamera())
                camera = scene->get_Camera();
    CameraDiveSequence::Player player;
    // These callbacks hold a bare pointer to the view, so the sequence must not outlive it; m_Dive
    // owns the sequence for that reason.
    player.playOneShot = [this](int32_t kind, float timeValue) { PlayOneShot(kind, timeValue); };
    player.clipLength = [this](int32_t kind) { return GetActionLength(kind); };
    // The group's sound is skipped when there is no audio controller; the dive itself goes on.
    player.playGroup = [](int32_t group, float delay) {
        if (IGameAudio* audio = CurrentGameAudio())
            audio->PlayFromGroup(group, PlayParams().Delay(delay, delay));
    };
    player.drawShare = [this] { return std::uniform_real_distribution<float>(-0.5f, 0.5f)(m_Random); };
    // This callback and the ended one write log lines while the fight is watched and change
    // nothing in the view.
    player.landed = [this, camera](OrvanEngine::Vector3 local, OrvanEngine::Quaternion turn) {
        if (!WatchFightCommand::IsWatching())
            return;
        char rest[128];
        // The game time too: the scale punch starts here, so a frame's punch follows from its own time.
        std::snprintf(rest, sizeof rest, " turned (%.4f, %.4f, %.4f, %.4f), field of view %.3f, at %.3f s", static_cast<double>(turn.x),
                      static_cast<double>(turn.y), static_cast<double>(turn.z), static_cast<double>(turn.w),
                      static_cast<double>(camera ? camera->get_fieldOfView() : 0.0f), static_cast<double>(OrvanEngine::Time::get_time()));
        Log("Legacy views: " + ViewName() + " is on the camera at " + legacy_detail::Vec(local) + rest);
    };
    player.ended = [this](bool whole) {
        if (WatchFightCommand::IsWatching())
            Log("Legacy views: " + ViewName() + (whole ? " is back from the camera and hidden" : "'s dive is cut short; it is back and hidden"));
    };
    // The player is moved into the sequence, so it must be complete by now. The sequence has to
    // exist before the next line, which starts its Run as a coroutine.
    m_Dive = std::make_unique<CameraDiveSequence>(get_Owner(), get_transform(), dive, std::move(player));
    m_DiveRoutine = StartCoroutine(m_Dive->Run(camera));
    if (WatchFightCommand::IsWatching())
        Log("Legacy views: " + ViewName() + " dives to " + legacy_detail::Vec(m_Dive->get_Target()));
}

void LegacyCombatView::StopDive(bool reparentNow)
{
    // The ended callback does not clear m_Dive, so this can also run on a dive that has finished
    // by itself.
    if (!m_Dive)
        return;
    // The coroutine stops first, so no further step of the dive follows Stop.
    if (m_DiveRoutine)
        StopCoroutine(m_DiveRoutine);
    m_DiveRoutine = nullptr;
    m_Dive->Stop(reparentNow);
    // Must be read before the reset below destroys the sequence. The parent is kept in the view
    // until OnEnabledHook can put the model back.
    if (m_Dive->get_HasPendingParent())
    {
        m_RestorePending = true;
        m_RestoreParent = m_Dive->get_PendingParent();
    }
    m_Dive.reset();
}

OrvanEngine::Vector3 LegacyCombatView::KnockbackFor(int32_t hitKind) const
{
    // Kind 0 goes straight to the default. For other kinds the first matching entry wins, and one
    // with a zero push is still a match: that kind then gives no push, not the default one.
    if (hitKind != 0 && knockbacks)
        for (const OrvanEngine::Ref<LegacyKnockbackEntry>& e : *knockbacks)
            if (e && e->kind == hitKind)
                return e->push;
    return defaultKnockback;
}

void LegacyCombatView::OnEnabledHook()
{
    // A dive cut short as the model was switched off: off the camera before anything else.
    if (m_RestorePending)
    {
        m_RestorePending = false;
        get_transform()->SetParent(m_RestoreParent, true);
        m_RestoreParent = nullptr;
    }
    // Comes after the restore, which must happen even without the events service or with the
    // handlers already added.
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    m_Subscribed = true;
    const OrvanEngine::Ref<LegacyCombatView> self(this);
    events->add_AttackStarted(GameEvent017Handler::Bind<&LegacyCombatView::OnAttackStarted>(self));
    events->add_PointActionStarted(GameEvent018Handler::Bind<&LegacyCombatView::OnPointAction>(self));
    events->add_DamageDealt(GameEvent016Handler::Bind<&LegacyCombatView::OnDamage>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&LegacyCombatView::OnDied>(self));
}

void LegacyCombatView::OnDisabledHook()
{
    // A dive cut short must not leave the model on the camera (it moves back once enabled again).
    StopDive(false);
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!m_Subscribed)
        return;
    // Cleared before the service is tested, so that a view disabled after the service went away
    // can subscribe again later.
    m_Subscribed = false;
    if (!events)
        return;
    const OrvanEngine::Ref<LegacyCombatView> self(this);
    events->remove_AttackStarted(GameEvent017Handler::Bind<&LegacyCombatView::OnAttackStarted>(self));
    events->remove_PointActionStarted(GameEvent018Handler::Bind<&LegacyCombatView::OnPointAction>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&LegacyCombatView::OnDamage>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&LegacyCombatView::OnDied>(self));
}

void LegacyCombatView::PlayOneShot(int32_t kind, float timeValue)
{
    // A log line costs some forty allocations: each one-shot is told only while the fight is watched.
    if (!WatchFightCommand::IsWatching())
    {
        // Clip -1 leaves the pick to DrawClipIndex, and -1 as start time asks for no held pose.
        // The false leaves restart off, where the hero animator turns it on. Keep this call the
        // same as the one below, which differs by the log line alone.
        PlayAction(kind, false, timeValue, -1, -1.0f);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, " plays one-shot %d over %.3f s", kind, static_cast<double>(timeValue));
    Log("Legacy views: " + ViewName() + text);
    PlayAction(kind, false, timeValue, -1, -1.0f);
}

void LegacyCombatView::OnAttackStarted(Character* c, Character*)
{
    // The null test is needed: on a menu view Mine() is null too, and a null character would
    // compare equal to it.
    if (!c || c != Mine())
        return;
    // Tied to the attack interval, so a character that attacks twice as fast gets a clip half as
    // long.
    PlayOneShot(kAttackClip, Facts().AttackInterval(c) * kTimeFactor);
}

void LegacyCombatView::OnPointAction(Character* c, OrvanEngine::Vector3)
{
    if (!c || c != Mine())
        return;
    // A model may have no hit clip in its table; it then warns at each point action and keeps its
    // loop.
    if (!HasActionKey(kHitClip))
    {
        LogWarning("Legacy views: no one-shot " + std::to_string(kHitClip) + " on " + get_gameObject()->get_name()->ToUTF8());
        return;
    }
    PlayOneShot(kHitClip, Facts().AttackInterval(c) * kTimeFactor);
}

void LegacyCombatView::OnDamage(Character* attacker, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind kind, SkillKind, HitSource)
{
    Character* mine = Mine();
    // The push needs an attacker for its direction, so damage without one moves nobody.
    if (!target || target != mine || !attacker)
        return;
    // Taken from where both stand at the moment of the hit, with the entry for this kind of hit or
    // the default.
    const OrvanEngine::Vector3 push = LegacyKnockbackPush(attacker->GetPosition(), target->GetPosition(), KnockbackFor(static_cast<int32_t>(kind)));
    // No knockback set for this hit: neither the log line nor a delayed run is spent on it.
    if (OrvanEngine::Vector3::IsEqual(push, OrvanEngine::Vector3::get_zero()))
        return;
    if (WatchFightCommand::IsWatching())
        Log("Legacy views: " + ViewName() + " is pushed " + legacy_detail::Vec(push));
    Facts().Push(target, push);
}

void LegacyCombatView::OnDied(Character* victim, Character* killer, bool, SkillKind value)
{
    if (!victim || victim != Mine())
        return;
    if (CanDive(static_cast<int32_t>(value), killer, victim))
    {
        // A dive needs its settings and an owner. It returns without hiding the model, as the clip
        // must still be seen; lacking either, the death falls through to plain hiding.
        if (dive && get_Owner())
        {
            StartDive();
            return;
        }
        LogWarning("Legacy views: " + ViewName() + " has a dive clip but no dive settings; it is hidden instead");
    }
    if (WatchFightCommand::IsWatching())
        Log("Legacy views: " + ViewName() + " falls and is hidden");
    if (get_Owner())
        get_Owner()->SetVisible(false);
}

// ---- the hit-reaction view

float LegacyHitReactionView::DrawLoopStart() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_Random); }

int32_t LegacyHitReactionView::DrawClipIndex(int32_t count) { return count <= 1 ? 0 : std::uniform_int_distribution<int32_t>(0, count - 1)(m_Random); }

ILegacyCombatFacts& LegacyHitReactionView::Facts()
{
    // As in the combat view, facts set beforehand are kept; each view holds its own.
    if (!facts)
        facts = MakeGameLegacyCombatFacts();
    return *facts;
}

std::map<int32_t, LoopConfig> LegacyHitReactionView::GetLoopConfigs()
{
    // One fixed clip for each loop, under the combat view's keys, so the answer of
    // ChooseLegacyLoop fits this view as well.
    return {{LegacyCombatView::kStandLoop, LoopConfig{{kStandClip}, 0.2f}}, {LegacyCombatView::kMoveLoop, LoopConfig{{kMoveClip}, 0.2f}}};
}

// The one one-shot this view has, so the only kind its handler may ask for: 0.1 s of blend,
// released at 0.8 of its duration.
std::map<int32_t, ActionConfig> LegacyHitReactionView::GetActionConfigs() { return {{LegacyCombatView::kHitClip, ActionConfig{{kHitClip}, 0.1f, 0.8f, 0.0f}}}; }

bool LegacyHitReactionView::SelectLoop(int32_t& key, float& speed)
{
    // A previewed character is let through here, while OnPointAction leaves it out.
    Character* c = get_Owner() ? get_Owner()->get_Character() : nullptr;
    if (!c)
        return AnimationPlayer::SelectLoop(key, speed);
    ILegacyCombatFacts& f = Facts();
    // With no table to read, standing runs at 1 and the move loop at the move speed times
    // kMoveSpeedFactor.
    const LegacyLoopChoice choice = ChooseLegacyLoop(c->Target != nullptr, f.DriftVelocity(c), f.MoveVelocity(c), f.MoveSpeed(c), 1.0f, kMoveSpeedFactor);
    key = choice.kind;
    speed = choice.speed;
    return true;
}

void LegacyHitReactionView::OnEnabledHook()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // Without the service the flag stays false, so the next enable tries again.
    if (!events || m_Subscribed)
        return;
    m_Subscribed = true;
    events->add_PointActionStarted(GameEvent018Handler::Bind<&LegacyHitReactionView::OnPointAction>(OrvanEngine::Ref<LegacyHitReactionView>(this)));
}

void LegacyHitReactionView::OnDisabledHook()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!m_Subscribed)
        return;
    // Reset whether or not the service is still there, so a later enable adds the handler again.
    m_Subscribed = false;
    if (events)
        events->remove_PointActionStarted(GameEvent018Handler::Bind<&LegacyHitReactionView::OnPointAction>(OrvanEngine::Ref<LegacyHitReactionView>(this)));
}

void LegacyHitReactionView::PlayOneShot(int32_t kind, float timeValue) { PlayAction(kind, false, timeValue, -1, -1.0f); }

void LegacyHitReactionView::OnPointAction(Character* c, OrvanEngine::Vector3)
{
    // Null for a menu model, so a point action by the same character in the fight does not move
    // its preview.
    Character* mine = get_Owner() && !get_Owner()->get_IsPreview() ? get_Owner()->get_Character() : nullptr;
    if (!c || c != mine)
        return;
    PlayOneShot(LegacyCombatView::kHitClip, Facts().AttackInterval(c) * kHitTimeFactor);
}
} // namespace Game::Hud
