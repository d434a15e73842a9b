/*
 * Holds copies of input events in arrival order and hands them out from the front, by position or
 * by display. The single instance is registered during static initialization but created only by
 * the first GetGUIEventManager call.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<GUIEventManager> s_GUIEventManager(kMemInput, 16);
struct RegisterGUIEventManager
{
    RegisterGUIEventManager() { s_GUIEventManager.Initialize("GUIEventManager", "GUIEventManager", kStaticObjectCreateManually, 0); }
} s_RegisterGUIEventManager;
} // namespace

GUIEventManager& GetGUIEventManager()
{
    if (!s_GUIEventManager.Get())
        s_GUIEventManager.Create();
    return *s_GUIEventManager.Get();
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kContextClick)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::GetNextEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEventAt(int i)
{
    if (i < 0 || i >= GetEventCount())
        return;
    m_Events.erase(m_Events.begin() + i);
}

const InputEvent* GUIEventManager::FindLastEventForDisplay(int display) const
{
    // Searches from the back, so the newest match wins. The result points into the queue and must
    // not be kept across a removal or ClearEvents.
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
        if (it->displayIndex == display)
            return &*it;
    return nullptr;
}
