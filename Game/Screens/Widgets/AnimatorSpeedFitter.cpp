/*
 * Sets an animator's speed on entering a state so that its clip fills a duration taken from the
 * game. OnStateEnter works out the clip's own length, SpeedFor turns the timing kind and
 * multiplier into a duration, and FittedSpeed divides one by the other. When no usable duration
 * comes out, the speed is 1 and the reason is logged once. A count of entries lets OnStateExit
 * restore the speed only when no entry is still open.
 */
#include "Game/Screens/Widgets/AnimatorSpeedFitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/MainScreen/UiTimingConfig.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Screens/Widgets/AnimatorSpeedFitterRules.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"

namespace Game
{
namespace
{
constexpr const char* kLogPrefix = "Animator speed fitter: ";

// Used for log lines only: the view's character name when there is one, else the name of the
// animator's object.
std::string OwnerName(const OrvanEngine::Ref<OrvanEngine::Animator>& animator, const OrvanEngine::Ref<CharacterView>& view)
{
    if (view && !view->get_CharacterName().empty())
        return view->get_CharacterName();
    return animator ? animator->get_gameObject()->get_name()->ToUTF8() : std::string("none");
}

std::string Fixed(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

// The state service's flag that picks the second of a screen timing's pair.
bool StateFlag()
{
    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    return state && state->IsBlocked();
}
} // namespace

bool AnimatorSpeedFitter::IsKnownKind(int32_t kind) { return IsFitterTimingKind(kind); }

// Both flags are written before the switch, so they are valid on every return. A known, sourced
// kind can still give 0 when its settings are absent, and SpeedFor reports that case apart from
// the other two.
float AnimatorSpeedFitter::KindDuration(int32_t kind, Character* character, bool& known, bool& sourced)
{
    known = IsKnownKind(kind);
    sourced = true;
    const bool tuned = static_cast<bool>(TuningConfig::Settings());
    const OrvanEngine::Ref<UiTimingConfig> timing = UiTimingConfig::get_Instance();
    switch (kind)
    {
    case 1:
    case 2:
        // Returning 0 with `sourced` false makes the caller play the state at speed 1 and blame
        // the missing character, not the timing.
        if (!character)
        {
            sourced = false;
            return 0.0f;
        }
        return character->GetAttackInterval();
    // The n-th float setting of a section, counted in declaration order.
    case 5:
        return tuned ? TuningConfig::get_CharacterSection().value8 : 0.0f;
    case 7:
        return tuned ? TuningConfig::get_CameraSection().value2 : 0.0f;
    case 17:
        return tuned ? TuningConfig::get_CombatSection().value1 : 0.0f;
    case 18:
        return tuned ? TuningConfig::get_CombatSection().value10 : 0.0f;
    case 19:
        return timing ? UiTimingConfig::Duration(StateFlag() ? timing->PoseSecondsB : timing->PoseSecondsA, 1.0f) : 0.0f;
    case 20:
        return timing ? UiTimingConfig::Duration(StateFlag() ? timing->TurnSecondsB : timing->TurnSecondsA, 1.0f) : 0.0f;
    default:
        return 0.0f;
    }
}

float AnimatorSpeedFitter::FittedSpeed(float length, float duration)
{
    // Tested before the division, so a zero, negative or non-finite duration never reaches the
    // clamp.
    if (!std::isfinite(duration) || !std::isfinite(length) || OrvanEngine::Mathf::Approximately(duration, 0.0f) || duration < 0.0f)
        return 1.0f;
    // A 1.2 s clip fitted to 0.8 s gives 1.5. A 2 s clip fitted to 0.1 s would need 20, is held at
    // 10 and so takes 0.2 s.
    return std::clamp(length / duration, kMinSpeed, kMaxSpeed);
}

Character* AnimatorSpeedFitter::SourceCharacter(const OrvanEngine::Ref<OrvanEngine::Animator>& animator)
{
    // A failed look-up is remembered too, so a view added to the object later is not found by
    // itself; one given through set_CharacterSource is still used.
    if (!m_Source && !m_LookedForSource && animator)
    {
        // Asked once: a steady fight looks nothing up at its blows.
        m_LookedForSource = true;
        m_Source = animator->get_gameObject()->GetComponent<CharacterView>();
    }
    return m_Source ? m_Source->get_Character() : nullptr;
}

float AnimatorSpeedFitter::SpeedFor(float length, Character* character, const std::string& owner)
{
    bool known = false, sourced = true;
    const float duration = KindDuration(timingKind, character, known, sourced) * multiplier;
    // Kept with the multiplier applied, because OnStateEnter reads it for its log line after this
    // call.
    m_LastDuration = duration;
    if (!known && !m_ToldKind)
    {
        m_ToldKind = true;
        LogError(std::string(kLogPrefix) + "no timing of kind " + std::to_string(timingKind) + " on " + owner);
    }
    // The same test on the duration as in FittedSpeed, so the warning below matches the cases
    // where a bad duration leads to speed 1.
    const bool fitted = std::isfinite(duration) && duration > 0.0f && !OrvanEngine::Mathf::Approximately(duration, 0.0f);
    // An unknown kind gets only the error above, and a missing character is never also reported as
    // a missing duration.
    if (!sourced && !m_ToldNoSource)
    {
        m_ToldNoSource = true;
        LogWarning(std::string(kLogPrefix) + "no character source for kind " + std::to_string(timingKind) + " on " + owner + "; the state plays at its own length");
    }
    else if (known && sourced && !fitted && !m_ToldNoDuration)
    {
        m_ToldNoDuration = true;
        LogWarning(std::string(kLogPrefix) + "kind " + std::to_string(timingKind) + " gives no duration on " + owner + "; the state plays at its own length");
    }
    return FittedSpeed(length, duration);
}

void AnimatorSpeedFitter::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    if (!animator)
        return;
    // Other kinds skip the look-up. Their log lines then use the object's name unless a source was
    // set by hand.
    Character* character = (timingKind == 1 || timingKind == 2) ? SourceCharacter(animator) : nullptr;
    const std::string owner = OwnerName(animator, m_Source);
    // The state's length is told at the animator's present speed, which an entry before the last
    // one's exit still holds: the clip's own length is that times the speed.
    const float current = animator->get_speed();
    // A state told as 0.5 s at speed 2 has a 1 s clip. Without this, a re-entry would fit a length
    // already shortened by the previous fit. At speed 0 or a non-finite speed the told length is
    // used as it is.
    const float length = current > 0.0f && std::isfinite(current) ? state.get_length() * current : state.get_length();
    const float speed = SpeedFor(length, character, owner);
    animator->set_speed(speed);
    // One per entry, to be matched by one exit: two overlapping entries count to 2, the first exit
    // leaves 1 and keeps the speed, the second reaches 0 and resets it.
    ++m_Entered;
    // Told only while the fight is watched: a line costs some forty allocations, and this runs at every blow.
    if (std::isfinite(m_LastDuration) && m_LastDuration > 0.0f && WatchFightCommand::IsWatching())
        Log(std::string(kLogPrefix) + owner + " plays a state of " + Fixed(length) + " s in " + Fixed(m_LastDuration) + " s at speed " +
            Fixed(speed));
}

void AnimatorSpeedFitter::OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo, int32_t)
{
    if (!animator)
        return;
    // A state entered again before the last one's exit (a blow into the next) keeps the new fit:
    // only the exit of the last one playing sets the speed back.
    m_Entered = m_Entered > 0 ? m_Entered - 1 : 0;
    if (m_Entered == 0)
        animator->set_speed(1.0f);
}

void RegisterAnimatorSpeedFitterClass(OrvanEngine::ScriptImageBuilder& img)
{
    // The character source is not among the registered fields, so it comes from
    // set_CharacterSource or from the look-up on the animator's object.
    img.Class<AnimatorSpeedFitter>("Game", "AnimatorSpeedFitter")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Field("timingKind", &AnimatorSpeedFitter::timingKind)
        .Field("multiplier", &AnimatorSpeedFitter::multiplier)
        .Method("OnStateEnter", &AnimatorSpeedFitter::OnStateEnter)
        .Method("OnStateExit", &AnimatorSpeedFitter::OnStateExit);
}
} // namespace Game
