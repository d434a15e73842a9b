/*
 * Answers geometric questions for culling, shadow fitting and picking with stateless functions
 * that work on the caller's values and arrays. Private helpers at the top do the shared
 * arithmetic: projection with division by w, determinants, point-to-box distance and the
 * box-against-plane test. Plane sets are tested directly or first packed into blocks of four,
 * whose padded count must be handed to the block tests. Clipping builds on the segment-plane test,
 * and the projected bounds and the box extrusion build on clipping.
 */
#include "Runtime/Graphics/Mesh/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"

namespace
{
// Multiplies by a column-major matrix with the point's w taken as 1, then divides by the resulting
// w. If that w is within 1e-7 of zero, out becomes the zero vector and false comes back.
bool ProjectPoint(const Matrix4x4f& m, const Vector3f& p, Vector3f& out)
{
    const float* e = m.GetPtr();
    const float x = e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12];
    const float y = e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13];
    const float z = e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14];
    const float w = e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15];
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f::zero;
        return false;
    }
    out = Vector3f(x / w, y / w, z / w);
    return true;
}

float Det3(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Determinant of a 4 × 4 matrix given as rows.
float Det4(const float m[4][4])
{
    float det = 0.0f;
    for (int c = 0; c < 4; ++c)
    {
        float minor[9];
        int k = 0;
        for (int r = 1; r < 4; ++r)
            for (int cc = 0; cc < 4; ++cc)
                if (cc != c)
                    minor[k++] = m[r][cc];
        const float cof = Det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        det += (c & 1 ? -1.0f : 1.0f) * m[0][c] * cof;
    }
    return det;
}

// Adds the squared overshoot per axis, so a point in or on the box gives 0. With center 0 and
// extent 1, the point (3, 0, 2) gives 4 + 0 + 1 = 5.
float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float lo = box.m_Center[i] - box.m_Extent[i], hi = box.m_Center[i] + box.m_Extent[i];
        if (p[i] < lo)
            sq += (lo - p[i]) * (lo - p[i]);
        else if (p[i] > hi)
            sq += (p[i] - hi) * (p[i] - hi);
    }
    return sq;
}

// The box is wholly behind the plane when even its corner farthest along the normal is. Normal (0,
// 1, 0), d 0, center y -3 and extent y 2 give -3 + 2 = -1, so it is outside; extent y 4 gives 1
// and it is not.
bool BoxOutsidePlane(const AABB& box, const Plane& p)
{
    const Vector3f absNormal(std::fabs(p.normal.x), std::fabs(p.normal.y), std::fabs(p.normal.z));
    return p.d + Dot(p.normal, box.m_Center) + Dot(absNormal, box.m_Extent) < 0.0f;
}
} // namespace

// Unprojects the clip cube, z -1 into out[0..3] and z 1 into out[4..7]. Both quads run in the same
// order, so out[i] and out[4 + i] end the same side edge, which slicing depends on.
void GetFrustumCorners(const Matrix4x4f& m, Vector3f out[8])
{
    static const float kXY[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int z = 0; z < 2; ++z)
        for (int i = 0; i < 4; ++i)
            ProjectPoint(m, Vector3f(kXY[i][0], kXY[i][1], z ? 1.0f : -1.0f), out[z * 4 + i]);
}

// a and b are fractions along the edge from corner i to corner 4 + i, so 0 gives the first quad
// and 1 the second. out must not be the array c, because out[i] is written before c[i] is read
// again.
void GetFrustumSliceCorners(const Vector3f c[8], Vector3f out[8], float a, float b)
{
    for (int i = 0; i < 4; ++i)
    {
        out[i] = c[i] + (c[4 + i] - c[i]) * a;
        out[4 + i] = c[i] + (c[4 + i] - c[i]) * b;
    }
}

// The apex is the matrix position and the base lies range along Z. q is the ratio of range to the
// base's half-width: range 10 and q 2 reach 5 to each side. q must not be 0.
void GetLightPyramidCorners(const Matrix4x4f& m, Vector3f out[5], float range, float q)
{
    const Vector3f t = m.GetPosition(), X = m.GetAxisX(), Y = m.GetAxisY(), Z = m.GetAxisZ();
    const float s = range / q;
    const Vector3f far = t + Z * range;
    out[0] = t;
    out[1] = far + (-X - Y) * s;
    out[2] = far + (X - Y) * s;
    out[3] = far + (X + Y) * s;
    out[4] = far + (Y - X) * s;
}

