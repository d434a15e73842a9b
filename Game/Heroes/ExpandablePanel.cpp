/*
 * Opens and closes a panel by driving the preferred height of its Target, at once or through an
 * eased coroutine. Open, Close and Switch first stop any running animation, so only one routine
 * writes the height. Run and Finished keep m_Running and m_Animating in step with that routine.
 */
#include "Game/Heroes/ExpandablePanel.h"

#include <string>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
void PanelCall(const ExpandablePanel::Callback& callback)
{
    if (callback)
        callback();
}
} // namespace

// An exact comparison works because closing ends by setting 0 itself, not an eased value near it.
bool ExpandablePanel::get_IsClosed() const { return get_Value() == 0.0f; }

float ExpandablePanel::get_Value() const { return Deref(Target.Get()).get_preferredHeight(); }

void ExpandablePanel::SetValue(float value) { Deref(Target.Get()).set_preferredHeight(value); }

// The stopped routine gets no further step, so a close callback it had not yet reached is never
// called.
void ExpandablePanel::StopRunning()
{
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Running);
    m_Animating = false;
}

void ExpandablePanel::Run(OrvanEngine::Enumerator routine)
{
    // Set before Start, because a routine that ends in its first step calls Finished inside that
    // call; setting it afterwards would leave the panel marked as animating.
    m_Animating = true;
    CoroutineHelper::Handle handle = CoroutineHelper::Start(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), routine);
    // A routine done within its first step leaves nothing to stop.
    m_Running = m_Animating ? handle : nullptr;
}

void ExpandablePanel::Finished()
{
    m_Running = nullptr;
    m_Animating = false;
}

// The engine ends a disabled behaviour's coroutines: nothing is running any more.
void ExpandablePanel::OnDisable() { Finished(); }

bool ExpandablePanel::ActiveOrWarn()
{
    if (get_gameObject()->get_activeInHierarchy())
        return true;
    LogWarning(std::string(kInactiveWarning) + get_gameObject()->get_name()->ToUTF8());
    return false;
}

void ExpandablePanel::Open(Callback onOpened, bool instant, float openValue)
{
    StopRunning();
    if (instant)
    {
        // The callback runs before the height changes, as in OpenRoutine, so content can be
        // prepared first. Close does the reverse.
        PanelCall(onOpened);
        SetValue(openValue);
        return;
    }
    // On an inactive panel only the warning happens: no callback, no height change.
    if (ActiveOrWarn())
        Run(OpenRoutine(std::move(onOpened), openValue));
}

void ExpandablePanel::Close(Callback onClosed, bool instant)
{
    StopRunning();
    if (instant)
    {
        SetValue(0.0f);
        PanelCall(onClosed);
        return;
    }
    if (ActiveOrWarn())
        Run(CloseRoutine(std::move(onClosed)));
}

void ExpandablePanel::Switch(Callback onClosed, Callback onOpened, bool instant, float openValue)
{
    StopRunning();
    // Even an instant switch needs the panel active: it runs as a routine.
    if (ActiveOrWarn())
        Run(SwitchRoutine(std::move(onClosed), std::move(onOpened), instant, openValue));
}

OrvanEngine::Enumerator ExpandablePanel::AnimateRoutine(int32_t easing, float duration, float to)
{
    m_Timer.Restart(duration);
    // Read once, so an interrupted animation continues from its present height. From 100 to 300,
    // an eased value of 0.5 gives 200.
    const float from = get_Value();
    const float delta = to - from;
    for (;;)
    {
        // A duration of 0 or less counts as done at once.
        if (m_Timer.get_IsFinished() || m_Timer.get_Remaining() <= 0.0f)
        {
            // Sets the exact target, whatever the easing last returned.
            SetValue(to);
            co_return;
        }
        SetValue(from + Easing::Evaluate(easing, m_Timer.get_Progress()) * delta);
        m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
        co_yield nullptr;
    }
}

OrvanEngine::Enumerator ExpandablePanel::OpenRoutine(Callback onOpened, float openValue)
{
    PanelCall(onOpened);
    OrvanEngine::Enumerator step = AnimateRoutine(kOpenEasing, OpenDuration, openValue);
    // The inner routine is stepped by hand, so the one handle in m_Running stops both.
    while (step->MoveNext())
        co_yield nullptr;
    Finished();
}

OrvanEngine::Enumerator ExpandablePanel::CloseRoutine(Callback onClosed)
{
    OrvanEngine::Enumerator step = AnimateRoutine(kCloseEasing, CloseDuration, 0.0f);
    while (step->MoveNext())
        co_yield nullptr;
    // Comes before the callback, so an animation the callback starts does not have its state
    // cleared here.
    Finished();
    PanelCall(onClosed);
}

OrvanEngine::Enumerator ExpandablePanel::SwitchRoutine(Callback onClosed, Callback onOpened, bool instant, float openValue)
{
    if (instant)
    {
        SetValue(0.0f);
        PanelCall(onClosed);
        PanelCall(onOpened);
        SetValue(openValue);
        Finished();
        co_return;
    }
    {
        OrvanEngine::Enumerator step = AnimateRoutine(kCloseEasing, CloseDuration, 0.0f);
        while (step->MoveNext())
            co_yield nullptr;
    }
    // Both callbacks run at height 0, where content can be swapped unseen.
    PanelCall(onClosed);
    PanelCall(onOpened);
    {
        OrvanEngine::Enumerator step = AnimateRoutine(kOpenEasing, OpenDuration, openValue);
        while (step->MoveNext())
            co_yield nullptr;
    }
    Finished();
}
} // namespace Game
