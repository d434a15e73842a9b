#pragma once
// The push button: a selectable that raises one click event when clicked with the left
// button or submitted, and flashes its pressed state after a submit.
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "UILibrary/Controls/Selectable.h"

namespace OrvanEngine::UI
{
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
public:
    class ButtonClickedEvent : public ScriptEvent<>
    {
    };

    const Ref<ButtonClickedEvent>& get_onClick() const { return m_OnClick; }
    void set_onClick(const Ref<ButtonClickedEvent>& value) { m_OnClick = value; }

    void OnPointerClick(const Ref<PointerEventData>& eventData) override;
    void OnSubmit(const Ref<BaseEventData>& eventData) override;

    // Serialized (former name "onClick").
    Ref<ButtonClickedEvent> m_OnClick = New<ButtonClickedEvent>();

private:
    void Press();
    Enumerator OnFinishSubmit();
};
} // namespace OrvanEngine::UI
