// Transform-feedback skinning on the OpenGL ES device equals the engine's CPU
// skinning, for each way the bones reach the shader and each bone count per
// vertex; pose buffers round their bone count and pick their method by it.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <cmath>
#include <vector>

#include "Runtime/Core/Math/VertexKernels.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESInternal.h"

using namespace glestest;

namespace
{
    // The bone count is deliberately not a round number: the pose buffer reports 16 for these 11.
    // With 37 vertices, the index pattern used below reaches every bone.
    constexpr int kVertices = 37, kBones = 11;

    struct SkinCase
    {
        int bones;            // per vertex
        uint32_t mask;        // position, normal, tangent
        int limitsKind;       // which method the limits leave: 0 uniforms, 1 uniform buffer, 2 texture
    };

    // Reads through the copy-read target, which leaves the array and transform-feedback bindings
    // alone. If mapping fails the vector keeps its zeros, which the comparison with the CPU result
    // then exposes.
    std::vector<float> ReadSkinnedBuffer(GLuint name, size_t floats)
    {
        std::vector<float> out(floats);
        glBindBuffer(GL_COPY_READ_BUFFER, name);
        const void* p = glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(floats * 4), GL_MAP_READ_BIT);
        if (p)
            std::memcpy(out.data(), p, floats * 4);
        glUnmapBuffer(GL_COPY_READ_BUFFER);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return out;
    }
}

