/*
 * Turns mouse, touch and navigation input into UI events, for one module that reads all three and
 * one built around touch. UpdateModule records the mouse position, ShouldActivateModule compares
 * it with the one before, and Process sends the frame's events through ExecuteEvents. Both modules
 * share the press, release and touch steps at the top, which keep a pointer's progress in its
 * PointerEventData: the press stores the pressed and draggable objects, and the release reads and
 * clears them.
 */
#include "UILibrary/EventSystem/StandaloneInputModule.h"

#include <sstream>

#include "ScriptApi/Input.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"

namespace OrvanEngine::UI
{
namespace
{
// The press half of a pointer's frame (mouse buttons leave out the enter handling).
void PressSteps(PointerInputModule& module, const Ref<PointerEventData>& pointerEvent, bool handleEnter)
{
    // Taken once, so each step of the press works on the same object even if a handler changes the
    // raycast data.
    Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    pointerEvent->eligibleForClick = true;
    pointerEvent->delta = Vector2(0.0f, 0.0f);
    pointerEvent->dragging = false;
    pointerEvent->useDragThreshold = true;
    pointerEvent->pressPosition = pointerEvent->position;
    pointerEvent->pointerPressRaycast = pointerEvent->pointerCurrentRaycast;
    module.DeselectIfSelectionChanged(currentOverGo, pointerEvent);
    // A touch does not hover before it lands, so its press also brings the enter handling; the
    // mouse path passes false and calls ProcessMove after the left button's press step.
    if (handleEnter && pointerEvent->pointerEnter != currentOverGo)
    {
        module.HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        pointerEvent->pointerEnter = currentOverGo;
    }
    Ref<GameObject> newPressed = ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::pointerDownHandler());
    // An object with only a click handler is remembered as pressed too; without this the release
    // could not match it and no click would follow.
    if (newPressed == nullptr)
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    const float time = Time::get_unscaledTime();
    if (newPressed == pointerEvent->lastPress)
    {
        // Measured before the stored clickTime is overwritten. Presses on one object at 5.0 and
        // 5.2 give a difference of 0.2 and raise clickCount from 1 to 2; a third at 5.6 gives 0.4
        // and starts again at 1.
        const float diffTime = time - pointerEvent->clickTime;
        if (diffTime < 0.3f)
            ++pointerEvent->clickCount;
        else
            pointerEvent->clickCount = 1;
        pointerEvent->clickTime = time;
    }
    else
    {
        pointerEvent->clickCount = 1;
    }
    pointerEvent->set_pointerPress(newPressed);
    pointerEvent->rawPointerPress = currentOverGo;
    pointerEvent->clickTime = time;
    pointerEvent->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
    if (pointerEvent->pointerDrag != nullptr)
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::initializePotentialDrag());
}

// The release half, up to forgetting the drag.
void ReleaseSteps(const Ref<PointerEventData>& pointerEvent)
{
    Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::pointerUpHandler());
    Ref<GameObject> pointerUpHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // A click needs the object stored by the press to be the click handler under the pointer now,
    // so sliding off a button before letting go sends it none. A drop is tried only when this test
    // fails.
    if (pointerEvent->get_pointerPress() == pointerUpHandler && pointerEvent->eligibleForClick)
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::pointerClickHandler());
    else if (pointerEvent->pointerDrag != nullptr && pointerEvent->dragging)
        ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::dropHandler());
    // The press is forgotten before endDrag is sent, while pointerDrag and dragging are cleared
    // after it, since they decide whether and to whom it goes. A drop therefore comes before
    // endDrag.
    pointerEvent->eligibleForClick = false;
    pointerEvent->set_pointerPress(nullptr);
    pointerEvent->rawPointerPress = nullptr;
    if (pointerEvent->pointerDrag != nullptr && pointerEvent->dragging)
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::endDragHandler());
    pointerEvent->dragging = false;
    pointerEvent->pointerDrag = nullptr;
}

