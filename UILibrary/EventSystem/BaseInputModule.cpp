/*
 * Turns the state of the mouse and of touches into event payloads and sends the enter, exit and
 * drag events that follow from them. A pointer's payload is looked up by id, given its new
 * position and delta, and raycast through the event system; ProcessMove then compares the first
 * hit with the object entered before. Payloads stay in m_PointerData between polls, so deltas, the
 * hovered list and drag state build on the previous poll. OnEnable must run first, since it finds
 * the event system that new payloads, raycasts and selection need.
 */
#include "UILibrary/EventSystem/BaseInputModule.h"

#include <sstream>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"

namespace OrvanEngine::UI
{
Ref<EventSystem> BaseInputModule::get_eventSystem() const
{
    // Locks to null before OnEnable has run, and again once the event system is gone; both end in
    // the error below.
    Ref<EventSystem> eventSystem = m_EventSystem.Lock();
    if (ReferenceEquals(eventSystem, nullptr))
        RaiseNullException("%s", "");
    return eventSystem;
}

void BaseInputModule::OnEnable()
{
    UIBehaviour::OnEnable();
    // Must be set before the next line, because get_eventSystem raises an error while
    // m_EventSystem is empty.
    m_EventSystem = GetComponent<EventSystem>();
    get_eventSystem()->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    get_eventSystem()->UpdateModules();
    UIBehaviour::OnDisable();
}

// One payload is made on the first call and reset for each later one, so a caller must not keep
// it: the next call overwrites its vector and direction.
Ref<AxisEventData> BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (ReferenceEquals(m_AxisEventData, nullptr))
        m_AxisEventData = New<AxisEventData>(get_eventSystem());
    m_AxisEventData->Reset();
    m_AxisEventData->moveVector = Vector2(x, y);
    m_AxisEventData->moveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return m_AxisEventData;
}

Ref<BaseEventData> BaseInputModule::GetBaseEventData()
{
    if (ReferenceEquals(m_BaseEventData, nullptr))
        m_BaseEventData = New<BaseEventData>(get_eventSystem());
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

bool BaseInputModule::IsPointerOverGameObject(int32_t) { return false; }

bool BaseInputModule::ShouldActivateModule() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }

std::string BaseInputModule::ToString() const { return "Input module"; }

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates)
{
    // The order of the list decides which hit wins; entries without an object are skipped.
    for (const RaycastResult& r : candidates)
        if (r.m_GameObject != nullptr)
            return r;
    return RaycastResult();
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    // Compares squared lengths, which spares a square root. With the default zone of 0.6 the limit
    // is 0.36: (0.3, 0.4) has 0.25 and gives None, (0.5, 0.5) has 0.5 and passes.
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    // A tie between the axes goes to the vertical one, so (0.5, 0.5) gives Up.
    if (std::abs(x) > std::abs(y))
        return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}

