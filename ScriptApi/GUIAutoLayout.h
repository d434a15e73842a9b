#pragma once
// Automatic layout of immediate-mode controls: in the layout event each control
// asks for a rectangle with its style's size and options; the groups lay their
// entries out when the pass ends; every later event of the frame hands out the
// same rectangles in the same order.
#include <cstdint>

#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Rect.h"

namespace OrvanEngine
{
class GUILayoutUtility final : public ScriptObject
{
public:
    // The layout cache of a component (or of a window) becomes current.
    static void SelectCache(int32_t instanceID, bool window);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, const Ref<GUIStyle>& style, bool forceRect, float width, float height);
    static void Layout();
};
} // namespace OrvanEngine
