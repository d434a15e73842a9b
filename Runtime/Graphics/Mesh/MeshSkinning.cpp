/*
 * Deforms mesh vertices on the CPU: blend shape deltas are added first, then bone matrices move
 * the result. CreateSkinningJob makes one block holding the job, its matrices and its channel
 * weights, which must be filled before RunSkinningJob uses them. Tightly packed vertices go to a
 * vector kernel when there is one, other layouts to SkinVerticesGeneric. A job without skin gets a
 * copy of its vertices, blended in place and optionally moved by a single matrix.
 */
#include "Runtime/Graphics/Mesh/MeshSkinning.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/VertexKernels.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Mesh/BlendShapes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

// Everything lies in one allocation: the job, then the matrices, then the weights. The header is
// rounded up to 64 so the matrices start on a 64-byte boundary. If the job took 200 bytes, the
// header would be 256; 3 bones add 192, so the weights start at 448, and 2 channels end the block
// at 456.
SkinMeshInfo* CreateSkinningJob(int boneCount, int blendShapeChannelCount, int fallbackMatrixCount)
{
    // The fallback count applies only without bones, and boneCount then reports it: 0 bones with a
    // fallback of 1 gives room for one matrix and a boneCount of 1.
    const int matrices = boneCount > 0 ? boneCount : std::max(fallbackMatrixCount, 0);
    const size_t header = (sizeof(SkinMeshInfo) + 63) & ~size_t(63);
    const size_t size = header + sizeof(Matrix4x4f) * matrices + sizeof(float) * std::max(blendShapeChannelCount, 0);
    uint8_t* block = static_cast<uint8_t*>(ORVAN_MALLOC_ALIGNED(kMemTempJobAlloc, size, 64));
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    if (matrices)
        info->boneMatrices = reinterpret_cast<Matrix4x4f*>(block + header);
    info->boneCount = matrices;
    if (blendShapeChannelCount > 0)
        info->blendShapeWeights = reinterpret_cast<float*>(block + header + sizeof(Matrix4x4f) * matrices);
    info->blendShapeChannelCount = std::max(blendShapeChannelCount, 0);
    info->releaseWhenDone = true;
    return info;
}

// Accepts null. The job was built by placement new, so its destructor is called by hand before the
// block is freed. Matrices and weights go with the block, and the reference to the shared mesh
// data is given back first.
void FreeSkinningJob(SkinMeshInfo* job)
{
    if (!job)
        return;
    if (job->sharedMeshData)
        job->sharedMeshData->Release(kMemVertexData);
    job->~SkinMeshInfo();
    FreeMemory(job, kMemTempJobAlloc);
}

namespace
{
// Adds one frame's deltas, scaled by weight, to the vertices in place. Deltas are sparse: each
// names the vertex it moves, and vertices not named stay as they are.
void ApplyFrame(const SkinMeshInfo& info, uint8_t* vertices, int frame, float weight)
{
    if (weight <= 0.0001f)
        return;
    // A weight beyond the frame's full weight does not overshoot: 1.5 is applied as 1.
    weight = std::min(weight, 1.0f);
    const BlendShapeData& data = *info.blendShapes;
    const MeshBlendShape& shape = data.shapes[frame];
    for (uint32_t i = 0; i < shape.vertexCount; ++i)
    {
        const BlendShapeVertex& delta = data.vertices[shape.firstVertex + i];
        // A delta for a vertex outside this job is skipped, since writing it would run past the
        // buffer.
        if (delta.index >= info.vertexCount)
            continue;
        uint8_t* v = vertices + (size_t)delta.index * info.inStride;
        float p[3];
        std::memcpy(p, v, 12);
        for (int k = 0; k < 3; ++k)
            p[k] += delta.vertex[k] * weight;
        std::memcpy(v, p, 12);
        if (info.hasNormals && shape.hasNormals)
        {
            std::memcpy(p, v + info.normalOffset, 12);
            for (int k = 0; k < 3; ++k)
                p[k] += delta.normal[k] * weight;
            std::memcpy(v + info.normalOffset, p, 12);
            // Tangents are moved only where normals are too. Just three floats are touched, so the
            // tangent's fourth component keeps its value.
            if (info.hasTangents && shape.hasTangents)
            {
                std::memcpy(p, v + info.tangentOffset, 12);
                for (int k = 0; k < 3; ++k)
                    p[k] += delta.tangent[k] * weight;
                std::memcpy(v + info.tangentOffset, p, 12);
            }
        }
    }
}
} // namespace

