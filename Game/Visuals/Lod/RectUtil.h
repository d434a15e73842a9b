#pragma once
// Screen rectangles, the pointer in GUI coordinates (y downwards), texture
// rectangles and the extremes of bounds. Pure functions but for the pointer reads.
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
class RectUtil
{
public:
    static bool Contains(const OrvanEngine::Rect& rect, OrvanEngine::Vector2 point) { return rect.Contains(point); }
    // The rect moved by the parent's position (and then the outer rect's), its size kept.
    static bool Contains(const OrvanEngine::Rect& rect, const OrvanEngine::Rect& parent, OrvanEngine::Vector2 point);
    static bool Contains(const OrvanEngine::Rect& rect, const OrvanEngine::Rect& parent, const OrvanEngine::Rect& outer, OrvanEngine::Vector2 point);
    static bool ContainsPointer(const OrvanEngine::Rect& rect);
    static bool ContainsPointer(const OrvanEngine::Rect& rect, const OrvanEngine::Rect& parent);
    static bool ContainsPointer(const OrvanEngine::Rect& rect, const OrvanEngine::Rect& parent, const OrvanEngine::Rect& outer);
    // The pointer with y measured from the top of the screen, as the immediate-mode GUI has it.
    static OrvanEngine::Vector2 PointerInGuiSpace();
    // (-1, -1) outside; else where in the rect, 0..1 with y upwards.
    static OrvanEngine::Vector2 GetNormalizedPosition(const OrvanEngine::Rect& rect, OrvanEngine::Vector2 point);
    static OrvanEngine::Vector2 GetPointerNormalizedPosition(const OrvanEngine::Rect& rect);
    // A pixel rect with y downwards as texture coordinates with y upwards.
    static OrvanEngine::Rect ToTextureRect(const OrvanEngine::Rect& rect, const OrvanEngine::Ref<OrvanEngine::Texture>& texture);
    static float GetMaxExtent(const OrvanEngine::Bounds& bounds);
    static float GetMaxSize(const OrvanEngine::Bounds& bounds);
    static float GetMinExtent(const OrvanEngine::Bounds& bounds);
    static float GetMinSize(const OrvanEngine::Bounds& bounds);
};
} // namespace Game
