#pragma once
// CPU skinning with blend shapes: one job record carries everything (header, bone matrices,
// blend-shape weights in one block) so the job owns no other memory.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

struct BlendShapeData;
class SharedMeshData;

struct SkinMeshInfo
{
    void* outputOverride = nullptr;
    int32_t bonesPerVertex = 0;
    const void* influences = nullptr;
    bool skin = false;
    const void* inVertices = nullptr;
    void* outVertices = nullptr;
    uint32_t normalOffset = 0, tangentOffset = 0;
    bool hasNormals = false, hasTangents = false;
    uint32_t vertexCount = 0, inStride = 0, outStride = 0;
    Matrix4x4f* boneMatrices = nullptr;
    int32_t boneCount = 0;
    float* blendShapeWeights = nullptr;
    int32_t blendShapeChannelCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    bool releaseWhenDone = false;
    SharedMeshData* sharedMeshData = nullptr;   // released (label "VertexData") when the record is freed
};

SkinMeshInfo* CreateSkinningJob(int boneCount, int blendShapeChannelCount, int fallbackMatrixCount);
void RunSkinningJob(SkinMeshInfo* job);
void FreeSkinningJob(SkinMeshInfo* job);

// The plain loop every combination falls back to (and the reference the optimised kernels meet).
void SkinVerticesGeneric(const SkinMeshInfo& info, const void* input, void* output);
void ApplyBlendShapes(const SkinMeshInfo& info, void* vertices);
