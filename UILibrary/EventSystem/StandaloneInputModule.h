#pragma once
// The two concrete input modules. The standalone module handles touches, the mouse
// with its three buttons and navigation (update-selected, move with key repeat,
// submit and cancel); the touch module handles touches only and treats the left mouse
// button as a touch where the device has no touch.
#include "UILibrary/EventSystem/BaseInputModule.h"

namespace OrvanEngine::UI
{
class StandaloneInputModule : public PointerInputModule
{
public:
    // Retired: "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously."
    enum class InputMode : int32_t
    {
        Mouse = 0,
        Buttons = 1,
    };

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    Vector2 GetRawMoveVector();
    bool ProcessTouchEvents();
    void ProcessTouchPress(const Ref<PointerEventData>& pointerEvent, bool pressed, bool released);
    void ProcessMouseEvent();
    void ProcessMouseEvent(int32_t id);
    void ProcessMousePress(const Ref<MouseButtonEventData>& data);

    InputMode get_inputMode() const { return InputMode::Mouse; }
    const Ref<String>& get_horizontalAxis() const { return m_HorizontalAxis; }
    void set_horizontalAxis(const Ref<String>& value) { m_HorizontalAxis = value; }
    const Ref<String>& get_verticalAxis() const { return m_VerticalAxis; }
    void set_verticalAxis(const Ref<String>& value) { m_VerticalAxis = value; }
    const Ref<String>& get_submitButton() const { return m_SubmitButton; }
    void set_submitButton(const Ref<String>& value) { m_SubmitButton = value; }
    const Ref<String>& get_cancelButton() const { return m_CancelButton; }
    void set_cancelButton(const Ref<String>& value) { m_CancelButton = value; }
    float get_inputActionsPerSecond() const { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    float get_repeatDelay() const { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }
    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    // Retired: "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (OrvanUpgradable) -> forceModuleActive".
    bool get_allowActivationOnMobileDevice() const { return m_ForceModuleActive; }
    void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }

    // Serialized.
    Ref<String> m_HorizontalAxis = String::New("Horizontal");
    Ref<String> m_VerticalAxis = String::New("Vertical");
    Ref<String> m_SubmitButton = String::New("Submit");
    Ref<String> m_CancelButton = String::New("Cancel");
    float m_InputActionsPerSecond = 10.0f;
    float m_RepeatDelay = 0.5f;
    bool m_ForceModuleActive = false;

private:
    float m_PrevActionTime = 0.0f;
    Vector2 m_LastMoveVector{0.0f, 0.0f};
    int32_t m_ConsecutiveMoveCount = 0;
    Vector2 m_LastMousePosition{0.0f, 0.0f};
    Vector2 m_MousePosition{0.0f, 0.0f};
};

// Retired: "TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule."
class TouchInputModule : public PointerInputModule
{
public:
    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void DeactivateModule() override;
    void Process() override;
    std::string ToString() const override;

    bool UseFakeInput() const;
    void FakeTouches();
    void ProcessTouchEvents();
    void ProcessTouchPress(const Ref<PointerEventData>& pointerEvent, bool pressed, bool released);

    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    // Retired: "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (OrvanUpgradable) -> forceModuleActive".
    bool get_allowActivationOnStandalone() const { return m_ForceModuleActive; }
    void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }

    // Serialized.
    bool m_ForceModuleActive = false;

private:
    Vector2 m_LastMousePosition{0.0f, 0.0f};
    Vector2 m_MousePosition{0.0f, 0.0f};
};
} // namespace OrvanEngine::UI
