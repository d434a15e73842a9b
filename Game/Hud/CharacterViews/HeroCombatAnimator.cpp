/*
 * Turns a hero character's state and the game's events into clips. The base player asks SelectLoop
 * for the idle or run loop, while the event handlers start timed one-shots through PlayOneShot.
 * Most game handlers first drop what happens on a menu view or to another character; the death
 * handler also watches enemies fall, for the cheer. The two clip tables become the player's
 * configs, keyed by the same kind numbers the handlers ask for. Subscriptions are made in the
 * enabled hook and undone in the disabled one, with a separate flag for game events and for
 * interface cues.
 */
#include "Game/Hud/CharacterViews/HeroCombatAnimator.h"

#include <algorithm>
#include <cstdio>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SkillSections.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/CharacterViews/ClipTable.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/GameObject.h"

namespace Game::Hud
{
namespace hero_animator_detail
{
// The kind-7 ability's tuning float: its behaviour entry's value.
float KindSevenSeconds() { return TuningConfig::get_BehaviourSection().FindEntry(7).value; }
} // namespace hero_animator_detail

float HeroCombatAnimator::DrawLoopStart() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_Random); }

// A count of 0 or 1 answers 0 without a draw: for 0 the distribution's upper bound would be -1,
// below its lower one, which is undefined. With 4 clips the draw is 0 to 3.
int32_t HeroCombatAnimator::DrawClipIndex(int32_t count) { return count <= 1 ? 0 : std::uniform_int_distribution<int32_t>(0, count - 1)(m_Random); }

float HeroCombatAnimator::AttackInterval(Character& c) { return attackInterval ? attackInterval(c) : c.GetAttackInterval(); }

// False without an owner, so this test alone does not stop a handler; Mine() is null in that case
// and the comparison with the event's character does.
bool HeroCombatAnimator::IsMenuView() const { return get_Owner() && get_Owner()->get_IsPreview(); }

Character* HeroCombatAnimator::Mine() const { return get_Owner() ? get_Owner()->get_Character() : nullptr; }

std::map<int32_t, LoopConfig> HeroCombatAnimator::GetLoopConfigs()
{
    // An entry's speed does not go into the config. SelectLoop reads it for the idle entry; the
    // run's speed is computed from movement and ignores its entry.
    return ClipTable::Configs<LoopConfig>(locomotion, [this](const LocomotionClipEntry& e, std::vector<std::string> names) {
        WarnIfNoClips("locomotion", e.kind, names);
        return LoopConfig{std::move(names), kLocomotionBlend};
    });
}

std::map<int32_t, ActionConfig> HeroCombatAnimator::GetActionConfigs()
{
    // Blend time and release fraction come from each entry, so two kinds given the same duration
    // can still hand back to the loop at different moments.
    return ClipTable::Configs<ActionConfig>(oneShots, [this](const OneShotClipEntry& e, std::vector<std::string> names) {
        WarnIfNoClips("one-shot", e.kind, names);
        return ActionConfig{std::move(names), e.blendTime, e.releaseFraction, kStartDelayBound};
    });
}

void HeroCombatAnimator::WarnIfNoClips(const char* table, int32_t kind, const std::vector<std::string>& names) const
{
    // A warning and no more: the caller still builds a config with the empty list.
    if (names.empty())
        LogWarning(std::string("Hero animator: ") + table + " " + std::to_string(kind) + " of " + get_gameObject()->get_name()->ToUTF8() + " has no clips");
}

HeroCombatAnimator::LocomotionChoice HeroCombatAnimator::ChooseLocomotion(bool acting, bool held, bool hasGoal, OrvanEngine::Vector3 velocity, float moveSpeed,
                                                                        float acceleration, float idleSpeed)
{
    // The tests run by priority, so a character that acts keeps its loop even with a goal and
    // movement. The false tells the player to change nothing; kind and speed are filled in but
    // carry no request.
    if (acting || held)
        return {false, kIdle, idleSpeed};
    if (!hasGoal)
        return {true, kIdle, idleSpeed};
    // Standing still with a goal uses plain speed 1, not the idle entry's speed.
    if (OrvanEngine::Vector3::IsEqual(velocity, OrvanEngine::Vector3::get_zero()))
        return {true, kIdle, 1.0f};
    // The clamp keeps the timer's progress within 0 to 1 before easing. An eased share of 0 gives
    // 1.15 at whatever move speed; a share of 1 with a move speed of 6 gives 6 * 0.05 + 1.15 =
    // 1.45.
    return {true, kRun, RunSpeed(moveSpeed, Easing::Evaluate(EaseType::CubicIn, std::clamp(acceleration, 0.0f, 1.0f)))};
}

