#pragma once
// State behaviours the game's animator controllers carry: a timed trigger that
// fires once a pass through its state (again after the state restarts), the
// game's behaviour base over it, and the impact timing of a character model.
#include <cstdint>
#include <functional>
#include <memory>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/StateMachineBehaviour.h"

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

// Seconds from a model's attack to its impact.
class ImpactTiming : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kDefault = 0.2f;
    float value = kDefault;
    float get_Value() const { return value; }
};
} // namespace Game
