#pragma once
// State behaviours the game's animator controllers carry: a timed trigger that
// fires once a pass through its state (again after the state restarts), the
// game's behaviour base over it, the four reactions an animation author sets in
// the controller's data (a sound, a camera shake, a short lock of gameplay input,
// an effect at the animated object), and the impact timing of a character model.
// A reaction whose service is missing warns once and does nothing.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/StateMachineBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class TimedStateTrigger
{
public:
    using Callback = std::function<void(float)>;
    TimedStateTrigger(Callback callback, int32_t id, float time) : m_Callback(std::move(callback)), m_Time(time), m_Id(id) {}
    // Only triggers of the current id fire (0 at first).
    static void SetCurrent(int32_t id);
    static int32_t GetCurrent();
    bool IsCurrent() const { return m_Id == GetCurrent(); }
    // A time below the last one is a new pass: the trigger may fire again.
    void Update(float t);
    void Fire(float t);
    void Rewind(float t);
    bool get_Fired() const { return m_Fired; }
    int32_t get_Id() const { return m_Id; }
    float get_Time() const { return m_Time; }

private:
    Callback m_Callback;
    float m_Time;
    float m_Last = 0.0f;
    bool m_Fired = false;
    int32_t m_Id;
};

// The target a behaviour acts on (a character view or an effect's object).
class IAnimatedTarget
{
public:
    virtual ~IAnimatedTarget() = default;
};

class GameStateBehaviour : public OrvanEngine::StateMachineBehaviour
{
public:
    float triggerTime = 0.0f;

    // Once: the trigger calling OnTrigger at triggerTime, and the target.
    void Init(IAnimatedTarget* target, int32_t id);
    IAnimatedTarget* get_Target() const { return m_Target; }
    void set_Target(IAnimatedTarget* target) { m_Target = target; }
    void UpdateTrigger(const OrvanEngine::AnimatorStateInfo& state);
    bool get_Initialised() const { return m_Initialised; }

protected:
    virtual void OnTrigger(float time) { (void)time; }

private:
    std::unique_ptr<TimedStateTrigger> m_Trigger;
    bool m_Initialised = false;
    IAnimatedTarget* m_Target = nullptr;
};

// On entering its state: a sound of the group (a warning when a sound is named as well), else the sound.
class SoundOnStateEnter : public GameStateBehaviour
{
public:
    int32_t group = 0;
    int32_t sound = 0;
    float delay = 0.0f;
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);

private:
    bool m_Warned = false;
};

// On entering its state: the scene camera shakes (not while a menu is open).
class CameraShakeOnState : public GameStateBehaviour
{
public:
    float amplitude = 0.0f;
    float decay = 0.0f;
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);

private:
    bool m_Warned = false;
};

// At its trigger time gameplay input is locked; it is released `releaseAfter` seconds of
// unscaled time later, or when the state ends first. On a fight character's animator only
// the player's active hero locks.
class InputLockOnState : public GameStateBehaviour
{
public:
    float lockValue = 1.0f;
    float releaseAfter = 0.1f;
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    float get_Elapsed() const { return m_Elapsed; }

protected:
    void OnTrigger(float time) override;

private:
    void Release();
    // The largest float until the trigger fires: nothing is released before it.
    float m_Elapsed = std::numeric_limits<float>::max();
    bool m_Warned = false;
    bool m_ForPlayer = true;
};

// The player's input answers the player's own hero: a look dressed for another fight
// character (an enemy, a companion) sharing the controller locks nothing; a look no fight
// character wears (a sample's) locks.
bool InputLockAppliesTo(OrvanEngine::GameObject* look);

// On entering its state: the effect kind plays following the animated object, or at its
// place plus the offset. With a popup (a prefab's resource path) the scene popup of that
// prefab plays the same way instead, from the effects manager's popup pool.
class EffectOnState : public GameStateBehaviour
{
public:
    int32_t effect = 0;
    OrvanEngine::Vector3 offset{};
    bool attach = false;
    OrvanEngine::Ref<OrvanEngine::String> popup;
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);

private:
    bool m_Warned = false;
    // The popup's prefab, loaded at the first play.
    OrvanEngine::Ref<OrvanEngine::GameObject> m_PopupPrefab;
};

// On entering its state: the animator's integer parameter takes the next of 32 values in
// [0, upperBound), drawn once from seed 42 with the game's own random state put back after,
// so every behaviour of one bound plays the same values and the 33rd entry repeats the first.
class RandomIntParameter : public OrvanEngine::StateMachineBehaviour
{
public:
    static constexpr int32_t kCount = 32;
    static constexpr int32_t kSeed = 42;
    OrvanEngine::Ref<OrvanEngine::String> parameterName;
    int32_t upperBound = 0;

    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    // The next value of the sequence (filled at the first ask).
    int32_t Next();
    int32_t get_NextIndex() const { return m_Next; }

private:
    void Fill();
    bool m_Filled = false;
    int32_t m_Values[kCount] = {};
    int32_t m_Hash = 0;
    int32_t m_Next = 0;
};

// Seconds from a model's attack to its impact.
class ImpactTiming : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kDefault = 0.2f;
    float value = kDefault;
    float get_Value() const { return value; }
};
} // namespace Game
