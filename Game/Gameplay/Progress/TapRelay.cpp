/*
 * Turns the raw pointer state into element events for the first live target. Process looks the
 * target up afresh on each call, so when one element dies the next in the list takes over. A press
 * and a release seen in the same call are both handled, press first.
 */
#include "Game/Gameplay/Progress/TapRelay.h"

#include "Game/Base/Errors.h"

namespace Game
{
void TapRelay::FindLiveTargets(std::shared_ptr<TapTarget>& first, int32_t& count) const
{
    first.reset();
    count = 0;
    for (const std::shared_ptr<TapTarget>& t : Targets)
        if (t && t->Rect && t->Rect->IsAlive())
        {
            if (!first)
                first = t;
            ++count;
        }
}

bool TapRelay::IsPressStarted(ITapInput& input) { return input.MouseButtonDown() || (input.TouchCount() > 0 && input.TouchPhase() == 0); }

// A cancelled touch (phase 4) is not a release, so it sends neither Up nor Submit.
bool TapRelay::IsReleased(ITapInput& input) { return input.MouseButtonUp() || (input.TouchCount() > 0 && input.TouchPhase() == 3); }

void TapRelay::Process()
{
    std::shared_ptr<TapTarget> target;
    int32_t count = 0;
    FindLiveTargets(target, count);
    if (!target)
        return;
    ITapInput& input = Deref(m_Input.get());
    if (IsPressStarted(input))
        Press(*target);
    if (IsReleased(input))
        Release(*target);
}

void TapRelay::Press(TapTarget& target)
{
    ITapInput& input = Deref(m_Input.get());
    if (!target.Rect->Contains(input.PointerPosition()))
        return;
    // The controller is on for the events and back as it was after them.
    const bool enabled = input.get_InputEnabled();
    input.set_InputEnabled(true);
    target.Rect->Send(TapEvent::Enter);
    target.Rect->Send(TapEvent::Down);
    input.set_InputEnabled(enabled);
}

void TapRelay::Release(TapTarget& target)
{
    // Up is sent wherever the pointer is; only Submit requires it to be inside.
    target.Rect->Send(TapEvent::Up);
    if (target.Done)
        return;
    if (target.Rect->Contains(Deref(m_Input.get()).PointerPosition()))
    {
        // Set before Submit, so handlers already see it, and later releases cannot submit again.
        target.Done = true;
        target.Rect->Send(TapEvent::Submit);
    }
}
} // namespace Game