Ref<GameObject> BaseInputModule::FindCommonRoot(const Ref<GameObject>& g1, const Ref<GameObject>& g2)
{
    if (g1 == nullptr || g2 == nullptr)
        return nullptr;
    // For each ancestor of g1, starting with g1 itself, the whole chain of g2 is searched, so the
    // first match is the deepest object both share. It is g1 or g2 itself when one lies above the
    // other; separate hierarchies give null.
    for (Ref<Transform> t1 = g1->get_transform(); t1 != nullptr; t1 = t1->get_parent())
        for (Ref<Transform> t2 = g2->get_transform(); t2 != nullptr; t2 = t2->get_parent())
            if (t1 == t2)
                return t1->get_gameObject();
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(const Ref<PointerEventData>& currentPointerData, const Ref<GameObject>& newEnterTarget)
{
    // Without a new target, or without an earlier one, there are no two paths to compare, so
    // everything still listed as hovered gets its exit and the list starts empty.
    if (newEnterTarget == nullptr || currentPointerData->pointerEnter == nullptr)
    {
        // Exit handlers may change the list: send to a copy.
        std::vector<Ref<GameObject>> hovered;
        for (int32_t i = 0; i < currentPointerData->hovered->Count(); ++i)
            hovered.push_back((*currentPointerData->hovered)[i]);
        for (const Ref<GameObject>& go : hovered)
            ExecuteEvents::Execute(go, currentPointerData, ExecuteEvents::pointerExitHandler());
        currentPointerData->hovered->Clear();
        if (newEnterTarget == nullptr)
        {
            currentPointerData->pointerEnter = nullptr;
            return;
        }
    }
    if (currentPointerData->pointerEnter == newEnterTarget && newEnterTarget != nullptr)
        return;
    // Objects from the common root upwards stay hovered and get no event. Moving from A/B/C to A/D
    // makes A the common root: C and B get exit, D gets enter, and the hovered list goes from C,
    // B, A to A, D.
    Ref<GameObject> commonRoot = FindCommonRoot(currentPointerData->pointerEnter, newEnterTarget);
    if (currentPointerData->pointerEnter != nullptr)
    {
        Ref<Transform> stop = commonRoot != nullptr ? commonRoot->get_transform() : nullptr;
        for (Ref<Transform> t = currentPointerData->pointerEnter->get_transform(); t != nullptr; t = t->get_parent())
        {
            if (stop != nullptr && t == stop)
                break;
            Ref<GameObject> go = t->get_gameObject();
            ExecuteEvents::Execute(go, currentPointerData, ExecuteEvents::pointerExitHandler());
            currentPointerData->hovered->Remove(go);
        }
    }
    // Set after the exits and before the enters, so an exit handler still reads the old target
    // here and an enter handler reads the new one.
    currentPointerData->pointerEnter = newEnterTarget;
    if (newEnterTarget != nullptr)
    {
        for (Ref<Transform> t = newEnterTarget->get_transform(); t != nullptr; t = t->get_parent())
        {
            Ref<GameObject> go = t->get_gameObject();
            if (commonRoot != nullptr && go == commonRoot)
                break;
            ExecuteEvents::Execute(go, currentPointerData, ExecuteEvents::pointerEnterHandler());
            currentPointerData->hovered->Add(go);
        }
    }
}

// PointerInputModule

bool PointerInputModule::MouseButtonEventData::PressedThisFrame() const
{
    return buttonState == PointerEventData::FramePressState::Pressed || buttonState == PointerEventData::FramePressState::PressedAndReleased;
}

bool PointerInputModule::MouseButtonEventData::ReleasedThisFrame() const
{
    return buttonState == PointerEventData::FramePressState::Released || buttonState == PointerEventData::FramePressState::PressedAndReleased;
}

bool PointerInputModule::MouseState::AnyPressesThisFrame() const
{
    for (const ButtonState& b : m_TrackedButtons)
        if (b.m_EventData->PressedThisFrame())
            return true;
    return false;
}

bool PointerInputModule::MouseState::AnyReleasesThisFrame() const
{
    for (const ButtonState& b : m_TrackedButtons)
        if (b.m_EventData->ReleasedThisFrame())
            return true;
    return false;
}

PointerInputModule::ButtonState& PointerInputModule::MouseState::GetButtonState(PointerEventData::InputButton button)
{
    for (ButtonState& b : m_TrackedButtons)
        if (b.m_Button == button)
            return b;
    // A button asked for the first time gets an entry with no change and no payload. The returned
    // reference points into the vector, so a later call that adds another button can invalidate
    // it.
    ButtonState& added = m_TrackedButtons.emplace_back();
    added.m_Button = button;
    added.m_EventData = New<MouseButtonEventData>();
    return added;
}

void PointerInputModule::MouseState::SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton,
                                                     const Ref<PointerEventData>& data)
{
    ButtonState& toModify = GetButtonState(button);
    toModify.m_EventData->buttonState = stateForMouseButton;
    toModify.m_EventData->buttonData = data;
}

