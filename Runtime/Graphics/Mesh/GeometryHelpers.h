#pragma once
// Small geometric functions of culling, shadows, lights and picking: frustum corners and slices,
// bounding spheres, plane and box tests (one plane or four at a time), polygon clipping, and
// ray, segment and triangle intersections. All plain functions on value types.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

struct Plane
{
    Vector3f normal = Vector3f::zero;
    float d = 0.0f;
    // Positive side: inside.
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + d; }
};

struct Ray
{
    Vector3f origin = Vector3f::zero;
    Vector3f direction = Vector3f::zero;
};

struct Sphere
{
    Vector3f center = Vector3f::zero;
    float radius = 0.0f;
};

// Four planes as rows: all normal x, all normal y, all normal z, all d.
struct alignas(16) FourPlaneBlock
{
    float x[4], y[4], z[4], d[4];
};

void GetFrustumCorners(const Matrix4x4f& inverseViewProjection, Vector3f out[8]);
void GetFrustumSliceCorners(const Vector3f corners[8], Vector3f out[8], float a, float b);
void GetLightPyramidCorners(const Matrix4x4f& matrix, Vector3f out[5], float range, float q);
void GetBoundingSphereOfSlice(const Vector3f corners[8], Vector3f& center, float& radius);
void GetCircumsphere(const Vector3f points[4], Vector3f& center, float& radius);
float GetTriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* t = nullptr);
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* point);
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IntersectSphereAABB(const AABB& box, const Sphere& sphere);
// Kind: 0 rigid, 1 uniform scale, bit 1 a general transform.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& matrix, int kind, const Sphere& sphere);
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask);
int PrepareFourPlaneBlocks(const Plane* planes, int count, FourPlaneBlock* out);
bool IntersectAABBFourPlaneBlocks(const AABB& box, const FourPlaneBlock* blocks, int count);
bool IntersectSphereFourPlaneBlocks(const Sphere& sphere, const FourPlaneBlock* blocks, int count);
float GetDistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);

// Sutherland-Hodgman with one plane; the points where edges cross the plane are appended to added.
bool ClipPolygonByPlane(const Vector3f* points, int count, const Plane& plane, std::vector<Vector3f>& out, std::vector<Vector3f>& added);
void GetClippedPolygonsProjectedBounds(const Vector3f* points, const int* counts, int polygonCount, const Plane& plane, const Matrix4x4f& matrix,
                                       Vector3f& boundsMin, Vector3f& boundsMax);
// Clips a box (8 corners) by an axis-aligned box and extrudes each remaining point along -direction to
// where it leaves the box.
void ClipBoxToAABBAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box, std::vector<Vector3f>& out);
