/*
 * Keeps a matrix stack in a fixed array where the top is slot m_Depth - 1, and computes
 * barycentric weights for a point and a triangle.
 */
#include "Runtime/Core/Math/MatrixStack.h"

#include <cmath>

#include "Runtime/Core/Log/Log.h"

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0] = Matrix4x4f::identity;
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // The old top is overwritten by the argument, and the new top slot is not filled; the caller
    // writes it through GetTop. From depth 1, Push(M) puts M in slot 0, and the matching Pop makes
    // it the top again.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

Vector3f TriangleBarycentric(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2, const Vector3f& p)
{
    const Vector3f e1(v1.x - v0.x, v1.y - v0.y, v1.z - v0.z);
    const Vector3f e2(v2.x - v0.x, v2.y - v0.y, v2.z - v0.z);
    const Vector3f n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int a, b;
    float divisor;
    if (ax >= ay && ax >= az)
    {
        a = 1, b = 2, divisor = n.x;
    }
    else if (ay >= az)
    {
        // With axes x and z the projected cross product is e1.x * e2.z - e1.z * e2.x, which is
        // -n.y, hence the sign.
        a = 0, b = 2, divisor = -n.y;
    }
    else
    {
        a = 0, b = 1, divisor = n.z;
    }
    auto c = [](const Vector3f& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    // For (0,0,0), (1,0,0), (0,1,0) and p = (0.25, 0.25, 5), z is dropped and the weights are 0.5,
    // 0.25, 0.25.
    const float w0 = ((c(p, a) - c(v1, a)) * (c(v1, b) - c(v2, b)) - (c(p, b) - c(v1, b)) * (c(v1, a) - c(v2, a))) / divisor;
    const float w1 = ((c(p, a) - c(v2, a)) * (c(v2, b) - c(v0, b)) - (c(p, b) - c(v2, b)) * (c(v2, a) - c(v0, a))) / divisor;
    return Vector3f(w0, w1, 1.0f - w0 - w1);
}