// Solves the sphere through four points with determinants, one matrix row per point. The points
// must not lie in one plane, because Det4(A) is then zero and both center and radius are divided
// by it.
void GetCircumsphere(const Vector3f p[4], Vector3f& center, float& radius)
{
    float A[4][4], DX[4][4], DY[4][4], DZ[4][4], C[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const float sq = SqrMagnitude(p[i]);
        const float x = p[i].x, y = p[i].y, z = p[i].z;
        const float a[4] = {x, y, z, 1}, dx[4] = {sq, y, z, 1}, dy[4] = {x, sq, z, 1}, dz[4] = {x, y, sq, 1}, c[4] = {sq, x, y, z};
        for (int k = 0; k < 4; ++k)
            A[i][k] = a[k], DX[i][k] = dx[k], DY[i][k] = dy[k], DZ[i][k] = dz[k], C[i][k] = c[k];
    }
    const float a = Det4(A);
    center = Vector3f(Det4(DX), Det4(DY), Det4(DZ)) / (2.0f * a);
    // Rounding can push the squared radius just below zero; the clamp keeps sqrt from giving NaN.
    radius = std::sqrt(std::max(0.0f, SqrMagnitude(center) - Det4(C) / a));
}

void GetBoundingSphereOfSlice(const Vector3f c[8], Vector3f& center, float& radius)
{
    const Vector3f &p0 = c[0], &p3 = c[3], &p5 = c[5], &p7 = c[7];
    // Corners 5 and 7 are opposite ends of the second quad's diagonal. If the sphere over that
    // diagonal already holds corners 0 and 3, it is used as it is.
    Vector3f m = (p5 + p7) * 0.5f;
    float r2 = SqrMagnitude(m - p5);
    if (SqrMagnitude(m - p0) <= r2 && SqrMagnitude(m - p3) <= r2)
    {
        center = m, radius = std::sqrt(r2);
        return;
    }
    m = (p0 + p3) * 0.5f;
    r2 = SqrMagnitude(m - p0);
    if (SqrMagnitude(m - p5) <= r2 && SqrMagnitude(m - p7) <= r2)
    {
        center = m, radius = std::sqrt(r2);
        return;
    }
    const Vector3f four[4] = {p0, p3, p5, p7};
    GetCircumsphere(four, center, radius);
}

float GetTriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c) { return 0.5f * Magnitude(Cross(b - a, c - a)); }

// Möller-Trumbore: u and v are the barycentric weights of b and c, tested as soon as they are
// known so a miss ends early. Both sides of the triangle count, since only the size of det is
// checked.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* tOut)
{
    const Vector3f e1 = b - a, e2 = c - a;
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-6f)
        return false;
    const float inv = 1.0f / det;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(e2, q) * inv;
    if (t < 0.0f)
        return false;
    if (tOut)
        *tOut = t;
    return true;
}

// Read *t only after true: it is also written for a plane behind the ray, and left untouched when
// the ray is nearly parallel.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t)
{
    const float dn = Dot(plane.normal, ray.direction);
    if (std::fabs(dn) <= 1e-6f)
        return false;
    *t = (-Dot(plane.normal, ray.origin) - plane.d) / dn;
    return *t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* point)
{
    const Vector3f dir = b - a;
    const float dn = Dot(plane.normal, dir);
    if (std::fabs(dn) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.d) / dn;
    if (t < 0.0f || t > 1.0f)
        return false;
    *point = a + dir * t;
    return true;
}

// Strict on each axis, so boxes that merely touch do not intersect: centers 2 apart with extents 1
// and 1 fail here and pass in the inclusive variant.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.m_Min[i] > b.m_Max[i] || b.m_Min[i] > a.m_Max[i])
            return false;
    return true;
}

bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    out = MinMaxAABB(Max(a.m_Min, b.m_Min), Min(a.m_Max, b.m_Max));
    return true;
}

bool IntersectSphereAABB(const AABB& box, const Sphere& s) { return SqrDistancePointAABB(s.center, box) < s.radius * s.radius; }

bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& m, int kind, const Sphere& sphere)
{
    if (kind & 2)
    {
        const Vector3f dvec = sphere.center - m.MultiplyPoint3(box.m_Center);
        if (SqrMagnitude(dvec) < sphere.radius * sphere.radius)
            return true;
        Vector3f cols[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
        Vector3f axes[3];
        float lengths[3];
        for (int i = 0; i < 3; ++i)
        {
            lengths[i] = Magnitude(cols[i]);
            axes[i] = lengths[i] > 0.0f ? cols[i] / lengths[i] : cols[i];
        }
        float skew = 0.0f;
        for (int i = 0; i < 3; ++i)
            skew = std::max(skew, std::fabs(Dot(axes[i], axes[(i + 1) % 3])));
        const bool skewed = skew > 0.0001f;
        if (skewed)
        {
            Matrix3x3f u;
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    u.Get(r, c) = axes[c][r];
            // In a sheared box, each row of the inverse is perpendicular to the other two axes.
            // Normalised, these rows are the face normals along which the gaps must be measured.
            Matrix3x3f inv = u;
            inv.Invert();
            for (int r = 0; r < 3; ++r)
            {
                Vector3f row(inv.Get(r, 0), inv.Get(r, 1), inv.Get(r, 2));
                const float len = Magnitude(row);
                axes[r] = len < 0.00001f ? Vector3f::zero : row / len;
            }
        }
        float gaps[3];
        for (int i = 0; i < 3; ++i)
        {
            const float e = skewed ? box.m_Extent[i] * Dot(cols[i], axes[i]) : box.m_Extent[i] * lengths[i];
            gaps[i] = std::max(0.0f, std::fabs(Dot(dvec, axes[i])) - std::fabs(e));
        }
        // Sheared gaps are not at right angles and cannot be added as squares, so the largest
        // decides. A sphere just off an edge or corner may be accepted.
        if (skewed)
            return std::max({gaps[0], gaps[1], gaps[2]}) < sphere.radius;
        return gaps[0] * gaps[0] + gaps[1] * gaps[1] + gaps[2] * gaps[2] < sphere.radius * sphere.radius;
    }
    // With uniform scale s each dot product is s² times the local coordinate, which f² undoes.
    // Scale 2 and radius 4 give f 0.5 and a local radius of 2.
    const float f = kind != 0 ? 1.0f / Magnitude(m.GetAxisX()) : 1.0f;
    const Vector3f rel = sphere.center - m.GetPosition();
    const Vector3f local = Vector3f(Dot(rel, m.GetAxisX()), Dot(rel, m.GetAxisY()), Dot(rel, m.GetAxisZ())) * (f * f);
    const float r = f * sphere.radius;
    return SqrDistancePointAABB(local, box) < r * r;
}

// Rejects only when a single plane has the whole box behind it, so a box near a frustum corner can
// pass though it lies outside.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

// Bit i switches on planes[i]. The array must reach the highest set bit, and a mask of 0 accepts
// the box.
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int i = 0; mask; ++i, mask >>= 1)
        if ((mask & 1) && BoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

// Spare lanes repeat the last plane, which cannot change a result. Six planes give 8, with lanes 6
// and 7 copies of plane 5, so out needs two blocks.
int PrepareFourPlaneBlocks(const Plane* planes, int count, FourPlaneBlock* out)
{
    const int rounded = (count + 3) & ~3;
    for (int i = 0; i < rounded; ++i)
    {
        const Plane& p = planes[std::min(i, count - 1)];
        FourPlaneBlock& b = out[i / 4];
        b.x[i & 3] = p.normal.x, b.y[i & 3] = p.normal.y, b.z[i & 3] = p.normal.z, b.d[i & 3] = p.d;
    }
    return rounded;
}

bool IntersectAABBFourPlaneBlocks(const AABB& box, const FourPlaneBlock* blocks, int count)
{
    for (int i = 0; i < count / 4; ++i)
    {
        const FourPlaneBlock& b = blocks[i];
        bool outside = false;
        for (int k = 0; k < 4; ++k)
            outside |= b.d[k] + b.x[k] * box.m_Center.x + b.y[k] * box.m_Center.y + b.z[k] * box.m_Center.z + std::fabs(b.x[k]) * box.m_Extent.x +
                           std::fabs(b.y[k]) * box.m_Extent.y + std::fabs(b.z[k]) * box.m_Extent.z <
                       0.0f;
        if (outside)
            return false;
    }
    return true;
}

// Comparing with the radius takes unit-length normals.
bool IntersectSphereFourPlaneBlocks(const Sphere& s, const FourPlaneBlock* blocks, int count)
{
    for (int i = 0; i < count / 4; ++i)
    {
        const FourPlaneBlock& b = blocks[i];
        bool outside = false;
        for (int k = 0; k < 4; ++k)
            outside |= b.x[k] * s.center.x + b.y[k] * s.center.y + b.z[k] * s.center.z + b.d[k] < -s.radius;
        if (outside)
            return false;
    }
    return true;
}

float GetDistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    float best = 0.0f;
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        // found is needed because best starts at 0, which no negative distance beats. Distances -3
        // and -1 leave -1, so the result is 1.
        if (d < 0.0f && (!found || d > best))
            best = d, found = true;
    }
    return found ? -best : 0.0f;
}

