#pragma once
// The windows of one display: declared by OnGUI code every frame, kept between
// frames, ordered front to back, focused by a click and drawn over the
// components of their display.
#include <cstdint>

struct GUIWindowList;
struct GUIDisplayState;

// The focused window becomes the one a named control lives in (-1: none), unless a modal window holds the focus.
void SetFocusedWindowFromControl(GUIWindowList& windows, int32_t windowID);
void RegisterGUIWindowBindings();