// False covers both an existing payload and a missing one without create; the caller tells them
// apart by whether data is null.
bool PointerInputModule::GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create)
{
    auto it = m_PointerData.find(id);
    if (it != m_PointerData.end())
    {
        data = it->second;
        return false;
    }
    if (!create)
    {
        data = nullptr;
        return false;
    }
    data = New<PointerEventData>(get_eventSystem());
    data->pointerId = id;
    m_PointerData.emplace(id, data);
    return true;
}

// Erases by id; if the same finger id comes back, GetTouchPointerEventData makes a new payload and
// reports a press.
void PointerInputModule::RemovePointerData(const Ref<PointerEventData>& data) { m_PointerData.erase(data->pointerId); }

Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released)
{
    Ref<PointerEventData> pointerData;
    const bool created = GetPointerData(input.get_fingerId(), pointerData, true);
    pointerData->Reset();
    // A finger without a payload counts as pressed whatever its phase, so a touch whose first
    // phase was not seen still starts with a press.
    pressed = created || input.get_phase() == TouchPhase::Began;
    released = input.get_phase() == TouchPhase::Canceled || input.get_phase() == TouchPhase::Ended;
    if (created)
        pointerData->position = input.get_position();
    // Needs the position kept from the previous poll, so it must come before the next line
    // overwrites it. From (100, 50) to (103, 54) the delta is (3, 4); a press starts from zero.
    pointerData->delta = pressed ? Vector2(0.0f, 0.0f) : input.get_position() - pointerData->position;
    pointerData->position = input.get_position();
    pointerData->button = PointerEventData::InputButton::Left;
    get_eventSystem()->RaycastAll(pointerData, m_RaycastResultCache);
    pointerData->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();
    return pointerData;
}

// Leaves out the id, button, press and drag fields, so each button keeps its own press and drag
// while all three share one position and one hit.
void PointerInputModule::CopyFromTo(const Ref<PointerEventData>& from, const Ref<PointerEventData>& to)
{
    to->position = from->position;
    to->delta = from->delta;
    to->scrollDelta = from->scrollDelta;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->pointerEnter = from->pointerEnter;
}

PointerEventData::FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    const bool pressed = Input::GetMouseButtonDown(buttonId);
    const bool released = Input::GetMouseButtonUp(buttonId);
    // A quick click can go down and up within one frame; testing for both first keeps either half
    // from being lost.
    if (pressed && released)
        return PointerEventData::FramePressState::PressedAndReleased;
    if (pressed)
        return PointerEventData::FramePressState::Pressed;
    if (released)
        return PointerEventData::FramePressState::Released;
    return PointerEventData::FramePressState::NotChanged;
}

Ref<PointerInputModule::MouseState> PointerInputModule::GetMousePointerEventData() { return GetMousePointerEventData(0); }

Ref<PointerInputModule::MouseState> PointerInputModule::GetMousePointerEventData(int32_t)
{
    Ref<PointerEventData> leftData;
    const bool created = GetPointerData(kMouseLeftId, leftData, true);
    leftData->Reset();
    // Makes the first delta zero instead of a jump from the payload's initial position.
    if (created)
        leftData->position = Vector2::FromVector3(Input::get_mousePosition());
    const Vector2 pos = Vector2::FromVector3(Input::get_mousePosition());
    if (Cursor::get_lockState() == CursorLockMode::Locked)
    {
        leftData->position = Vector2(-1.0f, -1.0f);
        leftData->delta = Vector2(0.0f, 0.0f);
    }
    else
    {
        leftData->delta = pos - leftData->position;
        leftData->position = pos;
    }
    leftData->scrollDelta = Input::get_mouseScrollDelta();
    leftData->button = PointerEventData::InputButton::Left;
    // Only the left payload is raycast. CopyFromTo hands its hit to the other two buttons, so it
    // must be filled in before the copies below.
    get_eventSystem()->RaycastAll(leftData, m_RaycastResultCache);
    leftData->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();

    Ref<PointerEventData> rightData;
    GetPointerData(kMouseRightId, rightData, true);
    CopyFromTo(leftData, rightData);
    rightData->button = PointerEventData::InputButton::Right;
    Ref<PointerEventData> middleData;
    GetPointerData(kMouseMiddleId, middleData, true);
    CopyFromTo(leftData, middleData);
    middleData->button = PointerEventData::InputButton::Middle;

    m_MouseState->SetButtonState(PointerEventData::InputButton::Left, StateForMouseButton(0), leftData);
    m_MouseState->SetButtonState(PointerEventData::InputButton::Right, StateForMouseButton(1), rightData);
    m_MouseState->SetButtonState(PointerEventData::InputButton::Middle, StateForMouseButton(2), middleData);
    return m_MouseState;
}

Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
{
    Ref<PointerEventData> data;
    GetPointerData(id, data, false);
    return data;
}

bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    // Squared on both sides, and reaching the threshold is enough: with 5, a move of (3, 4) gives
    // 25 >= 25 and starts the drag, while (3, 3) gives 18 and does not.
    return Vector2::SqrMagnitude(pressPos - currentPos) >= threshold * threshold;
}

void PointerInputModule::ProcessMove(const Ref<PointerEventData>& pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, pointerEvent->pointerCurrentRaycast.m_GameObject);
}

void PointerInputModule::ProcessDrag(const Ref<PointerEventData>& pointerEvent)
{
    if (!pointerEvent->IsPointerMoving())
        return;
    // The begin event goes out once per drag, because dragging then blocks this branch; the first
    // drag event follows in the same call.
    if (pointerEvent->pointerDrag != nullptr && !pointerEvent->dragging &&
        ShouldStartDrag(pointerEvent->pressPosition, pointerEvent->position, static_cast<float>(get_eventSystem()->get_pixelDragThreshold()),
                        pointerEvent->useDragThreshold))
    {
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::beginDragHandler());
        pointerEvent->dragging = true;
    }
    if (pointerEvent->dragging && pointerEvent->pointerDrag != nullptr)
    {
        // When the dragged object is not the pressed one, the pressed one gets its pointer-up now
        // and the press loses its claim to a click. The event must go out before
        // set_pointerPress(nullptr) removes its target.
        if (pointerEvent->get_pointerPress() != pointerEvent->pointerDrag)
        {
            ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::pointerUpHandler());
            pointerEvent->eligibleForClick = false;
            pointerEvent->set_pointerPress(nullptr);
            pointerEvent->rawPointerPress = nullptr;
        }
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::dragHandler());
    }
}

bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    // Answers from the last recorded enter, without a new raycast.
    Ref<PointerEventData> last = GetLastPointerEventData(pointerId);
    return !ReferenceEquals(last, nullptr) && last->pointerEnter != nullptr;
}

void PointerInputModule::ClearSelection()
{
    Ref<BaseEventData> baseEventData = GetBaseEventData();
    // The loop below walks a copy, since exit handlers run in it and one that adds or removes a
    // pointer would disturb a loop over the map.
    std::vector<Ref<PointerEventData>> pointers;
    for (auto& [id, data] : m_PointerData)
        pointers.push_back(data);
    for (const Ref<PointerEventData>& pointer : pointers)
        HandlePointerExitAndEnter(pointer, nullptr);
    m_PointerData.clear();
    get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
}

void PointerInputModule::DeselectIfSelectionChanged(const Ref<GameObject>& currentOverGo, const Ref<BaseEventData>& pointerEvent)
{
    // Only clears the selection; selecting the new object is left to the caller. A null handler
    // also differs from a current selection and so clears it.
    Ref<GameObject> selectHandlerGO = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (selectHandlerGO != get_eventSystem()->get_currentSelectedGameObject())
        get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

std::string PointerInputModule::ToString() const
{
    std::ostringstream s;
    s << "<b>Pointer Input Module of type: </b>" << (GetScriptClass() ? GetScriptClass()->name : std::string("PointerInputModule")) << "\n";
    for (const auto& [id, data] : m_PointerData)
        if (!ReferenceEquals(data, nullptr))
            s << "<B>Pointer:</b> " << id << "\n" << data->ToString() << "\n";
    return s.str();
}
} // namespace OrvanEngine::UI
