/*
 * Runs the UI input loop of the current event system and holds its selection. Update ticks the
 * modules in m_SystemInputModules, picks the one to be active and, if that did not change this
 * frame, lets it process input. UpdateModules must have filled that list first, since Update finds
 * modules nowhere else. Modules call back into RaycastAll, which gathers hits from the registered
 * raycasters and sorts them with RaycastComparer, and into SetSelectedGameObject, which notifies
 * the old and new selection.
 */
#include "UILibrary/EventSystem/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Shader.h"
#include "UILibrary/EventSystem/BaseInputModule.h"
#include "UILibrary/EventSystem/BaseRaycaster.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"

namespace OrvanEngine::UI
{
namespace
{
Ref<EventSystem>& CurrentEventSystem()
{
    // Kept for the run and never destroyed at exit: the runtime may be gone by then.
    static auto* current = new Ref<EventSystem>();
    return *current;
}

// CompareTo of floats: NaN before every number and equal to NaN.
int CompareFloats(float a, float b)
{
    const bool an = std::isnan(a);
    const bool bn = std::isnan(b);
    // At least one is NaN here, so equal flags mean both are. The NaN with 3 gives -1, and 3 with
    // NaN gives 1.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Compares instead of subtracting: priorities default to INT32_MIN, and a difference with that
// could overflow.
int CompareInts(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
} // namespace

Ref<EventSystem> EventSystem::get_current() { return CurrentEventSystem(); }
void EventSystem::set_current(const Ref<EventSystem>& value) { CurrentEventSystem() = value; }

const Ref<BaseEventData>& EventSystem::get_baseEventDataCache()
{
    // Created on first use and then shared by the selection calls that bring no payload. It holds
    // this event system weakly, so keeping it here makes no ownership cycle.
    if (ReferenceEquals(m_DummyData, nullptr))
        m_DummyData = New<BaseEventData>(RefTo(this));
    return m_DummyData;
}

void EventSystem::UpdateModules()
{
    GetComponents<BaseInputModule>(m_SystemInputModules);
    // Walks backwards so RemoveAt shifts only entries already checked; going forwards would skip
    // the one after each removal.
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        const Ref<BaseInputModule>& module = (*m_SystemInputModules)[i];
        if (module == nullptr || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

void EventSystem::SetSelectedGameObject(const Ref<GameObject>& selected, const Ref<BaseEventData>& pointer)
{
    // A select or deselect handler that changes the selection ends up here. The request is
    // dropped, not queued, so the outer change completes as it began.
    if (m_SelectionGuard)
    {
        Debug::LogError("Attempting to select " + (selected == nullptr ? std::string("Null") : ToUTF8(selected->get_name())) +
                        " while already selecting an object.");
        return;
    }
    m_SelectionGuard = true;
    if (selected == m_CurrentSelected)
    {
        // Cleared by hand because the Guard object below does not exist yet on this path.
        m_SelectionGuard = false;
        return;
    }
    // The guard must come off whatever a handler does.
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_SelectionGuard};
    // The deselect handler still sees the old object as the current selection, and the select
    // handler already sees the new one, so the assignment must stay between the two calls.
    ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::deselectHandler());
    m_CurrentSelected = selected;
    ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::selectHandler());
}

void EventSystem::SetSelectedGameObject(const Ref<GameObject>& selected) { SetSelectedGameObject(selected, get_baseEventDataCache()); }

int EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    // Camera and priorities belong to the raycaster, so they are compared only for hits from
    // different ones. Hits of the same raycaster go straight to the sorting fields.
    if (lhs.module != rhs.module)
    {
        Ref<Camera> lhsCamera = lhs.module == nullptr ? nullptr : lhs.module->get_eventCamera();
        Ref<Camera> rhsCamera = rhs.module == nullptr ? nullptr : rhs.module->get_eventCamera();
        // The camera with the greater depth comes first: depths 0 and 1 return 1, which puts rhs
        // ahead. When either camera is missing the decision falls to the priorities.
        if (lhsCamera != nullptr && rhsCamera != nullptr && lhsCamera->get_depth() != rhsCamera->get_depth())
            return lhsCamera->get_depth() < rhsCamera->get_depth() ? 1 : -1;
        const int32_t lhsSort = lhs.module == nullptr ? 0 : lhs.module->get_sortOrderPriority();
        const int32_t rhsSort = rhs.module == nullptr ? 0 : rhs.module->get_sortOrderPriority();
        // The arguments are swapped so the higher value comes first: lhs 5 and rhs 2 become
        // CompareInts(2, 5), which is -1.
        if (lhsSort != rhsSort)
            return CompareInts(rhsSort, lhsSort);
        const int32_t lhsRender = lhs.module == nullptr ? 0 : lhs.module->get_renderOrderPriority();
        const int32_t rhsRender = rhs.module == nullptr ? 0 : rhs.module->get_renderOrderPriority();
        if (lhsRender != rhsRender)
            return CompareInts(rhsRender, lhsRender);
    }
    // Layer IDs only tell layers apart; their order comes from the layer value, the higher one
    // first.
    if (lhs.sortingLayer != rhs.sortingLayer)
        return CompareInts(SortingLayer::GetLayerValueFromID(rhs.sortingLayer), SortingLayer::GetLayerValueFromID(lhs.sortingLayer));
    if (lhs.sortingOrder != rhs.sortingOrder)
        return CompareInts(rhs.sortingOrder, lhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return CompareInts(rhs.depth, lhs.depth);
    // From here the smaller value wins: the nearer hit, then the one appended earlier.
    if (const int byDistance = CompareFloats(lhs.distance, rhs.distance); byDistance != 0)
        return byDistance;
    return CompareFloats(lhs.index, rhs.index);
}

void EventSystem::RaycastAll(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& raycastResults)
{
    // Must happen before any raycaster runs, because they number their hits by the size of this
    // list. Starting empty, the index reflects the order across all raycasters.
    raycastResults.clear();
    // A raycaster may enable or disable raycasters: walk a copy.
    const std::vector<Ref<BaseRaycaster>> raycasters = RaycasterManager::GetRaycasters();
    for (const Ref<BaseRaycaster>& raycaster : raycasters)
    {
        if (raycaster == nullptr || !raycaster->IsActive())
            continue;
        raycaster->Raycast(eventData, raycastResults);
    }
    std::stable_sort(raycastResults.begin(), raycastResults.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return RaycastComparer(a, b) < 0; });
}

// The pointer id -1 is also the default of PointerEventData::pointerId.
bool EventSystem::IsPointerOverGameObject() { return IsPointerOverGameObject(-1); }

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    if (m_CurrentInputModule == nullptr)
        return false;
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

void EventSystem::OnEnable()
{
    UIBehaviour::OnEnable();
    // The first one enabled keeps the role; a later one does not take it over.
    if (CurrentEventSystem() == nullptr)
        CurrentEventSystem() = RefTo(this);
}

void EventSystem::OnDisable()
{
    // The module is deactivated while this system is still the current one, and dropped so that
    // re-enabling selects a module afresh.
    if (m_CurrentInputModule != nullptr)
    {
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    // Another event system may hold the slot, and disabling this one must not clear it.
    if (CurrentEventSystem().Get() == this)
        CurrentEventSystem() = nullptr;
    UIBehaviour::OnDisable();
}

void EventSystem::TickModules()
{
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        // A copy of the handle keeps the module alive even if its update changes the list; Count
        // is read again on each pass for the same reason.
        const Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        if (module != nullptr)
            module->UpdateModule();
    }
}

void EventSystem::Update()
{
    if (CurrentEventSystem().Get() != this)
        return;
    // Modules are ticked before the choice below, so ShouldActivateModule can rely on state
    // gathered this frame. Inactive candidates are ticked too.
    TickModules();
    bool changedModule = false;
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        const Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        if (module == nullptr)
            continue;
        if (module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (m_CurrentInputModule != module)
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            // The first willing module in list order wins. Stopping even when it is already active
            // keeps later modules from taking over.
            break;
        }
    }
    // If no module asked to be active and none is active yet, the first supported one is used so
    // that input has a receiver.
    if (m_CurrentInputModule == nullptr)
    {
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            const Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
            if (module != nullptr && module->IsModuleSupported())
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
    }
    // A newly activated module does not process in the frame of the switch; it starts with the
    // next Update.
    if (!changedModule && m_CurrentInputModule != nullptr)
        m_CurrentInputModule->Process();
}

void EventSystem::ChangeEventModule(const Ref<BaseInputModule>& module)
{
    if (m_CurrentInputModule == module)
        return;
    // The old module is shut down before the new one starts. The field is set last, so during both
    // calls get_currentInputModule still returns the old module.
    if (m_CurrentInputModule != nullptr)
        m_CurrentInputModule->DeactivateModule();
    if (module != nullptr)
        module->ActivateModule();
    m_CurrentInputModule = module;
}

std::string EventSystem::ToString() const
{
    std::ostringstream s;
    s << "<b>Selected:</b>" << (m_CurrentSelected == nullptr ? std::string("Null") : ToUTF8(m_CurrentSelected->get_name())) << "\n\n\n";
    s << (m_CurrentInputModule != nullptr ? m_CurrentInputModule->ToString() : std::string("No module"));
    return s.str();
}
} // namespace OrvanEngine::UI
