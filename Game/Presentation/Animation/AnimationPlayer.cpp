/*
 * Blends legacy animation clips by weight for a character: one looping set, or one action that
 * takes its place for a while. Awake turns the configured clip names into states, held in two
 * parallel lists, and OnEnable renews them and starts the default loop. PlayAction starts an
 * action at once or parks it with a random delay, and Update counts that delay down. Each Update
 * then either times the running action or asks ChooseLoop for a loop, and moves the weights from
 * their snapshot towards their targets. Key 0 stands for no loop or no action.
 */
#include "Game/Presentation/Animation/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
using OrvanEngine::Animation;
using OrvanEngine::AnimationState;
using OrvanEngine::Ref;

constexpr int32_t kWrapLoop = 2;
// Actions stay on their last pose in this mode, which keeps the character posed while Update
// counts the hold time.
constexpr int32_t kWrapClampForever = 8;

Ref<AnimationState> StateOf(const Ref<Animation>& animation, const std::string& name)
{
    // The clip is looked up before the state, so an unknown name gives null here, and callers can
    // pass over an animation that lacks the clip.
    if (animation == nullptr || animation->GetClip(OrvanEngine::MakeString(name)) == nullptr)
        return nullptr;
    return animation->get_Item(OrvanEngine::MakeString(name));
}

// The frame's scaled time, or its unscaled length (the engine's own, which stays
// right at time scale 0 where delta / scale would be 0 / 0).
float PlayerDelta(bool unscaled)
{
    return unscaled ? OrvanEngine::Time::get_unscaledDeltaTime() : OrvanEngine::Time::get_deltaTime();
}

// A speed on unscaled time: divided by the time scale (kept as is at scale 0).
float PlayerSpeed(float speed, bool unscaled)
{
    // The engine plays states on scaled time, so the division cancels the scale: at scale 0.5 a
    // speed of 1 is set to 2 and looks like 1 again.
    const float scale = OrvanEngine::Time::get_timeScale();
    return unscaled && scale > 0.0f ? speed / scale : speed;
}
} // namespace

std::vector<Ref<Animation>> AnimationPlayer::GetAnimations()
{
    std::vector<Ref<Animation>> out;
    for (const Ref<Animation>& a : GetComponentsInChildren<Animation>())
        out.push_back(a);
    return out;
}

// One name can match several animations and adds an entry for each. m_States and m_StateNames are
// read by the same index, so they must grow together.
void AnimationPlayer::Register(const std::string& name, int32_t wrapMode)
{
    for (const Ref<Animation>& a : m_Animations)
    {
        const Ref<AnimationState> state = StateOf(a, name);
        if (state == nullptr)
            continue;
        state->set_wrapMode(wrapMode);
        m_States.push_back(state);
        m_StateNames.push_back(name);
    }
}

void AnimationPlayer::Awake()
{
    m_Animations = GetAnimations();
    if (!m_Animations.empty())
        m_Root = m_Animations[0]->get_transform();
    for (const auto& [key, config] : GetLoopConfigs())
    {
        m_Loops[key] = config.clipNames;
        for (const std::string& name : config.clipNames)
            Register(name, kWrapLoop);
        m_LoopBlendTimes[key] = config.blendTime;
    }
    // Actions are registered after loops, so a clip used by both ends up with the clamping mode.
    for (const auto& [key, config] : GetActionConfigs())
    {
        m_Actions[key] = config.clipNames;
        for (const std::string& name : config.clipNames)
            Register(name, kWrapClampForever);
        m_ActionBlendTimes[key] = config.blendTime;
        m_ActionHoldFactors[key] = config.holdFactor;
        m_ActionMaxDelays[key] = config.maxDelay;
    }
    // Each registered clip gets an entry in both weight maps. SnapshotWeights clears only the
    // targets that exist in the map, so every clip has to be there to be faded out.
    for (const std::string& name : m_StateNames)
        m_FromWeights[name] = m_ToWeights[name] = 0.0f;
    OnInitialized();
}

void AnimationPlayer::OnEnable()
{
    m_CurrentLoop = m_CurrentAction = 0;
    // Comes before the default loop is played, because that loop must go to the animations and
    // states present now, which may differ from those found in Awake.
    RefreshStates();
    for (const Ref<Animation>& a : m_Animations)
        a->set_enabled(true);
    PlayDefaultLoop();
    // m_Subscribed pairs each add with one remove. Without an event service the flag stays false
    // and the next enable tries again.
    if (IGameEvents* events = ServiceRegistry::get_Events(); events && !m_Subscribed)
    {
        events->add_DisabledChanged(GameEvent086Handler::Bind<&AnimationPlayer::OnCharacterStop>(Ref<AnimationPlayer>(this)));
        m_Subscribed = true;
    }
    OnEnabledHook();
}