void TouchPress(PointerInputModule& module, const Ref<PointerEventData>& pointerEvent, bool pressed, bool released)
{
    // If both flags are set, as for a tap within one frame, the press runs first, so the release
    // finds what it stored.
    if (pressed)
        PressSteps(module, pointerEvent, true);
    if (released)
    {
        ReleaseSteps(pointerEvent);
        // A lifted finger hovers over nothing, so the exit goes to the first handler from the
        // entered object upward and pointerEnter is cleared.
        ExecuteEvents::ExecuteHierarchy(pointerEvent->pointerEnter, pointerEvent, ExecuteEvents::pointerExitHandler());
        pointerEvent->pointerEnter = nullptr;
    }
}

// Returns whether there were touches.
template <class M>
bool TouchEvents(M& module)
{
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const Touch touch = Input::GetTouch(i);
        // Indirect touches send nothing here, yet they count in the result below, so
        // StandaloneInputModule skips the mouse even in a frame that has only those.
        if (touch.get_type() == TouchType::Indirect)
            continue;
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = module.GetTouchPointerEventData(touch, pressed, released);
        module.ProcessTouchPress(pointer, pressed, released);
        if (!released)
        {
            module.ProcessMove(pointer);
            module.ProcessDrag(pointer);
        }
        else
        {
            module.RemovePointerData(pointer);
        }
    }
    return Input::get_touchCount() > 0;
}

Vector2 MousePosition() { return Vector2::FromVector3(Input::get_mousePosition()); }
} // namespace

// StandaloneInputModule

