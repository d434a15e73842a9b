/*
 * Multiplies, transposes and copies column-major 4 × 4 float matrices through raw float pointers,
 * with thin overloads that unwrap Matrix4x4f. A single product asks the CPU at run time whether it
 * has AVX and goes to Multiply4x4Avx or to the baseline kernel; the array form asks once per
 * batch. Both kernels add the same terms in the same order, since callers are promised equal bits
 * from either path. Each kernel finishes reading its inputs before its first store, which is what
 * allows in-place use.
 */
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
    // The sum starts with a's column 0 and adds columns 1, 2 and 3 in turn. ColumnAvx has to
    // follow the same order: float addition is not associative, so another grouping could change
    // the last bits.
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

#if ORVAN_SIMD_SSE && defined(__GNUC__)
// With AVX the 16 broadcasts come straight from memory instead of the shuffle unit, which is
// the bottleneck of the SSE form. Same operations in the same order, so results are identical.
namespace
{
// The target attribute lets this function use AVX while the rest of the file stays at the build's
// baseline, so it may run only after HasAvx has returned true.
__attribute__((target("avx"))) inline __m128 ColumnAvx(__m128 a0, __m128 a1, __m128 a2, __m128 a3, const float* b)
{
    __m128 r = _mm_mul_ps(a0, _mm_broadcast_ss(b));
    r = _mm_add_ps(_mm_mul_ps(a1, _mm_broadcast_ss(b + 1)), r);
    r = _mm_add_ps(_mm_mul_ps(a2, _mm_broadcast_ss(b + 2)), r);
    return _mm_add_ps(_mm_mul_ps(a3, _mm_broadcast_ss(b + 3)), r);
}

__attribute__((target("avx"))) void Multiply4x4Avx(const float* a, const float* b, float* out)
{
    const __m128 a0 = _mm_loadu_ps(a), a1 = _mm_loadu_ps(a + 4), a2 = _mm_loadu_ps(a + 8), a3 = _mm_loadu_ps(a + 12);
    // All four result columns stay in locals until b has been read to its end. Storing r0 as soon
    // as it is ready would spoil b's first column when out is b.
    const __m128 r0 = ColumnAvx(a0, a1, a2, a3, b);
    const __m128 r1 = ColumnAvx(a0, a1, a2, a3, b + 4);
    const __m128 r2 = ColumnAvx(a0, a1, a2, a3, b + 8);
    const __m128 r3 = ColumnAvx(a0, a1, a2, a3, b + 12);
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
}

inline bool HasAvx()
{
    return __builtin_cpu_supports("avx");
}
}
// Where this stays undefined, the #if tests below read it as 0 and only the baseline code is
// built.
#define ORVAN_HAS_AVX_PATH 1
#endif

void MultiplyMatrices4x4(const float* a, const float* b, float* out)
{
#if ORVAN_HAS_AVX_PATH
    if (HasAvx())
    {
        Multiply4x4Avx(a, b, out);
        return;
    }
#endif
    MultiplyMatrices4x4Baseline(a, b, out);
}

// Here rather than beside the class: in this file the kernel selection inlines
// into it, one call less for every product written as an expression.
Matrix4x4f operator*(const Matrix4x4f& lhs, const Matrix4x4f& rhs)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(lhs.m_Data, rhs.m_Data, out.m_Data);
    return out;
}

void MultiplyMatrices4x4Baseline(const float* a, const float* b, float* out)
{
    // All of a is in registers and all of b is loaded before the first store.
    Multiply4x4(simd::load(a), simd::load(a + 4), simd::load(a + 8), simd::load(a + 12), b, out);
}

void MultiplyMatrixArrayWithBase4x4(const float* base, const float* a, const float* b, float* out, int count)
{
#if ORVAN_HAS_AVX_PATH
    if (HasAvx())
    {
        for (int i = 0; i < count; ++i, a += 16, b += 16, out += 16)
        {
            // temp takes base × a[i] in full before out[i] is written, so out may be the a array.
            // base is read again on every pass of this branch, so out must not cover it.
            alignas(16) float temp[16];
            Multiply4x4Avx(base, a, temp);
            Multiply4x4Avx(temp, b, out);
        }
        return;
    }
#endif
    // base stays in these four values for the whole batch, so each pass loads only a[i], temp and
    // b[i].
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
    // Loading all four columns before the first store makes an in-place transpose work. The
    // element at index 1 (row 1, column 0) ends up at index 4.
    simd::float4 c0 = simd::load(in), c1 = simd::load(in + 4), c2 = simd::load(in + 8), c3 = simd::load(in + 12);
    simd::transpose4(c0, c1, c2, c3);
    simd::store(out, c0);
    simd::store(out + 4, c1);
    simd::store(out + 8, c2);
    simd::store(out + 12, c3);
}

void CopyMatrix4x4f(const float* in, float* out)
{
    // memmove, unlike memcpy, permits in and out to overlap or be the same matrix.
    std::memmove(out, in, 16 * sizeof(float));
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyMatrices4x4(a->m_Data, b->m_Data, out->m_Data);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    // The kernel steps 16 floats from the first element's m_Data, so Matrix4x4f must stay exactly
    // 64 bytes with nothing beside its data.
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