void AnimationPlayer::OnDisable()
{
    for (const Ref<Animation>& a : m_Animations)
        if (a != nullptr)
            a->set_enabled(false);
    if (IGameEvents* events = ServiceRegistry::get_Events(); events && m_Subscribed)
        events->remove_DisabledChanged(GameEvent086Handler::Bind<&AnimationPlayer::OnCharacterStop>(Ref<AnimationPlayer>(this)));
    m_Subscribed = false;
    OnDisabledHook();
}

void AnimationPlayer::PlayDefaultLoop()
{
    if (m_Loops.empty())
        return;
    const auto loop = m_Loops.find(kDefaultLoop);
    // A table without the default loop starts on no loop; the frame's choice picks one.
    if (loop == m_Loops.end())
    {
        LogWarning("AnimationPlayer: no default loop " + std::to_string(kDefaultLoop) + " on " + OrvanEngine::ToUTF8(get_gameObject()->get_name()));
        return;
    }
    if (loop->second.empty())
        return;
    const std::string& name = loop->second.front();
    for (const Ref<Animation>& a : m_Animations)
    {
        const Ref<AnimationState> state = StateOf(a, name);
        if (state == nullptr)
            break;
        state->set_enabled(true);
        state->set_normalizedTime(0.3f);
        state->set_speed(1.0f);
    }
    m_ToWeights[name] = 1.0f;
    // Progress 1 puts the target weights in place directly, with no blend from an earlier pose.
    ApplyWeights(1.0f);
}

float AnimationPlayer::get_Progress() const
{
    // Avoids a division by zero: a blend time of 0 counts as finished, so the weights jump to
    // their targets and an action's hold begins at once. Otherwise 0.1 s of a 0.4 s blend gives
    // 0.25.
    if (OrvanEngine::Mathf::Approximately(m_BlendTime, 0.0f))
        return 1.0f;
    return std::clamp(m_Elapsed / m_BlendTime, 0.0f, 1.0f);
}

// Takes the weights as they are now, not the former targets, so a switch in mid-blend goes on from
// the visible pose: a clip at 0.4 fades from 0.4. All targets are cleared, so the caller must set
// its new ones afterwards.
void AnimationPlayer::SnapshotWeights()
{
    for (size_t i = 0; i < m_States.size(); ++i)
        m_FromWeights[m_StateNames[i]] = m_States[i]->get_weight();
    for (auto& [name, weight] : m_ToWeights)
        weight = 0.0f;
}

// A straight line between the two maps: from 0.2 to 1 at progress 0.5 gives 0.6. Animations
// sharing a clip name share its weight.
void AnimationPlayer::ApplyWeights(float p)
{
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        const float from = m_FromWeights[m_StateNames[i]], to = m_ToWeights[m_StateNames[i]];
        m_States[i]->set_weight(from + (to - from) * p);
    }
}

// Returns the weight of the first state with that name; -1, which is no valid weight, means the
// clip is not registered.
float AnimationPlayer::WeightOf(const std::string& clip) const
{
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_StateNames[i] == clip)
            return m_States[i]->get_weight();
    return -1.0f;
}

