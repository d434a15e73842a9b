#pragma once
// The windows of one display: declared by OnGUI code every frame, kept between
// frames, ordered front to back, focused by a click, optionally modal, and drawn
// over the components of their display. A window not declared in a layout pass
// goes, and its focus with it.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/IMGUI/GUIClipStack.h"

struct GUIWindowList;
struct GUIDisplayState;
struct GUIContentRecord;
namespace OrvanEngine
{
class GUIStyle;
class GUISkin;
} // namespace OrvanEngine

// The focused window becomes the one a named control lives in (-1: none), unless a modal window holds the focus.
void SetFocusedWindowFromControl(GUIWindowList& windows, int32_t windowID);
GUIWindowList* EnsureGUIWindowList(GUIDisplayState& state);
bool GUIWindowListHasModal(const GUIWindowList* list);
void ReleaseGUIWindowReferences(GUIWindowList* list);
// A declaration: the window's rectangle for this frame (a moved window keeps its move).
GUIRect DoGUIWindow(GUIDisplayState& state, int32_t id, const GUIRect& rect, const GUIContentRecord& title, const OrvanEngine::Ref<OrvanEngine::GUIStyle>& style,
                    const OrvanEngine::Ref<OrvanEngine::GUISkin>& skin, bool forceRect, bool modal);
// Before the components: the window that takes the event runs (a press brings it to the front and focuses it).
void DispatchGUIWindowEvent(GUIDisplayState& state, bool beginClip, bool noModal);
// After a component: the repaint draws the windows back to front; the layout drops undeclared ones.
void FinishGUIWindows(GUIDisplayState& state, bool noModal);
void DrawGUIModalWindow(GUIDisplayState& state);
void RegisterGUIWindowBindings();
