/*
 * Keeps an axis-aligned box as a centre and half sizes, and derives size, minimum and maximum from
 * them on demand. Growing to take in a point or another box goes through the corners and back to
 * centre and extents, while the point test is handed to the engine side.
 */
#pragma once
// Axis-aligned box of the script API, stored as centre and extents (half the size). Faces
// count as inside for Contains and Intersects.
#include <cstddef>
#include <string>
#include <string_view>

#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
struct Bounds
{
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    // Takes the full size, not the extents: a size of 4 on an axis is stored as 2.
    Bounds(Vector3 inCenter, Vector3 size) : center(inCenter), extents(size * 0.5f) {}

    Vector3 get_center() const { return center; }
    void set_center(Vector3 v) { center = v; }
    Vector3 get_extents() const { return extents; }
    void set_extents(Vector3 v) { extents = v; }
    Vector3 get_size() const { return extents * 2.0f; }
    void set_size(Vector3 v) { extents = v * 0.5f; }
    Vector3 get_min() const { return center - extents; }
    Vector3 get_max() const { return center + extents; }

    // The extents come first because the centre is built from them: min 1 and max 5 give extents
    // 2, then centre 3. Corners are not sorted, so a min above max gives negative extents.
    void SetMinMax(Vector3 min, Vector3 max)
    {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }
    // The old box stays inside the result: -1 to 1 with a point at 3 becomes -1 to 3, centre 1,
    // extents 2.
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(center - extents, point), Vector3::Max(center + extents, point)); }
    void Encapsulate(const Bounds& b)
    {
        // Two opposite corners are enough, as they hold the lowest and highest value on each axis.
        Encapsulate(b.center - b.extents);
        Encapsulate(b.center + b.extents);
    }
    // The amount is added to the whole size, half on each side: size 2 expanded by 1 gives size 3.
    void Expand(float amount)
    {
        const float half = amount * 0.5f;
        extents = extents + Vector3(half, half, half);
    }
    void Expand(Vector3 amount) { extents = extents + amount * 0.5f; }
    bool Intersects(const Bounds& b) const
    {
        const Vector3 mn = get_min(), mx = get_max(), bmn = b.get_min(), bmx = b.get_max();
        return mn.x <= bmx.x && mx.x >= bmn.x && mn.y <= bmx.y && mx.y >= bmn.y && mn.z <= bmx.z && mx.z >= bmn.z;
    }
    // Engine side.
    bool Contains(Vector3 point) const { return Internal_Contains(*this, point); }
    static bool Internal_Contains(const Bounds& bounds, Vector3 point);

    // The extents are compared only when the centres are equal.
    static bool IsEqual(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
    static bool IsNotEqual(const Bounds& a, const Bounds& b) { return !IsEqual(a, b); }

    bool Equals(const Bounds& o) const { return center.Equals(o.center) && extents.Equals(o.extents); }
    // The shift keeps swapped parts apart: part hashes 1 and 2 give 9, while 2 and 1 give 6.
    int32_t GetHashCode() const { return center.GetHashCode() ^ (extents.GetHashCode() << 2); }
    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};

inline bool operator==(const Bounds& a, const Bounds& b) { return Bounds::IsEqual(a, b); }
inline bool operator!=(const Bounds& a, const Bounds& b) { return Bounds::IsNotEqual(a, b); }

// Fails the build if a field is added or the two vectors change places.
static_assert(sizeof(Bounds) == 24 && offsetof(Bounds, extents) == 12);
}