bool HeroCombatAnimator::SelectLoop(int32_t& key, float& speed)
{
    const LocomotionClipEntry* idle = ClipTable::Find(locomotion, kIdle);
    // Both outputs are set before the first return, so a view without a character idles at its
    // entry's speed, or at 1 when the table has no idle entry.
    key = kIdle;
    speed = idle ? idle->speed : 1.0f;
    Character* c = Mine();
    if (!c)
        return true;
    // A zero TargetPoint stands for no destination.
    const bool hasGoal = c->Target || !OrvanEngine::Vector3::IsEqual(c->TargetPoint, OrvanEngine::Vector3::get_zero());
    // The move speed is looked up only with a goal and a nonzero Position. In the other cases
    // ChooseLocomotion returns idle before it reads the value, so 0 will do.
    const bool moving = hasGoal && !OrvanEngine::Vector3::IsEqual(c->Position, OrvanEngine::Vector3::get_zero());
    const LocomotionChoice choice = ChooseLocomotion(c->BusyAction || c->RoutineHandle, c->HasActiveEffect(7) || c->HasActiveEffect(2), hasGoal, c->Position,
                                                     moving ? c->GetScaledFloatStat(true) : 0.0f, c->ActionTimer.get_Progress(), speed);
    key = choice.kind;
    speed = choice.speed;
    return choice.change;
}

void HeroCombatAnimator::PlayOneShot(int32_t kind, int32_t clip, float duration, float startTime)
{
    // The newest request is at the back, and the 33rd pushes out the oldest. It is noted before
    // PlayAction runs, so the list tells what was asked, not what the player made of it.
    m_Played.push_back(Played{kind, clip, duration, startTime});
    if (m_Played.size() > 32)
        m_Played.erase(m_Played.begin());
    if (WatchFightCommand::IsWatching())
    {
        char text[128];
        std::snprintf(text, sizeof text, " plays one-shot %d, clip %d, over %.3f s", kind, clip, static_cast<double>(duration));
        // A negative start time means no held pose, so it is left out of the line.
        Log("Hero animator: " + get_gameObject()->get_name()->ToUTF8() + text + (startTime < 0.0f ? std::string() : ", held at " + std::to_string(startTime) + " s"));
    }
    PlayAction(kind, true, duration, clip, startTime);
}

void HeroCombatAnimator::OnTargetAttack(Character* attacker, Character*)
{
    if (IsMenuView() || !attacker || attacker != Mine())
        return;
    // The clip is read before m_NextSwing moves on. From 0, a draw of 1 gives 1 + 2 = 3; from 3, a
    // draw of 0 gives 0, so the parity changes with every target attack.
    const int32_t used = m_NextSwing;
    // An interval of 1 s gives a 1.2 s swing. At the entry's default release fraction of 0.8 the
    // body is back in its loop after 0.96 s, just before the next attack is due.
    PlayOneShot(kSwing, used, AttackInterval(*attacker) * 1.2f, -1.0f);
    m_NextSwing = NextSwing(used, std::uniform_int_distribution<int32_t>(0, 1)(m_Random));
}

void HeroCombatAnimator::OnPointAttack(Character* c, OrvanEngine::Vector3)
{
    if (IsMenuView() || !c || c != Mine())
        return;
    // Shorter than a swing: an interval of 1 s gives 0.4 s. The swing alternation is left as it
    // was.
    PlayOneShot(kPointAttack, -1, AttackInterval(*c) * 0.4f, -1.0f);
}

void HeroCombatAnimator::OnCombatAction(Character* c, SkillKind kind, AnyObject)
{
    if (IsMenuView() || !c || c != Mine())
        return;
    const int32_t k = static_cast<int32_t>(kind);
    const SkillsSection01& combat = TuningConfig::get_CombatSection();
    // Kind 11 takes its duration from the player's own action length; the two forms of kind 2 take
    // theirs from the combat tuning. Other kinds play nothing.
    if (k == 11)
        PlayOneShot(kAction11, -1, GetActionLength(kAction11), -1.0f);
    else if (k == 2 && c->GetTotalBonus(108) >= 1)
        PlayOneShot(kAction2Bonus, -1, combat.value8, -1.0f);
    else if (k == 2)
        PlayOneShot(kAction2, -1, combat.value1, -1.0f);
}

