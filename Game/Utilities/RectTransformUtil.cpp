#include "Game/Utilities/RectTransformUtil.h"

#include "Game/Base/Errors.h"

namespace Game
{
using OrvanEngine::Quaternion;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

namespace
{
enum class Corner
{
    LeftBottom,
    LeftTop,
    RightBottom,
    RightTop,
};

void PlaceCorner(const RectTransformUtil::Rect& rect, Corner corner, float x, float y)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    // Read before the position is written.
    const Vector2 pivot = r.get_pivot();
    const OrvanEngine::Rect box = r.get_rect();
    const float w = box.width, h = box.height;
    const bool left = corner == Corner::LeftBottom || corner == Corner::LeftTop;
    const bool bottom = corner == Corner::LeftBottom || corner == Corner::RightBottom;
    const float px = left ? x + pivot.x * w : x - (1.0f - pivot.x) * w;
    const float py = bottom ? y + pivot.y * h : y - (1.0f - pivot.y) * h;
    const Vector3 p = r.get_localPosition();
    r.set_localPosition(Vector3(px, py, p.z));
}
} // namespace

void RectTransformUtil::ResetScale(const Transform& transform) { Deref(transform).set_localScale(Vector3(1.0f, 1.0f, 1.0f)); }

void RectTransformUtil::SetPivotAndAnchors(const Rect& rect, float x, float y)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    r.set_pivot(Vector2(x, y));
    r.set_anchorMin(Vector2(x, y));
    r.set_anchorMax(Vector2(x, y));
}

Vector2 RectTransformUtil::GetSize(const Rect& rect)
{
    const OrvanEngine::Rect box = Deref(rect).get_rect();
    return Vector2(box.width, box.height);
}
float RectTransformUtil::GetWidth(const Rect& rect) { return Deref(rect).get_rect().width; }
float RectTransformUtil::GetHeight(const Rect& rect) { return Deref(rect).get_rect().height; }

void RectTransformUtil::SetLocalXY(const Transform& transform, float x, float y)
{
    OrvanEngine::Transform& t = Deref(transform);
    const Vector3 p = t.get_localPosition();
    t.set_localPosition(Vector3(x, y, p.z));
}

void RectTransformUtil::SetLeftBottom(const Rect& rect, float x, float y) { PlaceCorner(rect, Corner::LeftBottom, x, y); }
void RectTransformUtil::SetLeftTop(const Rect& rect, float x, float y) { PlaceCorner(rect, Corner::LeftTop, x, y); }
void RectTransformUtil::SetRightBottom(const Rect& rect, float x, float y) { PlaceCorner(rect, Corner::RightBottom, x, y); }
void RectTransformUtil::SetRightTop(const Rect& rect, float x, float y) { PlaceCorner(rect, Corner::RightTop, x, y); }

void RectTransformUtil::SetSize(const Rect& rect, float width, float height)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    const OrvanEngine::Rect box = r.get_rect();
    const Vector2 pivot = r.get_pivot();
    const Vector2 delta(width - box.width, height - box.height);
    SetOffsetMin(r, GetOffsetMin(r) - Vector2::Scale(delta, pivot));
    SetOffsetMax(r, GetOffsetMax(r) + Vector2::Scale(delta, Vector2::get_one() - pivot));
}
void RectTransformUtil::SetWidth(const Rect& rect, float width) { SetSize(rect, width, GetHeight(rect)); }
void RectTransformUtil::SetHeight(const Rect& rect, float height) { SetSize(rect, GetWidth(rect), height); }

void RectTransformUtil::SetOffsetMaxY(const Rect& rect, float y)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    SetOffsetMax(r, Vector2(GetOffsetMax(r).x, y));
}
void RectTransformUtil::SetOffsetMinY(const Rect& rect, float y)
{
    OrvanEngine::RectTransform& r = Deref(rect);
    SetOffsetMin(r, Vector2(GetOffsetMin(r).x, y));
}

Vector2 RectTransformUtil::GetOffsetMin(const OrvanEngine::RectTransform& rect)
{
    return rect.get_anchoredPosition() - Vector2::Scale(rect.get_sizeDelta(), rect.get_pivot());
}
Vector2 RectTransformUtil::GetOffsetMax(const OrvanEngine::RectTransform& rect)
{
    return rect.get_anchoredPosition() + Vector2::Scale(rect.get_sizeDelta(), Vector2::get_one() - rect.get_pivot());
}
void RectTransformUtil::SetOffsetMin(OrvanEngine::RectTransform& rect, Vector2 value)
{
    const Vector2 offset = value - GetOffsetMin(rect);
    rect.set_sizeDelta(rect.get_sizeDelta() - offset);
    rect.set_anchoredPosition(rect.get_anchoredPosition() + Vector2::Scale(offset, Vector2::get_one() - rect.get_pivot()));
}
void RectTransformUtil::SetOffsetMax(OrvanEngine::RectTransform& rect, Vector2 value)
{
    const Vector2 offset = value - GetOffsetMax(rect);
    rect.set_sizeDelta(rect.get_sizeDelta() + offset);
    rect.set_anchoredPosition(rect.get_anchoredPosition() + Vector2::Scale(offset, rect.get_pivot()));
}

Quaternion RotationUtil::TurnTowards(Quaternion current, Vector3 from, Vector3 to, float t)
{
    const Vector3 d = to - from;
    const Quaternion target = d != Vector3::get_zero() ? Quaternion::LookRotation(d, Vector3::get_up()) : current;
    return Quaternion::Slerp(current, target, t);
}
} // namespace Game
