#pragma once
// A sample scene's component that builds, at start, one overlay canvas of default
// controls (a button, a toggle, a slider, a scroll view, a whole-number input field
// and a dropdown) with an event system, and logs every value they report, so a
// scripted run of touches can be checked against values worked out by hand.
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Controls/Dropdown.h"
#include "UILibrary/Controls/InputField.h"

namespace OrvanEngine::UI
{
class ControlsSample : public MonoBehaviour
{
public:
    void Start();

private:
    void Clicked();
    void Toggled(bool on);
    void Slid(float value);
    void Scrolled(Vector2 position);
    void Entered(Ref<String> value);
    void Picked(int32_t index);
    int32_t m_Clicks = 0;
    Ref<Dropdown> m_Dropdown;
    Ref<InputField> m_Field;
};
} // namespace OrvanEngine::UI
