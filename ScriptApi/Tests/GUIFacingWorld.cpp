/*
 * Drives the immediate-mode GUI for tests and turns its draws into plain records. The install step
 * registers an observer with the module; a repaint points that observer at a local list, runs
 * display 0 and returns what was collected. Input goes the other way: one event is queued,
 * processed at once, and its fate kept in a file-level flag until the next one. Installation has
 * to come first, since without the observer a repaint returns an empty list.
 */
#include "ScriptApi/Tests/GUIFacingWorld.h"

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "ScriptApi/Tests/GUISourceSkin.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Non-null only while GUIFacingRepaint runs, because it points at that function's local vector.
std::vector<GUIFacingDraw>* s_GUIFacingDraws = nullptr;
bool s_GUIFacingUsed = false;

void GUIFacingObserve(const GUIStyleRecord& style, const GUIRect& screen, const GUIRect& clip, const GUIContentRecord& content,
                      const GUIStyleStateRecord& state)
{
    // Styles drawn outside a repaint call, such as during input processing, are not recorded.
    if (!s_GUIFacingDraws)
        return;
    GUIFacingDraw d;
    d.style = style.name;
    d.screen = Rect(screen.x, screen.y, screen.width, screen.height);
    d.clip = Rect(clip.x, clip.y, clip.width, clip.height);
    d.text = UTF16ToUTF8(content.text);
    d.textColor = Color(state.textColor.r, state.textColor.g, state.textColor.b, state.textColor.a);
    d.fontSize = style.fontSize;
    s_GUIFacingDraws->push_back(d);
}
} // namespace

void InstallGUIFacingWorld()
{
    InstallIMGUIModule();
    UseSourceGUISkin();
    SetGUIDrawObserver(&GUIFacingObserve);
    // The event queue and the hot control are shared state that would otherwise carry over from
    // the previous test world.
    GetGUIEventManager().ClearEvents();
    GetGUISharedState().hotControl = 0;
}

std::vector<GUIFacingDraw> GUIFacingRepaint()
{
    std::vector<GUIFacingDraw> draws;
    s_GUIFacingDraws = &draws;
    GetIMGUIModule().RepaintGUIForDisplay(0);
    s_GUIFacingDraws = nullptr;
    return draws;
}

void GUIFacingPointer(EventType type, Vector2 point, float wheel)
{
    InputEvent e;
    e.type = static_cast<int32_t>(type);
    e.mousePosition = Vector2f(point.x, point.y);
    e.delta = Vector2f(0.0f, wheel);
    GUIEventManager& queue = GetGUIEventManager();
    queue.ClearEvents();
    queue.QueueEvent(e);
    GetIMGUIModule().ProcessGUIInputEvents();
    // The queue held just this event, so a count of 0 means the GUI consumed it and 1 that it was
    // left over.
    s_GUIFacingUsed = queue.GetEventCount() == 0;
    queue.ClearEvents();
}

void GUIFacingKey(EventType type, int32_t keyCode, char16_t character)
{
    InputEvent e;
    e.type = static_cast<int32_t>(type);
    // Only the low 16 bits of the key code are kept: 0x10001 would arrive as 1.
    e.keycode = static_cast<uint16_t>(keyCode);
    e.character = static_cast<uint16_t>(character);
    GUIEventManager& queue = GetGUIEventManager();
    queue.ClearEvents();
    queue.QueueEvent(e);
    GetIMGUIModule().ProcessGUIInputEvents();
    s_GUIFacingUsed = queue.GetEventCount() == 0;
    queue.ClearEvents();
}

bool GUIFacingLastUsed() { return s_GUIFacingUsed; }
} // namespace OrvanEngine::scripttest
