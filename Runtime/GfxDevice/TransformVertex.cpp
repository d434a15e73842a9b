/*
 * Transforms vertices on the CPU and writes them tightly packed in a fixed channel order.
 * TransformVerticesForBatch asks UsesFastBatchKernel whether a fixed kernel covers the layout; if
 * so it picks an entry of kTransformBatchVertices, otherwise it calls TransformVerticesGeneral.
 * That routine prepares the matrices and selects one of eight instances of GeneralVariant, which
 * handles one vertex after another. Both paths must give the same layout and end pointer, because
 * the caller is not told which one ran.
 */
#include "Runtime/GfxDevice/TransformVertex.h"

#include <cstring>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VertexKernels.h"

namespace
{
// The column order matters, because TransformVerticesGeneral copies the data of a Matrix3x3f
// straight over this array. Row r of column c is m[r + c * 3].
struct Mat3
{
    float m[9];   // by columns
    Vector3f Mul(float x, float y, float z) const
    {
        return Vector3f(m[0] * x + m[3] * y + m[6] * z, m[1] * x + m[4] * y + m[7] * z, m[2] * x + m[5] * y + m[8] * z);
    }
};

Mat3 UpperLeft(const Matrix4x4f& matrix)
{
    Mat3 r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.m[row + c * 3] = matrix.Get(row, c);
    return r;
}

// Advances the caller's pointer, so the order of the Put calls is the vertex layout. memcpy is
// needed because the position may be unaligned, for example after a 6-byte copy block.
inline void Put(uint8_t*& out, const void* data, size_t size)
{
    std::memcpy(out, data, size);
    out += size;
}

inline void PutVector(uint8_t*& out, const Vector3f& v)
{
    const float f[3] = {v.x, v.y, v.z};
    Put(out, f, sizeof(f));
}

// The template arguments remove the branches of absent channels from the loop. A source normal or
// tangent wins over its fill flag; the colour and uv0 fills depend on their flags alone.
template <bool kFill, bool kNormal, bool kTangent>
uint8_t* GeneralVariant(uint8_t* out, const Matrix4x4f& m, const Mat3& normalMatrix, const Mat3& rotation, int count, const uint8_t* src,
                        int normalOffset, int tangentOffset, int stride, const uint8_t* copy, uint32_t copySize, uint32_t copyStride,
                        uint32_t flags)
{
    const bool fillNormal = kFill && !kNormal && (flags & kTransformFillNormal);
    const bool fillColor = kFill && (flags & kTransformFillColor);
    const bool fillUV = kFill && (flags & kTransformFillUV0);
    const bool fillTangent = kFill && !kTangent && (flags & kTransformFillTangent);
    const Vector3f filledNormal = normalMatrix.Mul(0, 0, 1);
    const float filledTangent[4] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 1.0f};
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    static const float kZeroUV[2] = {0, 0};
    for (int i = 0; i < count; ++i, src += stride)
    {
        float p[3];
        std::memcpy(p, src, sizeof(p));
        PutVector(out, m.MultiplyPoint3(Vector3f(p[0], p[1], p[2])));
        if (kNormal)
        {
            float n[3];
            std::memcpy(n, src + normalOffset, sizeof(n));
            PutVector(out, normalMatrix.Mul(n[0], n[1], n[2]));
        }
        else if (fillNormal)
            PutVector(out, filledNormal);
        if (fillColor)
            Put(out, kWhite, sizeof(kWhite));
        if (fillUV)
            Put(out, kZeroUV, sizeof(kZeroUV));
        if (copySize)
        {
            // The block has a pointer and stride of its own because it may lie in another stream
            // than the positions.
            Put(out, copy, copySize);
            copy += copyStride;
        }
        if (kTangent)
        {
            float t[4];
            std::memcpy(t, src + tangentOffset, sizeof(t));
            // Tangents take the plain 3 × 3 even when normals use the inverse transpose. The
            // fourth component is carried over unchanged.
            PutVector(out, rotation.Mul(t[0], t[1], t[2]));
            Put(out, &t[3], 4);
        }
        else if (fillTangent)
            Put(out, filledTangent, sizeof(filledTangent));
    }
    return out;
}

typedef uint8_t* (*GeneralFunc)(uint8_t*, const Matrix4x4f&, const Mat3&, const Mat3&, int, const uint8_t*, int, int, int, const uint8_t*,
                                uint32_t, uint32_t, uint32_t);
