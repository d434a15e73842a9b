/*
 * Left clicks and submits both end in Press, which invokes the click event only while the button
 * is active and interactable; a submit then also shows the pressed state for the fade duration.
 */
#include "UILibrary/Controls/Button.h"

#include "ScriptApi/Time.h"

namespace OrvanEngine::UI
{
void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    m_OnClick->Invoke();
}

void Button::OnPointerClick(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    Press();
}

void Button::OnSubmit(const Ref<BaseEventData>&)
{
    Press();
    // A listener may have disabled the button.
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

Enumerator Button::OnFinishSubmit()
{
    const float fadeTime = m_Colors.m_FadeDuration;
    float elapsedTime = 0.0f;
    while (elapsedTime < fadeTime)
    {
        // Unscaled time lets the wait finish even while the game's time scale is zero.
        elapsedTime += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    DoStateTransition(get_currentSelectionState(), false);
}
} // namespace OrvanEngine::UI
