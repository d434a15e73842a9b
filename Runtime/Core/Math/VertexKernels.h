#pragma once
// Vertex transform kernels of dynamic batching, sprites and skinning. Each works on packed
// vertices in a fixed layout; callers pick the kernel matching their vertex format.
#include <cstdint>

class Matrix4x4f;

// Batch transform: output per vertex is the position (12 bytes), in groups 1 and 2 the normal
// read right after the source position (12 bytes), k 32-bit words copied from the extra source,
// and in group 2 the tangent (16 bytes, w copied) read from the tangent source. The three source
// pointers advance by the same stride.
typedef void (*TransformBatchVerticesFunc)(const void* sourceBegin, const void* sourceEnd, const void* extraSource,
                                           const Matrix4x4f& matrix, void* output, int sourceStride, const void* tangentSource);
enum
{
    kBatchKernelGroupCount = 3,
    kBatchKernelMaxExtraWords = 5,
};
// Indexed by group × 6 + k (group 0 positions only, 1 with normals, 2 with normals and tangents).
extern const TransformBatchVerticesFunc kTransformBatchVertices[18];

// Sprite transform: source vertex is position (3 floats) then uv (2 floats). Output: position,
// [normal = −column 2], colour, uv, [tangent = (column 0, −1)]: 24, 36 or 52 bytes per vertex.
typedef void (*TransformSpriteVerticesFunc)(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix,
                                            void* output, uint32_t color);
enum SpriteKernel
{
    kSpritePositionColorUV = 0,
    kSpritePositionNormalColorUV = 1,
    kSpritePositionNormalColorUVTangent = 2,
};
extern const TransformSpriteVerticesFunc kTransformSpriteVertices[3];

struct BoneInfluence1
{
    int32_t boneIndex;
};
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
struct BoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneInfluence2) == 16 && sizeof(BoneInfluence4) == 32, "bone influence layouts are fixed");

// Skinning: source and output are position; position, normal; or position, normal, tangent
// (12, 24 or 40 bytes per vertex). The blended matrix is Σ weight × bone[index]; weights are
// used as given.
typedef void (*SkinVerticesFunc)(const Matrix4x4f* boneMatrices, const void* sourceBegin, const void* sourceEnd,
                                 const void* influences, void* output);
enum SkinVertexFormat
{
    kSkinPosition = 0,
    kSkinPositionNormal = 1,
    kSkinPositionNormalTangent = 2,
};
// bonesPerVertex 1, 2 or 4; null for anything else.
SkinVerticesFunc GetSkinVerticesFunc(int bonesPerVertex, SkinVertexFormat format);
