#pragma once
// Dynamic batching's CPU transform: a mesh's vertices go to world space and
// into the batch's vertex layout. Common layouts take the fixed vector kernels;
// everything else the general routine.
#include <cstdint>

class Matrix4x4f;

enum TransformVertexFlags : uint32_t
{
    // Channels the batch has and the mesh lacks, written with a fixed value.
    kTransformFillNormal = 1 << 0,    // N × (0, 0, 1)
    kTransformFillColor = 1 << 1,     // opaque white
    kTransformFillUV0 = 1 << 2,       // (0, 0)
    kTransformFillTangent = 1 << 3,   // (M's first column, 1)
    kTransformFillMask = 0xF,
    // Normals through the inverse transpose (non-uniform scale); not renormalised.
    kTransformNormalInverseTranspose = 1 << 4,
};

// The copy block's size in bytes and its stream stride packed as one value.
inline uint64_t PackCopyBlock(uint32_t size, uint32_t stride) { return (uint64_t(size) << 32) | stride; }

// Writes per vertex, in this order and only what applies: position (3 floats),
// normal (3 floats, from the source or filled), colour (4 bytes, filled),
// uv0 (2 floats, filled), the copy block's bytes, tangent (4 floats, from the
// source or filled). Offsets are -1 when the channel is not taken. The copy
// block advances by its own stride. Returns the end of what was written.
uint8_t* TransformVerticesForBatch(uint8_t* output, const Matrix4x4f& matrix, int vertexCount, const uint8_t* source, int normalOffset,
                                   int tangentOffset, int sourceStride, const uint8_t* copyBlock, uint64_t copySizeAndStride,
                                   uint32_t flags);

// The same through the general routine only (the reference the fast kernels match).
uint8_t* TransformVerticesGeneral(uint8_t* output, const Matrix4x4f& matrix, int vertexCount, const uint8_t* source, int normalOffset,
                                  int tangentOffset, int sourceStride, const uint8_t* copyBlock, uint64_t copySizeAndStride, uint32_t flags);

// Whether the call goes to a fixed kernel (for tests and benchmarks).
bool UsesFastBatchKernel(int normalOffset, int tangentOffset, int sourceStride, const uint8_t* copyBlock, uint64_t copySizeAndStride,
                         uint32_t flags);
