#include "Runtime/Core/Math/MatrixKernels.h"

#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/SimdMath.h"

namespace
{
// out column j = a × b column j = Σ a column i × b[i][j].
inline void Multiply4x4(const simd::float4 a0, const simd::float4 a1, const simd::float4 a2, const simd::float4 a3,
                        const float* b, float* out)
{
    const simd::float4 b0 = simd::load(b), b1 = simd::load(b + 4), b2 = simd::load(b + 8), b3 = simd::load(b + 12);
    const simd::float4 r0 = simd::madd(a3, simd::splat<3>(b0), simd::madd(a2, simd::splat<2>(b0), simd::madd(a1, simd::splat<1>(b0), simd::mul(a0, simd::splat<0>(b0)))));
    const simd::float4 r1 = simd::madd(a3, simd::splat<3>(b1), simd::madd(a2, simd::splat<2>(b1), simd::madd(a1, simd::splat<1>(b1), simd::mul(a0, simd::splat<0>(b1)))));
    const simd::float4 r2 = simd::madd(a3, simd::splat<3>(b2), simd::madd(a2, simd::splat<2>(b2), simd::madd(a1, simd::splat<1>(b2), simd::mul(a0, simd::splat<0>(b2)))));
    const simd::float4 r3 = simd::madd(a3, simd::splat<3>(b3), simd::madd(a2, simd::splat<2>(b3), simd::madd(a1, simd::splat<1>(b3), simd::mul(a0, simd::splat<0>(b3)))));
    simd::store(out, r0);
    simd::store(out + 4, r1);
    simd::store(out + 8, r2);
    simd::store(out + 12, r3);
}
}

void MultiplyMatrices4x4(const float* a, const float* b, float* out)
{
    // All of a is in registers and all of b is loaded before the first store.
    Multiply4x4(simd::load(a), simd::load(a + 4), simd::load(a + 8), simd::load(a + 12), b, out);
}

void MultiplyMatrixArrayWithBase4x4(const float* base, const float* a, const float* b, float* out, int count)
{
    const simd::float4 m0 = simd::load(base), m1 = simd::load(base + 4), m2 = simd::load(base + 8), m3 = simd::load(base + 12);
    for (int i = 0; i < count; ++i, a += 16, b += 16, out += 16)
    {
        alignas(16) float temp[16];
        Multiply4x4(m0, m1, m2, m3, a, temp);
        Multiply4x4(simd::load(temp), simd::load(temp + 4), simd::load(temp + 8), simd::load(temp + 12), b, out);
    }
}

void TransposeMatrix4x4(const float* in, float* out)
{
    simd::float4 c0 = simd::load(in), c1 = simd::load(in + 4), c2 = simd::load(in + 8), c3 = simd::load(in + 12);
    simd::transpose4(c0, c1, c2, c3);
    simd::store(out, c0);
    simd::store(out + 4, c1);
    simd::store(out + 8, c2);
    simd::store(out + 12, c3);
}

void CopyMatrix4x4f(const float* in, float* out)
{
    std::memmove(out, in, 16 * sizeof(float));
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyMatrices4x4(a->m_Data, b->m_Data, out->m_Data);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    MultiplyMatrixArrayWithBase4x4(base->m_Data, a->m_Data, b->m_Data, out->m_Data, count);
}

void TransposeMatrix4x4(const Matrix4x4f* in, Matrix4x4f* out)
{
    TransposeMatrix4x4(in->m_Data, out->m_Data);
}

void CopyMatrix4x4f(const Matrix4x4f* in, Matrix4x4f* out)
{
    CopyMatrix4x4f(in->m_Data, out->m_Data);
}