// Indexed by fill × 4 + normal × 2 + tangent.
const GeneralFunc kGeneralVariants[8] = {
    GeneralVariant<false, false, false>, GeneralVariant<false, false, true>, GeneralVariant<false, true, false>,
    GeneralVariant<false, true, true>,   GeneralVariant<true, false, false>, GeneralVariant<true, false, true>,
    GeneralVariant<true, true, false>,   GeneralVariant<true, true, true>,
};
} // namespace

uint8_t* TransformVerticesGeneral(uint8_t* output, const Matrix4x4f& matrix, int vertexCount, const uint8_t* source, int normalOffset,
                                  int tangentOffset, int sourceStride, const uint8_t* copyBlock, uint64_t copySizeAndStride, uint32_t flags)
{
    const Mat3 rotation = UpperLeft(matrix);
    Mat3 normalMatrix = rotation;
    if (flags & kTransformNormalInverseTranspose)
    {
        Matrix3x3f n(matrix);
        // A singular matrix keeps the plain 3 × 3 rather than writing garbage.
        if (n.InvertTranspose())
            std::memcpy(normalMatrix.m, n.m_Data, sizeof(normalMatrix.m));
    }
    // A null block means size 0, whatever the packed value holds. The size sits in the upper half:
    // a size of 8 with a stride of 64 is 0x0000000800000040.
    const uint32_t copySize = copyBlock ? uint32_t(copySizeAndStride >> 32) : 0;
    const uint32_t copyStride = uint32_t(copySizeAndStride);
    // Fill flags with a source normal and no tangent give 4 + 2 + 0 = 6, which is
    // GeneralVariant<true, true, false>.
    const int index = ((flags & kTransformFillMask) ? 4 : 0) + (normalOffset >= 0 ? 2 : 0) + (tangentOffset >= 0 ? 1 : 0);
    return kGeneralVariants[index](output, matrix, normalMatrix, rotation, vertexCount, source, normalOffset, tangentOffset, sourceStride,
                                   copyBlock, copySize, copyStride, flags);
}

bool UsesFastBatchKernel(int normalOffset, int tangentOffset, int sourceStride, const uint8_t* copyBlock, uint64_t copySizeAndStride,
                         uint32_t flags)
{
    const uint32_t copySize = copyBlock ? uint32_t(copySizeAndStride >> 32) : 0;
    const uint32_t copyStride = uint32_t(copySizeAndStride);
    // The kernel table is indexed with zero to five copied words per group, so 20 bytes is the
    // limit.
    if (copySize > 20 || copySize % 4 != 0)
        return false;
    // A kernel receives one stride and uses it for the copy pointer as well.
    if (copySize && copyStride != uint32_t(sourceStride))
        return false;
    if (flags & kTransformFillMask)
        return false;
    if (tangentOffset >= 0 && normalOffset < 0)
        return false;
    // The kernels read the normal right after the position and use the plain 3 × 3.
    if (normalOffset >= 0 && (normalOffset != 12 || (flags & kTransformNormalInverseTranspose)))
        return false;
    return true;
}

uint8_t* TransformVerticesForBatch(uint8_t* output, const Matrix4x4f& matrix, int vertexCount, const uint8_t* source, int normalOffset,
                                   int tangentOffset, int sourceStride, const uint8_t* copyBlock, uint64_t copySizeAndStride,
                                   uint32_t flags)
{
    if (vertexCount <= 0)
        return output;
    if (!UsesFastBatchKernel(normalOffset, tangentOffset, sourceStride, copyBlock, copySizeAndStride, flags))
        return TransformVerticesGeneral(output, matrix, vertexCount, source, normalOffset, tangentOffset, sourceStride, copyBlock,
                                        copySizeAndStride, flags);
    const uint32_t copySize = copyBlock ? uint32_t(copySizeAndStride >> 32) : 0;
    // The index relies on the checks in UsesFastBatchKernel: a tangent implies a normal. With both
    // and 8 copied bytes it is 2 * 6 + 2 = 14, and a vertex takes 12 + 12 + 8 + 16 = 48 bytes.
    const int group = tangentOffset >= 0 ? 2 : normalOffset >= 0 ? 1 : 0;
    const int words = int(copySize / 4);
    const uint8_t* end = source + size_t(vertexCount) * size_t(sourceStride);
    // The kernels step every source pointer, so channels not taken point at the source (never read).
    kTransformBatchVertices[group * 6 + words](source, end, copySize ? copyBlock : source, matrix, output, sourceStride,
                                               tangentOffset >= 0 ? source + tangentOffset : source);
    const size_t perVertex = 12 + (group >= 1 ? 12 : 0) + copySize + (group == 2 ? 16 : 0);
    return output + perVertex * size_t(vertexCount);
}
