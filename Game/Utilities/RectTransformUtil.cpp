/*
 * Positions and resizes rectangles, reading their current state on each call and keeping none.
 * Corner placement works back from the wanted corner to the pivot's local position. Resizing works
 * on the two offsets: SetSize shares the change between them, and the offset setters turn it into
 * size delta and anchored position, each leaving the opposite corner in place.
 */
#include "Game/Utilities/RectTransformUtil.h"

#include "Game/Base/Errors.h"

namespace Game
{

namespace
{
enum class Corner
{
    LeftBottom,
    LeftTop,
    RightBottom,
    RightTop,
};

// The local position is that of the pivot, so the distance from corner to pivot is added or taken
// off. A 100 by 40 box with pivot (0.5, 0.5) and its right top at (200, 100) gets position (150,
// 80). Scale and rotation do not enter the sum.
void PlaceCorner(const RectTransformUtil::Rect& rect, Corner corner, float x, float y)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    // Read before the position is written.
    const OrvanEngine::Vector2 pivot = r.get_pivot();
    const OrvanEngine::Rect box = r.get_rect();
    const float w = box.width, h = box.height;
    const bool left = corner == Corner::LeftBottom || corner == Corner::LeftTop;
    const bool bottom = corner == Corner::LeftBottom || corner == Corner::RightBottom;
    const float px = left ? x + pivot.x * w : x - (1.0f - pivot.x) * w;
    const float py = bottom ? y + pivot.y * h : y - (1.0f - pivot.y) * h;
    const OrvanEngine::Vector3 p = r.get_localPosition();
    r.set_localPosition(OrvanEngine::Vector3(px, py, p.z));
}
} // namespace

void RectTransformUtil::ResetScale(const Transform& transform) { Deref(transform).set_localScale(OrvanEngine::Vector3(1.0f, 1.0f, 1.0f)); }

// Position and size delta are not adjusted to the new pivot and anchors, so a caller that needs a
// certain place or size sets it afterwards.
void RectTransformUtil::SetPivotAndAnchors(const Rect& rect, float x, float y)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    r.set_pivot(OrvanEngine::Vector2(x, y));
    r.set_anchorMin(OrvanEngine::Vector2(x, y));
    r.set_anchorMax(OrvanEngine::Vector2(x, y));
}

// Taken from the resulting rectangle, since the size delta is only its difference from the span of
// the anchors.
OrvanEngine::Vector2 RectTransformUtil::GetSize(const Rect& rect)
{
    const OrvanEngine::Rect box = Deref(rect).get_rect();
    return OrvanEngine::Vector2(box.width, box.height);
}
float RectTransformUtil::GetWidth(const Rect& rect) { return Deref(rect).get_rect().width; }
float RectTransformUtil::GetHeight(const Rect& rect) { return Deref(rect).get_rect().height; }

void RectTransformUtil::SetLocalXY(const Transform& transform, float x, float y)
{
    OrvanEngine::Transform& t = Deref(transform);
    const OrvanEngine::Vector3 p = t.get_localPosition();
    t.set_localPosition(OrvanEngine::Vector3(x, y, p.z));
}

void RectTransformUtil::SetLeftBottom(const Rect& rect, float x, float y) { PlaceCorner(rect, Corner::LeftBottom, x, y); }
void RectTransformUtil::SetLeftTop(const Rect& rect, float x, float y) { PlaceCorner(rect, Corner::LeftTop, x, y); }
void RectTransformUtil::SetRightBottom(const Rect& rect, float x, float y) { PlaceCorner(rect, Corner::RightBottom, x, y); }
void RectTransformUtil::SetRightTop(const Rect& rect, float x, float y) { PlaceCorner(rect, Corner::RightTop, x, y); }

void RectTransformUtil::SetSize(const Rect& rect, float width, float height)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    const OrvanEngine::Rect box = r.get_rect();
    const OrvanEngine::Vector2 pivot = r.get_pivot();
    // Only the difference is applied, so stretched anchors need no special case. Going from width
    // 100 to 160 with pivot.x 0.25 moves the left edge by -15 and the right edge by +45.
    const OrvanEngine::Vector2 delta(width - box.width, height - box.height);
    SetOffsetMin(r, GetOffsetMin(r) - OrvanEngine::Vector2::Scale(delta, pivot));
    SetOffsetMax(r, GetOffsetMax(r) + OrvanEngine::Vector2::Scale(delta, OrvanEngine::Vector2::get_one() - pivot));
}
// The other side is passed at its present value, which makes its difference zero.
void RectTransformUtil::SetWidth(const Rect& rect, float width) { SetSize(rect, width, GetHeight(rect)); }
void RectTransformUtil::SetHeight(const Rect& rect, float height) { SetSize(rect, GetWidth(rect), height); }

void RectTransformUtil::SetOffsetMaxY(const Rect& rect, float y)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    SetOffsetMax(r, OrvanEngine::Vector2(GetOffsetMax(r).x, y));
}
void RectTransformUtil::SetOffsetMinY(const Rect& rect, float y)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    SetOffsetMin(r, OrvanEngine::Vector2(GetOffsetMin(r).x, y));
}

OrvanEngine::Vector2 RectTransformUtil::GetOffsetMin(const OrvanEngine::RectTransform& rect)
{
    return rect.get_anchoredPosition() - OrvanEngine::Vector2::Scale(rect.get_sizeDelta(), rect.get_pivot());
}
OrvanEngine::Vector2 RectTransformUtil::GetOffsetMax(const OrvanEngine::RectTransform& rect)
{
    return rect.get_anchoredPosition() + OrvanEngine::Vector2::Scale(rect.get_sizeDelta(), OrvanEngine::Vector2::get_one() - rect.get_pivot());
}
// With position 10, size delta 100 and pivot 0.5 on one axis, the offsets are -40 and 60. Setting
// the minimum to -60 gives offset -20, size delta 120 and position 0, so the maximum is still 60.
void RectTransformUtil::SetOffsetMin(OrvanEngine::RectTransform& rect, OrvanEngine::Vector2 value)
{
    const OrvanEngine::Vector2 offset = value - GetOffsetMin(rect);
    rect.set_sizeDelta(rect.get_sizeDelta() - offset);
    rect.set_anchoredPosition(rect.get_anchoredPosition() + OrvanEngine::Vector2::Scale(offset, OrvanEngine::Vector2::get_one() - rect.get_pivot()));
}
// From the same start, a maximum of 80 gives size delta 120 and position 20, and the minimum stays
// at -40.
void RectTransformUtil::SetOffsetMax(OrvanEngine::RectTransform& rect, OrvanEngine::Vector2 value)
{
    const OrvanEngine::Vector2 offset = value - GetOffsetMax(rect);
    rect.set_sizeDelta(rect.get_sizeDelta() + offset);
    rect.set_anchoredPosition(rect.get_anchoredPosition() + OrvanEngine::Vector2::Scale(offset, rect.get_pivot()));
}

OrvanEngine::Quaternion RotationUtil::TurnTowards(OrvanEngine::Quaternion current, OrvanEngine::Vector3 from, OrvanEngine::Vector3 to, float t)
{
    const OrvanEngine::Vector3 d = to - from;
    // A zero vector has no direction to look along; with current as the target, the Slerp changes
    // nothing.
    const OrvanEngine::Quaternion target = d != OrvanEngine::Vector3::get_zero() ? OrvanEngine::Quaternion::LookRotation(d, OrvanEngine::Vector3::get_up()) : current;
    return OrvanEngine::Quaternion::Slerp(current, target, t);
}
} // namespace Game