// One missing, inactive or switched-off animation ends the whole update, so the pending delay, the
// blend and the hold time all stand still until every animation is running.
void AnimationPlayer::Update()
{
    for (const Ref<Animation>& a : m_Animations)
    {
        if (a == nullptr || a->get_gameObject() == nullptr)
        {
            LogError("AnimationPlayer: an animation without its object");
            return;
        }
        if (!a->get_gameObject()->get_activeInHierarchy() || !a->get_enabled())
            return;
    }
    const float dt = PlayerDelta(m_UnscaledTime);
    // Handled before the branch below, so an action that comes due takes over in this same frame
    // and no loop is chosen over it.
    if (m_Pending)
    {
        m_Pending->delay -= dt;
        if (m_Pending->delay <= 0.0f)
        {
            // Copied and cleared before the start, since StartAction raises an event whose
            // listener may request another delayed action; clearing afterwards would discard that
            // request.
            const PendingAction p = *m_Pending;
            m_Pending.reset();
            StartAction(p.key, p.force, p.allowInterrupt, p.index, p.holdFactor, p.duration, p.fixedTime);
        }
    }
    if (m_CurrentAction != 0)
    {
        if (OrvanEngine::Mathf::Approximately(get_Progress(), 1.0f))
        {
            // The hold is counted only once the blend has finished. With a duration of 2 s and a
            // factor of 0.5, the action ends on the first frame that finds more than 1 s counted;
            // the next frame chooses a loop.
            if (m_HoldTime > m_ActionDuration * m_ActionHoldFactor)
                m_CurrentAction = 0;
            m_HoldTime += dt;
        }
    }
    else
    {
        int32_t key = kDefaultLoop;
        float speed = 1.0f;
        if (ChooseLoop(key, speed) && key != m_CurrentLoop)
        {
            speed = PlayerSpeed(speed, m_UnscaledTime);
            const auto loop = m_Loops.find(key);
            if (loop == m_Loops.end())
            {
                // Kept on the loop it plays: a later choice of a known key still switches.
                LogWarning("AnimationPlayer: no loop " + std::to_string(key) + " on " + OrvanEngine::ToUTF8(get_gameObject()->get_name()));
            }
            else
            {
                m_CurrentLoop = key;
                // The snapshot clears all targets, so it has to come before the loop sets its own
                // clips to 1 below.
                SnapshotWeights();
                m_BlendTime = m_LoopBlendTimes[key];
                m_Elapsed = 0.0f;
                // Drawn once for the whole loop, so that its clips start at the same normalized
                // point on all animations.
                const float t = DrawLoopStart();
                for (const std::string& name : loop->second)
                    for (const Ref<Animation>& a : m_Animations)
                    {
                        const Ref<AnimationState> state = StateOf(a, name);
                        if (state == nullptr)
                        {
                            LogError("AnimationPlayer: no clip " + name + " on " + OrvanEngine::ToUTF8(a->get_gameObject()->get_name()));
                            continue;
                        }
                        state->set_enabled(true);
                        state->set_normalizedTime(t);
                        state->set_speed(speed);
                        m_ToWeights[name] = 1.0f;
                    }
                loopStarted.Raise(key);
            }
        }
    }
    // Weights are set before the time advances, so the frame that starts a blend still shows the
    // old pose, unless the blend time is 0.
    ApplyWeights(get_Progress());
    m_Elapsed += dt;
    OnUpdated(dt);
}

float AnimationPlayer::DrawLoopStart() { return OrvanEngine::Random::Range(0.0f, 1.0f); }

int32_t AnimationPlayer::DrawClipIndex(int32_t count) { return OrvanEngine::Random::RangeInt(0, count); }

Character* AnimationPlayer::OwnerCharacter() const { return m_Owner == nullptr ? nullptr : m_Owner->get_Character(); }

// False means stay on the current loop, true means play `key`. A forced loop comes first and works
// even without a game model or an owner; a preview comes before the checks on floor and character,
// which it does not need.
bool AnimationPlayer::ChooseLoop(int32_t& key, float& speed)
{
    key = kDefaultLoop;
    speed = 1.0f;
    if (m_ForcedLoop)
    {
        key = *m_ForcedLoop;
        return true;
    }
    IGameModel* game = ServiceRegistry::get_Game();
    // Without a model or an owner there is nothing to choose from: the loop stays.
    if (game == nullptr || m_Owner == nullptr)
        return false;
    if (m_Owner->get_IsPreview())
    {
        key = GetPreviewLoop(0);
        return true;
    }
    Character* c = OwnerCharacter();
    // Without a floor or a character the default loop set above is the choice.
    if (game->get_CurrentFloor() == nullptr || c == nullptr)
        return true;
    // A dead or held character keeps the loop it has.
    if (c->IsDead || c->IsHeld)
        return false;
    if (c->get_IsBusy() && m_CurrentAction != 0)
        return false;
    return SelectLoop(key, speed);
}

bool AnimationPlayer::HasAction(int32_t key) const
{
    const auto it = m_Actions.find(key);
    return it != m_Actions.end() && !it->second.empty();
}

// Gives the natural length of the action's first clip on the first animation, not the duration it
// is played with. Unknown or empty actions and missing clips give 0.
float AnimationPlayer::GetActionLength(int32_t key) const
{
    const auto it = m_Actions.find(key);
    if (it == m_Actions.end() || it->second.empty() || m_Animations.empty())
        return 0.0f;
    const Ref<OrvanEngine::AnimationClip> clip = m_Animations[0]->GetClip(OrvanEngine::MakeString(it->second.front()));
    return clip == nullptr ? 0.0f : clip->get_length();
}