void StandaloneInputModule::UpdateModule()
{
    // The old value has to be saved first, or the two would be equal and movement would never
    // show.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

bool StandaloneInputModule::IsModuleSupported() { return m_ForceModuleActive || Input::get_mousePresent() || Input::get_touchSupported(); }

bool StandaloneInputModule::ShouldActivateModule()
{
    if (!PointerInputModule::ShouldActivateModule())
        return false;
    bool shouldActivate = m_ForceModuleActive;
    // One source is enough: a mouse moved from (10, 10) to (12, 10) gives a squared distance of 4,
    // above 0. That test depends on UpdateModule having stored both positions.
    shouldActivate |= Input::GetButtonDown(m_SubmitButton);
    shouldActivate |= Input::GetButtonDown(m_CancelButton);
    shouldActivate |= !Mathf::Approximately(Input::GetAxisRaw(m_HorizontalAxis), 0.0f);
    shouldActivate |= !Mathf::Approximately(Input::GetAxisRaw(m_VerticalAxis), 0.0f);
    shouldActivate |= Vector2::SqrMagnitude(m_MousePosition - m_LastMousePosition) > 0.0f;
    shouldActivate |= Input::GetMouseButtonDown(0);
    shouldActivate |= Input::get_touchCount() > 0;
    return shouldActivate;
}

void StandaloneInputModule::ActivateModule()
{
    PointerInputModule::ActivateModule();
    // Both positions start equal, so no earlier mouse movement is left over in their difference.
    m_MousePosition = MousePosition();
    m_LastMousePosition = m_MousePosition;
    Ref<GameObject> toSelect = get_eventSystem()->get_currentSelectedGameObject();
    if (toSelect == nullptr)
        toSelect = get_eventSystem()->get_firstSelectedGameObject();
    get_eventSystem()->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    PointerInputModule::DeactivateModule();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    // Sent even with navigation events off. A used update event stops both move and submit, and a
    // used move stops submit, so the selected object can keep the input to itself.
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (get_eventSystem()->get_sendNavigationEvents())
    {
        if (!usedEvent)
            usedEvent |= SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
    // Touch handling runs first in either case; the mouse is read only when there were no touches,
    // so one contact is not handled as both.
    if (!ProcessTouchEvents() && Input::get_mousePresent())
        ProcessMouseEvent();
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (selected == nullptr)
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    ExecuteEvents::Execute(selected, data, ExecuteEvents::updateSelectedHandler());
    return data->get_used();
}

Vector2 StandaloneInputModule::GetRawMoveVector()
{
    const Ref<String>& horizontal = m_HorizontalAxis;
    const Ref<String>& vertical = m_VerticalAxis;
    Vector2 move(Input::GetAxisRaw(horizontal), Input::GetAxisRaw(vertical));
    // On the frame the button goes down, a partial axis value counts as full: 0.3 becomes 1 and
    // -0.2 becomes -1, while 0 stays 0.
    if (Input::GetButtonDown(horizontal))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (Input::GetButtonDown(vertical))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = Time::get_unscaledTime();
    const Vector2 movement = GetRawMoveVector();
    if (Mathf::Approximately(movement.x, 0.0f) && Mathf::Approximately(movement.y, 0.0f))
    {
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    bool allow = Input::GetButtonDown(m_HorizontalAxis) || Input::GetButtonDown(m_VerticalAxis);
    const bool similarDir = Vector2::Dot(movement, m_LastMoveVector) > 0.0f;
    if (!allow)
    {
        // With a delay of 0.5 and 10 actions per second, a direction pressed at 10.0 moves at
        // once, again after 10.5, then about every 0.1 while held. Only the second move of a
        // series waits for the longer delay; a turn without a new button press waits for the 0.1.
        if (similarDir && m_ConsecutiveMoveCount == 1)
            allow = time > m_PrevActionTime + m_RepeatDelay;
        else
            allow = time > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
    }
    if (!allow)
        return false;
    Ref<AxisEventData> axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
    if (axisEventData->moveDir == MoveDirection::None)
    {
        m_ConsecutiveMoveCount = 0;
    }
    else
    {
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), axisEventData, ExecuteEvents::moveHandler());
        // A new direction restarts the series: the count goes to 0 and then 1, so its first repeat
        // waits for m_RepeatDelay.
        if (!similarDir)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        m_PrevActionTime = time;
        m_LastMoveVector = movement;
    }
    return axisEventData->get_used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    if (get_eventSystem()->get_currentSelectedGameObject() == nullptr)
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    if (Input::GetButtonDown(m_SubmitButton))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), data, ExecuteEvents::submitHandler());
    // Both buttons share one data object, and the selection is read again here because a submit
    // handler may have changed it. If it is now null, Execute finds no handlers.
    if (Input::GetButtonDown(m_CancelButton))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), data, ExecuteEvents::cancelHandler());
    return data->get_used();
}

bool StandaloneInputModule::ProcessTouchEvents() { return TouchEvents(*this); }

void StandaloneInputModule::ProcessTouchPress(const Ref<PointerEventData>& pointerEvent, bool pressed, bool released)
{
    TouchPress(*this, pointerEvent, pressed, released);
}

void StandaloneInputModule::ProcessMouseEvent() { ProcessMouseEvent(0); }

void StandaloneInputModule::ProcessMouseEvent(int32_t id)
{
    Ref<MouseState> mouseData = GetMousePointerEventData(id);
    Ref<MouseButtonEventData> leftButtonData = mouseData->GetButtonState(PointerEventData::InputButton::Left).m_EventData;
    // The press step comes before move and drag, so these see the pointer data as this frame's
    // press or release left it. Only the left button's data goes through ProcessMove and supplies
    // the scroll below.
    ProcessMousePress(leftButtonData);
    ProcessMove(leftButtonData->buttonData);
    ProcessDrag(leftButtonData->buttonData);
    Ref<MouseButtonEventData> right = mouseData->GetButtonState(PointerEventData::InputButton::Right).m_EventData;
    ProcessMousePress(right);
    ProcessDrag(right->buttonData);
    Ref<MouseButtonEventData> middle = mouseData->GetButtonState(PointerEventData::InputButton::Middle).m_EventData;
    ProcessMousePress(middle);
    ProcessDrag(middle->buttonData);
    if (!Mathf::Approximately(Vector2::SqrMagnitude(leftButtonData->buttonData->scrollDelta), 0.0f))
    {
        Ref<GameObject> scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(leftButtonData->buttonData->pointerCurrentRaycast.m_GameObject);
        // Starts at the handler just found; when nothing takes the scroll it is null, the chain is
        // empty and no event is sent.
        ExecuteEvents::ExecuteHierarchy(scrollHandler, leftButtonData->buttonData, ExecuteEvents::scrollHandler());
    }
}

