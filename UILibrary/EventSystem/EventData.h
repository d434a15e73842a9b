#pragma once
// The payloads the event system hands to handlers, and one raycast hit. Payloads are
// long-lived: the event system and each input module keep theirs and reset them
// before each use, so `used` reports only what the handlers of one dispatch did.
#include <string>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine::UI
{
class EventSystem;
class BaseInputModule;
class BaseRaycaster;

enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};

class AbstractEventData : public ScriptObject
{
public:
    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool get_used() const { return m_Used; }

protected:
    bool m_Used = false;
};

class BaseEventData : public AbstractEventData
{
public:
    static constexpr const char* kTypeName = "BaseEventData";
    explicit BaseEventData(const Ref<EventSystem>& eventSystem);
    ~BaseEventData() override;
    // Held weakly: the event system keeps its payloads, and they must not keep it.
    Ref<EventSystem> get_eventSystem() const;
    Ref<BaseInputModule> get_currentInputModule() const;
    Ref<GameObject> get_selectedObject() const;
    void set_selectedObject(const Ref<GameObject>& value);

private:
    WeakRef<EventSystem> m_EventSystem;
};

class AxisEventData : public BaseEventData
{
public:
    static constexpr const char* kTypeName = "AxisEventData";
    explicit AxisEventData(const Ref<EventSystem>& eventSystem);
    Vector2 moveVector{0.0f, 0.0f};
    MoveDirection moveDir = MoveDirection::None;
};

// One hit of one raycaster.
struct RaycastResult
{
    RaycastResult();
    ~RaycastResult();
    RaycastResult(const RaycastResult& other);
    RaycastResult& operator=(const RaycastResult& other);

    Ref<GameObject> m_GameObject;
    Ref<BaseRaycaster> module;
    float distance = 0.0f;
    float index = 0.0f;
    int32_t depth = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    Vector3 worldPosition{0.0f, 0.0f, 0.0f};
    Vector3 worldNormal{0.0f, 0.0f, 0.0f};
    Vector2 screenPosition{0.0f, 0.0f};

    const Ref<GameObject>& get_gameObject() const { return m_GameObject; }
    void set_gameObject(const Ref<GameObject>& value) { m_GameObject = value; }
    bool get_isValid() const;
    void Clear();
    std::string ToString() const;
};

class PointerEventData : public BaseEventData
{
public:
    enum class InputButton : int32_t
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    };
    enum class FramePressState : int32_t
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3,
    };
    static constexpr const char* kTypeName = "PointerEventData";

    explicit PointerEventData(const Ref<EventSystem>& eventSystem);

    // A new value moves the one it replaces into lastPress.
    const Ref<GameObject>& get_pointerPress() const { return m_PointerPress; }
    void set_pointerPress(const Ref<GameObject>& value);

    Ref<List<Ref<GameObject>>> hovered;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    int32_t pointerId = -1;
    Vector2 position{0.0f, 0.0f};
    Vector2 delta{0.0f, 0.0f};
    Vector2 pressPosition{0.0f, 0.0f};
    // Retired: "Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition".
    Vector3 worldPosition{0.0f, 0.0f, 0.0f};
    // Retired: "Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal".
    Vector3 worldNormal{0.0f, 0.0f, 0.0f};
    float clickTime = 0.0f;
    int32_t clickCount = 0;
    Vector2 scrollDelta{0.0f, 0.0f};
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    bool IsPointerMoving() const { return Vector2::SqrMagnitude(delta) > 0.0f; }
    bool IsScrolling() const { return Vector2::SqrMagnitude(scrollDelta) > 0.0f; }
    Ref<Camera> get_enterEventCamera() const;
    Ref<Camera> get_pressEventCamera() const;
    std::string ToString() const;

private:
    Ref<GameObject> m_PointerPress;
};
} // namespace OrvanEngine::UI
