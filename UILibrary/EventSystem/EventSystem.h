#pragma once
// The component that drives UI input: each frame it ticks the input modules on its
// object, activates the one that should be active and lets it process. It owns the
// selection and raycasts pointers through every registered raycaster. One event
// system at a time is the current one.
#include <string>
#include <vector>

#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/UIBehaviour.h"

namespace OrvanEngine::UI
{
class BaseInputModule;

class EventSystem : public UIBehaviour
{
public:
    static Ref<EventSystem> get_current();
    static void set_current(const Ref<EventSystem>& value);

    bool get_sendNavigationEvents() const { return m_SendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_SendNavigationEvents = value; }
    int32_t get_pixelDragThreshold() const { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    const Ref<BaseInputModule>& get_currentInputModule() const { return m_CurrentInputModule; }
    const Ref<GameObject>& get_firstSelectedGameObject() const { return m_FirstSelected; }
    void set_firstSelectedGameObject(const Ref<GameObject>& value) { m_FirstSelected = value; }
    const Ref<GameObject>& get_currentSelectedGameObject() const { return m_CurrentSelected; }
    // Retired: "lastSelectedGameObject is no longer supported".
    Ref<GameObject> get_lastSelectedGameObject() const { return nullptr; }
    bool get_alreadySelecting() const { return m_SelectionGuard; }
    const Ref<BaseEventData>& get_baseEventDataCache();

    void UpdateModules();
    void SetSelectedGameObject(const Ref<GameObject>& selected, const Ref<BaseEventData>& pointer);
    void SetSelectedGameObject(const Ref<GameObject>& selected);
    void RaycastAll(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& raycastResults);
    bool IsPointerOverGameObject();
    bool IsPointerOverGameObject(int32_t pointerId);
    // Negative when a comes first.
    static int RaycastComparer(const RaycastResult& a, const RaycastResult& b);

    void OnEnable() override;
    void OnDisable() override;
    virtual void Update();
    std::string ToString() const;

    // Serialized.
    Ref<GameObject> m_FirstSelected;
    bool m_SendNavigationEvents = true;
    int32_t m_DragThreshold = 5;

private:
    void ChangeEventModule(const Ref<BaseInputModule>& module);
    void TickModules();

    Ref<List<Ref<BaseInputModule>>> m_SystemInputModules = New<List<Ref<BaseInputModule>>>();
    Ref<BaseInputModule> m_CurrentInputModule;
    Ref<GameObject> m_CurrentSelected;
    bool m_SelectionGuard = false;
    Ref<BaseEventData> m_DummyData;
};
} // namespace OrvanEngine::UI
