/*
 * Tests points and the pointer against rectangles, turns pixel positions into fractions and
 * texture coordinates, and reads the extremes of bounds. The pointer functions fetch the position
 * through PointerInGuiSpace and then use the plain point versions, so their rectangles must have y
 * running down from the top of the screen. No state is kept, so the pointer is read afresh on each
 * call.
 */
#include "Game/Visuals/Lod/RectUtil.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Screen.h"

namespace Game
{
using OrvanEngine::Mathf;
using OrvanEngine::Rect;
using OrvanEngine::Vector2;

bool RectUtil::Contains(const Rect& rect, const Rect& parent, Vector2 point)
{
    return Rect(rect.x + parent.x, rect.y + parent.y, rect.width, rect.height).Contains(point);
}

bool RectUtil::Contains(const Rect& rect, const Rect& parent, const Rect& outer, Vector2 point)
{
    return Rect(rect.x + parent.x + outer.x, rect.y + parent.y + outer.y, rect.width, rect.height).Contains(point);
}

Vector2 RectUtil::PointerInGuiSpace()
{
    const OrvanEngine::Vector3 p = OrvanEngine::Input::get_mousePosition();
    // The input position counts y from the bottom: on a screen 1080 high, y = 1000 becomes 80.
    return Vector2(p.x, float(OrvanEngine::Screen::get_height()) - p.y);
}

bool RectUtil::ContainsPointer(const Rect& rect) { return Contains(rect, PointerInGuiSpace()); }
bool RectUtil::ContainsPointer(const Rect& rect, const Rect& parent) { return Contains(rect, parent, PointerInGuiSpace()); }
bool RectUtil::ContainsPointer(const Rect& rect, const Rect& parent, const Rect& outer) { return Contains(rect, parent, outer, PointerInGuiSpace()); }

Vector2 RectUtil::GetNormalizedPosition(const Rect& rect, Vector2 point)
{
    if (!rect.Contains(point))
        return Vector2(-1.0f, -1.0f);
    float dx = point.x - rect.x, dy = point.y - rect.y;
    // An axis without size is not divided and keeps its pixel offset.
    if (rect.width > 0.0f)
        dx = std::fabs(dx / rect.width);
    if (rect.height > 0.0f)
        dy = 1.0f - std::fabs(dy / rect.height);
    return Vector2(dx, dy);
}

Vector2 RectUtil::GetPointerNormalizedPosition(const Rect& rect) { return GetNormalizedPosition(rect, PointerInGuiSpace()); }

Rect RectUtil::ToTextureRect(const Rect& rect, const OrvanEngine::Ref<OrvanEngine::Texture>& texture)
{
    if (texture.IsNullReference() || texture == nullptr)
        ThrowNullReference();
    const float w = float(texture->get_width()), h = float(texture->get_height());
    // The origin moves from the top edge to the bottom edge: y = 0 and height 64 in a texture 256
    // high give 1 - 64 / 256 = 0.75.
    return Rect(rect.x / w, 1.0f - (rect.y + rect.height) / h, rect.width / w, rect.height / h);
}

// Extents are half sizes, which is why the size functions double them.
float RectUtil::GetMaxExtent(const OrvanEngine::Bounds& b) { return Mathf::Max(Mathf::Max(b.extents.x, b.extents.y), b.extents.z); }
float RectUtil::GetMaxSize(const OrvanEngine::Bounds& b) { return GetMaxExtent(b) * 2.0f; }
float RectUtil::GetMinExtent(const OrvanEngine::Bounds& b) { return Mathf::Min(Mathf::Min(b.extents.x, b.extents.y), b.extents.z); }
float RectUtil::GetMinSize(const OrvanEngine::Bounds& b) { return GetMinExtent(b) * 2.0f; }
} // namespace Game
