#include "Runtime/IMGUI/GUIWindows.h"

struct GUIWindowList
{
    int32_t focusedWindowID = -1;
};

void SetFocusedWindowFromControl(GUIWindowList& windows, int32_t windowID) { windows.focusedWindowID = windowID; }
void RegisterGUIWindowBindings() {}
