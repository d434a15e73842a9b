/*
 * Runs the game's reactions as an animator enters, updates and leaves its states. Timed reactions
 * go through GameStateBehaviour: Init builds one trigger, UpdateTrigger feeds it the state's
 * normalized time, and the trigger calls OnTrigger. The sound, shake, effect and random integer
 * reactions act directly in OnStateEnter. All timed triggers share one current id, and a trigger
 * whose id differs ignores its updates.
 */
#include "Game/Presentation/Animation/StateBehaviours.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/Effects/ParticleEffect.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
int32_t& CurrentTriggerId()
{
    // Local to the function, so it is initialised at first use, whichever caller comes first.
    static int32_t id = 0;
    return id;
}
} // namespace

void TimedStateTrigger::SetCurrent(int32_t id) { CurrentTriggerId() = id; }
int32_t TimedStateTrigger::GetCurrent() { return CurrentTriggerId(); }

void TimedStateTrigger::Update(float t)
{
    if (!IsCurrent())
        return;
    // Re-arming comes before Fire, so a restart that lands past the trigger time still fires in
    // this call. With a trigger time of 0.5, updates at 0.3, 0.6 and 0.8 fire once, at 0.6; a
    // following 0.1 re-arms it. Times that keep growing past 1 do not.
    if (t < m_Last)
        m_Fired = false;
    Fire(t);
    m_Last = t;
}

void TimedStateTrigger::Fire(float t)
{
    if (m_Fired || t < m_Time)
        return;
    // Set before the callback runs, so a callback that leads back into Fire cannot fire a second
    // time.
    m_Fired = true;
    if (m_Callback)
        m_Callback(m_Time);
}

// Re-arms as Update does but neither fires nor moves m_Last, so the next Update still compares
// against the old time.
void TimedStateTrigger::Rewind(float t)
{
    if (t < m_Last)
        m_Fired = false;
}

void GameStateBehaviour::Init(IAnimatedTarget* target, int32_t id)
{
    // Behaviours call Init at every entry, and only the first call counts: a later target or id is
    // ignored here, and a changed triggerTime no longer reaches the trigger.
    if (m_Initialised)
        return;
    m_Initialised = true;
    // The callback holds a bare this, which is valid because the behaviour owns the trigger.
    m_Trigger = std::make_unique<TimedStateTrigger>([this](float time) { OnTrigger(time); }, id, triggerTime);
    m_Target = target;
}

void GameStateBehaviour::UpdateTrigger(const OrvanEngine::AnimatorStateInfo& state)
{
    if (m_Trigger)
        m_Trigger->Update(state.get_normalizedTime());
}
} // namespace Game

namespace Game
{
namespace
{
// The flag belongs to the calling behaviour, so each instance warns for itself. EffectOnState
// passes one flag for several messages, and only the first of them is logged.
void WarnOnce(bool& warned, const std::string& text)
{
    if (warned)
        return;
    warned = true;
    LogWarning(text);
}

std::string BehaviourNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}
} // namespace

void SoundOnStateEnter::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo, int32_t)
{
    // The cast gives null both for a missing service and for one of another type, so the two cases
    // share the warning.
    Hud::IGameAudio* audio = dynamic_cast<Hud::IGameAudio*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Audio).Get());
    if (!audio)
        return WarnOnce(m_Warned, "Animation: no audio controller; the state's sound is dropped");
    const Hud::PlayParams params = Hud::PlayParams().Delay(delay, delay);
    if (group != 0)
    {
        if (sound != 0)
            LogWarning("Animation: a state's sound names group " + std::to_string(group) + " and sound " + std::to_string(sound) + "; the group plays");
        audio->PlayFromGroup(group, params);
    }
    else if (sound != 0)
        audio->PlayById(sound, params);
}

void CameraShakeOnState::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo, int32_t)
{
    const auto* views = dynamic_cast<SceneViewManager*>(Ui::ServiceRegistry::GetObject(Ui::UiService::SceneViews).Get());
    const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    if (!camera)
        return WarnOnce(m_Warned, "Animation: no scene camera; the state's shake is dropped");
    camera->Shake(amplitude, decay);
}

bool InputLockAppliesTo(OrvanEngine::GameObject* look)
{
    if (!CharacterAnimationDriver::DressesACharacter(look))
        return true;
    return CharacterAnimationDriver::IsActiveHerosLook(look);
}

void InputLockOnState::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    // The first entry binds the trigger to whichever id is current at that moment; on later
    // entries Init returns at once.
    Init(get_Target(), TimedStateTrigger::GetCurrent());
    // Asked once a pass: the hero a look is dressed for does not change within its state.
    m_ForPlayer = InputLockAppliesTo(animator ? animator->get_gameObject().Get() : nullptr);
    // Must follow the m_ForPlayer assignment, because a trigger time already reached, such as the
    // default 0, calls OnTrigger from here.
    UpdateTrigger(state);
}

void InputLockOnState::OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    // Runs before the countdown, so the frame that fires also adds its own delta. With a hold of
    // 0.1 s and frames of 0.04 s, the elapsed time goes 0.04, 0.08, 0.12 and the third frame
    // releases. From then on it stays at or above the hold, which keeps Release from running
    // again.
    UpdateTrigger(state);
    if (m_Elapsed < releaseAfter)
    {
        m_Elapsed += OrvanEngine::Time::get_unscaledDeltaTime();
        if (m_Elapsed >= releaseAfter)
            Release();
    }
}