void StandaloneInputModule::ProcessMousePress(const Ref<MouseButtonEventData>& data)
{
    const Ref<PointerEventData> pointerEvent = data->buttonData;
    if (data->PressedThisFrame())
        PressSteps(*this, pointerEvent, false);
    if (data->ReleasedThisFrame())
    {
        ReleaseSteps(pointerEvent);
        Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
        // When the object under the pointer is not the entered one, the call with null leaves the
        // old object first, and the second call then enters the new one.
        if (currentOverGo != pointerEvent->pointerEnter)
        {
            HandlePointerExitAndEnter(pointerEvent, nullptr);
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        }
    }
}

// TouchInputModule

void TouchInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

bool TouchInputModule::IsModuleSupported() { return m_ForceModuleActive || Input::get_touchSupported(); }

// Without touch support the mouse plays the finger: Process, the activation test and ToString
// branch on this.
bool TouchInputModule::UseFakeInput() const { return !Input::get_touchSupported(); }

bool TouchInputModule::ShouldActivateModule()
{
    if (!PointerInputModule::ShouldActivateModule())
        return false;
    if (m_ForceModuleActive)
        return true;
    if (UseFakeInput())
        return Input::GetMouseButtonDown(0) || Vector2::SqrMagnitude(m_MousePosition - m_LastMousePosition) > 0.0f;
    return Input::get_touchCount() > 0;
}

void TouchInputModule::DeactivateModule()
{
    PointerInputModule::DeactivateModule();
    ClearSelection();
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

void TouchInputModule::FakeTouches()
{
    Ref<MouseState> pointerData = GetMousePointerEventData(0);
    Ref<MouseButtonEventData> leftPointerData = pointerData->GetButtonState(PointerEventData::InputButton::Left).m_EventData;
    if (leftPointerData->PressedThisFrame())
        leftPointerData->buttonData->delta = Vector2(0.0f, 0.0f);
    ProcessTouchPress(leftPointerData->buttonData, leftPointerData->PressedThisFrame(), leftPointerData->ReleasedThisFrame());
    // Move and drag follow only while the button is held, as a lifted finger would send neither;
    // the release has already been handled above in its own frame.
    if (Input::GetMouseButton(0))
    {
        ProcessMove(leftPointerData->buttonData);
        ProcessDrag(leftPointerData->buttonData);
    }
}

void TouchInputModule::ProcessTouchEvents() { TouchEvents(*this); }

void TouchInputModule::ProcessTouchPress(const Ref<PointerEventData>& pointerEvent, bool pressed, bool released)
{
    TouchPress(*this, pointerEvent, pressed, released);
}

std::string TouchInputModule::ToString() const
{
    std::ostringstream s;
    s << (UseFakeInput() ? "Input: Faked" : "Input: Touch") << "\n";
    if (UseFakeInput())
    {
        // find does not insert, so asking for the text leaves the pointer table unchanged.
        auto it = m_PointerData.find(kMouseLeftId);
        if (it != m_PointerData.end() && !ReferenceEquals(it->second, nullptr))
            s << it->second->ToString() << "\n";
    }
    else
    {
        for (const auto& [id, data] : m_PointerData)
            if (!ReferenceEquals(data, nullptr))
                s << "[" << id << ", " << data->ToString() << "]\n";
    }
    return s.str();
}
} // namespace OrvanEngine::UI