void AnimationPlayer::PlayAction(int32_t key, bool force, float duration, int32_t index, float fixedTime)
{
    // Awake enters a hold factor for each configured action, so a missing one means that the key
    // is unknown.
    const auto hold = m_ActionHoldFactors.find(key);
    if (hold == m_ActionHoldFactors.end())
    {
        LogWarning("AnimationPlayer: no action " + std::to_string(key));
        return;
    }
    if (!std::isfinite(duration))
        duration = 0.0f;
    const float maxDelay = m_ActionMaxDelays[key];
    if (maxDelay > 0.0f)
    {
        // Any action still waiting is replaced. The delay is a random share of the maximum: a draw
        // of 0.25 with a maximum of 2 s waits 0.5 s.
        m_Pending = PendingAction{OrvanEngine::Random::get_value() * maxDelay, key, hold->second, force, true, duration, index, fixedTime};
        return;
    }
    StartAction(key, force, true, index, hold->second, duration, fixedTime);
}

void AnimationPlayer::StartAction(int32_t key, bool force, bool allowInterrupt, int32_t index, float holdFactor, float duration, float fixedTime)
{
    // An action already running is not restarted unless forced, while a different one may replace
    // it if allowInterrupt is set. Without allowInterrupt even force does not get past a running
    // action.
    if (!((force || m_CurrentAction != key) && (allowInterrupt || m_CurrentAction == 0)))
        return;
    const std::vector<std::string>& names = m_Actions[key];
    if (names.empty() || m_Animations.empty())
        return;
    std::string name;
    // -1 asks for a random clip. The clamp keeps the index inside the list whatever DrawClipIndex
    // returns: 0 to 2 for three names.
    if (index == -1)
        name = names[static_cast<size_t>(std::clamp(DrawClipIndex(static_cast<int32_t>(names.size())), 0, static_cast<int32_t>(names.size()) - 1))];
    else if (index >= 0 && index < static_cast<int32_t>(names.size()))
        name = names[static_cast<size_t>(index)];
    else
    {
        LogError("AnimationPlayer: action " + std::to_string(key) + " has no clip " + std::to_string(index));
        return;
    }
    if (m_Animations[0]->GetClip(OrvanEngine::MakeString(name)) == nullptr)
    {
        LogError("AnimationPlayer: no clip " + name + " for action " + std::to_string(key));
        return;
    }
    m_CurrentAction = key;
    // A fixedTime of exactly -1 plays the clip. Other values freeze the pose at that time, and
    // `duration` then serves as the blend time.
    m_BlendTime = fixedTime == -1.0f ? m_ActionBlendTimes[key] : duration;
    m_Elapsed = 0.0f;
    SnapshotWeights();
    m_ToWeights[name] = 1.0f;
    for (const Ref<Animation>& a : m_Animations)
    {
        // Update returns early while any animation is switched off, so the action would otherwise
        // neither blend nor end.
        if (!a->get_enabled())
        {
            LogWarning("AnimationPlayer: enabling a switched-off animation for action " + std::to_string(key));
            a->set_enabled(true);
        }
        const Ref<AnimationState> state = StateOf(a, name);
        if (state == nullptr)
            continue;
        state->set_enabled(true);
        if (fixedTime == -1.0f)
        {
            const float length = a->GetClip(OrvanEngine::MakeString(name))->get_length();
            // The clip is fitted to the duration: a 1 s clip over 2 s runs at 0.5. A duration of 0
            // keeps the natural speed.
            state->set_speed(PlayerSpeed(duration > 0.0f ? length / duration : 1.0f, m_UnscaledTime));
            state->set_time(0.0f);
        }
        else
        {
            state->set_time(fixedTime);
            state->set_speed(0.0f);
        }
    }
    m_HoldTime = 0.0f;
    m_ActionDuration = duration;
    m_ActionHoldFactor = holdFactor;
    // Forgetting the loop lets the same one be chosen and blended in again after the action;
    // Update skips a key equal to the current loop.
    m_CurrentLoop = 0;
    actionStarted.Raise(key);
}

void AnimationPlayer::DisableAllStates()
{
    for (const Ref<AnimationState>& s : m_States)
        s->set_enabled(false);
}

