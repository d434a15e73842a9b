/*
 * Checks the conversion between muscle values and joint rotations, and the polynomial
 * approximations under it. The polynomials are compared with the output of a Python script,
 * exchanged as hexadecimal float bits, and with the standard math functions. The conversion cases
 * set a degree of freedom on a skeleton of one node and read it back, or compare the rotation with
 * a value worked out by hand. The first case needs popen and a python3 that the shell can find.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/MuscleSpace.h"

namespace
{
using namespace rozezaz::skeleton;
using rozezaz::math::float3;
using rozezaz::math::float4;
using rozezaz::memory::ChainedAllocator;

// Copies the bytes because reading an integer through a float pointer is undefined behaviour in
// C++.
float FromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// Comparing bits is stricter than comparing floats: 0 and -0 differ, and a NaN equals itself when
// its bits match.
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The polynomials against a single-precision transcription in Python, bit for bit,
// and against the exact functions within their error bound.
TEST(RozezazMuscleSpace, PolynomialsMatchTheirTranscriptionAndStayNearTheExactFunctions)
{
    const std::string command = "python3 '" ORVAN_SOURCE_DIR "/Runtime/Animation/Tests/muscle_polynomials.py'";
    // A non-null result shows just that a shell started. A missing python3 is noticed at pclose,
    // through the exit status.
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Room for the 15 characters that %15s allows, and the terminating zero.
    char kind[16];
    unsigned a = 0, b = 0, c = 0;
    int lines = 0;
    char line[128];
    float worstSin = 0, worstAtan = 0;
    while (std::fgets(line, sizeof(line), p))
    {
        // The four-field form has to be tried first: an atan2 line would also satisfy the
        // three-field pattern below and be taken for a cosine.
        if (std::sscanf(line, "%15s %x %x %x", kind, &a, &b, &c) == 4 && std::strcmp(kind, "atan2") == 0)
        {
            const float y = FromBits(a), x = FromBits(b);
            const float got = rozezaz::math::atan2Poly(y, x);
            EXPECT_EQ(Bits(got), c) << "atan2(" << y << ", " << x << ")";
            worstAtan = std::fmax(worstAtan, std::fabs(got - std::atan2(y, x)));
        }
        else if (std::sscanf(line, "%15s %x %x", kind, &a, &b) == 3)
        {
            const float h = FromBits(a);
            const bool isSin = std::strcmp(kind, "sin") == 0;
            const float got = isSin ? rozezaz::math::sinPoly(h) : rozezaz::math::cosPoly(h);
            EXPECT_EQ(Bits(got), b) << kind << "(" << h << ")";
            worstSin = std::fmax(worstSin, std::fabs(got - (isSin ? std::sin(h) : std::cos(h))));
        }
        // Counts unparsed lines too; the total checked below guards against a script that stops
        // early or prints nothing.
        ++lines;
    }
    ASSERT_EQ(pclose(p), 0) << "python3 did not run the transcription";
    EXPECT_EQ(lines, 3283);
    EXPECT_LT(worstSin, 1.5e-3f);
    EXPECT_LT(worstAtan, 6e-3f);
    float worstAsin = 0;
    for (int i = -100; i <= 100; ++i)
    {
        const float d = static_cast<float>(i) / 100.0f;
        worstAsin = std::fmax(worstAsin, std::fabs(rozezaz::math::asinPoly(d) - std::asin(d)));
    }
    EXPECT_LT(worstAsin, 1.5e-3f);
    // The approximation ends about 0.0003 short of half pi (1.570796), inside the bound checked
    // above, and its exact value is pinned.
    EXPECT_EQ(rozezaz::math::asinPoly(1.0f), 1.57046f);
    EXPECT_EQ(rozezaz::math::nearestInt(2.5f), 2.0f);   // nearest even
    EXPECT_EQ(rozezaz::math::nearestInt(-3.5f), -4.0f);
}

// A skeleton of a single node and its pose, both placed in alloc. Without axes the type and limits
// passed in are ignored, and the node has no axes to refer to.
struct OneNode
{
    ChainedAllocator alloc;
    Skeleton* s;
    SkeletonPose* pose;
    explicit OneNode(uint32_t type, float3 lo, float3 hi, bool axes = true)
    {
        s = SkeletonCreate(1, axes ? 1 : 0, alloc);
        pose = SkeletonPoseCreate(*s, alloc);
        if (axes)
        {
            s->m_Node[0].m_AxesId = 0;
            Axes& a = s->m_AxesArray[0];
            a.m_Type = type;
            a.m_Limit.m_Min = lo;
            a.m_Limit.m_Max = hi;
            // Pre and post rotations and a negative sign on y are all in play, so that a
            // conversion back which misses one of them does not return the muscles that were set.
            a.m_PreQ = rozezaz::math::quatAxisAngle(float3(0, 0, 1), 0.4f);
            a.m_PostQ = rozezaz::math::quatAxisAngle(float3(1, 0, 0), -0.2f);
            a.m_Sgn = float3(1, -1, 1);
        }
    }
};

TEST(RozezazMuscleSpace, GetInvertsSetForEveryCompositionType)
{
    const float3 lo(-0.6f, -0.8f, -1.0f), hi(0.7f, 0.9f, 0.5f);
    // Covers both signs, the neutral pose and values close to the limits.
    const float4 muscles[] = {float4(0.3f, -0.5f, 0.8f, 0), float4(-0.9f, 0.2f, -0.4f, 0), float4(0, 0, 0, 0), float4(0.95f, 0.95f, -0.95f, 0)};
    for (uint32_t type : {1u, 2u, 3u, 0u})
    {
        // Type 3 divides by the limits on the way back only: it round-trips with the default limits.
        OneNode n(type, type == 3 ? float3(1, 1, 1) : lo, type == 3 ? float3(-1, -1, -1) : hi);
        for (const float4& m : muscles)
        {
            SkeletonSetDoF(*n.s, *n.pose, m, 0);
            const float4 back = SkeletonGetDoF(*n.s, *n.pose, 0);
            // The polynomial sine and cosine one way, the arc functions the other.
            EXPECT_NEAR(back.x, m.x, 8e-3f) << "type " << type;
            EXPECT_NEAR(back.y, m.y, 8e-3f) << "type " << type;
            EXPECT_NEAR(back.z, m.z, 8e-3f) << "type " << type;
        }
    }
    // Without axes: normalize(m, 1) and back by q.w.
    OneNode bare(3, float3(1, 1, 1), float3(-1, -1, -1), false);
    // The length of (0.2, -0.1, 0.3, 1) is sqrt(1.14), about 1.068, which gives x = 0.187 and w =
    // 0.937. Dividing x by w returns 0.2.
    SkeletonSetDoF(*bare.s, *bare.pose, float4(0.2f, -0.1f, 0.3f, 0), 0);
    const float4 back = SkeletonGetDoF(*bare.s, *bare.pose, 0);
    EXPECT_NEAR(back.x, 0.2f, 1e-6f);
    EXPECT_NEAR(back.z, 0.3f, 1e-6f);
}

TEST(RozezazMuscleSpace, LimitAndWrapEdges)
{
    // A muscle of -1 reaches the lower limit, here -0.5, and halving it gives -0.25. Positive
    // muscles scale by the upper limit, so an upper limit of 0 on the next line yields 0.
    EXPECT_FLOAT_EQ(MuscleToAngle(-1.0f, -0.5f, 1.0f) * 0.5f, -0.25f);
    EXPECT_EQ(MuscleToAngle(0.7f, -1.0f, 0.0f), 0.0f);
    EXPECT_EQ(MuscleToAngle(-0.0f, -0.5f, 2.0f), 0.0f);   // negative zero counts as not negative
    EXPECT_FLOAT_EQ(AngleToMuscle(-0.5f, -0.5f, 1.0f), -1.0f);
    // A half turn wraps to -pi: its half angle clamps to -1.5707954, a large finite tangent.
    OneNode n(1, float3(-1, -1, -1), float3(1, 1, 1));
    // Identity rotations and positive signs leave the bare joint rotation in the pose, so it can
    // be compared with the formula below.
    n.s->m_AxesArray[0].m_PreQ = float4(0, 0, 0, 1);
    n.s->m_AxesArray[0].m_PostQ = float4(0, 0, 0, 1);
    n.s->m_AxesArray[0].m_Sgn = float3(1, 1, 1);
    n.s->m_AxesArray[0].m_Limit.m_Max = float3(3.1415927f, 1, 1);
    SkeletonSetDoF(*n.s, *n.pose, float4(1, 0, 0, 0), 0);
    const float4 q = n.pose->m_X[0].q;
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
    const float t = rozezaz::math::sinPoly(-1.5707954f) / rozezaz::math::cosPoly(-1.5707954f);
    // With the other two muscles at 0 the rotation is (t, 0, 0, 1) normalised, so x is t / sqrt(t
    // * t + 1). As t is large and negative, x comes out close to -1.
    EXPECT_NEAR(q.x, t / std::sqrt(t * t + 1), 1e-6f);
    EXPECT_LT(q.x, -0.999f);
}

TEST(RozezazMuscleSpace, AlignBoneAxisTurnsTheBoneBack)
{
    OneNode n(3, float3(1, 1, 1), float3(-1, -1, -1));
    const float4 reference = rozezaz::math::quatAxisAngle(float3(0, 0, 1), 0.5f);
    float4 rotation = rozezaz::math::quatAxisAngle(float3(0, 1, 0), 0.7f);
    // Changes rotation in place, and the checks below use the changed value.
    SkeletonAlignBoneAxis(*n.s, reference, rotation, 0);
    const float4 post = n.s->m_AxesArray[0].m_PostQ;
    // Compares where the bone's own x axis points under both rotations. A turn about that axis
    // would go unnoticed here.
    const float3 a = rozezaz::math::quatMulVec(rozezaz::math::quatMul(reference, post), float3(1, 0, 0));
    const float3 b = rozezaz::math::quatMulVec(rozezaz::math::quatMul(rotation, post), float3(1, 0, 0));
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
} // namespace
