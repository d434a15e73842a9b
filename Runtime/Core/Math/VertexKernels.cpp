/*
 * Transforms streams of packed vertices by one matrix, or by a weighted blend of bone matrices per
 * vertex, and writes them tightly packed. Each variant is a template instance, so the choice of
 * fields is settled at compile time, and callers pick one through the two tables or
 * GetSkinVerticesFunc. A stream function loops over all vertices but the last, then calls the same
 * vertex helper with kLast set. Output must not overlap the source, since a wide store can reach
 * into the next vertex before it is read.
 */
#include "Runtime/Core/Math/VertexKernels.h"

#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/SimdMath.h"

// Inside the loop each output field is written as a full 16-byte vector while the output
// pointer advances by the field's size only (the next field overwrites the spare bytes). The
// last vertex uses exact-size stores, so nothing past the output range is written. Sources are
// always read with exact-size loads.

namespace
{
using simd::float4;

// The four columns of a matrix, loaded once so that the loops don't go back to memory for them.
struct Columns
{
    float4 c0, c1, c2, c3;
    explicit Columns(const float* m)
        : c0(simd::load(m)), c1(simd::load(m + 4)), c2(simd::load(m + 8)), c3(simd::load(m + 12)) {}
    Columns(float4 a, float4 b, float4 c, float4 d) : c0(a), c1(b), c2(c), c3(d) {}

    float4 Point(float4 p) const
    {
        // Computes c0 * x + c1 * y + c2 * z + c3, taking w as 1. There is no divide by w, so
        // projection matrices don't give projected points here.
        return simd::madd(c2, simd::splat<2>(p), simd::madd(c1, simd::splat<1>(p), simd::madd(c0, simd::splat<0>(p), c3)));
    }
    float4 Direction(float4 d) const
    {
        // Leaves out c3, so translation has no effect. The result is not normalised and keeps the
        // scale of the matrix.
        return simd::madd(c2, simd::splat<2>(d), simd::madd(c1, simd::splat<1>(d), simd::mul(c0, simd::splat<0>(d))));
    }
};

template <bool kLast>
inline uint8_t* Put3(uint8_t* out, float4 v)
{
    // Both branches advance by 12, but the wide store touches 16 bytes, so it needs a field or
    // vertex still to be written after it.
    if (kLast)
        simd::store3(reinterpret_cast<float*>(out), v);
    else
        simd::store(reinterpret_cast<float*>(out), v);
    return out + 12;
}

// A tangent: x, y, z from v and w given.
template <bool kLast>
inline uint8_t* Put4(uint8_t* out, float4 v, float w)
{
    // Writes exactly 16 bytes, since w fills what would be the spare lane.
    simd::store3(reinterpret_cast<float*>(out), v);
    std::memcpy(out + 12, &w, 4);
    return out + 16;
}

inline uint8_t* PutBytes(uint8_t* out, const void* src, size_t size)
{
    std::memcpy(out, src, size);
    return out + size;
}

inline const float* F(const uint8_t* p) { return reinterpret_cast<const float*>(p); }

template <int kGroup, int kWords, bool kLast>
inline uint8_t* BatchVertex(const Columns& m, const uint8_t* src, const uint8_t* extra, const uint8_t* tangent, uint8_t* out)
{
    // The write order is the output layout: position, normal, words, tangent. Fields must be
    // written front to back, because a later one repairs the 4 bytes spilled by the one before.
    out = Put3<kLast>(out, m.Point(simd::load3(F(src))));
    if (kGroup >= 1)
        out = Put3<kLast>(out, m.Direction(simd::load3(F(src + 12))));
    if (kWords > 0)
        out = PutBytes(out, extra, kWords * 4);
    if (kGroup == 2)
    {
        float w;
        std::memcpy(&w, tangent + 12, 4);
        out = Put4<kLast>(out, m.Direction(simd::load3(F(tangent))), w);
    }
    return out;
}

template <int kGroup, int kWords>
void TransformBatch(const void* sourceBegin, const void* sourceEnd, const void* extraSource, const Matrix4x4f& matrix,
                    void* output, int stride, const void* tangentSource)
{
    const uint8_t* src = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* extra = static_cast<const uint8_t*>(extraSource);
    const uint8_t* tangent = static_cast<const uint8_t*>(tangentSource);
    uint8_t* out = static_cast<uint8_t*>(output);
    // A stride of 0 or less would never reach the end. With an empty range nothing is read or
    // written.
    if (src >= end || stride <= 0)
        return;
    const Columns m(matrix.m_Data);
    // Strictly greater, so one vertex is left for the exact stores below. Three vertices of stride
    // 48 leave 144, then 96, then 48 bytes: two passes here and the last vertex after.
    for (; end - src > stride; src += stride, extra += stride, tangent += stride)
        out = BatchVertex<kGroup, kWords, false>(m, src, extra, tangent, out);
    BatchVertex<kGroup, kWords, true>(m, src, extra, tangent, out);
}

template <int kKernel, bool kLast>
inline uint8_t* SpriteVertex(const Columns& m, float4 normal, float4 tangent, const uint8_t* src, uint8_t* out, uint32_t color)
{
    out = Put3<kLast>(out, m.Point(simd::load3(F(src))));
    if (kKernel >= 1)
        out = Put3<kLast>(out, normal);
    // Colour follows the position or normal, then the 8 bytes after the source position are copied
    // unchanged.
    out = PutBytes(out, &color, 4);
    out = PutBytes(out, src + 12, 8);
    if (kKernel == 2)
        out = Put4<kLast>(out, tangent, -1.0f);
    return out;
}

template <int kKernel>
void TransformSprite(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* output, uint32_t color)
{
    // Source vertices are 12 bytes of position plus 8 copied bytes.
    const int stride = 20;
    const uint8_t* src = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* out = static_cast<uint8_t*>(output);
    if (src >= end)
        return;
    const Columns m(matrix.m_Data);
    // Normal and tangent come from the matrix alone, so they are computed once for all vertices.
    // They keep the scale of its axes.
    const float4 normal = simd::sub(simd::zero(), m.c2);
    const float4 tangent = m.c0;
    for (; end - src > stride; src += stride)
        out = SpriteVertex<kKernel, false>(m, normal, tangent, src, out, color);
    SpriteVertex<kKernel, true>(m, normal, tangent, src, out, color);
}

template <int kBones>
inline Columns BlendBones(const Matrix4x4f* bones, const uint8_t* influence)
{
    // A single bone carries no weight: the influence is just a 4-byte index and the matrix is used
    // as it is.
    if (kBones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        return Columns(bones[index].m_Data);
    }
    float weights[kBones];
    int32_t indices[kBones];
    // All weights come first, then all indices: 8 + 8 bytes for two bones, 16 + 16 for four.
    // Indices are not checked, and even a bone of weight 0 is loaded, so each one must be valid.
    std::memcpy(weights, influence, sizeof(weights));
    std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
    const float* b = bones[indices[0]].m_Data;
    float4 w = simd::broadcast(weights[0]);
    // The weights are not normalised. Two weights of 0.75 on an identity bone give a matrix that
    // scales by 1.5, and position (2, 4, 6) becomes (3, 6, 9).
    Columns m(simd::mul(simd::load(b), w), simd::mul(simd::load(b + 4), w), simd::mul(simd::load(b + 8), w), simd::mul(simd::load(b + 12), w));
    for (int j = 1; j < kBones; ++j)
    {
        b = bones[indices[j]].m_Data;
        w = simd::broadcast(weights[j]);
        m.c0 = simd::madd(simd::load(b), w, m.c0);
        m.c1 = simd::madd(simd::load(b + 4), w, m.c1);
        m.c2 = simd::madd(simd::load(b + 8), w, m.c2);
        m.c3 = simd::madd(simd::load(b + 12), w, m.c3);
    }
    return m;
}

template <int kFormat, bool kLast>
inline uint8_t* SkinVertex(const Columns& m, const uint8_t* src, uint8_t* out)
{
    out = Put3<kLast>(out, m.Point(simd::load3(F(src))));
    if (kFormat >= 1)
        out = Put3<kLast>(out, m.Direction(simd::load3(F(src + 12))));
    if (kFormat == 2)
    {
        // In the 40-byte format the normal is at 12, the tangent at 24 and its w at 36; w is
        // copied, not transformed.
        float w;
        std::memcpy(&w, src + 36, 4);
        out = Put4<kLast>(out, m.Direction(simd::load3(F(src + 24))), w);
    }
    return out;
}

template <int kBones, int kFormat>
void Skin(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* output)
{
    // Output vertices have the same layout and stride as the source.
    constexpr int stride = kFormat == 0 ? 12 : kFormat == 1 ? 24 : 40;
    constexpr int influenceSize = kBones == 1 ? 4 : kBones == 2 ? 16 : 32;
    const uint8_t* src = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    uint8_t* out = static_cast<uint8_t*>(output);
    if (src >= end)
        return;
    // Source and influence advance in step, so there must be one influence per vertex. The last
    // one is blended outside the loop.
    for (; end - src > stride; src += stride, influence += influenceSize)
        out = SkinVertex<kFormat, false>(BlendBones<kBones>(bones, influence), src, out);
    SkinVertex<kFormat, true>(BlendBones<kBones>(bones, influence), src, out);
}
}

