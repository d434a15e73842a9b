#pragma once
// The rectangle arithmetic of rect transforms: where a rect transform sits
// inside its father's rectangle, from its anchors, anchored position, size
// delta and pivot.
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Vector2.h"

struct RectTransformRect
{
    float x, y, width, height;
    bool operator==(const RectTransformRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectTransformRect& o) const { return !(*this == o); }
    bool IsZero() const { return x == 0.0f && y == 0.0f && width == 0.0f && height == 0.0f; }
};

struct RectTransformLayout
{
    Vector2f corner;       // lower left, in the father's space
    Vector2f size;
    Vector2f pivotPoint;   // the x and y the local position must have
};

inline RectTransformLayout ComputeRectTransformLayout(const RectTransformRect& f, const Vector2f& anchorMin, const Vector2f& anchorMax,
                                                      const Vector2f& anchoredPosition, const Vector2f& sizeDelta, const Vector2f& pivot)
{
    Vector2f amin(f.x + f.width * anchorMin.x, f.y + f.height * anchorMin.y);
    Vector2f amax(f.x + f.width * anchorMax.x, f.y + f.height * anchorMax.y);
    RectTransformLayout l;
    l.size = Vector2f(amax.x - amin.x + sizeDelta.x, amax.y - amin.y + sizeDelta.y);
    l.corner = Vector2f(amin.x + anchoredPosition.x - sizeDelta.x * pivot.x, amin.y + anchoredPosition.y - sizeDelta.y * pivot.y);
    l.pivotPoint = Vector2f(l.corner.x + l.size.x * pivot.x, l.corner.y + l.size.y * pivot.y);
    return l;
}

// The rectangle in the transform's own space, relative to its pivot.
inline RectTransformRect RectFromLayout(const RectTransformLayout& l, float localX, float localY)
{
    return RectTransformRect{l.corner.x - localX, l.corner.y - localY, l.size.x, l.size.y};
}

// Setters store a value only when it moved by at least this much in x or y.
inline bool RectValueDiffers(const Vector2f& current, const Vector2f& value)
{
    auto differs = [](float a, float b) {
        float tolerance = std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 0.00008f);
        return std::fabs(a - b) >= tolerance;
    };
    return differs(current.x, value.x) || differs(current.y, value.y);
}
