/*
 * Checks the batching transform by running small meshes through TransformVerticesForBatch and
 * TransformVerticesGeneral and reading the output bytes back. MakeSources builds 64-byte vertices
 * and BatchTestMatrix a transform for them; other tests use small hand-made arrays. The first test
 * takes the general routine as the reference for the kernels, and the later ones pin down fill
 * values, normal handling, which layouts go to a kernel and how the copy block steps. Output
 * offsets are worked out by hand here, so a change to the channel order must be repeated in these
 * tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/TransformVertex.h"

namespace
{
// A TRS matrix with a non-uniform scale, so normals and tangents differ from positions.
Matrix4x4f BatchTestMatrix()
{
    Matrix4x4f m;
    // The quaternion has unit length (0.04 + 0.16 + 0.01 + 0.79 = 1), so the scaling comes from
    // the last vector alone.
    m.SetTRS(Vector3f(1, -2, 3), Quaternionf(0.2f, 0.4f, 0.1f, 0.8888194f), Vector3f(2, 0.5f, 1.5f));
    return m;
}

// Goes through memcpy because a byte pointer into the output carries no promise of float
// alignment.
float ReadBatchFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// Source vertices: position, normal, tangent, then 24 bytes of other channels; 64 bytes each.
struct BatchSource
{
    // The field order puts the normal at byte 12, the tangent at 24 and the extra words at 40. The
    // kernel test names 12 and 24 as plain numbers, so moving a field means changing them there
    // too.
    float position[3], normal[3], tangent[4];
    uint32_t extra[6];
};
static_assert(sizeof(BatchSource) == 64, "packed source");

std::vector<BatchSource> MakeSources(int n)
{
    std::vector<BatchSource> v(n);
    for (int i = 0; i < n; ++i)
    {
        BatchSource& s = v[i];
        for (int k = 0; k < 3; ++k)
        {
            s.position[k] = float(i * 3 + k) * 0.25f - 1;
            s.normal[k] = float((i + k) % 3) - 0.5f;
        }
        for (int k = 0; k < 4; ++k)
            s.tangent[k] = float(k) * 0.5f - float(i) * 0.125f;
        // The words differ between vertices and within one: vertex 0 starts with 0x01020304 and
        // 0x01020305, vertex 1 with 0x02040608. A block copied from the wrong vertex or word
        // therefore shows.
        for (int k = 0; k < 6; ++k)
            s.extra[k] = 0x01020304u * uint32_t(i + 1) + uint32_t(k);
    }
    return v;
}
} // namespace

// Runs three channel groups with zero to five copied words, 18 layouts in all. The assertion on
// UsesFastBatchKernel comes first because otherwise the general routine could end up being
// compared with itself.
TEST(TransformVertices, FastKernelsMatchTheGeneralRoutineForEveryLayout)
{
    const Matrix4x4f m = BatchTestMatrix();
    const std::vector<BatchSource> src = MakeSources(5);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(src.data());
    const int stride = sizeof(BatchSource);
    struct Channels
    {
        int normal, tangent;
    } const groups[] = {{-1, -1}, {12, -1}, {12, 24}};
    for (const Channels& g : groups)
        for (uint32_t words = 0; words <= 5; ++words)
        {
            const uint8_t* copy = words ? base + offsetof(BatchSource, extra) : nullptr;
            const uint64_t packed = PackCopyBlock(words * 4, stride);
            ASSERT_TRUE(UsesFastBatchKernel(g.normal, g.tangent, stride, copy, packed, 0));
            // The largest layout here takes 60 bytes a vertex, 300 for five, which fits the
            // 336-byte buffers. The 0xCD filling is what makes a write past the end visible.
            std::vector<uint8_t> fast(5 * 64 + 16, 0xCD), general(5 * 64 + 16, 0xCD);
            uint8_t* fastEnd = TransformVerticesForBatch(fast.data(), m, 5, base, g.normal, g.tangent, stride, copy, packed, 0);
            uint8_t* generalEnd = TransformVerticesGeneral(general.data(), m, 5, base, g.normal, g.tangent, stride, copy, packed, 0);
            const size_t written = size_t(generalEnd - general.data());
            ASSERT_EQ(size_t(fastEnd - fast.data()), written);
            const size_t perVertex = 12 + (g.normal >= 0 ? 12 : 0) + words * 4 + (g.tangent >= 0 ? 16 : 0);
            ASSERT_EQ(written, perVertex * 5);
            for (size_t at = 0; at < written; at += 4)
            {
                const size_t inVertex = at % perVertex;
                // Copied words are plain bits and must match exactly, while transformed floats may
                // differ in rounding. With a normal, a tangent and two words a vertex has 48
                // bytes, and offsets 24 to 31 are the copied ones.
                const bool copied = inVertex >= 12 + (g.normal >= 0 ? 12u : 0u) && inVertex < 12 + (g.normal >= 0 ? 12u : 0u) + words * 4;
                if (copied)
                    EXPECT_EQ(std::memcmp(&fast[at], &general[at], 4), 0) << at;
                else
                    EXPECT_NEAR(ReadBatchFloat(&fast[at]), ReadBatchFloat(&general[at]), 1e-4f) << "group " << g.normal << "," << g.tangent << " words " << words << " byte " << at;
            }
            EXPECT_EQ(fast[written], 0xCD) << "wrote past the end";
        }
}

TEST(TransformVertices, GeneralRoutineFillsMissingChannelsInLayoutOrder)
{
    const Matrix4x4f m = BatchTestMatrix();
    const std::vector<BatchSource> src = MakeSources(2);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(src.data());
    const uint8_t* copy = base + offsetof(BatchSource, extra);
    // No normal in the mesh: filled with the matrix applied to (0, 0, 1); white and
    // uv0 (0, 0) between it and the 8 copied bytes; a filled tangent last.
    const uint32_t flags = kTransformFillNormal | kTransformFillColor | kTransformFillUV0 | kTransformFillTangent;
    std::vector<uint8_t> out(2 * 64, 0xCD);
    uint8_t* end = TransformVerticesForBatch(out.data(), m, 2, base, -1, -1, sizeof(BatchSource), copy, PackCopyBlock(8, sizeof(BatchSource)), flags);
    // Position at 0, normal at 12, colour at 24, uv0 at 28, copied bytes at 36 and tangent at 44
    // with its w at 56: 60 bytes a vertex. The checks below use these offsets.
    const size_t perVertex = 12 + 12 + 4 + 8 + 8 + 16;
    ASSERT_EQ(size_t(end - out.data()), 2 * perVertex);
    for (int v = 0; v < 2; ++v)
    {
        const uint8_t* o = out.data() + v * perVertex;
        const Vector3f p = m.MultiplyPoint3(Vector3f(src[v].position[0], src[v].position[1], src[v].position[2]));
        EXPECT_NEAR(ReadBatchFloat(o), p.x, 1e-5f);
        EXPECT_NEAR(ReadBatchFloat(o + 4), p.y, 1e-5f);
        EXPECT_NEAR(ReadBatchFloat(o + 8), p.z, 1e-5f);
        // A matrix applied to (0, 0, 1) gives its third column, hence column 2 here and column 0
        // for the filled tangent.
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(ReadBatchFloat(o + 12 + 4 * k), m.Get(k, 2));
        EXPECT_EQ(std::memcmp(o + 24, "\xff\xff\xff\xff", 4), 0);
        EXPECT_EQ(ReadBatchFloat(o + 28), 0.0f);
        EXPECT_EQ(ReadBatchFloat(o + 32), 0.0f);
        EXPECT_EQ(std::memcmp(o + 36, src[v].extra, 8), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(ReadBatchFloat(o + 44 + 4 * k), m.Get(k, 0));
        EXPECT_EQ(ReadBatchFloat(o + 56), 1.0f);
    }
}

TEST(TransformVertices, InverseTransposeNormalsUnderNonUniformScale)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 2;
    const float vertex[6] = {1, 1, 1, 1, 0, 0};   // position, normal (1, 0, 0)
    // With x scaled by 2, the plain 3 × 3 turns the normal (1, 0, 0) into x = 2; the inverse
    // transpose scales by 1/2 and gives 0.5. Neither result is renormalised.
    struct Case
    {
        uint32_t flags;
        float normalX;
    } const cases[] = {{0, 2.0f}, {kTransformNormalInverseTranspose, 0.5f}};
    for (const Case& c : cases)
    {
        float out[6] = {};
        TransformVerticesForBatch(reinterpret_cast<uint8_t*>(out), m, 1, reinterpret_cast<const uint8_t*>(vertex), 12, -1, 24, nullptr, 0, c.flags);
        EXPECT_FLOAT_EQ(out[0], 2.0f);
        EXPECT_FLOAT_EQ(out[3], c.normalX) << c.flags;
        EXPECT_EQ(out[4], 0.0f);
        EXPECT_EQ(out[5], 0.0f);
    }
}

TEST(TransformVertices, LayoutsTheKernelsCannotTakeGoToTheGeneralRoutine)
{
    // The source stride is 64 for every row, so a copy stride of 64 means that the block steps
    // with the source. A copy size of 0 passes a null block, whose stride then plays no part.
    struct Case
    {
        const char* what;
        int normal, tangent;
        uint32_t copySize, copyStride, flags;
        bool fast;
    } const cases[] = {
        {"positions and a 20-byte block", 12, -1, 20, 64, 0, true},
        {"24-byte copy block", 12, -1, 24, 64, 0, false},
        {"copy block of its own stream", 12, -1, 8, 16, 0, false},
        {"a fill flag", -1, -1, 8, 64, kTransformFillColor, false},
        {"tangent without normal", -1, 24, 0, 0, 0, false},
        {"normal not after the position", 16, -1, 0, 0, 0, false},
        {"inverse-transpose normals", 12, -1, 0, 0, kTransformNormalInverseTranspose, false},
        {"inverse transpose without normals", -1, -1, 0, 0, kTransformNormalInverseTranspose, true},
        {"copy size not in words", 12, -1, 6, 64, 0, false},
    };
    const uint8_t block[32] = {};
    for (const Case& c : cases)
        EXPECT_EQ(UsesFastBatchKernel(c.normal, c.tangent, 64, c.copySize ? block : nullptr, PackCopyBlock(c.copySize, c.copyStride), c.flags), c.fast)
            << c.what;
}

TEST(TransformVertices, CopyBlockWithItsOwnStrideAdvancesByThatStride)
{
    const float positions[2][3] = {{0, 0, 0}, {1, 1, 1}};
    const uint32_t colours[2][2] = {{0x11111111u, 0xAAAAAAAAu}, {0x22222222u, 0xBBBBBBBBu}};   // 4-byte colour in an 8-byte stream
    uint8_t out[2 * 16];
    // The copy stride of 8 differs from the position stride of 12, so the general routine does the
    // work. An output vertex is 12 + 4 = 16 bytes, which puts the second colour at 16 + 12 = 28;
    // the second word of each colour pair is stepped over.
    uint8_t* end = TransformVerticesForBatch(out, Matrix4x4f::identity, 2, reinterpret_cast<const uint8_t*>(positions), -1, -1, 12,
                                             reinterpret_cast<const uint8_t*>(colours), PackCopyBlock(4, 8), 0);
    ASSERT_EQ(end - out, 32);
    uint32_t c0, c1;
    std::memcpy(&c0, out + 12, 4);
    std::memcpy(&c1, out + 28, 4);
    EXPECT_EQ(c0, 0x11111111u);
    EXPECT_EQ(c1, 0x22222222u);
}
