/*
 * Merges vertices through a chained hash table and rewrites the index list, and tests the box of a
 * grown segment against a list of boxes. WeldVertices compacts its arrays in place: a vertex is
 * looked up among those kept so far, then either mapped to its match or appended to them. The box
 * test shares no state with the welding.
 */
#include "Runtime/Core/Math/WeldVertices.h"

#include <cmath>
#include <cstring>

namespace
{
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The mask must be a power of two minus one, so that the result is a valid index into the bucket
// heads.
uint32_t WeldBucket(const Vector3f& p, uint32_t mask)
{
    const uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7FFFFFFFu;
    return (h ^ (h >> 12) ^ (h >> 22)) & mask;
}

bool SameAttributes(const uint32_t* a, const uint32_t* b)
{
    for (int i = 0; i < 4; ++i)
    {
        float fa, fb;
        std::memcpy(&fa, a + i, 4);
        std::memcpy(&fb, b + i, 4);
        // Written as a negated <= so that a NaN counts as different and the vertex stays separate.
        if (!(std::fabs(fa - fb) <= 0.000001f))
            return false;
    }
    return std::memcmp(a + 4, b + 4, 16) == 0;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>* attributes, dynamic_array<int>& remap,
                  dynamic_array<uint16_t>& indices)
{
    const size_t count = positions.size();
    remap.resize_uninitialized(count);
    // An array too short for eight words per vertex is ignored: positions alone then decide, and
    // it is not resized.
    if (attributes && attributes->size() < count * 8)
        attributes = nullptr;
    // One bucket per vertex, rounded up to a power of two: 5 vertices give 8 buckets and mask 7.
    size_t n = 1;
    while (n < count)
        n <<= 1;
    dynamic_array<int> table(kMemTempAlloc);
    table.resize_uninitialized(n + count);
    int* heads = table.data();
    int* next = heads + n;
    for (size_t i = 0; i < n; ++i)
        heads[i] = -1;
    size_t kept = 0;
    for (size_t v = 0; v < count; ++v)
    {
        const Vector3f p = positions[v];
        const uint32_t bucket = WeldBucket(p, static_cast<uint32_t>(n - 1));
        int match = -1;
        for (int k = heads[bucket]; k != -1; k = next[k])
        {
            const Vector3f& q = positions[static_cast<size_t>(k)];
            if (q.x == p.x && q.y == p.y && q.z == p.z &&
                (!attributes || SameAttributes(attributes->data() + static_cast<size_t>(k) * 8, attributes->data() + v * 8)))
            {
                match = k;
                break;
            }
        }
        if (match >= 0)
        {
            remap[v] = match;
            continue;
        }
        // kept never exceeds v, so this overwrites no vertex still to be read. Vertices A B A C
        // give remap 0 1 0 2 and kept 3.
        positions[kept] = p;
        if (attributes && kept != v)
            std::memmove(attributes->data() + kept * 8, attributes->data() + v * 8, 32);
        next[kept] = heads[bucket];
        heads[bucket] = static_cast<int>(kept);
        remap[v] = static_cast<int>(kept);
        ++kept;
    }
    if (kept == count)
        return false;
    positions.resize_uninitialized(kept);
    if (attributes)
        attributes->resize_uninitialized(kept * 8);
    // A new index is never larger than the old one, so it still fits 16 bits. Indices beyond the
    // vertex count stay as they are.
    for (uint16_t& index : indices)
        if (index < count)
            index = static_cast<uint16_t>(remap[index]);
    return true;
}

bool SegmentBoxesOverlap(const Vector3f& a, const Vector3f& b, float radius, const Vector3f* centers, const Vector3f* extents, int count)
{
    const float c[3] = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    const float e[3] = {std::fabs(b.x - a.x) * 0.5f + radius, std::fabs(b.y - a.y) * 0.5f + radius, std::fabs(b.z - a.z) * 0.5f + radius};
    for (int i = 0; i < count; ++i)
    {
        const float bc[3] = {centers[i].x, centers[i].y, centers[i].z};
        const float be[3] = {extents[i].x, extents[i].y, extents[i].z};
        bool overlap = true;
        // Touching boxes overlap: x from 0 to 4 with radius 1 gives centre 2 and half size 3,
        // which meets a box at 6 with extent 1 because 4 <= 4.
        for (int k = 0; k < 3 && overlap; ++k)
            overlap = std::fabs(c[k] - bc[k]) <= e[k] + be[k];
        if (overlap)
            return true;
    }
    return false;
}
