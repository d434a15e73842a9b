#pragma once
// Small layout operations on user-interface rectangles and plain transforms,
// and a rotation turned part of the way towards a direction. A null target is
// the null-reference error.
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
struct RectTransformUtil
{
    using Rect = OrvanEngine::Ref<OrvanEngine::RectTransform>;
    using Transform = OrvanEngine::Ref<OrvanEngine::Transform>;

    static void ResetScale(const Transform& transform);
    // Pivot, minimum anchor and maximum anchor, in that order.
    static void SetPivotAndAnchors(const Rect& rect, float x, float y);
    static OrvanEngine::Vector2 GetSize(const Rect& rect);
    static float GetWidth(const Rect& rect);
    static float GetHeight(const Rect& rect);
    static void SetLocalXY(const Transform& transform, float x, float y);
    // The named corner at (x, y) in the parent's space; z is kept.
    static void SetLeftBottom(const Rect& rect, float x, float y);
    static void SetLeftTop(const Rect& rect, float x, float y);
    static void SetRightBottom(const Rect& rect, float x, float y);
    static void SetRightTop(const Rect& rect, float x, float y);
    // Resized around the pivot, which stays where it is.
    static void SetSize(const Rect& rect, float width, float height);
    static void SetWidth(const Rect& rect, float width);
    static void SetHeight(const Rect& rect, float height);
    static void SetOffsetMaxY(const Rect& rect, float y);
    static void SetOffsetMinY(const Rect& rect, float y);

    // The rectangle's corners relative to its anchors, as the engine derives
    // them from the anchored position, size delta and pivot.
    static OrvanEngine::Vector2 GetOffsetMin(const OrvanEngine::RectTransform& rect);
    static OrvanEngine::Vector2 GetOffsetMax(const OrvanEngine::RectTransform& rect);
    static void SetOffsetMin(OrvanEngine::RectTransform& rect, OrvanEngine::Vector2 value);
    static void SetOffsetMax(OrvanEngine::RectTransform& rect, OrvanEngine::Vector2 value);
};

struct RotationUtil
{
    // t of the way from the current rotation towards looking along to − from
    // (world up); the current rotation when the points coincide.
    static OrvanEngine::Quaternion TurnTowards(OrvanEngine::Quaternion current, OrvanEngine::Vector3 from, OrvanEngine::Vector3 to, float t);
};
} // namespace Game