void InputLockOnState::OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo, int32_t)
{
    // A state shorter than the hold lets go as it ends; one released already stays so.
    if (m_Elapsed < releaseAfter)
        Release();
    // Back to the value that means no lock is pending, until the trigger fires again.
    m_Elapsed = std::numeric_limits<float>::max();
}

void InputLockOnState::OnTrigger(float)
{
    // This return and the one for missing input come before m_Elapsed is zeroed, so no countdown
    // starts for a lock that was not taken.
    if (!m_ForPlayer)
        return;
    const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input();
    if (!input)
        return WarnOnce(m_Warned, "Animation: no gameplay input; the state's lock is dropped");
    m_Elapsed = 0.0f;
    input->LockForAnimation(lockValue);
    Log("Animation: gameplay input locked at " + BehaviourNumber(lockValue) + " for " + BehaviourNumber(releaseAfter) + " s from frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

void InputLockOnState::Release()
{
    if (const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input())
    {
        input->ReleaseAnimationLock();
        Log("Animation: gameplay input released after " + BehaviourNumber(m_Elapsed) + " s");
    }
}

void EffectOnState::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo, int32_t)
{
    EffectsManager* effects = EffectsManager::Current();
    const OrvanEngine::Ref<OrvanEngine::Transform> at = animator ? animator->get_transform() : OrvanEngine::Ref<OrvanEngine::Transform>();
    if (!effects || !at)
        return WarnOnce(m_Warned, "Animation: no effects manager; the state's effect is dropped");
    // When attached, the offset is unused and p serves only the log, since the effect is given the
    // transform itself.
    const OrvanEngine::Vector3 p = attach ? at->get_position() : at->get_position() + offset;
    if (popup && popup->Length() > 0)
    {
        // A loaded prefab is kept, so a later change of the path has no effect; a failed load
        // leaves it null and is tried again at the next entry.
        if (!m_PopupPrefab)
            m_PopupPrefab = ResourceUtil::LoadRaw<OrvanEngine::GameObject>(popup->ToUTF8());
        if (!m_PopupPrefab)
            return WarnOnce(m_Warned, "Animation: no popup prefab at " + popup->ToUTF8() + "; the state's popup is dropped");
        const OrvanEngine::Ref<ScenePopup> shown = attach ? effects->PlayPopupOn(at, m_PopupPrefab) : effects->PlayPopupAt(m_PopupPrefab, p.x, p.y, p.z);
        if (shown)
            Log("Animation: popup " + popup->ToUTF8() + (attach ? " on " : " at ") + BehaviourNumber(p.x) + " " + BehaviourNumber(p.y) + " " + BehaviourNumber(p.z));
        return;
    }
    const OrvanEngine::Ref<ParticleEffect> played =
        attach ? effects->PlayOn(at, effect, nullptr, 0, -1.0f, 1.0f, 1.0f) : effects->PlayAt(effect, 0, nullptr, p.x, p.y, p.z);
    if (played)
        Log("Animation: effect " + std::to_string(effect) + (attach ? " on " : " at ") + BehaviourNumber(p.x) + " " + BehaviourNumber(p.y) + " " +
            BehaviourNumber(p.z));
    else
        WarnOnce(m_Warned, "Animation: effect " + std::to_string(effect) + " did not play");
}
void RandomIntParameter::Fill()
{
    m_Filled = true;
    // The sequence is the same for every behaviour, and the game's draws go on as if it were not made.
    const OrvanEngine::Random::State kept = OrvanEngine::Random::get_state();
    OrvanEngine::Random::InitState(kSeed);
    // The upper end is exclusive: a bound of 3 gives 0, 1 or 2. A bound of zero or less has no
    // range to draw from, so every value is 0.
    for (int32_t& value : m_Values)
        value = upperBound > 0 ? OrvanEngine::Random::RangeInt(0, upperBound) : 0;
    // Must come after the last draw, or the seeded sequence would leak into the game's own random
    // numbers.
    OrvanEngine::Random::set_state(kept);
    m_Hash = OrvanEngine::Animator::StringToHash(parameterName ? parameterName : OrvanEngine::String::New(""));
    m_Next = 0;
}

int32_t RandomIntParameter::Next()
{
    // The bound and the parameter name are read only in this first fill; changing either
    // afterwards does not alter the values or the hash.
    if (!m_Filled)
        Fill();
    const int32_t value = m_Values[m_Next];
    m_Next = (m_Next + 1) % kCount;
    return value;
}

void RandomIntParameter::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo, int32_t)
{
    if (!animator)
        return;
    // Taken before Next moves the index on, so the log can count from one: index 31 is reported as
    // value 32 of 32, and the index then wraps to 0.
    const int32_t draw = m_Next;
    // Must run before SetInteger, because the first call also fills m_Hash.
    const int32_t value = Next();
    animator->SetInteger(m_Hash, value);
    // Told only while the fight is watched, as the fighters' states are.
    if (!WatchFightCommand::IsWatching())
        return;
    const OrvanEngine::Ref<CharacterAnimationDriver> driver = animator->get_gameObject()->GetComponent<CharacterAnimationDriver>();
    // Prefers the driver's name and falls back to the object's when there is no driver or its name
    // is empty.
    const std::string who = driver && !driver->GetName().empty() ? driver->GetName() : animator->get_gameObject()->get_name()->ToUTF8();
    Log(std::string(CharacterAnimationDriver::kLogPrefix) + who + " sets " + (parameterName ? parameterName->ToUTF8() : std::string()) + " to " + std::to_string(value) +
        " (value " + std::to_string(draw + 1) + " of " + std::to_string(kCount) + ")");
}
} // namespace Game
