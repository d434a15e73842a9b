/*
 * Declares the base classes for a concrete input module, which supplies Process and calls the
 * helpers here: first it fetches a pointer's payload, which also raycasts, then it passes that
 * payload to ProcessMove and ProcessDrag. Mouse buttons and fingers share one map of payloads.
 * Payloads and the mouse state are kept from call to call instead of being made anew, so what a
 * getter returned earlier changes when the same pointer is polled again.
 */
#pragma once
// The layers shared by the input modules: the module's event system and cached
// payloads, the move direction, the first hit and enter/exit along the hierarchy
// (BaseInputModule); one payload per pointer, touches and the three mouse buttons,
// moves and drags (PointerInputModule).
#include <map>
#include <string>
#include <vector>

#include "ScriptApi/Touch.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/EventSystem/UIBehaviour.h"

namespace OrvanEngine::UI
{
class BaseInputModule : public UIBehaviour
{
public:
    virtual void Process() = 0;
    virtual Ref<AxisEventData> GetAxisEventData(float x, float y, float moveDeadZone);
    virtual Ref<BaseEventData> GetBaseEventData();
    virtual bool IsPointerOverGameObject(int32_t pointerId);
    virtual bool ShouldActivateModule();
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }
    virtual std::string ToString() const;

    void OnEnable() override;
    void OnDisable() override;

    // The event system of the module's object; null-reference error without one.
    Ref<EventSystem> get_eventSystem() const;

    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
    static MoveDirection DetermineMoveDirection(float x, float y);
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    static Ref<GameObject> FindCommonRoot(const Ref<GameObject>& g1, const Ref<GameObject>& g2);
    void HandlePointerExitAndEnter(const Ref<PointerEventData>& currentPointerData, const Ref<GameObject>& newEnterTarget);

protected:
    // Scratch list for one raycast: RaycastAll fills it, FindFirstRaycast picks from it, and it is
    // cleared right after, so no hit lasts into the next poll.
    std::vector<RaycastResult> m_RaycastResultCache;

private:
    Ref<AxisEventData> m_AxisEventData;
    // Held weakly: the event system keeps its modules.
    WeakRef<EventSystem> m_EventSystem;
    Ref<BaseEventData> m_BaseEventData;
};

class PointerInputModule : public BaseInputModule
{
public:
    // These ids are keys in the same map as the touch finger ids, so they must differ from them;
    // being negative keeps them apart from ids counted from zero.
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;

    // Pairs what a button did this frame with its pointer payload; buttonData stays null until
    // SetButtonState fills it.
    class MouseButtonEventData : public ScriptObject
    {
    public:
        PointerEventData::FramePressState buttonState = PointerEventData::FramePressState::NotChanged;
        Ref<PointerEventData> buttonData;
        // True also when the button went down and up in the same frame; ReleasedThisFrame is then
        // true as well.
        bool PressedThisFrame() const;
        bool ReleasedThisFrame() const;
    };
    struct ButtonState
    {
        PointerEventData::InputButton m_Button = PointerEventData::InputButton::Left;
        Ref<MouseButtonEventData> m_EventData;
    };
    class MouseState : public ScriptObject
    {
    public:
        std::vector<ButtonState> m_TrackedButtons;
        bool AnyPressesThisFrame() const;
        bool AnyReleasesThisFrame() const;
        ButtonState& GetButtonState(PointerEventData::InputButton button);
        void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton, const Ref<PointerEventData>& data);
    };

    // Calls the version with an id, so overriding that one changes both.
    virtual Ref<MouseState> GetMousePointerEventData();
    virtual Ref<MouseState> GetMousePointerEventData(int32_t id);
    virtual void ProcessMove(const Ref<PointerEventData>& pointerEvent);
    virtual void ProcessDrag(const Ref<PointerEventData>& pointerEvent);
    bool IsPointerOverGameObject(int32_t pointerId) override;
    std::string ToString() const override;

    // True when the payload was just made.
    bool GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create);
    void RemovePointerData(const Ref<PointerEventData>& data);
    Ref<PointerEventData> GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released);
    static void CopyFromTo(const Ref<PointerEventData>& from, const Ref<PointerEventData>& to);
    static PointerEventData::FramePressState StateForMouseButton(int32_t buttonId);
    Ref<PointerEventData> GetLastPointerEventData(int32_t id);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    void ClearSelection();
    void DeselectIfSelectionChanged(const Ref<GameObject>& currentOverGo, const Ref<BaseEventData>& pointerEvent);

protected:
    // A payload stays here until RemovePointerData or ClearSelection drops it, since its stored
    // position gives the next delta.
    std::map<int32_t, Ref<PointerEventData>> m_PointerData;

private:
    // One object, refilled and returned on each mouse poll; a caller that needs an earlier state
    // must copy it.
    Ref<MouseState> m_MouseState = New<MouseState>();
};
} // namespace OrvanEngine::UI