// The channel weights use the same scale as fullWeights, and the frames of a channel are expected
// in rising order of full weight. The vertices are changed in place, stepping by inStride, so the
// caller must pass a buffer it may overwrite.
void ApplyBlendShapes(const SkinMeshInfo& info, void* vertices)
{
    const BlendShapeData& data = *info.blendShapes;
    const int channels = std::min<int>(info.blendShapeChannelCount, (int)data.channels.size());
    for (int c = 0; c < channels; ++c)
    {
        const float w = info.blendShapeWeights[c];
        if (w <= 0.0001f)
            continue;
        const MeshBlendShapeChannel& ch = data.channels[c];
        if (ch.frameCount <= 0)
            continue;
        const int f0 = ch.frameIndex;
        const float W0 = data.fullWeights[f0];
        uint8_t* bytes = static_cast<uint8_t*>(vertices);
        // Below the first full weight, or with a single frame, that frame is scaled from zero: a
        // full weight of 100 and w of 50 apply half of it. A full weight of zero would divide by
        // zero, so the frame is then left out.
        if (ch.frameCount == 1 || w < W0)
        {
            ApplyFrame(info, bytes, f0, W0 != 0.0f ? w / W0 : 0.0f);
            continue;
        }
        // W(j) < w <= W(j + 1), staying within the channel's frames; past the last frame it applies fully.
        int j = 0;
        while (j + 2 < ch.frameCount && data.fullWeights[f0 + j + 1] < w)
            ++j;
        const float Wj = data.fullWeights[f0 + j], Wn = data.fullWeights[f0 + j + 1];
        // Full weights 50 and 100 with w of 75 give t = 0.5, half of each frame. With w of 120, t
        // is limited to 1, and the earlier frame gets weight 0, which ApplyFrame skips. Equal full
        // weights would divide by zero, so the later frame is taken whole.
        const float t = Wn != Wj ? std::min((w - Wj) / (Wn - Wj), 1.0f) : 1.0f;
        ApplyFrame(info, bytes, f0 + j, 1.0f - t);
        ApplyFrame(info, bytes, f0 + j + 1, t);
    }
}

// Works for any strides and offsets. The bone matrices are blended into one per vertex, which is
// then applied to position, normal and tangent. Other bytes of the output vertex are not written.
// Weights are used as given, so they should add up to 1, or the position is scaled as well.
void SkinVerticesGeneric(const SkinMeshInfo& info, const void* input, void* output)
{
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    const bool normals = info.hasNormals;
    const bool tangents = info.hasNormals && info.hasTangents;
    for (uint32_t v = 0; v < info.vertexCount; ++v, in += info.inStride, out += info.outStride)
    {
        float m[16];
        // A single influence has no weight to apply, so its matrix is used as it is.
        if (info.bonesPerVertex == 1)
            std::memcpy(m, info.boneMatrices[static_cast<const BoneInfluence1*>(info.influences)[v].boneIndex].GetPtr(), 64);
        else
        {
            // Any count other than 1 or 2 is read as four influences, so the influence array must
            // have that layout.
            const int n = info.bonesPerVertex == 2 ? 2 : 4;
            const float* w;
            const int32_t* idx;
            if (n == 2)
            {
                const BoneInfluence2& b = static_cast<const BoneInfluence2*>(info.influences)[v];
                w = b.weight, idx = b.boneIndex;
            }
            else
            {
                const BoneInfluence4& b = static_cast<const BoneInfluence4*>(info.influences)[v];
                w = b.weight, idx = b.boneIndex;
            }
            std::fill(m, m + 16, 0.0f);
            for (int k = 0; k < n; ++k)
            {
                const float* bone = info.boneMatrices[idx[k]].GetPtr();
                for (int e = 0; e < 16; ++e)
                    m[e] += w[k] * bone[e];
            }
        }
        float p[3], r[4];
        std::memcpy(p, in, 12);
        // Matrices are stored by column, so m[12] to m[14] are the translation. Normals and
        // tangents below leave it out, being directions, and are not normalised here.
        for (int k = 0; k < 3; ++k)
            r[k] = m[k] * p[0] + m[4 + k] * p[1] + m[8 + k] * p[2] + m[12 + k];
        std::memcpy(out, r, 12);
        if (normals)
        {
            std::memcpy(p, in + info.normalOffset, 12);
            for (int k = 0; k < 3; ++k)
                r[k] = m[k] * p[0] + m[4 + k] * p[1] + m[8 + k] * p[2];
            std::memcpy(out + info.normalOffset, r, 12);
        }
        if (tangents)
        {
            float t[4];
            std::memcpy(t, in + info.tangentOffset, 16);
            for (int k = 0; k < 3; ++k)
                r[k] = m[k] * t[0] + m[4 + k] * t[1] + m[8 + k] * t[2];
            // The fourth component of the tangent is passed through unchanged.
            r[3] = t[3];
            std::memcpy(out + info.tangentOffset, r, 16);
        }
    }
}

