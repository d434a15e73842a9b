#pragma once
// The engine's immediate-mode GUI in a test world, for code above the script API:
// components with OnGUI get their layout, input and repaint calls, and a repaint
// reports what the styles drew.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine::scripttest
{
struct GUIFacingDraw
{
    std::string style;   // the style's name
    Rect screen{0, 0, 0, 0};
    Rect clip{0, 0, 0, 0};   // the visible area on the screen
    std::string text;
    Color textColor{0, 0, 0, 0};
    int32_t fontSize = 0;
};

// Installs the module and the GUI bindings (again for every test world).
void InstallGUIFacingWorld();
// One repaint of display 0: what was drawn, in order.
std::vector<GUIFacingDraw> GUIFacingRepaint();
// A pointer or wheel event on display 0, dispatched alone (wheel: delta y).
void GUIFacingPointer(EventType type, Vector2 point, float wheel = 0.0f);
// A key event on display 0 (key down or up, with its character), dispatched alone.
void GUIFacingKey(EventType type, int32_t keyCode, char16_t character = 0);
// Whether the last dispatched event was used by the GUI.
bool GUIFacingLastUsed();
} // namespace OrvanEngine::scripttest
