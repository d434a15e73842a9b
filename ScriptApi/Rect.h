/*
 * Stores a rectangle as a corner plus a size and derives the far edges by addition whenever they
 * are asked for. Moving a minimum edge therefore rewrites two fields, and moving a maximum edge
 * only the size. Nothing reorders a negative size except OrderMinMax, which works on copies for
 * the inverse-aware Overlaps.
 */
#pragma once
// Axis-aligned rectangle of the script API (screen, GUI and UI coordinates). Width and height
// may be negative; Contains is half-open, Overlaps strict, and == is exact.
#include <cstddef>
#include <string>
#include <string_view>

#include "ScriptApi/ValueSupport.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
struct Rect
{
    float x, y, width, height;

    Rect() = default;
    constexpr Rect(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    // The edges are not sorted: (2, 3, 10, 8) gives width 8 and height 5, while an xmin above xmax
    // gives a negative width.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
    }

    float get_x() const { return x; }
    void set_x(float v) { x = v; }
    float get_y() const { return y; }
    void set_y(float v) { y = v; }
    float get_width() const { return width; }
    void set_width(float v) { width = v; }
    float get_height() const { return height; }
    void set_height(float v) { height = v; }

    Vector2 get_position() const { return Vector2(x, y); }
    Vector2 get_min() const { return Vector2(x, y); }
    Vector2 get_size() const { return Vector2(width, height); }
    Vector2 get_center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
    Vector2 get_max() const { return Vector2(width + x, height + y); }
    float get_xMin() const { return x; }
    float get_yMin() const { return y; }
    float get_xMax() const { return width + x; }
    float get_yMax() const { return height + y; }
    // The opposite edge stays where it was.
    void set_xMin(float value)
    {
        // The width must be updated first, as it needs the old x. With x 10 and width 20, a value
        // of 15 gives width 15 and keeps the right edge at 30; a value of 40 gives width -10.
        width = (width + x) - value;
        x = value;
    }
    void set_yMin(float value)
    {
        height = (height + y) - value;
        y = value;
    }
    void set_xMax(float value) { width = value - x; }
    void set_yMax(float value) { height = value - y; }

    // The far edges are excluded, so of two rectangles sharing an edge only one claims a point on
    // it. A negative width or height contains no point: x 10 with width -4 would need a value both
    // at least 10 and below 6.
    bool Contains(Vector2 point) const { return point.x >= x && point.x < width + x && point.y >= y && point.y < height + y; }
    bool Contains(Vector3 point) const { return Contains(Vector2(point.x, point.y)); }

    static Rect OrderMinMax(Rect r)
    {
        const float mx = r.x + r.width;
        if (r.x > mx)
        {
            // The size is taken before the corner is overwritten. For x 10 and width -4, mx is 6,
            // so the result is x 6 and width 4.
            r.width = r.x - mx;
            r.x = mx;
        }
        const float my = r.y + r.height;
        if (r.y > my)
        {
            r.height = r.y - my;
            r.y = my;
        }
        return r;
    }
    bool Overlaps(Rect other) const
    {
        // Touching edges do not count: 0 to 10 and 10 to 20 fail on 10 < 10.
        return other.width + other.x > x && other.x < width + x && other.height + other.y > y && other.y < height + y;
    }
    bool Overlaps(Rect other, bool allowInverse) const
    {
        if (!allowInverse)
            return Overlaps(other);
        // Sorting both sides matters for inverted input. With x 10 and width -4 against x 7 and
        // width 2, the plain test fails on 9 > 10, but the sorted span 6 to 10 overlaps.
        return OrderMinMax(*this).Overlaps(OrderMinMax(other));
    }

    static bool IsEqual(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
    static bool IsNotEqual(Rect a, Rect b) { return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height; }

    bool Equals(const Rect& o) const
    {
        return value_detail::SameFloat(x, o.x) && value_detail::SameFloat(y, o.y) && value_detail::SameFloat(width, o.width) &&
               value_detail::SameFloat(height, o.height);
    }
    int32_t GetHashCode() const
    {
        // The mixing order is x, width, y, height, not the field order; changing it changes the
        // hash values.
        return value_detail::Bits(x) ^ (value_detail::Bits(width) << 2) ^ (value_detail::Bits(y) >> 2) ^
               (value_detail::Bits(height) >> 1);
    }
    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};

inline bool operator==(Rect a, Rect b) { return Rect::IsEqual(a, b); }
inline bool operator!=(Rect a, Rect b) { return Rect::IsNotEqual(a, b); }

static_assert(sizeof(Rect) == 16 && offsetof(Rect, height) == 12);
}
