/*
 * Turns pointer events and frame updates into timed repeat calls. Press and Enter set the next due
 * time, Leave and Release clear it, and Tick calls the handlers once it has passed. A due time of
 * zero means nothing is scheduled, even while the button is still pressed.
 */
#include "Game/Heroes/HoldRepeatButton.h"

#include <algorithm>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
// One repeat gives 0.10 s and four give 0.04 s; from six on the floor applies.
float HoldRepeatButton::IntervalAfter(int32_t repeats)
{
    return std::max(0.12f - 0.02f * static_cast<float>(repeats), 0.0005f);
}

void HoldRepeatButton::Awake()
{
    m_Selectable = get_gameObject()->GetComponent<OrvanEngine::UI::Selectable>();
}

void HoldRepeatButton::OnEnable()
{
    m_Pressed = false;
    m_NextRepeatTime = 0.0f;
}

void HoldRepeatButton::OnDisable()
{
    m_Pressed = false;
    m_NextRepeatTime = 0.0f;
}

void HoldRepeatButton::Press(float now)
{
    m_Pressed = true;
    m_NextRepeatTime = now + kFirstDelay;
    m_RepeatCount = 0;
}

void HoldRepeatButton::Release()
{
    m_Pressed = false;
    m_NextRepeatTime = 0.0f;
}

void HoldRepeatButton::Leave()
{
    // m_Pressed stays set, so Enter can tell a held pointer coming back from one merely passing
    // over.
    if (m_Pressed)
        m_NextRepeatTime = 0.0f;
}

void HoldRepeatButton::Enter(float now)
{
    if (!m_Pressed)
        return;
    m_NextRepeatTime = now + kFirstDelay;
    m_RepeatCount = 0;
}

void HoldRepeatButton::Tick(float now)
{
    if (!m_Pressed || m_NextRepeatTime <= 0.0f || now < m_NextRepeatTime)
        return;
    // A copy: a listener may add or remove handlers while it runs.
    const RepeatHandler handlers = m_OnRepeat;
    if (handlers)
        handlers();
    // Counted after the handlers, so a count they set shapes the next wait: 0 becomes 1 and gives
    // 0.10 s. Timing from now makes a late frame fire once instead of catching up.
    ++m_RepeatCount;
    m_NextRepeatTime = now + IntervalAfter(m_RepeatCount);
}

void HoldRepeatButton::Update()
{
    if (m_Selectable)
        Tick(OrvanEngine::Time::get_unscaledTime());
}

void HoldRepeatButton::OnPointerDown(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (m_Selectable)
        Press(OrvanEngine::Time::get_unscaledTime());
}

void HoldRepeatButton::OnPointerUp(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    if (m_Selectable)
        Release();
}

void HoldRepeatButton::OnPointerEnter(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    Enter(OrvanEngine::Time::get_unscaledTime());
}

void HoldRepeatButton::OnPointerExit(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)
{
    Leave();
}
} // namespace Game
