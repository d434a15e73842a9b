/*
 * Implements the event payloads and the raycast hit record they carry. A payload reaches its event
 * system through a weak handle, and the current input module and the selection are read from or
 * written to that system, not stored in the payload. A PointerEventData holds two hits, one for
 * where the pointer is now and one for where it was pressed, and takes its enter and press cameras
 * from the raycasters that made them. The rest turns this state into text for debugging.
 */
#include "UILibrary/EventSystem/EventData.h"

#include <sstream>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "UILibrary/EventSystem/BaseInputModule.h"
#include "UILibrary/EventSystem/BaseRaycaster.h"
#include "UILibrary/EventSystem/EventSystem.h"

namespace OrvanEngine::UI
{
namespace
{
std::string DescribeValue(const Ref<GameObject>& go)
{
    if (go == nullptr)
        return "Null";
    return ToUTF8(go->get_name());
}

std::string DescribeValue(Vector2 v)
{
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ")";
    return s.str();
}

std::string DescribeValue(Vector3 v)
{
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

const char* DescribeValue(bool b) { return b ? "True" : "False"; }
} // namespace

BaseEventData::BaseEventData(const Ref<EventSystem>& eventSystem) : m_EventSystem(eventSystem) {}
// Null once the event system is gone, so the accessors below check the locked handle before using
// it.
Ref<EventSystem> BaseEventData::get_eventSystem() const { return m_EventSystem.Lock(); }
// Defined here, where EventSystem.h is included; the header only forward-declares EventSystem.
BaseEventData::~BaseEventData() = default;
AxisEventData::AxisEventData(const Ref<EventSystem>& eventSystem) : BaseEventData(eventSystem) {}

// These four are defined here for the same reason: the header only forward-declares BaseRaycaster,
// which the module handle refers to.
RaycastResult::RaycastResult() = default;
RaycastResult::~RaycastResult() = default;
RaycastResult::RaycastResult(const RaycastResult& other) = default;
RaycastResult& RaycastResult::operator=(const RaycastResult& other) = default;

Ref<BaseInputModule> BaseEventData::get_currentInputModule() const
{
    Ref<EventSystem> eventSystem = get_eventSystem();
    if (ReferenceEquals(eventSystem, nullptr))
        RaiseNullException("%s", "");
    return eventSystem->get_currentInputModule();
}

Ref<GameObject> BaseEventData::get_selectedObject() const
{
    Ref<EventSystem> eventSystem = get_eventSystem();
    if (ReferenceEquals(eventSystem, nullptr))
        RaiseNullException("%s", "");
    return eventSystem->get_currentSelectedGameObject();
}

void BaseEventData::set_selectedObject(const Ref<GameObject>& value)
{
    Ref<EventSystem> eventSystem = get_eventSystem();
    if (ReferenceEquals(eventSystem, nullptr))
        RaiseNullException("%s", "");
    // This payload is itself what the deselect and select handlers receive. Setting the selection
    // from inside one of those handlers is refused with a logged error.
    eventSystem->SetSelectedGameObject(value, RefTo(this));
}

// Both are needed: a hit whose raycaster or object is null does not count.
bool RaycastResult::get_isValid() const { return module != nullptr && m_GameObject != nullptr; }

void RaycastResult::Clear()
{
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0.0f;
    index = 0.0f;
    depth = 0;
    sortingLayer = 0;
    sortingOrder = 0;
    // Clearing leaves the normal pointing up, whereas a newly built result has a zero normal.
    worldNormal = Vector3(0.0f, 1.0f, 0.0f);
    worldPosition = Vector3(0.0f, 0.0f, 0.0f);
    screenPosition = Vector2(0.0f, 0.0f);
}

std::string RaycastResult::ToString() const
{
    // The check comes first because module is dereferenced below; an invalid hit prints as an
    // empty string.
    if (!get_isValid())
        return "";
    // This is the camera on the raycaster's own object. It can print Null while get_eventCamera
    // falls back to the main camera.
    Ref<Camera> camera = module->GetComponent<Camera>();
    std::ostringstream s;
    s << "Name: " << DescribeValue(m_GameObject) << "\n"
      << "module: " << module->ToString() << "\n"
      << "module camera: " << (camera != nullptr ? ToUTF8(camera->get_name()) : std::string("Null")) << "\n"
      << "distance: " << distance << "\n"
      << "index: " << index << "\n"
      << "depth: " << depth << "\n"
      << "worldNormal: " << DescribeValue(worldNormal) << "\n"
      << "worldPosition: " << DescribeValue(worldPosition) << "\n"
      << "screenPosition: " << DescribeValue(screenPosition) << "\n"
      << "module.sortOrderPriority: " << module->get_sortOrderPriority() << "\n"
      << "module.renderOrderPriority: " << module->get_renderOrderPriority() << "\n"
      << "sortingLayer: " << sortingLayer << "\n"
      << "sortingOrder: " << sortingOrder;
    return s.str();
}

// The hovered list is created here, so it can be used without a null check on a new payload.
PointerEventData::PointerEventData(const Ref<EventSystem>& eventSystem) : BaseEventData(eventSystem), hovered(New<List<Ref<GameObject>>>()) {}

void PointerEventData::set_pointerPress(const Ref<GameObject>& value)
{
    // Setting the same object again must not touch lastPress. Going from A to B leaves lastPress
    // at A, then null makes it B, and a second null keeps B.
    if (m_PointerPress == value)
        return;
    lastPress = m_PointerPress;
    m_PointerPress = value;
}

Ref<Camera> PointerEventData::get_enterEventCamera() const
{
    // Asked of the raycaster on each call, so it follows a change of camera there. Null when the
    // pointer is over nothing.
    return pointerCurrentRaycast.module == nullptr ? nullptr : pointerCurrentRaycast.module->get_eventCamera();
}

Ref<Camera> PointerEventData::get_pressEventCamera() const
{
    // Uses the hit stored at press time, so it can differ from the enter camera once the pointer
    // has moved to another raycaster's target.
    return pointerPressRaycast.module == nullptr ? nullptr : pointerPressRaycast.module->get_eventCamera();
}

std::string PointerEventData::ToString() const
{
    std::ostringstream s;
    s << "<b>Position</b>: " << DescribeValue(position) << "\n"
      << "<b>delta</b>: " << DescribeValue(delta) << "\n"
      << "<b>eligibleForClick</b>: " << DescribeValue(eligibleForClick) << "\n"
      << "<b>pointerEnter</b>: " << DescribeValue(pointerEnter) << "\n"
      << "<b>pointerPress</b>: " << DescribeValue(m_PointerPress) << "\n"
      << "<b>lastPointerPress</b>: " << DescribeValue(lastPress) << "\n"
      << "<b>pointerDrag</b>: " << DescribeValue(pointerDrag) << "\n"
      << "<b>Use Drag Threshold</b>: " << DescribeValue(useDragThreshold) << "\n"
      << "<b>Current Raycast:</b>\n"
      << pointerCurrentRaycast.ToString() << "\n"
      << "<b>Press Raycast:</b>\n"
      << pointerPressRaycast.ToString();
    return s.str();
}
} // namespace OrvanEngine::UI
