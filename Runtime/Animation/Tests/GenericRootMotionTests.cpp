/*
 * Checks the root motion computed between two normalized times of a clip, together with the power
 * and yaw helpers for transforms. A hand-built clip with a single root channel gives distances
 * that can be worked out on paper. Its fixture resets an output, evaluates the motion into it and
 * returns it, while the sampling cache is carried over from one run to the next. Results come back
 * as velocities, so the tests multiply by the reported delta time to get metres.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/GenericRootMotion.h"

namespace
{
using namespace rozezaz::animation;
using rozezaz::math::float3;
using rozezaz::math::xform;
using rozezaz::memory::ChainedAllocator;

// A looping clip of 1 s whose root moves 1 m along +z per cycle (a dense curve 0 to 1 on RootT.z).
struct RootWalk
{
    // The clip, its arrays and the cache are all built from this allocator, so nothing here is
    // deleted by hand.
    ChainedAllocator alloc;
    ClipMuscleConstant* cmc = nullptr;
    ClipSamplingCache* cache = nullptr;
    RootWalk()
    {
        cmc = alloc.Construct<ClipMuscleConstant>(16);
        Clip* clip = alloc.Construct<Clip>(8);
        DenseClip& d = clip->m_DenseClip;
        // Two frames at one sample per second span exactly 1 s, so a normalized time is also a
        // time in seconds and a distance in metres.
        d.m_FrameCount = 2;
        d.m_CurveCount = 1;
        d.m_SampleRate = 1;
        float* samples = alloc.ConstructArray<float>(2, 4);
        samples[1] = 1;
        d.m_SampleArray = samples;
        d.m_SampleArraySize = 2;
        cmc->m_Clip = clip;
        cmc->m_IndexArray[9] = 0;   // RootT.z
        cmc->m_ValueArrayDelta = alloc.ConstructArray<ValueDelta>(1, 4);
        cmc->m_ValueArrayDeltaCount = 1;
        cmc->m_ValueArrayDelta[0].m_Stop = 1;
        cmc->m_LoopTime = true;
        cache = CreateClipSamplingCache(*clip, 1, alloc);
    }
    MotionOutput Run(float prev, float cur, float speed = 1)
    {
        ClipMotionInput in;
        in.m_PrevNormalizedTime = prev;
        in.m_NormalizedTime = cur;
        in.m_Speed = speed;
        MotionOutput out;
        MotionOutputReset(out);
        EvaluateGenericRootMotion(*cmc, in, out, *cache);
        return out;
    }
};

TEST(RozezazGenericRootMotion, MotionAcrossLoopEnds)
{
    RootWalk w;
    struct Case
    {
        float prev, cur, distance;
    };
    // Over the loop end: 0.9 to the stop and the start to 0.1, not -0.8; three whole
    // cycles add three cycle motions.
    for (const Case& c : {Case{0.2f, 0.5f, 0.3f}, Case{0.9f, 1.1f, 0.2f}, Case{0.1f, 3.3f, 3.2f}})
    {
        const MotionOutput out = w.Run(c.prev, c.cur);
        // Holds because the clip lasts 1 s and the speed is 1.
        const float dt = c.cur - c.prev;
        EXPECT_NEAR(out.m_DeltaTime, dt, 1e-6f);
        EXPECT_NEAR(out.m_Velocity.z * out.m_DeltaTime, c.distance, 1e-5f) << c.prev << " to " << c.cur;
        EXPECT_NEAR(out.m_Velocity.x, 0.0f, 1e-6f);
        EXPECT_NEAR(out.m_AngularVelocity.y, 0.0f, 1e-6f);
    }
    // At zero speed the times still differ by 0.2, yet both delta time and velocity must be zero.
    const MotionOutput still = w.Run(0.5f, 0.7f, 0.0f);
    EXPECT_EQ(still.m_DeltaTime, 0.0f);
    EXPECT_EQ(still.m_Velocity.z, 0.0f);
}

TEST(RozezazGenericRootMotion, WithoutChannelsOrAtOneTime)
{
    RootWalk w;
    w.cmc->m_LoopTime = false;
    const MotionOutput same = w.Run(0.4f, 0.4f);
    EXPECT_EQ(same.m_Velocity.z, 0.0f);
    EXPECT_EQ(same.m_DeltaTime, 0.0f);

    // With no curve behind the channel, the output is seeded by hand to show which fields are
    // written: the delta time survives, the velocity is cleared and the rotation is identity.
    w.cmc->m_IndexArray[9] = -1;
    ClipMotionInput in;
    in.m_PrevNormalizedTime = 0.1f;
    in.m_NormalizedTime = 0.6f;
    MotionOutput out;
    MotionOutputReset(out);
    out.m_DeltaTime = 0.25f;
    out.m_Velocity.x = 9;
    EvaluateGenericRootMotion(*w.cmc, in, out, *w.cache);
    EXPECT_EQ(out.m_DeltaTime, 0.25f) << "left as it was";
    EXPECT_EQ(out.m_Velocity.x, 0.0f);
    EXPECT_EQ(out.m_MotionX.q.w, 1.0f);
}

TEST(RozezazGenericRootMotion, PowersAndYaw)
{
    const xform step(float3(0, 0, 1), rozezaz::math::quatAxisAngle(float3(0, 1, 0), 0.1f), float3(1, 1, 1));
    const xform five = XformPower(step, 5);
    EXPECT_NEAR(std::atan2(five.q.y, five.q.w) * 2, 0.5f, 1e-5f);
    EXPECT_EQ(XformPower(step, 0).t.z, 0.0f);
    // A negative power gives identity, not the inverse, whose w would be cos(0.15), about 0.989.
    EXPECT_EQ(XformPower(step, -3).q.w, 1.0f);
    // A tilted rotation keeps only its turn about +Y.
    const rozezaz::math::float4 tilted =
        rozezaz::math::quatMul(rozezaz::math::quatAxisAngle(float3(0, 1, 0), 0.6f), rozezaz::math::quatAxisAngle(float3(1, 0, 0), 0.3f));
    const rozezaz::math::float4 yaw = YawOnly(tilted);
    EXPECT_EQ(yaw.x, 0.0f);
    EXPECT_EQ(yaw.z, 0.0f);
    // The 0.3 tilt scales y and w alike by cos(0.15), so their ratio still yields 0.6.
    EXPECT_NEAR(std::atan2(yaw.y, yaw.w) * 2, 0.6f, 1e-5f);
}
} // namespace
