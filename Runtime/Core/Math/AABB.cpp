/*
 * Box arithmetic for both forms: corner listing, containment, squared distance and carrying a box
 * through a matrix or a position and rotation. The quick transforms end in TransformFast, which
 * works on centre and extent, while the slow and corner-form ones push eight corners through the
 * matrix and refit a box that starts out empty. Transform results are written last, so source and
 * result may be the same object.
 */
#include "Runtime/Core/Math/AABB.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

void AABB::GetCorners(Vector3f out[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        out[i] = Vector3f(m_Center.x + ((i & 1) ? m_Extent.x : -m_Extent.x),
                          m_Center.y + ((i & 2) ? m_Extent.y : -m_Extent.y),
                          m_Center.z + ((i & 4) ? m_Extent.z : -m_Extent.z));
    }
}

bool AABB::IsInside(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
    {
        // Written as a negated test so that a NaN coordinate, which fails both comparisons, counts
        // as outside.
        if (!(p[i] >= m_Center[i] - m_Extent[i] && p[i] <= m_Center[i] + m_Extent[i]))
            return false;
    }
    return true;
}

void MinMaxAABB::GetCorners(Vector3f out[8]) const
{
    out[0] = Vector3f(m_Min.x, m_Min.y, m_Min.z);
    out[1] = Vector3f(m_Max.x, m_Min.y, m_Min.z);
    out[2] = Vector3f(m_Max.x, m_Max.y, m_Min.z);
    out[3] = Vector3f(m_Min.x, m_Max.y, m_Min.z);
    out[4] = Vector3f(m_Min.x, m_Min.y, m_Max.z);
    out[5] = Vector3f(m_Max.x, m_Min.y, m_Max.z);
    out[6] = Vector3f(m_Max.x, m_Max.y, m_Max.z);
    out[7] = Vector3f(m_Min.x, m_Max.y, m_Max.z);
}

bool IsContainedIn(const MinMaxAABB& inner, const MinMaxAABB& outer)
{
    for (int i = 0; i < 3; ++i)
    {
        // An empty inner box, +infinity to −infinity, passes on each axis and so counts as
        // contained.
        if (!(inner.m_Min[i] >= outer.m_Min[i] && inner.m_Max[i] <= outer.m_Max[i]))
            return false;
    }
    return true;
}

bool IsContainedIn(const AABB& inner, const AABB& outer)
{
    return IsContainedIn(MinMaxAABB(inner), MinMaxAABB(outer));
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float d = point[i] - box.m_Center[i];
        // std::min/max keep a NaN coordinate visible in the result.
        const float below = std::min(d + box.m_Extent[i], 0.0f);
        // With d = 3 and extent 1, below is 0 and above is 2, so this axis adds 4; within the
        // extent both are 0.
        const float above = std::max(d - box.m_Extent[i], 0.0f);
        sum += below * below + above * above;
    }
    return sum;
}

namespace
{
void TransformFast(const AABB& box, const Matrix3x3f& m, const Vector3f& translation, AABB& out)
{
    const Vector3f c = box.m_Center, e = box.m_Extent;
    Vector3f center = m.MultiplyVector3(c) + translation;
    Vector3f extent;
    // Absolute values give the furthest reach along each axis: a 45 degree turn about z takes
    // extents (1, 1, 1) to about (1.41, 1.41, 1).
    for (int r = 0; r < 3; ++r)
        extent[r] = std::fabs(m.Get(r, 0) * e.x) + std::fabs(m.Get(r, 1) * e.y) + std::fabs(m.Get(r, 2) * e.z);
    out.m_Center = center;
    out.m_Extent = extent;
}
}

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    TransformFast(box, Matrix3x3f(matrix), matrix.GetPosition(), out);
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    out = ToAABB(bounds);
}

void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    out = bounds;
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    TransformFast(box, m, position, out);
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(Conjugate(rotation), m);
    // Undoes the translation before the rotation, the reverse of the order in TransformAABB. The
    // conjugate is the inverse only for a unit quaternion, so rotation must be normalised.
    const AABB moved(box.m_Center - position, box.m_Extent);
    TransformFast(moved, m, Vector3f::zero, out);
}
