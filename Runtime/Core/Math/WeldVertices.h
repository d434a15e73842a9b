#pragma once
// Geometry helpers of the collision and cast code: merging vertices that share
// a position (and, when given, attributes) and a box test for a swept segment.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"

// Merges equal vertices: positions (and attributes, eight 32-bit words per
// vertex when given: the first four may differ by 0.000001, the last four must
// match bit for bit) shrink to the kept ones, `remap` gives each old vertex its
// new index and every 16-bit index is rewritten. False when nothing merged
// (then nothing changes but `remap`).
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>* attributes, dynamic_array<int>& remap,
                  dynamic_array<uint16_t>& indices);

// Whether the box around the segment a..b grown by `radius` overlaps any of
// the boxes (centre, extents).
bool SegmentBoxesOverlap(const Vector3f& a, const Vector3f& b, float radius, const Vector3f* centers, const Vector3f* extents, int count);