// Indexed by group * 6 + words, so the order of entries matters: group 1 with two words is entry
// 8, TransformBatch<1, 2>.
const TransformBatchVerticesFunc kTransformBatchVertices[18] = {
    TransformBatch<0, 0>, TransformBatch<0, 1>, TransformBatch<0, 2>, TransformBatch<0, 3>, TransformBatch<0, 4>, TransformBatch<0, 5>,
    TransformBatch<1, 0>, TransformBatch<1, 1>, TransformBatch<1, 2>, TransformBatch<1, 3>, TransformBatch<1, 4>, TransformBatch<1, 5>,
    TransformBatch<2, 0>, TransformBatch<2, 1>, TransformBatch<2, 2>, TransformBatch<2, 3>, TransformBatch<2, 4>, TransformBatch<2, 5>,
};

const TransformSpriteVerticesFunc kTransformSpriteVertices[3] = {TransformSprite<0>, TransformSprite<1>, TransformSprite<2>};

// Returns null for a bone count other than 1, 2 or 4 and for a format outside the enum's range, so
// callers can test for support.
SkinVerticesFunc GetSkinVerticesFunc(int bonesPerVertex, SkinVertexFormat format)
{
    static const SkinVerticesFunc kTable[3][3] = {
        {Skin<1, 0>, Skin<1, 1>, Skin<1, 2>},
        {Skin<2, 0>, Skin<2, 1>, Skin<2, 2>},
        {Skin<4, 0>, Skin<4, 1>, Skin<4, 2>},
    };
    // Maps 1, 2 and 4 bones to rows 0, 1 and 2. The format is used directly as the column, so its
    // values must match the second template argument.
    const int row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    if (row < 0 || format < kSkinPosition || format > kSkinPositionNormalTangent)
        return nullptr;
    return kTable[row][format];
}