// Each edge emits its end point, so a kept vertex appears once. out is cleared first and must not
// hold the input; added is not cleared, which lets a caller gather the cut points of several
// polygons.
bool ClipPolygonByPlane(const Vector3f* points, int count, const Plane& plane, std::vector<Vector3f>& out, std::vector<Vector3f>& added)
{
    out.clear();
    if (count < 3)
        return false;
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& a = points[k];
        const Vector3f& b = points[(k + 1) % count];
        const bool aIn = plane.GetDistanceToPoint(a) >= 0.0f, bIn = plane.GetDistanceToPoint(b) >= 0.0f;
        Vector3f hit;
        if (aIn && bIn)
            out.push_back(b);
        else if (aIn != bIn)
        {
            if (IntersectSegmentPlane(a, b, plane, &hit))
            {
                out.push_back(hit);
                added.push_back(hit);
            }
            if (bIn)
                out.push_back(b);
        }
    }
    return !out.empty();
}

// points holds the polygons one after another. The bounds are only widened, so the caller sets
// their starting values; x and y are finally cut to -1..1 while z stays as found.
void GetClippedPolygonsProjectedBounds(const Vector3f* points, const int* counts, int polygonCount, const Plane& plane, const Matrix4x4f& matrix,
                                       Vector3f& boundsMin, Vector3f& boundsMax)
{
    std::vector<Vector3f> clipped, added;
    for (int p = 0; p < polygonCount; ++p)
    {
        ClipPolygonByPlane(points, counts[p], plane, clipped, added);
        for (const Vector3f& c : clipped)
        {
            Vector3f projected;
            ProjectPoint(matrix, c, projected);
            boundsMin = Min(boundsMin, projected);
            boundsMax = Max(boundsMax, projected);
        }
        points += counts[p];
    }
    boundsMin.x = std::max(boundsMin.x, -1.0f);
    boundsMin.y = std::max(boundsMin.y, -1.0f);
    boundsMax.x = std::min(boundsMax.x, 1.0f);
    boundsMax.y = std::min(boundsMax.y, 1.0f);
}

void ClipBoxToAABBAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box, std::vector<Vector3f>& out)
{
    const Plane planes[6] = {{Vector3f(0, 1, 0), -box.m_Min.y}, {Vector3f(0, -1, 0), box.m_Max.y}, {Vector3f(1, 0, 0), -box.m_Min.x},
                             {Vector3f(-1, 0, 0), box.m_Max.x}, {Vector3f(0, 0, 1), -box.m_Min.z}, {Vector3f(0, 0, -1), box.m_Max.z}};
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    std::vector<std::vector<Vector3f>> polygons;
    for (const auto& f : kFaces)
        polygons.push_back({corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]});
    for (int p = 0; p < 6; ++p)
    {
        std::vector<std::vector<Vector3f>> next;
        std::vector<Vector3f> added, clipped;
        for (const auto& poly : polygons)
            if (ClipPolygonByPlane(poly.data(), (int)poly.size(), planes[p], clipped, added))
                next.push_back(clipped);
        // The cut points stand for the new face the plane opened, which later planes must clip
        // too. After the last plane none follows, and its cut points are already in the clipped
        // polygons.
        if (p < 5 && added.size() >= 3)
            next.push_back(added);
        polygons.swap(next);
    }
    size_t total = 0;
    for (const auto& poly : polygons)
        total += poly.size();
    out.reserve(out.size() + total * 2);
    const Vector3f dir = -direction;
    for (const auto& poly : polygons)
        for (const Vector3f& p : poly)
        {
            out.push_back(p);
            // Slab test from p along -direction: each axis narrows the range of t inside the box.
            // For box x 0..10, p.x 4 and dir.x 2, t runs from -2 to 3.
            float tNear = -1e30f, tFar = 1e30f;
            bool miss = false;
            for (int i = 0; i < 3 && !miss; ++i)
            {
                if (std::fabs(dir[i]) <= 1e-10f)
                    miss = p[i] < box.m_Min[i] || p[i] > box.m_Max[i];
                else
                {
                    float t0 = (box.m_Min[i] - p[i]) / dir[i], t1 = (box.m_Max[i] - p[i]) / dir[i];
                    if (t0 > t1)
                        std::swap(t0, t1);
                    tNear = std::max(tNear, t0);
                    tFar = std::min(tFar, t1);
                    miss = tNear > tFar;
                }
            }
            if (!miss && tFar >= 0.0f)
                out.push_back(p - direction * tFar);
        }
}