namespace
{
void SkinVertices(const SkinMeshInfo& info, const void* input, void* output)
{
    // The vector kernels read packed vertices: position, normal at 12, tangent at 24.
    const SkinVertexFormat format = !info.hasNormals ? kSkinPosition : info.hasTangents ? kSkinPositionNormalTangent : kSkinPositionNormal;
    const uint32_t packed = format == kSkinPosition ? 12 : format == kSkinPositionNormal ? 24 : 40;
    // A kernel is given no offsets, so each stride and offset must match exactly: 12 bytes for a
    // position, 12 more for a normal and 16 for a tangent, 40 in all. One extra channel in the
    // vertex sends the job to the generic path.
    const bool packedLayout = info.inStride == packed && info.outStride == packed && (!info.hasNormals || info.normalOffset == 12) &&
                              (!info.hasTangents || info.tangentOffset == 24);
    SkinVerticesFunc kernel = packedLayout ? GetSkinVerticesFunc(info.bonesPerVertex, format) : nullptr;
    if (kernel && info.vertexCount)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(input);
        kernel(info.boneMatrices, begin, begin + (size_t)info.vertexCount * packed, info.influences, output);
        return;
    }
    SkinVerticesGeneric(info, input, output);
}
} // namespace

namespace
{
// The one matrix of a record without bones is a whole transform (a cloth's root to world):
// positions take its translation, normals and tangents only its rotation and scale.
void TransformBySingleMatrix(const SkinMeshInfo& info, uint8_t* out)
{
    const Matrix4x4f& m = info.boneMatrices[0];
    for (uint32_t v = 0; v < info.vertexCount; ++v, out += info.outStride)
    {
        Vector3f p;
        std::memcpy(&p, out, 12);
        p = m.MultiplyPoint3(p);
        std::memcpy(out, &p, 12);
        if (!info.hasNormals)
            continue;
        std::memcpy(&p, out + info.normalOffset, 12);
        p = m.MultiplyVector3(p);
        std::memcpy(out + info.normalOffset, &p, 12);
        if (!info.hasTangents)
            continue;
        // Only three floats are rewritten, which keeps the tangent's fourth component.
        std::memcpy(&p, out + info.tangentOffset, 12);
        p = m.MultiplyVector3(p);
        std::memcpy(out + info.tangentOffset, &p, 12);
    }
}
} // namespace

// Without an output buffer no vertex is touched, but the job is still freed if it asks for that.
void RunSkinningJob(SkinMeshInfo* job)
{
    SkinMeshInfo& info = *job;
    if (info.outputOverride)
        info.outVertices = info.outputOverride;
    if (info.outVertices)
    {
        const size_t bytes = (size_t)info.vertexCount * info.inStride;
        const bool blend = info.blendShapes && info.blendShapeChannelCount > 0 && info.blendShapeWeights;
        if (info.skin)
        {
            // Blending writes to its buffer, so it works on a copy and the source vertices stay
            // unchanged for later jobs.
            std::vector<uint8_t> temp;
            const void* input = info.inVertices;
            if (blend)
            {
                temp.assign(static_cast<const uint8_t*>(info.inVertices), static_cast<const uint8_t*>(info.inVertices) + bytes);
                ApplyBlendShapes(info, temp.data());
                input = temp.data();
            }
            SkinVertices(info, input, info.outVertices);
        }
        else
        {
            // The output already holds a copy here, so blending can write to it directly. Copy and
            // blend step by inStride and the matrix pass by outStride, so the two must be equal on
            // this path.
            std::memcpy(info.outVertices, info.inVertices, bytes);
            if (blend)
                ApplyBlendShapes(info, info.outVertices);
            if (info.boneMatrices)
                TransformBySingleMatrix(info, static_cast<uint8_t*>(info.outVertices));
        }
    }
    // The job and its arrays may be gone after this, so the caller must not use the pointer again
    // when releaseWhenDone is set.
    if (info.releaseWhenDone)
        FreeSkinningJob(job);
}
