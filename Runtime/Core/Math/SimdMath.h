/*
 * Gives kernels one set of four-lane operations under two implementations picked by the
 * preprocessor. Both branches define the same names with the same lane order, lane 0 being the
 * first float in memory, so a kernel written as load, arithmetic, store compiles against either. A
 * helper added to one branch therefore needs its twin in the other.
 */
#pragma once
// Thin 4-lane float helpers over SSE2 (x86-64) with a scalar fallback. Only the math
// kernels include this; it stays out of the widely used headers.
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
// Left undefined on other targets; an undefined name counts as 0 in #if, which selects the scalar
// branch.
#define ORVAN_SIMD_SSE 1
#endif

namespace simd
{
#if ORVAN_SIMD_SSE
using float4 = __m128;
// Needs four readable floats at p, but no 16-byte alignment.
inline float4 load(const float* p) { return _mm_loadu_ps(p); }
inline void store(float* p, float4 v) { _mm_storeu_ps(p, v); }
// The setr form takes lanes in memory order, so x lands in lane 0; _mm_set_ps would reverse them.
inline float4 set(float x, float y, float z, float w) { return _mm_setr_ps(x, y, z, w); }
inline float4 zero() { return _mm_setzero_ps(); }
inline float4 broadcast(float f) { return _mm_set1_ps(f); }
inline float4 add(float4 a, float4 b) { return _mm_add_ps(a, b); }
inline float4 sub(float4 a, float4 b) { return _mm_sub_ps(a, b); }
inline float4 mul(float4 a, float4 b) { return _mm_mul_ps(a, b); }
// a × b + c; separate multiply and add so results do not depend on the CPU.
inline float4 madd(float4 a, float4 b, float4 c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
// The lane is a template argument because the shuffle mask must be a compile-time constant.
template <int i>
inline float4 splat(float4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i)); }
inline void transpose4(float4& a, float4& b, float4& c, float4& d) { _MM_TRANSPOSE4_PS(a, b, c, d); }
// Exact-size loads and stores: never touch bytes beyond the n floats.
inline float4 load3(const float* p)
{
    // Reads p[0] and p[1] as one 8-byte load and p[2] alone with zeros above it, then joins them
    // into (p[0], p[1], p[2], 0).
    return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))), _mm_load_ss(p + 2));
}
inline void store3(float* p, float4 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
    // movehl brings lane 2 down to lane 0, the lane that store_ss writes.
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}
inline float lane3(float4 v) { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3))); }
#else
struct float4
{
    float v[4];
};
inline float4 load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void store(float* p, float4 a) { p[0] = a.v[0]; p[1] = a.v[1]; p[2] = a.v[2]; p[3] = a.v[3]; }
inline float4 set(float x, float y, float z, float w) { return {{x, y, z, w}}; }
inline float4 zero() { return {{0, 0, 0, 0}}; }
inline float4 broadcast(float f) { return {{f, f, f, f}}; }
inline float4 add(float4 a, float4 b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
inline float4 sub(float4 a, float4 b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}}; }
inline float4 mul(float4 a, float4 b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
inline float4 madd(float4 a, float4 b, float4 c) { return add(mul(a, b), c); }
template <int i>
inline float4 splat(float4 a) { return broadcast(a.v[i]); }
inline void transpose4(float4& a, float4& b, float4& c, float4& d)
{
    // Copies the inputs first, since the assignments below overwrite a to c while later rows still
    // need them.
    float4 r[4] = {a, b, c, d};
    a = {{r[0].v[0], r[1].v[0], r[2].v[0], r[3].v[0]}};
    b = {{r[0].v[1], r[1].v[1], r[2].v[1], r[3].v[1]}};
    c = {{r[0].v[2], r[1].v[2], r[2].v[2], r[3].v[2]}};
    d = {{r[0].v[3], r[1].v[3], r[2].v[3], r[3].v[3]}};
}
inline float4 load3(const float* p) { return {{p[0], p[1], p[2], 0.0f}}; }
inline void store3(float* p, float4 v) { p[0] = v.v[0]; p[1] = v.v[1]; p[2] = v.v[2]; }
inline float lane3(float4 v) { return v.v[3]; }
#endif
}
