#pragma once
// A small state machine over SequenceStep objects. A transition runs as a
// coroutine on the host behaviour: after its delay (counted in fixed steps,
// one per frame) the begin callback, the old step's exit, the switch, the new
// step's enter and the end callback; exit and enter routines are waited for.
// Asking for a transition while one runs logs an error and cancels it.
#include <cstdint>
#include <functional>
#include <memory>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class SequenceStep
{
public:
    using Action = std::function<void()>;
    using UpdateAction = std::function<void(float)>;
    using RoutineFactory = std::function<OrvanEngine::Enumerator()>;

    SequenceStep(std::shared_ptr<void> tag, int32_t id) : m_Tag(std::move(tag)), m_Id(id) {}
    SequenceStep(Action enter, UpdateAction update, Action exit, std::shared_ptr<void> tag, int32_t id)
        : m_Enter(std::move(enter)), m_Update(std::move(update)), m_Exit(std::move(exit)), m_Tag(std::move(tag)), m_Id(id)
    {
    }
    SequenceStep(UpdateAction update, std::shared_ptr<void> tag, int32_t id) : m_Update(std::move(update)), m_Tag(std::move(tag)), m_Id(id) {}
    virtual ~SequenceStep() = default;

    const Action& get_EnterAction() const { return m_Enter; }
    const UpdateAction& get_UpdateAction() const { return m_Update; }
    const Action& get_ExitAction() const { return m_Exit; }
    const std::shared_ptr<void>& get_Tag() const { return m_Tag; }
    int32_t get_Id() const { return m_Id; }
    // Used only when the step has no enter (exit) action.
    const RoutineFactory& get_EnterRoutine() const { return m_EnterRoutine; }
    const RoutineFactory& get_ExitRoutine() const { return m_ExitRoutine; }

    void set_EnterAction(Action a) { m_Enter = std::move(a); }
    void set_UpdateAction(UpdateAction a) { m_Update = std::move(a); }
    void set_ExitAction(Action a) { m_Exit = std::move(a); }
    void set_EnterRoutine(RoutineFactory r) { m_EnterRoutine = std::move(r); }
    void set_ExitRoutine(RoutineFactory r) { m_ExitRoutine = std::move(r); }

private:
    Action m_Enter;
    UpdateAction m_Update;
    Action m_Exit;
    std::shared_ptr<void> m_Tag;
    int32_t m_Id = 0;
    RoutineFactory m_EnterRoutine;
    RoutineFactory m_ExitRoutine;
};
using SequenceStepRef = std::shared_ptr<SequenceStep>;

class StepSequencer : public std::enable_shared_from_this<StepSequencer>
{
public:
    static constexpr const char* kBusyMessage = "A step transition was asked for while another one was running; the earlier one is cancelled";

    explicit StepSequencer(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host) : m_Host(std::move(host)) {}

    void set_OnBegin(std::function<void()> a) { m_OnBegin = std::move(a); }
    void set_OnEnd(std::function<void()> a) { m_OnEnd = std::move(a); }
    const SequenceStepRef& get_Current() const { return m_Current; }
    const SequenceStepRef& get_Previous() const { return m_Previous; }
    const SequenceStepRef& get_Target() const { return m_Target; }
    const SequenceStepRef& get_Global() const { return m_Global; }
    void set_Global(SequenceStepRef step) { m_Global = std::move(step); }
    bool IsCurrent(const SequenceStepRef& step) const { return step && step == m_Current; }
    bool get_IsTransitioning() const { return !m_Running.IsNullReference(); }

    // The steps are forgotten; a running transition and the callbacks stay.
    void Reset();
    // The global step's update, then the current step's.
    void Update(float elapsed);
    // The sequencer must be held by a shared pointer (the routine keeps it).
    void TransitionTo(SequenceStepRef step, float delay);

private:
    static OrvanEngine::Enumerator TransitionRoutine(std::shared_ptr<StepSequencer> self, SequenceStepRef step, float delay);

    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_Host;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Running;
    SequenceStepRef m_Current;
    SequenceStepRef m_Previous;
    SequenceStepRef m_Global;
    SequenceStepRef m_Target;
    std::function<void()> m_OnBegin;
    std::function<void()> m_OnEnd;
};
} // namespace Game