// Rebuilds both lists against the animations found now. Each name is handled once, from its first
// entry, and the inner loop adds a state for each animation that has it.
void AnimationPlayer::RefreshStates()
{
    m_Animations = GetAnimations();
    std::vector<Ref<AnimationState>> states;
    std::vector<std::string> names;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        const std::string& name = m_StateNames[i];
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        const Ref<AnimationState>& old = m_States[i];
        for (const Ref<Animation>& a : m_Animations)
        {
            const Ref<OrvanEngine::String> n = OrvanEngine::MakeString(name);
            // An animation that lacks the clip receives it from the old state, so the name can be
            // resolved on it.
            if (a->GetClip(n) == nullptr && old->get_clip() != nullptr)
                a->AddClip(old->get_clip(), n);
            const Ref<AnimationState> now = a->get_Item(n);
            if (now == nullptr)
                continue;
            states.push_back(now);
            names.push_back(name);
            // The same state needs no copy; a different one takes over the old settings, so that
            // it carries on from there.
            if (now != old)
                CopyStateSettings(old, now);
        }
    }
    // Replaced together, as the two lists must keep matching by index.
    m_States = std::move(states);
    m_StateNames = std::move(names);
}

void AnimationPlayer::SetOwner(const Ref<CharacterView>& owner)
{
    m_Owner = owner;
    OnOwnerSet();
}

void AnimationPlayer::OnCharacterStop(Character* character)
{
    Character* mine = OwnerCharacter();
    // Events about other characters are ignored, and so are those that arrive while this one is
    // not held.
    if (mine != nullptr && character == mine && mine->IsHeld)
        DisableAllStates();
}

void AnimationPlayer::OnCharacterCancel(Character* character)
{
    if (m_Owner != nullptr && m_Owner->get_IsPreview())
        return;
    Character* mine = OwnerCharacter();
    // Only the action is dropped; the weights stay until the next Update chooses a loop and blends
    // away from the present pose.
    if (mine != nullptr && character == mine)
        m_CurrentAction = 0;
}

// Null clips are left out and later ones move up, so with [A, null, B] index 1 in PlayAction means
// B.
std::vector<std::string> AnimationPlayer::GetClipNames(const std::vector<Ref<OrvanEngine::AnimationClip>>& clips)
{
    std::vector<std::string> names;
    for (const Ref<OrvanEngine::AnimationClip>& c : clips)
        if (c != nullptr)
            names.push_back(OrvanEngine::ToUTF8(c->get_name()));
    return names;
}

std::map<int32_t, LoopConfig> AnimationPlayer::BuildLoopConfigs(const std::vector<LoopAnimationEntry>& entries, float blendTime)
{
    std::map<int32_t, LoopConfig> out;
    for (const LoopAnimationEntry& e : entries)
    {
        if (e.clips.empty())
            LogWarning("AnimationPlayer: loop " + std::to_string(e.key) + " has no clips");
        // If a key appears twice, the later entry replaces the earlier one.
        out[e.key] = LoopConfig{GetClipNames(e.clips), blendTime};
    }
    return out;
}

// Blend time and hold factor come from each entry, while the maximum delay is the same for all of
// them.
std::map<int32_t, ActionConfig> AnimationPlayer::BuildActionConfigs(const std::vector<ActionAnimationEntry>& entries, float maxDelay)
{
    std::map<int32_t, ActionConfig> out;
    for (const ActionAnimationEntry& e : entries)
    {
        if (e.clips.empty())
            LogWarning("AnimationPlayer: action " + std::to_string(e.key) + " has no clips");
        out[e.key] = ActionConfig{GetClipNames(e.clips), e.blendTime, e.holdFactor, maxDelay};
    }
    return out;
}

// The pointer refers into the caller's vector and becomes invalid when that vector is changed or
// destroyed.
const LoopAnimationEntry* AnimationPlayer::FindLoopEntry(int32_t key, const std::vector<LoopAnimationEntry>& entries)
{
    for (const LoopAnimationEntry& e : entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

void AnimationPlayer::CopyStateSettings(const Ref<AnimationState>& from, const Ref<AnimationState>& to)
{
    to->set_blendMode(from->get_blendMode());
    to->set_enabled(from->get_enabled());
    to->set_layer(from->get_layer());
    to->set_normalizedSpeed(from->get_normalizedSpeed());
    to->set_normalizedTime(from->get_normalizedTime());
    to->set_speed(from->get_speed());
    to->set_time(from->get_time());
    to->set_weight(from->get_weight());
    to->set_wrapMode(from->get_wrapMode());
}
} // namespace Game