// Each case narrows the device's limits to force one method, skins the same generated vertices on
// the GPU and with SkinVerticesGeneric, and compares the two outputs float by float.
TEST_F(GLESDeviceTest, TransformFeedbackSkinningEqualsCPUSkinning)
{
    if (renderer != kGfxRendererOpenGLES3x)
        GTEST_SKIP() << "transform feedback needs OpenGL ES 3";
    CreateDevice();
    ASSERT_TRUE(GetGfxDeviceCaps().hasTransformFeedback);
    GfxDeviceGLES& d = *device;
    const SkinningLimitsGLES real = d.SkinningLimits();

    std::vector<Matrix4x4f> bones(kBones);
    for (int b = 0; b < kBones; ++b)
    {
        float m[16] = {};
        // Fills the top three rows of a column-major matrix: e / 3 is the column and e % 3 the
        // row, so e = 4 lands in m[5]. The added 1 falls on e = 0, 4 and 8, the diagonal, and the
        // bottom row stays 0, 0, 0, 1.
        for (int e = 0; e < 12; ++e)
            m[(e / 3) * 4 + e % 3] = std::sin(0.7f * b + 1.3f * e) * 0.6f + (e % 4 == 0 ? 1.0f : 0.0f);
        m[15] = 1.0f;
        bones[b] = Matrix4x4f(m);
    }
    const SkinCase cases[] = {{4, 1u | 2u | 128u, 0}, {2, 1u | 2u, 1}, {4, 1u, 2}, {1, 1u | 2u | 128u, 0}, {1, 1u | 2u | 128u, 2}, {2, 1u | 2u | 128u, 0}};
    for (const SkinCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bones " << c.bones << " mask " << c.mask << " method " << c.limitsKind);
        SkinningLimitsGLES& limits = d.SkinningLimits();
        // The limits are a reference into the device, so what the previous case changed must be
        // undone before this one narrows them.
        limits = real;
        if (c.limitsKind >= 1)
            limits.maxVertexUniformComponents = 40;   // too few for uniforms
        if (c.limitsKind == 2)
            limits.hasUniformBuffers = false;
        const bool normal = c.mask & 2u, tangent = c.mask & 128u;
        // Position takes 12 bytes, normal 12 and tangent 16, packed in that order: mask 131 gives
        // 40 bytes, mask 3 gives 24 and mask 1 gives 12.
        const uint32_t stride = 12 + (normal ? 12 : 0) + (tangent ? 16 : 0);
        std::vector<float> source(kVertices * stride / 4);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = std::cos(0.37f * static_cast<float>(i)) * 2.0f;
        std::vector<BoneInfluence4> weights4(kVertices);
        std::vector<uint8_t> weightStream;
        for (int v = 0; v < kVertices; ++v)
        {
            BoneInfluence4& w = weights4[v];
            const float raw[4] = {0.5f + 0.1f * (v % 3), 0.3f, 0.15f * (v % 2), 0.05f};
            float sum = 0;
            // Only the influences in use are summed, so their weights add up to 1 whatever the
            // bone count. For v = 1 with two bones, 0.6 and 0.3 become about 0.667 and 0.333.
            for (int k = 0; k < c.bones; ++k)
                sum += raw[k];
            for (int k = 0; k < 4; ++k)
            {
                w.weight[k] = k < c.bones ? raw[k] / sum : 0.0f;
                // The step of 5 modulo 11 gives each vertex four different bones; v = 1 gets 3, 8,
                // 2 and 7.
                w.boneIndex[k] = (v * 3 + k * 5) % kBones;
            }
        }
        // The streams as the device and the CPU path read them.
        std::vector<BoneInfluence2> weights2(kVertices);
        std::vector<BoneInfluence1> weights1(kVertices);
        for (int v = 0; v < kVertices; ++v)
        {
            weights2[v].weight[0] = weights4[v].weight[0], weights2[v].weight[1] = weights4[v].weight[1];
            weights2[v].boneIndex[0] = weights4[v].boneIndex[0], weights2[v].boneIndex[1] = weights4[v].boneIndex[1];
            // A single influence carries no weight, since normalising has already made it 1.
            weights1[v].boneIndex = weights4[v].boneIndex[0];
        }
        // Both paths read this same pointer, so its element type has to agree with bonesPerVertex
        // and with the byte count below.
        const void* influences = c.bones == 4 ? static_cast<const void*>(weights4.data())
                                 : c.bones == 2 ? static_cast<const void*>(weights2.data())
                                                : static_cast<const void*>(weights1.data());
        const size_t influenceBytes = kVertices * (c.bones == 4 ? 32 : c.bones == 2 ? 16 : 4);

        VertexBuffer* src = d.CreateVertexBuffer();
        VertexBuffer* skin = d.CreateVertexBuffer();
        VertexBuffer* dst = d.CreateVertexBuffer();
        d.UpdateBuffer(src, GfxBuffer::kStatic, 0, source.size() * 4, source.data(), 0);
        d.UpdateBuffer(skin, GfxBuffer::kStatic, 0, influenceBytes, influences, 0);
        GPUSkinPoseBuffer* pose = d.CreateGPUSkinPoseBuffer();
        ASSERT_NE(pose, nullptr);
        d.UpdateSkinPoseBuffer(pose, bones.data(), kBones);
        EXPECT_EQ(pose->GetBoneCount(), 16);
        // The limits were narrowed before the pose buffer was created, so the method it holds
        // shows which path the draw will take.
        EXPECT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->method->kind, c.limitsKind);
        GPUSkinningJob job;
        job.source = {src, stride};
        job.boneWeights = skin;
        job.vertexCount = kVertices;
        job.bonesPerVertex = c.bones;
        job.channelMask = c.mask;
        d.SkinOnGPU(&job, dst, pose);
        const std::vector<float> gpu = ReadSkinnedBuffer(d.GetBufferName(dst), source.size());

        SkinMeshInfo info;
        info.bonesPerVertex = c.bones;
        info.influences = influences;
        info.hasNormals = normal;
        info.hasTangents = tangent;
        info.normalOffset = 12;
        // The tangent follows the normal when there is one and otherwise takes its place straight
        // after the position.
        info.tangentOffset = normal ? 24 : 12;
        info.vertexCount = kVertices;
        info.inStride = info.outStride = stride;
        info.boneMatrices = bones.data();
        info.boneCount = kBones;
        std::vector<float> cpu(source.size());
        SkinVerticesGeneric(info, source.data(), cpu.data());
        // The GPU path writes unit normals and tangents; positions are compared as they are.
        for (int v = 0; v < kVertices; ++v)
        {
            float* r = cpu.data() + v * stride / 4;
            // Offsets in floats rather than bytes, with -1 for an absent channel. A tangent's
            // fourth component is not scaled, as only three are divided by the length.
            for (int off : {normal ? 3 : -1, tangent ? (normal ? 6 : 3) : -1})
                if (off >= 0)
                {
                    const float l = std::sqrt(r[off] * r[off] + r[off + 1] * r[off + 1] + r[off + 2] * r[off + 2]);
                    for (int k = 0; k < 3; ++k)
                        r[off + k] /= l;
                }
        }
        ASSERT_EQ(gpu.size(), cpu.size());
        // The tolerance is absolute up to magnitude 1 and relative above it, so a value of 3 may
        // differ by 3e-5.
        for (size_t i = 0; i < cpu.size(); ++i)
            ASSERT_NEAR(gpu[i], cpu[i], 1e-5f * std::max(1.0f, std::fabs(cpu[i]))) << "float " << i;
        d.DeleteGPUSkinPoseBuffer(pose);
        d.DeleteBuffer(src);
        d.DeleteBuffer(skin);
        d.DeleteBuffer(dst);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TransformFeedbackSkinning, BoneCountsRoundAndPickTheirMethod)
{
    SkinningLimitsGLES limits;
    limits.maxVertexUniformComponents = 1024;
    // 1024 components are 256 vec4s; 82 bones at three each take 246 and leave ten for other
    // uniforms.
    EXPECT_EQ(MaxUniformSkinningBones(limits), 82);
    // The key packs the mask, bones per vertex, method and bone count apart.
    EXPECT_NE(SkinningProgramKey(1, 4, 0, 40), SkinningProgramKey(3, 4, 0, 40));
    // The mask sits in the low bits, bones per vertex from bit 16, the method from bit 19 and the
    // bone count from bit 25. The count is shifted as 64-bit because 128 bones would already
    // overflow 32 bits.
    EXPECT_EQ(SkinningProgramKey(1 | 2 | 128, 4, 2, 8), 131u + (4u << 16) + (2u << 19) + (8ull << 25));
    const std::string text = BuildSkinningVertexShader(true, 40, 2, 1 | 2, 1);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("#version 300 es\n\nconst int max_bone_count = 40;\nconst highp float", 0), 0u) << text;
    EXPECT_NE(text.find("uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"), std::string::npos);
    EXPECT_NE(text.find("layout(location=4) in ivec2 in_boneIndices;\n"), std::string::npos);
    // The mask has no tangent bit, so the shader must not declare that input.
    EXPECT_EQ(text.find("in_tangent"), std::string::npos);
    // The offset pins the order as well as the text: the extension directive has to come right
    // after the opening version line, ahead of any declaration.
    EXPECT_EQ(BuildSkinningVertexShader(false, 8, 1, 1, 0).find("#extension GL_ARB_explicit_attrib_location : enable\n"), 14u);
}