void HeroCombatAnimator::OnAbilityStarted(Character* c, SkillKind kind, float value, AnyObject)
{
    if (IsMenuView() || !c || c != Mine())
        return;
    switch (static_cast<int32_t>(kind))
    {
    case 1:
    {
        // A charge with a cast time lasts it at the character's pace; an instant one 0.66 s.
        const float pace = TuningConfig::get_CharacterSection().value8;
        // A value of 3 at a pace of 2 gives 3 / 2 * 0.66 = 0.99 s. The pace test also keeps a zero
        // out of the division and falls back to 0.66 s.
        PlayOneShot(kCharge, -1, value > 0.0f && pace > 0.0f ? value / pace * 0.66f : 0.66f, -1.0f);
        break;
    }
    // Holds swing clip 1 at its 1 s mark for 0.3 of the tuned time; OnAbilityTriggered follows for
    // the same kind with clip 0. Both name their clip and leave m_NextSwing alone, so ordinary
    // swings keep their alternation.
    case 7: PlayOneShot(kSwing, 1, hero_animator_detail::KindSevenSeconds() * 0.3f, 1.0f); break;
    case 13: PlayOneShot(kWhirlwind, -1, TuningConfig::get_CameraSection().value2 * 1.11f, -1.0f); break;
    case 14: PlayOneShot(kShout, -1, 0.5f, -1.0f); break;
    default: break;
    }
}

void HeroCombatAnimator::OnAbilityTriggered(Character* c, SkillKind kind, AnyObject record)
{
    if (IsMenuView() || !c || c != Mine())
        return;
    const int32_t k = static_cast<int32_t>(kind);
    // The record is cast for kind 10 alone, as other kinds may carry another type. With no targets
    // counted, kind 10 plays nothing.
    if (k == 10 && Deref(dynamic_cast<AbilityUseContext*>(record)).TargetCount >= 1)
        PlayOneShot(kChainStrike, 0, 0.2f, -1.0f);
    else if (k == 7)
        PlayOneShot(kSwing, 0, 0.2f, -1.0f);
}

void HeroCombatAnimator::OnCharacterKilled(Character* victim, Character* killer, bool, SkillKind)
{
    if (IsMenuView())
        return;
    Character* mine = Mine();
    Character& dead = Deref(victim);
    if (!mine)
        return;
    // Its own death ends here whether or not a clip plays, so it cannot reach the cheer below. A
    // companion gets no death clip from this view.
    if (&dead == mine)
    {
        if (!mine->IsCompanion && mine->IsDead)
            PlayOneShot(kDeath, -1, 0.6f, -1.0f);
        return;
    }
    // The killer has to exist but need not be this hero: other non-companion heroes cheer too.
    if (!killer || !dead.IsEnemy || mine->IsCompanion)
        return;
    // A missing state service does not hold the cheer back; a blocked state does.
    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    if (state && state->IsBlocked())
        return;
    IGameModel* game = ServiceRegistry::get_Game();
    FloorState* floor = game ? game->get_CurrentFloor() : nullptr;
    // One character still counted as active is enough to stop the cheer, so earlier deaths in a
    // fight pass without it.
    if (!floor || !floor->battlefield || floor->battlefield->CountActiveCharacters() != 0)
        return;
    PlayOneShot(kCheer, -1, 2.2f, -1.0f);
}

void HeroCombatAnimator::OnFloorLeaving(FloorState*)
{
    if (IsMenuView())
        return;
    // Cuts a one-shot still running, such as the cheer, so that it does not play on while the
    // floor is left.
    StopAction();
}

void HeroCombatAnimator::OnMenuSignal(int32_t value)
{
    if (value != 8 || !IsMenuView())
        return;
    PlayOneShot(kMenuPose, -1, 1.8f, -1.0f);
}

