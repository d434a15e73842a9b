/*
 * Checks the matrix and vertex kernels against plain references computed with Matrix4x4f and
 * scalar loops. The vertex tests run a kernel into a buffer fenced by guard bytes, look at the
 * guards first, then step through the packed output with a byte offset and compare its fields with
 * the source vertex put through the same matrix. Transformed fields are compared through
 * VectorNear, copied words and floats exactly. Input is fixed or comes from a seeded generator, so
 * a failure repeats.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/MatrixKernels.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Tests/MathReferenceValues.h"
#include "Runtime/Core/Math/Tests/MathTestUtils.h"
#include "Runtime/Core/Math/VertexKernels.h"

namespace
{
// A stray write that happens to store this same byte value goes unnoticed.
const uint8_t kGuard = 0xCD;

Matrix4x4f TestMatrix()
{
    return Matrix4x4f(kTrsMatrix);
}

// Output buffer with guard bytes on both sides.
struct GuardedOutput
{
    // Holds 32 guard bytes, size payload bytes, then 32 more guard bytes. With n = 48 the vector
    // has 112 bytes: payload at 32 to 79, rear guard at 80 to 111. A 16-byte store of a final
    // 12-byte field would change the first 4 bytes of the rear guard.
    std::vector<uint8_t> bytes;
    size_t size;
    explicit GuardedOutput(size_t n) : bytes(n + 64, kGuard), size(n) {}
    uint8_t* data() { return bytes.data() + 32; }
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < 32; ++i)
            if (bytes[i] != kGuard || bytes[32 + size + i] != kGuard)
                return false;
        return true;
    }
    // Copied out with memcpy because fields sit at arbitrary byte offsets; the 12 bytes rely on
    // Vector3f being three packed floats.
    Vector3f Vec3At(size_t offset) { Vector3f v; std::memcpy(&v, data() + offset, 12); return v; }
    float FloatAt(size_t offset) { float f; std::memcpy(&f, data() + offset, 4); return f; }
    uint32_t WordAt(size_t offset) { uint32_t w; std::memcpy(&w, data() + offset, 4); return w; }
};
}

TEST(MatrixKernels, RuntimePathGivesTheBaselineBits)
{
    uint32_t seed = 12345u;
    auto next = [&seed] {
        // Unsigned overflow wraps, which the generator relies on. The top 24 bits, less 2^23,
        // divided by 2^20 give values from -8 up to but not including 8. A 24-bit integer fits a
        // float exactly, so no rounding enters here.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / 1048576.0f;
    };
    for (int round = 0; round < 100; ++round)
    {
        float a[16], b[16], fast[16], baseline[16];
        for (int i = 0; i < 16; ++i)
        {
            a[i] = next();
            b[i] = next();
        }
        MultiplyMatrices4x4(a, b, fast);
        MultiplyMatrices4x4Baseline(a, b, baseline);
        // Comparing bytes is stricter than comparing floats: even 0 and -0 would differ, so both
        // paths must round alike.
        ASSERT_EQ(std::memcmp(fast, baseline, sizeof(fast)), 0) << round;
        // and the plain definition, up to rounding
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                // Storage is column-major: element (r, c) is at r + c * 4. Row 1, column 2 of the
                // product therefore sums a[1], a[5], a[9], a[13] times b[8] to b[11].
                const float expected = a[r] * b[c * 4] + a[r + 4] * b[c * 4 + 1] + a[r + 8] * b[c * 4 + 2] + a[r + 12] * b[c * 4 + 3];
                ASSERT_NEAR(fast[r + c * 4], expected, 1e-3f);
            }
    }
}

TEST(MatrixKernels, ArrayWithBaseWorksInPlace)
{
    const Matrix4x4f base(kMatA);
    Matrix4x4f a[3] = {Matrix4x4f(kMatB), Matrix4x4f(kTrsMatrix), Matrix4x4f::identity};
    const Matrix4x4f b[3] = {Matrix4x4f(kTrsInverse), Matrix4x4f(kMatA), Matrix4x4f(kMatB)};
    Matrix4x4f expected[3];
    // The references must be computed before the call below, which takes a as both input and
    // output and overwrites it.
    for (int i = 0; i < 3; ++i)
        expected[i] = base * a[i] * b[i];
    MultiplyMatrixArrayWithBase4x4(&base, a, b, a, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(MatrixNear(a[i], expected[i].m_Data, 1e-4f)) << i;

    Matrix4x4f t;
    TransposeMatrix4x4(&base, &t);
    EXPECT_EQ(t.Get(1, 3), base.Get(3, 1));
    EXPECT_EQ(t.Get(3, 0), base.Get(0, 3));
}

TEST(VertexKernels, BatchTransformWritesExactlyTheVertexBytes)
{
    // Source vertex: position, normal, 2 extra words, tangent: 48 bytes.
    struct Source
    {
        // Byte offsets are position 0, normal 12, extra 24 and tangent 32.
        float position[3];
        float normal[3];
        uint32_t extra[2];
        float tangent[4];
    };
    const Source source[3] = {{{1, 2, 3}, {0, 1, 0}, {0x11111111u, 0x22222222u}, {1, 0, 0, -1}},
                              {{-4, 0.5f, 2}, {1, 0, 0}, {0x33333333u, 0x44444444u}, {0, 0, 1, 1}},
                              {{0, 0, 0}, {0, 0, 1}, {0x55555555u, 0x66666666u}, {0, 1, 0, -1}}};
    const Matrix4x4f m = TestMatrix();

    struct Case
    {
        int group, words, vertices;
    };
    // Covers a single vertex, which takes only the exact-store path, and several vertices, which
    // also take the loop. Five words from offset 24 end at byte 44, still inside the 48-byte
    // source vertex.
    const Case cases[] = {{1, 2, 1}, {0, 0, 3}, {1, 2, 3}, {2, 2, 3}, {2, 0, 2}, {0, 5, 1}};
    for (const Case& c : cases)
    {
        // Group 0 writes the position, group 1 adds the normal and group 2 the tangent as well.
        // {2, 2, 3} gives 12 + 12 + 8 + 16 = 48 bytes per vertex.
        const size_t vertexSize = 12 + (c.group >= 1 ? 12 : 0) + 4 * c.words + (c.group == 2 ? 16 : 0);
        GuardedOutput out(vertexSize * c.vertices);
        // The table has six word counts per group, so {2, 2, 3} picks entry 14. Extra words and
        // tangent are passed as pointers into the first vertex and advance by the same stride as
        // the position.
        kTransformBatchVertices[c.group * 6 + c.words](source, source + c.vertices, source[0].extra, m, out.data(),
                                                       sizeof(Source), source[0].tangent);
        ASSERT_TRUE(out.GuardsIntact()) << c.group << "/" << c.words << "/" << c.vertices;
        for (int v = 0; v < c.vertices; ++v)
        {
            size_t o = v * vertexSize;
            EXPECT_TRUE(VectorNear(out.Vec3At(o), m.MultiplyPoint3(Vector3f(source[v].position))));
            o += 12;
            if (c.group >= 1)
            {
                EXPECT_TRUE(VectorNear(out.Vec3At(o), m.MultiplyVector3(Vector3f(source[v].normal))));
                o += 12;
            }
            for (int w = 0; w < c.words; ++w, o += 4)
            {
                // the words run on past the extra field into the tangent
                uint32_t word;
                std::memcpy(&word, reinterpret_cast<const uint8_t*>(&source[v]) + offsetof(Source, extra) + 4 * w, 4);
                EXPECT_EQ(out.WordAt(o), word);
            }
            if (c.group == 2)
            {
                EXPECT_TRUE(VectorNear(out.Vec3At(o), m.MultiplyVector3(Vector3f(source[v].tangent))));
                // The tangent's w must pass through untouched, hence the exact comparison.
                EXPECT_EQ(out.FloatAt(o + 12), source[v].tangent[3]);
            }
        }
    }
    // One vertex of group 1 with two words is exactly 32 bytes.
    GuardedOutput one(32);
    // A null tangent source is allowed here because only group 2 reads through it.
    kTransformBatchVertices[1 * 6 + 2](source, source + 1, source[0].extra, m, one.data(), sizeof(Source), nullptr);
    EXPECT_TRUE(one.GuardsIntact());
}

TEST(VertexKernels, SpriteKernelsAddNormalColourAndTangent)
{
    const float source[2][5] = {{1, 2, 0, 0.25f, 0.75f}, {-1, 0, 0, 1, 0}};
    const Matrix4x4f m = TestMatrix();
    const uint32_t color = 0x80FF4020u;
    // Position, colour and two floats take 12 + 4 + 8 = 24 bytes; the normal adds 12 and the
    // tangent another 16.
    const size_t sizes[3] = {24, 36, 52};
    for (int kernel = 0; kernel < 3; ++kernel)
    {
        GuardedOutput out(sizes[kernel] * 2);
        kTransformSpriteVertices[kernel](source, source + 2, m, out.data(), color);
        ASSERT_TRUE(out.GuardsIntact()) << kernel;
        for (int v = 0; v < 2; ++v)
        {
            size_t o = v * sizes[kernel];
            EXPECT_TRUE(VectorNear(out.Vec3At(o), m.MultiplyPoint3(Vector3f(source[v]))));
            o += 12;
            if (kernel >= 1)
            {
                // Zero tolerance works because the normal is the negated matrix column itself,
                // with no arithmetic that rounds. It is the same for both vertices.
                EXPECT_TRUE(VectorNear(out.Vec3At(o), -m.GetAxisZ(), 0.0f));
                o += 12;
            }
            EXPECT_EQ(out.WordAt(o), color);
            EXPECT_EQ(out.FloatAt(o + 4), source[v][3]);
            EXPECT_EQ(out.FloatAt(o + 8), source[v][4]);
            if (kernel == 2)
            {
                EXPECT_TRUE(VectorNear(out.Vec3At(o + 12), m.GetAxisX(), 0.0f));
                EXPECT_EQ(out.FloatAt(o + 24), -1.0f);
            }
        }
    }
}

TEST(VertexKernels, SkinningBlendsUnnormalisedWeights)
{
    Matrix4x4f bones[3];
    bones[0].SetTranslate(Vector3f(1, 0, 0));
    bones[1].SetTRS(Vector3f(0, 2, 0), EulerToQuaternion(Vector3f(0, 0, 1.5707964f)), Vector3f::one);
    bones[2] = TestMatrix();
    // position, normal, tangent
    const float source[2][10] = {{1, 1, 1, 0, 1, 0, 1, 0, 0, -1}, {0, 0, 2, 1, 0, 0, 0, 0, 1, 1}};
    // The influences cover a bone without weights, weights summing to 1.5 (two[0]), one bone
    // listed twice (two[1], four[0]) and zero weights (four[1]).
    const BoneInfluence1 one[2] = {{2}, {1}};
    const BoneInfluence2 two[2] = {{{0.75f, 0.75f}, {0, 1}}, {{0.5f, 0.5f}, {2, 2}}};
    const BoneInfluence4 four[2] = {{{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    // Reference blend: sums the weighted matrices element by element and never divides by the
    // weight total, as the kernels must not either.
    auto blended = [&](int bonesPerVertex, int v) {
        Matrix4x4f m;
        m.SetZero();
        auto add = [&](float w, int index) {
            for (int i = 0; i < 16; ++i)
                m[i] += w * bones[index][i];
        };
        if (bonesPerVertex == 1)
            add(1.0f, one[v].boneIndex);
        else if (bonesPerVertex == 2)
            for (int j = 0; j < 2; ++j) add(two[v].weight[j], two[v].boneIndex[j]);
        else
            for (int j = 0; j < 4; ++j) add(four[v].weight[j], four[v].boneIndex[j]);
        return m;
    };
    // Indexed directly by bones per vertex; the null entries 0 and 3 are not reached by the loop
    // below.
    const void* influences[5] = {nullptr, one, two, nullptr, four};
    const int packedSize[3] = {12, 24, 40};
    for (int bonesPerVertex : {1, 2, 4})
    {
        for (int format = 0; format < 3; ++format)
        {
            // pack the source for this format
            std::vector<float> packed;
            // Sizes are in bytes, so dividing by 4 gives the floats to keep from each row: 3, 6 or
            // all 10.
            for (int v = 0; v < 2; ++v)
                packed.insert(packed.end(), source[v], source[v] + packedSize[format] / 4);
            GuardedOutput out(packedSize[format] * 2);
            SkinVerticesFunc skin = GetSkinVerticesFunc(bonesPerVertex, static_cast<SkinVertexFormat>(format));
            ASSERT_NE(skin, nullptr);
            skin(bones, packed.data(), packed.data() + packed.size(), influences[bonesPerVertex], out.data());
            ASSERT_TRUE(out.GuardsIntact());
            for (int v = 0; v < 2; ++v)
            {
                const Matrix4x4f m = blended(bonesPerVertex, v);
                const size_t o = v * packedSize[format];
                EXPECT_TRUE(VectorNear(out.Vec3At(o), m.MultiplyPoint3(Vector3f(source[v])), 1e-5f)) << bonesPerVertex << "/" << format;
                if (format >= 1)
                {
                    EXPECT_TRUE(VectorNear(out.Vec3At(o + 12), m.MultiplyVector3(Vector3f(source[v] + 3)), 1e-5f));
                }
                if (format == 2)
                {
                    EXPECT_TRUE(VectorNear(out.Vec3At(o + 24), m.MultiplyVector3(Vector3f(source[v] + 6)), 1e-5f));
                    EXPECT_EQ(out.FloatAt(o + 36), source[v][9]);
                }
            }
        }
    }
    // Two weights of 0.75 on the same translation-free bone scale the position by 1.5.
    Matrix4x4f identityBones[1] = {Matrix4x4f::identity};
    const BoneInfluence2 heavy = {{0.75f, 0.75f}, {0, 0}};
    const float p[3] = {2, 4, 6};
    GuardedOutput out(12);
    // The weights, products and sums here are exact in binary, so the result can be compared with
    // ==.
    GetSkinVerticesFunc(2, kSkinPosition)(identityBones, p, p + 3, &heavy, out.data());
    EXPECT_EQ(out.Vec3At(0), Vector3f(3, 6, 9));
    // Three bones per vertex has no kernel, and the lookup reports that with null.
    EXPECT_EQ(GetSkinVerticesFunc(3, kSkinPosition), nullptr);
}
