#pragma once
// A sample scene's component that builds, at start, one overlay canvas of default
// controls (a button, a toggle, a slider, a scroll view, a whole-number input field
// and a dropdown, and a second button whose states play through an animator) with an event system, and logs every value they report, so a
// scripted run of touches can be checked against values worked out by hand.
#include <string>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Animator.h"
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
    // Logs the animated button's animator state when it changes: "UIControlsSample: animated button Pressed".
    void LateUpdate();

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
    Ref<Animator> m_AnimatedButton;
    std::string m_AnimatedState;
};
} // namespace OrvanEngine::UI