void HeroCombatAnimator::OnEnabledHook()
{
    const OrvanEngine::Ref<HeroCombatAnimator> self(this);
    // The flag keeps a second enable from adding the handlers twice. It is set only when the
    // service exists, so a later enable can still make up for one that was absent.
    if (IGameEvents* events = ServiceRegistry::get_Events(); events && !m_Subscribed)
    {
        m_Subscribed = true;
        events->add_AttackStarted(GameEvent017Handler::Bind<&HeroCombatAnimator::OnTargetAttack>(self));
        events->add_PointActionStarted(GameEvent018Handler::Bind<&HeroCombatAnimator::OnPointAttack>(self));
        events->add_StatusEffectStarted(GameEvent027Handler::Bind<&HeroCombatAnimator::OnAbilityStarted>(self));
        events->add_StatusEffectExpired(GameEvent028Handler::Bind<&HeroCombatAnimator::OnAbilityTriggered>(self));
        events->add_EffectTriggered(GameEvent029Handler::Bind<&HeroCombatAnimator::OnCombatAction>(self));
        events->add_FloorExitStarted(GameEvent003Handler::Bind<&HeroCombatAnimator::OnFloorLeaving>(self));
        events->add_CharacterDied(GameEvent013Handler::Bind<&HeroCombatAnimator::OnCharacterKilled>(self));
    }
    // Flagged apart from the game events, since either service may be there without the other.
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events(); ui && !m_UiSubscribed)
    {
        m_UiSubscribed = true;
        ui->add_ScriptedCueA(UiEvent024Handler::Bind<&HeroCombatAnimator::OnCueA>(self));
        ui->add_ScriptedCueB(UiEvent025Handler::Bind<&HeroCombatAnimator::OnCueB>(self));
        ui->add_ScriptedCueC(UiEvent026Handler::Bind<&HeroCombatAnimator::OnCueC>(self));
    }
}

void HeroCombatAnimator::OnDisabledHook()
{
    const OrvanEngine::Ref<HeroCombatAnimator> self(this);
    if (IGameEvents* events = ServiceRegistry::get_Events(); events && m_Subscribed)
    {
        // Each removal binds the same method and object as its add in OnEnabledHook; a handler
        // added there needs its line here too.
        events->remove_AttackStarted(GameEvent017Handler::Bind<&HeroCombatAnimator::OnTargetAttack>(self));
        events->remove_PointActionStarted(GameEvent018Handler::Bind<&HeroCombatAnimator::OnPointAttack>(self));
        events->remove_StatusEffectStarted(GameEvent027Handler::Bind<&HeroCombatAnimator::OnAbilityStarted>(self));
        events->remove_StatusEffectExpired(GameEvent028Handler::Bind<&HeroCombatAnimator::OnAbilityTriggered>(self));
        events->remove_EffectTriggered(GameEvent029Handler::Bind<&HeroCombatAnimator::OnCombatAction>(self));
        events->remove_FloorExitStarted(GameEvent003Handler::Bind<&HeroCombatAnimator::OnFloorLeaving>(self));
        events->remove_CharacterDied(GameEvent013Handler::Bind<&HeroCombatAnimator::OnCharacterKilled>(self));
    }
    // Cleared even when the service is gone, or the next enable would take itself for subscribed
    // and hear nothing.
    m_Subscribed = false;
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events(); ui && m_UiSubscribed)
    {
        ui->remove_ScriptedCueA(UiEvent024Handler::Bind<&HeroCombatAnimator::OnCueA>(self));
        ui->remove_ScriptedCueB(UiEvent025Handler::Bind<&HeroCombatAnimator::OnCueB>(self));
        ui->remove_ScriptedCueC(UiEvent026Handler::Bind<&HeroCombatAnimator::OnCueC>(self));
    }
    m_UiSubscribed = false;
}

void RegisterHeroCombatAnimatorClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The quoted names are written by hand beside the member pointers, so renaming a member in the
    // header does not change them. The attackInterval function is not registered and can be set
    // from code alone.
    img.Class<LocomotionClipEntry>("Game.Hud", "LocomotionClipEntry", OrvanEngine::kScriptClassSerializable)
        .Field("kind", &LocomotionClipEntry::kind)
        .Field("clips", &LocomotionClipEntry::clips)
        .Field("speed", &LocomotionClipEntry::speed);
    img.Class<OneShotClipEntry>("Game.Hud", "OneShotClipEntry", OrvanEngine::kScriptClassSerializable)
        .Field("kind", &OneShotClipEntry::kind)
        .Field("clips", &OneShotClipEntry::clips)
        .Field("blendTime", &OneShotClipEntry::blendTime)
        .Field("releaseFraction", &OneShotClipEntry::releaseFraction);
    img.Class<HeroCombatAnimator>("Game.Hud", "HeroCombatAnimator")
        .Base<AnimationPlayer>()
        .Field("locomotion", &HeroCombatAnimator::locomotion)
        .Field("oneShots", &HeroCombatAnimator::oneShots);
}
} // namespace Game::Hud
